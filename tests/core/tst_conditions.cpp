// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// What a plan may be: each condition's range at its ends, the words of the
// ranges, and the bounds of a growth plan, which hold every plan the
// windows can form and refuse what only a file could bring.

#include "Conditions.h"
#include "Lifecycle.h"
#include "Plans.h"
#include "Risk.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <set>

using namespace kc;

Q_DECLARE_METATYPE(kc::Condition)
Q_DECLARE_METATYPE(kc::GrowthPlan)
Q_DECLARE_METATYPE(kc::PlanField)
Q_DECLARE_METATYPE(kc::CalcDataType)

class TestConditions : public QObject {
    Q_OBJECT

private slots:
    // Every condition once, each with a name and a key, its default in range.
    void tableIsWhole()
    {
        std::set<Condition> seen;
        for (const ConditionDefinition& d : ConditionTable) {
            QVERIFY(seen.insert(d.Id).second);
            QCOMPARE(&DefinitionOf(d.Id), &d);
            QVERIFY(std::string(d.Key).size() > 0);
            QVERIFY(std::string(d.Name).size() > 0);
            QVERIFY2(InRange(d.Id, d.Default), d.Key);
            QVERIFY(d.Min < d.Max);
        }
        QCOMPARE(seen.size(), std::size_t(26));
        QCOMPARE(DefinitionOf(Condition::Probability).Default, 90.0);
        QCOMPARE(MaxVolatilityPercent, DefinitionOf(Condition::Risk).Max);
    }

    void ranges_data()
    {
        QTest::addColumn<Condition>("condition");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("taken");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        using C = Condition;
        QTest::newRow("risk 0 %") << C::Risk << 0.0 << true;
        QTest::newRow("risk 100 %") << C::Risk << 100.0 << true;
        QTest::newRow("risk 100.001 %") << C::Risk << 100.001 << false;
        QTest::newRow("risk below 0") << C::Risk << -0.001 << false;
        QTest::newRow("risk 1000 %, once taken by the panel") << C::Risk << 1000.0 << false;
        QTest::newRow("risk not a number") << C::Risk << nan << false;
        QTest::newRow("fee 100 %") << C::Fee << 100.0 << true;
        QTest::newRow("fee 100.5 %") << C::Fee << 100.5 << false;
        QTest::newRow("fee below 0") << C::Fee << -0.01 << false;
        QTest::newRow("inflation -99.99 %") << C::Inflation << -99.99 << true;
        QTest::newRow("inflation -100 %") << C::Inflation << -100.0 << false;
        QTest::newRow("inflation 100 %") << C::Inflation << 100.0 << true;
        QTest::newRow("inflation 100.01 %") << C::Inflation << 100.01 << false;
        QTest::newRow("定率 100 %") << C::WithdrawalPercent << 100.0 << true;
        QTest::newRow("定率 101 %") << C::WithdrawalPercent << 101.0 << false;
        QTest::newRow("target 0 yen") << C::Target << 0.0 << true;
        QTest::newRow("target below 0") << C::Target << -1.0 << false;
        QTest::newRow("target of a currency's size") << C::Target << 9.2e14 << true;
        QTest::newRow("target infinite") << C::Target << inf << false;
        QTest::newRow("定額 below 0") << C::WithdrawalYen << -0.5 << false;
        QTest::newRow("starting sum 0") << C::StartingSum << 0.0 << true;
        QTest::newRow("holding 32767 years") << C::HoldYears << 32767.0 << true;
        QTest::newRow("holding 32768 years") << C::HoldYears << 32768.0 << false;
        QTest::newRow("holding 1.5 years") << C::HoldYears << 1.5 << false;
        QTest::newRow("withdrawal years -1") << C::WithdrawalYears << -1.0 << false;
        QTest::newRow("spend years 0") << C::SpendYears << 0.0 << true;
        QTest::newRow("age not given") << C::CurrentAge << 0.0 << true;
        QTest::newRow("age 14") << C::CurrentAge << 14.0 << false;
        QTest::newRow("age 15") << C::CurrentAge << 15.0 << true;
        QTest::newRow("age 100") << C::CurrentAge << 100.0 << true;
        QTest::newRow("age 101") << C::CurrentAge << 101.0 << false;
        QTest::newRow("age 35.5") << C::CurrentAge << 35.5 << false;
        QTest::newRow("pension start 59") << C::PensionStartAge << 59.0 << false;
        QTest::newRow("pension start 60") << C::PensionStartAge << 60.0 << true;
        QTest::newRow("pension start 75") << C::PensionStartAge << 75.0 << true;
        QTest::newRow("pension start 76") << C::PensionStartAge << 76.0 << false;
        QTest::newRow("pension start 0 is no age") << C::PensionStartAge << 0.0 << false;
        QTest::newRow("pension below 0") << C::Pension << -1.0 << false;
        QTest::newRow("bonus month none") << C::BonusMonth << 0.0 << true;
        QTest::newRow("bonus month 12") << C::BonusMonth << 12.0 << true;
        QTest::newRow("bonus month 13") << C::BonusMonth << 13.0 << false;
        QTest::newRow("plan year 32768") << C::PlanYear << 32768.0 << false;
        QTest::newRow("step below 0") << C::Step << -1.0 << false;
        QTest::newRow("probability 95 %") << C::Probability << 95.0 << true;
        QTest::newRow("probability 60 %, between the choices") << C::Probability << 60.0 << false;
        QTest::newRow("ν 3") << C::Degrees << 3.0 << true;
        QTest::newRow("ν 30") << C::Degrees << 30.0 << true;
        QTest::newRow("ν 2, no variance") << C::Degrees << 2.0 << false;
        QTest::newRow("ν 31") << C::Degrees << 31.0 << false;
        QTest::newRow("ν 4.5") << C::Degrees << 4.5 << false;
        QTest::newRow("crash 0 %") << C::CrashPercent << 0.0 << true;
        QTest::newRow("crash 99.9 %") << C::CrashPercent << 99.9 << true;
        QTest::newRow("crash 100 %, nothing left to grow") << C::CrashPercent << 100.0 << false;
        QTest::newRow("crash below 0") << C::CrashPercent << -1.0 << false;
        QTest::newRow("crash year 0, the first of withdrawals") << C::CrashYear << 0.0 << true;
        QTest::newRow("crash year 2.5") << C::CrashYear << 2.5 << false;
    }

    void ranges()
    {
        QFETCH(Condition, condition);
        QFETCH(double, value);
        QFETCH(bool, taken);
        QCOMPARE(InRange(condition, value), taken);
    }

    void rangeTexts_data()
    {
        QTest::addColumn<Condition>("condition");
        QTest::addColumn<QString>("text");
        QTest::newRow("risk") << Condition::Risk << QStringLiteral("0〜100%");
        QTest::newRow("fee") << Condition::Fee << QStringLiteral("0〜100%");
        QTest::newRow("target") << Condition::Target << QStringLiteral("0円以上");
        QTest::newRow("holding") << Condition::HoldYears << QStringLiteral("0〜32767年の整数");
        QTest::newRow("inflation") << Condition::Inflation << QStringLiteral("-100%より大きく100%以下");
        QTest::newRow("pension start") << Condition::PensionStartAge << QStringLiteral("60〜75歳の整数");
        QTest::newRow("bonus month") << Condition::BonusMonth << QStringLiteral("1〜12月の整数");
        QTest::newRow("crash") << Condition::CrashPercent << QStringLiteral("0%以上100%未満");
        QTest::newRow("degrees") << Condition::Degrees << QStringLiteral("3〜30の整数");
    }

    void rangeTexts()
    {
        QFETCH(Condition, condition);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(RangeText(condition)), text);
    }

    // The plans of the windows, at the ends of what a calculation lets
    // through, and every what-if cell of them: all within the bounds.
    void windowPlansAreInBounds_data()
    {
        QTest::addColumn<CalcDataType>("plan");
        QTest::newRow("32767 years, once a year") << testing::planOf(10000, 0.05, 32767, 1);
        QTest::newRow("-32768 years, once a year") << testing::planOf(10000, 0.05, -32768, 1);
        QTest::newRow("2730 years, monthly") << testing::planOf(10000, 0.05, 2730, 12);
        QTest::newRow("-2730 years, monthly") << testing::planOf(10000, 0.05, -2730, 12);
        CalcDataType backwards = testing::planOf(10000, 0.05, -2730, 12);
        backwards.PerYear = -12; // every -1 month
        backwards.Month = -1;
        QTest::newRow("2730 years, every -1 month") << backwards;
        QTest::newRow("no installments") << testing::planOf(10000, 0.05, 10, 0);
    }

    void windowPlansAreInBounds()
    {
        QFETCH(CalcDataType, plan);
        QCOMPARE(PlanOutOfBounds(GrowthPlanOf(plan)), PlanField::None);
        for (WhatIfTable table : WhatIfTables)
            for (int r = 1; r <= 5; ++r)
                for (int c = 1; c <= 5; ++c)
                    QCOMPARE(PlanOutOfBounds(WhatIfPlan(plan, table, r, c)), PlanField::None);
    }

    void planBounds_data()
    {
        QTest::addColumn<GrowthPlan>("plan");
        QTest::addColumn<PlanField>("field");
        const GrowthPlan base = testing::growthOf(10000, 0.05, 10, 12);
        const auto with = [&base](auto change) {
            GrowthPlan p = base;
            change(p);
            return p;
        };
        QTest::newRow("a plan of the windows") << base << PlanField::None;
        QTest::newRow("one half of the installment")
            << with([](GrowthPlan& p) { p.SaveHalves = 1; }) << PlanField::None;
        QTest::newRow("no halves of the installment")
            << with([](GrowthPlan& p) { p.SaveHalves = 0; }) << PlanField::SaveHalves;
        QTest::newRow("six halves") << with([](GrowthPlan& p) { p.SaveHalves = 6; }) << PlanField::SaveHalves;
        QTest::newRow("an infinite rate")
            << with([](GrowthPlan& p) { p.RatePerPeriod = HUGE_VAL; }) << PlanField::RatePerPeriod;
        QTest::newRow("a yearly percent not a number")
            << with([](GrowthPlan& p) { p.YearlyPercent = std::nan(""); }) << PlanField::YearlyPercent;
        QTest::newRow("12 a year") << with([](GrowthPlan& p) { p.PerYear = -12; }) << PlanField::None;
        QTest::newRow("13 a year") << with([](GrowthPlan& p) { p.PerYear = 13; }) << PlanField::PerYear;
        QTest::newRow("-13 a year") << with([](GrowthPlan& p) { p.PerYear = -13; }) << PlanField::PerYear;
        QTest::newRow("monthly, 2730 years and five halves")
            << with([](GrowthPlan& p) { p.YearHalves = 5 * 2730; }) << PlanField::None;
        QTest::newRow("monthly, beyond 16 bits of periods")
            << with([](GrowthPlan& p) { p.YearHalves = 5 * 2731; }) << PlanField::YearHalves;
        QTest::newRow("yearly, five halves of 32767 years") << with([](GrowthPlan& p) {
            p.PerYear = 1;
            p.YearHalves = MaxYearHalves;
        }) << PlanField::None;
        QTest::newRow("yearly, one half year more") << with([](GrowthPlan& p) {
            p.PerYear = 1;
            p.YearHalves = MaxYearHalves + 1;
        }) << PlanField::YearHalves;
        QTest::newRow("yearly, five halves of -32768 years") << with([](GrowthPlan& p) {
            p.PerYear = 1;
            p.YearHalves = MinYearHalves;
        }) << PlanField::None;
        QTest::newRow("yearly, one half year less") << with([](GrowthPlan& p) {
            p.PerYear = 1;
            p.YearHalves = MinYearHalves - 1;
        }) << PlanField::YearHalves;
        QTest::newRow("2^53 half years, no installments") << with([](GrowthPlan& p) {
            p.PerYear = 0;
            p.YearHalves = std::int64_t{1} << 53;
        }) << PlanField::YearHalves;
        QTest::newRow("2·10^7 half years") << with([](GrowthPlan& p) {
            p.PerYear = 1;
            p.YearHalves = 20000000;
        }) << PlanField::YearHalves;
    }

    void planBounds()
    {
        QFETCH(GrowthPlan, plan);
        QFETCH(PlanField, field);
        QCOMPARE(PlanOutOfBounds(plan), field);
    }

    // The longest plan within the bounds still has a schedule of a few
    // tens of thousands of rows.
    void longestPlanInBoundsIsBuilt()
    {
        GrowthPlan plan = testing::growthOf(1, 0.0, 1, 1);
        plan.YearHalves = MaxYearHalves;
        QCOMPARE(PlanOutOfBounds(plan), PlanField::None);
        const GrowthSchedule schedule = BuildGrowth(plan);
        QCOMPARE(schedule.End, GrowthEnd::Complete);
        QCOMPARE(schedule.Rows.size(), std::size_t(MaxYearHalves / 2 + 1));
    }
};

QTEST_APPLESS_MAIN(TestConditions)
#include "tst_conditions.moc"
