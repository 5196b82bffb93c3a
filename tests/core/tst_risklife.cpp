// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The risk simulation through the whole life of a plan: with no volatility
// BuildLifecycle's rows to the yen; with volatility the mean through saving,
// holding and withdrawals against the recursion of its moments, the chance
// of running out at its ends, the needed installment with a starting sum
// simulated again, today's money, and the same figures on any thread count.
// One market per path: the saving years' figures whatever follows them, the
// needed installment simulated again with holding and withdrawals, the
// years the money runs out against the lifespans, a crash at the start of
// withdrawals against the deterministic path, and paired pins.

#include "Growth.h"
#include "Lifecycle.h"
#include "Plans.h"
#include "Risk.h"
#include "WorkedExample.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace kc;

Q_DECLARE_METATYPE(kc::GrowthPlan)
Q_DECLARE_METATYPE(kc::LifeConditions)

namespace {

using testing::growthOf;

GrowthPlan workedExample()
{
    return GrowthPlanOf(testing::WorkedExample()); // 10,000 yen a month at 5 % for 10 years
}

LifeConditions fixedWithdrawals(std::int64_t yen, int years, std::int64_t startingSum = 0, int holdYears = 0)
{
    LifeConditions c;
    c.StartingSum = startingSum;
    c.HoldYears = holdYears;
    c.Withdrawal = WithdrawalKind::Fixed;
    c.WithdrawalYen = yen;
    c.WithdrawalYears = years;
    return c;
}

RiskResult simulate(const GrowthPlan& plan, const LifeConditions& c, double volatility, int threads = 2,
                    std::optional<std::int64_t> target = std::nullopt, int paths = DefaultRiskPaths)
{
    RiskInput input;
    input.Plan = plan;
    input.Life = c;
    input.VolatilityPercent = volatility;
    input.Threads = threads;
    input.Target = target;
    input.Paths = paths;
    return SimulateRisk(input);
}

// The conditions the tables share: each alone, and together.
void addConditionRows()
{
    QTest::addColumn<GrowthPlan>("plan");
    QTest::addColumn<LifeConditions>("conditions");

    const GrowthPlan example = workedExample();
    QTest::newRow("all off") << example << LifeConditions{};
    LifeConditions c;
    c.StartingSum = 1000000;
    QTest::newRow("starting sum") << example << c;
    QTest::newRow("holding, then 50,000 a month for 20 years") << example << fixedWithdrawals(50000, 20, 0, 5);
    QTest::newRow("until it runs out (empties)") << example << fixedWithdrawals(30000, 0, 500000);
    QTest::newRow("until it runs out (lasting)") << example << fixedWithdrawals(1000, 0);
    QTest::newRow("emptied within the years") << example << fixedWithdrawals(200000, 10);
    c = LifeConditions{};
    c.Withdrawal = WithdrawalKind::Share;
    c.WithdrawalPercent = 4;
    c.WithdrawalYears = 30;
    c.FeePercent = 0.5;
    QTest::newRow("4 % a year for 30 years, fee") << example << c;
    c = fixedWithdrawals(20000, 15, 300000, 2);
    c.AccountKind = Account::Taxable;
    c.FeePercent = 1;
    c.InflationPercent = 2;
    c.TodaysMoney = true;
    QTest::newRow("every condition, today's money") << example << c;
    c = fixedWithdrawals(100000, 10, 20000000, 3);
    c.AccountKind = Account::Nisa;
    c.StartYear = 2026;
    QTest::newRow("NISA, most of the starting sum beyond it") << example << c;
    QTest::newRow("yearly, a half year of saving, then withdrawals")
        << WhatIfPlan(testing::WorkedExample(), WhatIfTable::RateFixed, 1, 3) << fixedWithdrawals(15000, 5, 100000);
    QTest::newRow("quarterly at -4 %, withdrawals") << growthOf(30000, -0.04, 15, 4) << fixedWithdrawals(60000, 10);
    QTest::newRow("beyond 64 bits in the withdrawals")
        << growthOf(1e12, 0.9, 40, 1) << fixedWithdrawals(1, 60, std::numeric_limits<std::int64_t>::max() / 2);
}

// Mean and variance of the balance at every period, by the moments of one
// period: B' = (B·G − w)·(1 − q) + c with G independent of B, E[G] = 1 + r,
// E[G²] = (1 + r)²·exp(s²). Only while no path can empty: there the
// withdrawal is a constant.
struct Moments {
    long double Mean = 0;
    long double Second = 0;
    void step(long double growth, long double s2, long double added, long double kept)
    {
        const long double g1 = growth * kept, g2 = g1 * g1 * std::exp(s2);
        Second = Second * g2 + 2 * added * Mean * g1 + added * added;
        Mean = Mean * g1 + added;
    }
    double error(int paths) const { return std::sqrt(static_cast<double>((Second - Mean * Mean) / paths)); }
};

// Every condition of a life on: 30,000 yen a month at 4 % for 30 years
// from 35, a starting sum less a first event, two years of holding, then
// 200,000 a month in today's money until the money runs out, 公的年金 from
// 63, rent for three years, 退職金 at 60 and a down payment at 40, steps
// of the installment and bonus months, a fee, a taxable account and the
// figures in today's money.
LifeConditions everyFlow()
{
    LifeConditions c;
    c.StartingSum = 1000000;
    c.HoldYears = 2;
    c.CurrentAge = 35;
    c.FeePercent = 0.3;
    c.AccountKind = Account::Taxable;
    c.InflationPercent = 1.5;
    c.TodaysMoney = true;
    c.Withdrawal = WithdrawalKind::Fixed;
    c.WithdrawalYen = 200000;
    c.WithdrawalKeepsValue = true;
    c.PensionYen = 150000;
    c.PensionStartAge = 63;
    c.Incomes = {{50000, 25, 28, true}};
    c.Events = {{0, 200000, false}, {YearOfAge(c, 40), 3000000, false}, {YearOfAge(c, 60), 2000000, true}};
    c.Steps = {{10, 40000}, {20, 0}, {22, 50000}};
    c.BonusYen = 50000;
    c.BonusMonths = {7, 12};
    return c;
}

} // namespace

class TestRiskLife : public QObject {
    Q_OBJECT

private slots:
    void noVolatilityIsTheLifecycle_data() { addConditionRows(); }
    void noVolatilityIsTheLifecycle();
    void rowsStandAtTheLifecycleTimes_data() { addConditionRows(); }
    void rowsStandAtTheLifecycleTimes();
    void noConditionsAreNoLife();
    void meanThroughEveryPhase_data();
    void meanThroughEveryPhase();
    void runningOutAtItsEnds_data();
    void runningOutAtItsEnds();
    void untilItRunsOut();
    void neededInstallmentWithAStartingSum();
    void todaysMoneyIsTheNominalDeflated();
    void threadsNeverChangeAFigure();
    void longestPlanEndsCleanly();
    void badConditionsNamed();
    void cancelAndProgress();

    void savingYearsIgnoreWhatFollows_data();
    void savingYearsIgnoreWhatFollows();
    void neededInstallmentWithWithdrawals_data();
    void neededInstallmentWithWithdrawals();
    void runOutAgainstTheLifespans();
    void crashIsTheDeterministicPathWithOneFactor_data();
    void crashIsTheDeterministicPathWithOneFactor();
    void threadsNeverChangeAMarket();
    void pairedPinsOfWithdrawals();
    void noVolatilityWithEveryFlow();
    void drawnPathsCarryEveryFlow();
    void flowsMoveTheBands();
    void extremeFlowsEndCleanly();
    void nisaRiskIsTheBalanceBeforeTax();
};

void TestRiskLife::noVolatilityIsTheLifecycle()
{
    QFETCH(GrowthPlan, plan);
    QFETCH(LifeConditions, conditions);

    const LifecycleResult built = BuildLifecycle(plan, conditions);
    QVERIFY(built.ok());
    const Lifecycle& life = built.Life;
    const RiskResult risk = simulate(plan, conditions, 0);
    QCOMPARE(risk.End, RiskEnd::Complete);
    QVERIFY(risk.Rows.size() >= life.Rows.size());
    for (std::size_t i = 0; i < life.Rows.size(); ++i) {
        const LifeRow& row = life.Rows[i];
        const RiskRow& band = risk.Rows[i];
        QCOMPARE(band.Months, row.Months);
        QCOMPARE(band.Phase, row.Phase);
        for (const RiskAmount& percentile : band.Percentiles)
            QCOMPARE(percentile, (RiskAmount{row.Balance, false}));
        QCOMPARE(band.Mean, (RiskAmount{row.Balance, false}));
    }
    for (std::size_t i = life.Rows.size(); i < risk.Rows.size(); ++i)
        QVERIFY(risk.Rows[i].Mean.Beyond); // past the lifecycle's range
    QVERIFY(risk.Rows.size() == life.Rows.size() || life.End == GrowthEnd::BeyondRange);

    // Runs out exactly where a withdrawal row is empty.
    bool empties = false;
    for (const LifeRow& row : life.Rows)
        empties = empties || (row.Phase == LifePhase::Withdrawal && row.Balance == 0);
    QCOMPARE(risk.Depleted, (RiskChance{empties ? 100.0 : 0.0, 0}));
    QCOMPARE(risk.Lifespans[1].Empties, empties);
    if (empties && life.Lasts.State == Lifespan::Empties)
        QCOMPARE(risk.Lifespans[1].Months, life.Lasts.Time.Years * 12 + life.Lasts.Time.Months);
    // The target is the deterministic balance at the end of saving, where there is one.
    QCOMPARE(risk.ReachTarget.Percent, risk.Target ? 100.0 : 0.0);
}

void TestRiskLife::rowsStandAtTheLifecycleTimes()
{
    QFETCH(GrowthPlan, plan);
    QFETCH(LifeConditions, conditions);

    const LifecycleResult built = BuildLifecycle(plan, conditions);
    const RiskResult risk = simulate(plan, conditions, 15, 2, std::nullopt, 2000);
    QCOMPARE(risk.End, RiskEnd::Complete);
    if (built.Life.End == GrowthEnd::Complete)
        QCOMPARE(risk.Rows.size(), built.Life.Rows.size());
    for (std::size_t i = 0; i < std::min(risk.Rows.size(), built.Life.Rows.size()); ++i) {
        QCOMPARE(risk.Rows[i].Months, built.Life.Rows[i].Months);
        QCOMPARE(risk.Rows[i].Phase, built.Life.Rows[i].Phase);
    }
    for (const RiskRow& band : risk.Rows) {
        QVERIFY(band.BeyondPaths == 0 || band.Mean.Beyond);
        for (std::size_t k = 1; k < band.Percentiles.size(); ++k)
            QVERIFY(band.Percentiles[k].Beyond ||
                    (!band.Percentiles[k - 1].Beyond && band.Percentiles[k - 1].Yen <= band.Percentiles[k].Yen));
    }
    for (const RiskChance& chance : {risk.ReachTarget, risk.BelowPaidIn, risk.Depleted})
        QVERIFY(std::isfinite(chance.Percent) && chance.Percent >= 0 && chance.Percent <= 100);
    QCOMPARE(risk.Depleted.Percent >= 5, risk.Lifespans[0].Empties); // the 5 % path runs out first
}

void TestRiskLife::noConditionsAreNoLife()
{
    // Conditions all off draw the saving phase's own figures.
    RiskInput input;
    input.Plan = workedExample();
    input.VolatilityPercent = 18;
    const RiskResult none = SimulateRisk(input);
    input.Life = LifeConditions{};
    const RiskResult off = SimulateRisk(input);
    QVERIFY(none.Rows == off.Rows);
    QCOMPARE(none.ReachTarget, off.ReachTarget);
    QCOMPARE(none.BelowPaidIn, off.BelowPaidIn);
    QVERIFY(none.Needed == off.Needed);
    QCOMPARE(off.Depleted, (RiskChance{0, 0}));
}

void TestRiskLife::meanThroughEveryPhase_data()
{
    QTest::addColumn<LifeConditions>("conditions");
    QTest::addColumn<double>("volatility");

    QTest::newRow("starting sum, 2,000 a month for 20 years, 15 %") << fixedWithdrawals(2000, 20, 2000000) << 15.0;
    QTest::newRow("holding 5 years, fee 1 %, 3,000 a month, 10 %") << [] {
        LifeConditions c = fixedWithdrawals(3000, 15, 0, 5);
        c.FeePercent = 1;
        return c;
    }() << 10.0;
    QTest::newRow("4 % a year until it runs out, 25 %") << [] {
        LifeConditions c;
        c.Withdrawal = WithdrawalKind::Share;
        c.WithdrawalPercent = 4;
        c.StartingSum = 500000;
        return c;
    }() << 25.0;
}

void TestRiskLife::meanThroughEveryPhase()
{
    QFETCH(LifeConditions, conditions);
    QFETCH(double, volatility);

    const GrowthPlan plan = workedExample();
    const RiskResult risk = simulate(plan, conditions, volatility);
    QCOMPARE(risk.End, RiskEnd::Complete);
    QCOMPARE(risk.Depleted.Percent, 0.0); // the recursion holds only while no path empties

    const long double rate = (0.05L - conditions.FeePercent / 100) / 12;
    const long double s2 = std::pow(volatility / 100, 2) / 12;
    const long double share = conditions.Withdrawal == WithdrawalKind::Share ? conditions.WithdrawalPercent / 1200 : 0;
    Moments m;
    m.Mean = static_cast<long double>(conditions.StartingSum);
    m.Second = m.Mean * m.Mean;
    std::size_t row = 0;
    for (std::int64_t month = 1; row < risk.Rows.size(); ++month) {
        if (month <= 120)
            m.step(1 + rate, s2, 10000, 1);
        else if (month <= 120 + 12 * conditions.HoldYears)
            m.step(1 + rate, s2, 0, 1);
        else
            m.step(1 + rate, s2, -static_cast<long double>(conditions.WithdrawalYen), 1 - share);
        if (risk.Rows[row].Months != month)
            continue;
        const RiskRow& band = risk.Rows[row++];
        const double error = m.error(risk.PathsUsed);
        QVERIFY2(std::fabs(static_cast<double>(band.Mean.Yen - m.Mean)) <= 4 * error + 1,
                 qPrintable(QStringLiteral("month %1: mean %2, expected %3, standard error %4")
                                .arg(month)
                                .arg(band.Mean.Yen)
                                .arg(static_cast<double>(m.Mean), 0, 'f', 0)
                                .arg(error)));
    }
}

void TestRiskLife::runningOutAtItsEnds_data()
{
    QTest::addColumn<LifeConditions>("conditions");
    QTest::addColumn<double>("expected");
    QTest::addColumn<std::int64_t>("months"); // the 5 % and median paths' lifespan, when they run out

    QTest::newRow("no withdrawal") << fixedWithdrawals(0, 20) << 0.0 << std::int64_t{-1};
    QTest::newRow("no withdrawal, until it runs out") << fixedWithdrawals(0, 0) << 0.0 << std::int64_t{-1};
    QTest::newRow("0 % a year") << [] {
        LifeConditions c;
        c.Withdrawal = WithdrawalKind::Share;
        c.WithdrawalYears = 10;
        return c;
    }() << 0.0 << std::int64_t{-1};
    // No path of 10,000 reaches 10^15 yen in 10 years at 60 %.
    QTest::newRow("above any balance") << fixedWithdrawals(1'000'000'000'000'000, 5) << 100.0 << std::int64_t{1};
    QTest::newRow("above any balance after holding")
        << fixedWithdrawals(1'000'000'000'000'000, 5, 0, 3) << 100.0 << std::int64_t{1};
}

void TestRiskLife::runningOutAtItsEnds()
{
    QFETCH(LifeConditions, conditions);
    QFETCH(double, expected);
    QFETCH(std::int64_t, months);

    const RiskResult risk = simulate(workedExample(), conditions, 60);
    QCOMPARE(risk.End, RiskEnd::Complete);
    QVERIFY(risk.Withdrawals);
    QCOMPARE(risk.Depleted, (RiskChance{expected, 0}));
    for (const RiskLifespan& lifespan : risk.Lifespans) {
        QCOMPARE(lifespan.Empties, months >= 0);
        if (months >= 0)
            QCOMPARE(lifespan.Months, months);
    }
    if (expected == 100)
        QCOMPARE(risk.Rows.back().Percentiles[4], (RiskAmount{0, false}));
}

void TestRiskLife::untilItRunsOut()
{
    // Withdrawals until the money runs out stand at the deterministic
    // 資産寿命; about half the paths run out by then, and the median path's
    // lifespan lies near it.
    const GrowthPlan plan = workedExample();
    const LifeConditions c = fixedWithdrawals(20000, 0);
    const LifecycleResult built = BuildLifecycle(plan, c);
    QCOMPARE(built.Life.Lasts.State, Lifespan::Empties);
    const std::int64_t lifespan = built.Life.Lasts.Periods;
    const RiskResult risk = simulate(plan, c, 10);
    QCOMPARE(risk.Rows.back().Months, built.Life.Rows.back().Months);
    QVERIFY2(risk.Depleted.Percent > 30 && risk.Depleted.Percent < 70,
             qPrintable(QString::number(risk.Depleted.Percent)));
    QVERIFY(risk.Lifespans[0].Empties);
    QVERIFY(risk.Lifespans[0].Months < lifespan);
    QCOMPARE(risk.Lifespans[1].Empties, risk.Depleted.Percent >= 50);
    if (risk.Lifespans[1].Empties)
        QVERIFY(std::abs(risk.Lifespans[1].Months - lifespan) <= 12);
}

void TestRiskLife::neededInstallmentWithAStartingSum()
{
    // With the paths fixed, the needed installment makes at least the chosen
    // share reach the target at the end of saving, and one yen less does not.
    const GrowthPlan plan = workedExample();
    LifeConditions c = fixedWithdrawals(30000, 10, 800000);
    const std::int64_t target = 2500000;
    const RiskResult risk = simulate(plan, c, 20, 2, target);
    QCOMPARE(risk.End, RiskEnd::Complete);
    for (const NeededInstallment& needed : risk.Needed) {
        QVERIFY(needed.Reachable);
        const auto share = [&](std::int64_t yen) {
            CalcDataType data = testing::WorkedExample();
            data.Save = Currency::fromYen(yen);
            return simulate(GrowthPlanOf(data), c, 20, 2, target).ReachTarget.Percent;
        };
        QVERIFY2(share(needed.Yen) >= needed.ProbabilityPercent, qPrintable(QString::number(needed.Yen)));
        QVERIFY(share(needed.Yen - 1) < needed.ProbabilityPercent);
    }
    // The starting sum alone reaches a small target on every path.
    const RiskResult small = simulate(plan, c, 20, 2, 100000);
    for (const NeededInstallment& needed : small.Needed)
        QCOMPARE(needed.Yen, std::int64_t{0});
}

void TestRiskLife::todaysMoneyIsTheNominalDeflated()
{
    const GrowthPlan plan = workedExample();
    LifeConditions c = fixedWithdrawals(40000, 20, 200000, 3);
    c.InflationPercent = 2;
    const RiskResult nominal = simulate(plan, c, 20);
    c.TodaysMoney = true;
    const RiskResult today = simulate(plan, c, 20);
    QVERIFY(today.TodaysMoney);
    QCOMPARE(today.Rows.size(), nominal.Rows.size());
    for (std::size_t i = 0; i < today.Rows.size(); ++i) {
        const std::int64_t months = nominal.Rows[i].Months;
        for (std::size_t k = 0; k < RiskPercentiles.size(); ++k)
            QCOMPARE(today.Rows[i].Percentiles[k].Yen,
                     *InTodaysMoney(nominal.Rows[i].Percentiles[k].Yen, months, c.InflationPercent));
        QCOMPARE(today.Rows[i].Mean.Yen, *InTodaysMoney(nominal.Rows[i].Mean.Yen, months, c.InflationPercent));
    }
    QCOMPARE(today.Depleted, nominal.Depleted);
    // The default target is the deterministic balance in the money shown.
    QCOMPARE(today.Target, std::optional<std::int64_t>(*InTodaysMoney(*nominal.Target, 120, 2)));
    QVERIFY(std::fabs(today.ReachTarget.Percent - nominal.ReachTarget.Percent) <= 0.02);
    // A target in today's money: the installment with which the share reaches it.
    const RiskResult asked = simulate(plan, c, 20, 2, 2000000);
    const NeededInstallment& needed = asked.Needed[2];
    CalcDataType data = testing::WorkedExample();
    data.Save = Currency::fromYen(needed.Yen);
    QVERIFY(simulate(GrowthPlanOf(data), c, 20, 2, 2000000).ReachTarget.Percent >= needed.ProbabilityPercent);
    data.Save = Currency::fromYen(needed.Yen - 1);
    QVERIFY(simulate(GrowthPlanOf(data), c, 20, 2, 2000000).ReachTarget.Percent < needed.ProbabilityPercent);
}

void TestRiskLife::threadsNeverChangeAFigure()
{
    LifeConditions c = fixedWithdrawals(25000, 30, 1000000, 2);
    c.FeePercent = 0.3;
    c.InflationPercent = 1;
    c.TodaysMoney = true;
    for (int paths : {DefaultRiskPaths, 1234, 1}) {
        const RiskResult one = simulate(workedExample(), c, 25, 1, std::nullopt, paths);
        const RiskResult two = simulate(workedExample(), c, 25, 2, std::nullopt, paths);
        QCOMPARE(one.PathsUsed, paths);
        QVERIFY(one.Rows == two.Rows);
        QCOMPARE(one.ReachTarget, two.ReachTarget);
        QCOMPARE(one.BelowPaidIn, two.BelowPaidIn);
        QCOMPARE(one.Depleted, two.Depleted);
        QVERIFY(one.Lifespans == two.Lifespans);
        QVERIFY(one.Needed == two.Needed);
        QCOMPARE(one.RunOut, two.RunOut);
        QCOMPARE(one.FinalBalances, two.FinalBalances);
    }
}

void TestRiskLife::longestPlanEndsCleanly()
{
    // The longest plan, held and drawn on for the longest years: few paths,
    // every row, balances beyond 64 bits flagged and never a wrong number.
    CalcDataType data = testing::WorkedExample();
    data.Year = 32767;
    LifeConditions c = fixedWithdrawals(10000, MaxConditionYears, 1000000, 10);
    RiskProgress progress;
    RiskInput input;
    input.Plan = GrowthPlanOf(data);
    input.Life = c;
    input.VolatilityPercent = 20;
    const RiskResult risk = SimulateRisk(input, &progress);
    QCOMPARE(risk.End, RiskEnd::Complete);
    QCOMPARE(risk.Rows.size(), std::size_t(32767 + 10 + MaxConditionYears));
    QVERIFY(std::int64_t{risk.PathsUsed} * risk.Periods <= RiskLifePathPeriodLimit);
    QCOMPARE(progress.Done.load(), progress.Total.load());
    QVERIFY(risk.Rows.back().Mean.Beyond);
    QVERIFY(!risk.Rows.front().Mean.Beyond);
    QVERIFY(std::isfinite(risk.Depleted.Percent));
}

void TestRiskLife::badConditionsNamed()
{
    LifeConditions c;
    c.StartingSum = -1;
    const RiskResult risk = simulate(workedExample(), c, 10);
    QCOMPARE(risk.End, RiskEnd::BadConditions);
    QCOMPARE(risk.Failure, LifeFailure::StartingSumNegative);
    QVERIFY(risk.Rows.empty());
}

void TestRiskLife::cancelAndProgress()
{
    RiskInput input;
    input.Plan = workedExample();
    input.Life = fixedWithdrawals(30000, 30, 0, 5);
    input.VolatilityPercent = 20;
    RiskProgress cancelled;
    cancelled.Cancel = true;
    const RiskResult none = SimulateRisk(input, &cancelled);
    QCOMPARE(none.End, RiskEnd::Cancelled);
    QVERIFY(none.Rows.empty());

    RiskProgress whole;
    const RiskResult complete = SimulateRisk(input, &whole);
    QCOMPARE(complete.End, RiskEnd::Complete);
    QCOMPARE(complete.Periods, std::int64_t{12} * (10 + 5 + 30));
    QCOMPARE(whole.Total.load(), std::int64_t{DefaultRiskPaths} * complete.Periods);
    QCOMPARE(whole.Done.load(), whole.Total.load());
}

void TestRiskLife::savingYearsIgnoreWhatFollows_data()
{
    QTest::addColumn<std::int64_t>("startingSum");
    QTest::newRow("no starting sum") << std::int64_t{0};
    QTest::newRow("a starting sum") << std::int64_t{700000};
}

void TestRiskLife::savingYearsIgnoreWhatFollows()
{
    QFETCH(std::int64_t, startingSum);

    // The saving years draw the same market whatever follows them: their
    // rows, chances and needed installments are those of saving alone.
    const GrowthPlan plan = workedExample();
    const std::int64_t target = 1800000;
    LifeConditions alone;
    alone.StartingSum = startingSum;
    const RiskResult base = simulate(plan, alone, 18, 2, target);
    QCOMPARE(base.End, RiskEnd::Complete);
    if (startingSum == 0) {
        // With no conditions, the saving phase's own simulation.
        RiskInput input;
        input.Plan = plan;
        input.VolatilityPercent = 18;
        input.Target = target;
        const RiskResult none = SimulateRisk(input);
        QVERIFY(none.Rows == base.Rows);
        QVERIFY(none.Needed == base.Needed);
        QCOMPARE(none.ReachTarget, base.ReachTarget);
    }
    LifeConditions share;
    share.StartingSum = startingSum;
    share.HoldYears = 3;
    share.Withdrawal = WithdrawalKind::Share;
    share.WithdrawalPercent = 4;
    LifeConditions fee = fixedWithdrawals(50000, 20, startingSum, 5);
    fee.InflationPercent = 2; // nominal figures: inflation alone changes nothing
    for (const LifeConditions& c :
         {fixedWithdrawals(0, 0, startingSum, 5), fixedWithdrawals(50000, 20, startingSum), fee, share}) {
        const RiskResult life = simulate(plan, c, 18, 2, target);
        QCOMPARE(life.End, RiskEnd::Complete);
        QCOMPARE(life.PathsUsed, base.PathsUsed);
        for (std::size_t r = 0; r < base.Rows.size(); ++r)
            QVERIFY2(life.Rows[r] == base.Rows[r], qPrintable(QStringLiteral("row %1").arg(r)));
        QVERIFY(life.Rows.size() > base.Rows.size());
        QCOMPARE(life.ReachTarget, base.ReachTarget);
        QCOMPARE(life.BelowPaidIn, base.BelowPaidIn);
        QVERIFY(life.Needed == base.Needed);
    }
}

void TestRiskLife::neededInstallmentWithWithdrawals_data()
{
    QTest::addColumn<LifeConditions>("conditions");
    QTest::addColumn<std::int64_t>("target");

    QTest::newRow("holding 5 years, then 50,000 a month") << fixedWithdrawals(50000, 20, 0, 5) << std::int64_t{1600000};
    LifeConditions c;
    c.StartingSum = 300000;
    c.Withdrawal = WithdrawalKind::Share;
    c.WithdrawalPercent = 4;
    c.FeePercent = 0.5;
    QTest::newRow("a starting sum, 4 % until it runs out, a fee") << c << std::int64_t{2500000};
    c = fixedWithdrawals(20000, 15, 300000, 2);
    c.AccountKind = Account::Taxable;
    c.InflationPercent = 2;
    c.TodaysMoney = true;
    QTest::newRow("today's money") << c << std::int64_t{1500000};
}

void TestRiskLife::neededInstallmentWithWithdrawals()
{
    QFETCH(LifeConditions, conditions);
    QFETCH(std::int64_t, target);

    // Simulated again with the needed installment, at least the share
    // reaches the target; with one yen less, fewer do.
    const int paths = 2000;
    const RiskResult risk = simulate(workedExample(), conditions, 20, 2, target, paths);
    QCOMPARE(risk.End, RiskEnd::Complete);
    const auto share = [&](std::int64_t yen) {
        CalcDataType data = testing::WorkedExample();
        data.Save = Currency::fromYen(yen);
        return simulate(GrowthPlanOf(data), conditions, 20, 2, target, paths).ReachTarget.Percent;
    };
    for (const NeededInstallment& needed : risk.Needed) {
        QVERIFY(needed.Reachable);
        QVERIFY2(share(needed.Yen) >= needed.ProbabilityPercent, qPrintable(QString::number(needed.Yen)));
        QVERIFY2(share(needed.Yen - 1) < needed.ProbabilityPercent, qPrintable(QString::number(needed.Yen)));
    }
}

void TestRiskLife::runOutAgainstTheLifespans()
{
    const RiskResult risk = simulate(workedExample(), fixedWithdrawals(20000, 0), 10);
    QCOMPARE(risk.End, RiskEnd::Complete);
    const RiskRunOut& out = risk.RunOut;
    const int n = risk.PathsUsed;
    int emptied = 0;
    for (int count : out.ByYear)
        emptied += count;
    QCOMPARE(emptied + out.Lasting, n);
    QCOMPARE(emptied, int(std::lround(risk.Depleted.Percent * n / 100)));
    // Each lifespan's year: the paths run out by its end are at least its
    // share, those run out in the years before fewer.
    for (const RiskLifespan& lifespan : risk.Lifespans) {
        if (!lifespan.Empties)
            continue;
        const auto year = std::size_t((lifespan.Months - 1) / 12);
        QVERIFY(year < out.ByYear.size());
        int before = 0;
        for (std::size_t y = 0; y < year; ++y)
            before += out.ByYear[y];
        QVERIFY(before < lifespan.Percent / 100.0 * n);
        QVERIFY(before + out.ByYear[year] >= lifespan.Percent / 100.0 * n);
    }
    // Without withdrawals there is nothing to run out.
    const RiskResult none = simulate(workedExample(), fixedWithdrawals(0, 0, 0, 3), 10);
    QCOMPARE(none.RunOut.Lasting, none.PathsUsed);
    QCOMPARE(simulate(workedExample(), LifeConditions{}, 10).RunOut, RiskRunOut{});
}

void TestRiskLife::crashIsTheDeterministicPathWithOneFactor_data()
{
    QTest::addColumn<LifeConditions>("conditions");
    QTest::addColumn<int>("year");          // as asked; 0: the default
    QTest::addColumn<std::int64_t>("step"); // the month whose factor falls
    QTest::addColumn<int>("resolved");

    // By default the first year of withdrawals, after 10 years of saving and the holding.
    QTest::newRow("30 %, withdrawals after holding 2 years")
        << fixedWithdrawals(50000, 10, 0, 2) << 0 << std::int64_t{144} << 13;
    QTest::newRow("30 %, a starting sum, year 1") << fixedWithdrawals(30000, 10, 1000000) << 1 << std::int64_t{0} << 1;
    // Without withdrawals, the last year of saving.
    QTest::newRow("30 %, holding only") << fixedWithdrawals(0, 0, 200000, 3) << 0 << std::int64_t{108} << 10;
    QTest::newRow("30 % in a year of holding") << fixedWithdrawals(0, 0, 0, 3) << 12 << std::int64_t{132} << 12;
}

void TestRiskLife::crashIsTheDeterministicPathWithOneFactor()
{
    QFETCH(LifeConditions, conditions);
    QFETCH(int, year);
    QFETCH(std::int64_t, step);
    QFETCH(int, resolved);
    if (conditions.WithdrawalYen == 0)
        conditions.Withdrawal = WithdrawalKind::None;

    RiskInput input;
    input.Plan = workedExample();
    input.Life = conditions;
    input.VolatilityPercent = 0;
    input.CrashPercent = 30;
    input.CrashYear = year;
    input.Paths = 50;
    const RiskResult risk = SimulateRisk(input);
    QCOMPARE(risk.End, RiskEnd::Complete);
    QCOMPARE(risk.CrashYear, resolved);
    // Month by month in long double: grow, fall once, pay in or take out.
    const long double growth = 1 + 0.05L / 12;
    long double balance = static_cast<long double>(conditions.StartingSum);
    std::size_t row = 0;
    for (std::int64_t k = 0; row < risk.Rows.size(); ++k) {
        balance *= growth * (k == step ? 0.7L : 1);
        if (k < 120)
            balance += 10000;
        else if (k >= 120 + 12 * conditions.HoldYears)
            balance = std::max(0.0L, balance - static_cast<long double>(conditions.WithdrawalYen));
        if (risk.Rows[row].Months != k + 1)
            continue;
        for (const RiskAmount& amount : risk.Rows[row].Percentiles)
            QVERIFY2(std::fabs(static_cast<double>(amount.Yen - balance)) <= 1 + 1e-9 * static_cast<double>(balance),
                     qPrintable(QStringLiteral("month %1: %2 against %3")
                                    .arg(k + 1)
                                    .arg(amount.Yen)
                                    .arg(static_cast<double>(balance), 0, 'f', 1)));
        ++row;
    }
}

void TestRiskLife::threadsNeverChangeAMarket()
{
    RiskInput input;
    input.Plan = workedExample();
    input.Life = fixedWithdrawals(40000, 25, 500000, 2);
    input.VolatilityPercent = 22;
    input.Model = RiskModel::FatTails;
    input.CrashPercent = 25;
    input.Paths = 1500;
    input.Threads = 1;
    const RiskResult one = SimulateRisk(input);
    QCOMPARE(one.End, RiskEnd::Complete);
    QVERIFY(one.Depleted.Percent > 0);
    for (int threads : {2, 8}) {
        input.Threads = threads;
        const RiskResult other = SimulateRisk(input);
        QVERIFY(one.Rows == other.Rows);
        QCOMPARE(one.Depleted, other.Depleted);
        QVERIFY(one.Lifespans == other.Lifespans);
        QVERIFY(one.Needed == other.Needed);
        QCOMPARE(one.RunOut, other.RunOut);
        QCOMPARE(one.FinalBalances, other.FinalBalances);
    }
}

void TestRiskLife::pairedPinsOfWithdrawals()
{
    // A pin taking more each month runs out on every path the plan runs out
    // on: each path's difference is 0 or 1, a variance of d(1 − d).
    RiskInput plan;
    plan.Plan = workedExample();
    plan.Life = fixedWithdrawals(15000, 10);
    plan.VolatilityPercent = 20;
    plan.Paths = 4000;
    RiskInput more = plan;
    more.Life = fixedWithdrawals(17000, 10);
    const RiskComparison c = CompareRisk(plan, {more});
    QCOMPARE(c.Results.size(), std::size_t(2));
    const double d = (c.Results[1].Depleted.Percent - c.Results[0].Depleted.Percent) / 100;
    QVERIFY(d > 0);
    QVERIFY(std::fabs(c.Pins[0].Depleted.Points - d * 100) < 1e-9);
    QVERIFY(std::fabs(c.Pins[0].Depleted.StandardError - std::sqrt(d * (1 - d) / 4000) * 100) < 1e-9);
    // The saving years are the same: no difference there at all.
    QCOMPARE(c.Pins[0].ReachTarget, (RiskDifference{0, 0}));
    QCOMPARE(c.Pins[0].BelowPaidIn, (RiskDifference{0, 0}));
}

// The simulated figures of a NISA plan are those of its whole balance
// before tax, as the view says: the accounts and the taxable part's tax are
// the deterministic rows' alone.
void TestRiskLife::nisaRiskIsTheBalanceBeforeTax()
{
    LifeConditions nisa = fixedWithdrawals(100000, 10, 20000000, 3);
    nisa.AccountKind = Account::Nisa;
    nisa.StartYear = 2026;
    LifeConditions untaxed = nisa;
    untaxed.AccountKind = Account::Untaxed;
    const RiskResult withNisa = simulate(workedExample(), nisa, 15);
    const RiskResult without = simulate(workedExample(), untaxed, 15);
    QCOMPARE(withNisa.Rows.size(), without.Rows.size());
    for (std::size_t i = 0; i < withNisa.Rows.size(); ++i) {
        QCOMPARE(withNisa.Rows[i].Percentiles, without.Rows[i].Percentiles);
        QCOMPARE(withNisa.Rows[i].Mean, without.Rows[i].Mean);
    }
    QVERIFY(BuildLifecycle(workedExample(), nisa).Life.TotalTax > 0);
}

QTEST_APPLESS_MAIN(TestRiskLife)
void TestRiskLife::noVolatilityWithEveryFlow()
{
    const GrowthPlan plan = growthOf(30000, 0.04, 30, 12);
    const LifeConditions c = everyFlow();
    const LifecycleResult built = BuildLifecycle(plan, c);
    QVERIFY2(built.ok(), LifeFailureName(built.Failure));
    const Lifecycle& life = built.Life;
    QCOMPARE(life.Lasts.State, Lifespan::Empties);
    const RiskResult risk = simulate(plan, c, 0);
    QCOMPARE(risk.End, RiskEnd::Complete);
    QCOMPARE(risk.Rows.size(), life.Rows.size());
    for (std::size_t i = 0; i < life.Rows.size(); ++i) {
        QCOMPARE(risk.Rows[i].Months, life.Rows[i].Months);
        QCOMPARE(risk.Rows[i].Mean, (RiskAmount{life.Rows[i].Balance, false}));
        QCOMPARE(risk.Rows[i].Percentiles[0], (RiskAmount{life.Rows[i].Balance, false}));
    }
    QCOMPARE(risk.Depleted.Percent, 100.0);
    QCOMPARE(risk.Lifespans[1].Months, life.Lasts.Periods);
    // The installment before the first step that reaches the balance at the
    // end of saving is the plan's own, with every other flow as it fell.
    for (const NeededInstallment& needed : risk.Needed) {
        QVERIFY(needed.Reachable);
        QVERIFY2(std::abs(needed.Yen - 30000) <= 2, qPrintable(QString::number(needed.Yen)));
    }
}

void TestRiskLife::drawnPathsCarryEveryFlow()
{
    // No volatility and a crash too small to see: every path is drawn, and
    // each is the lifecycle's path within the rows' rounding of it.
    const GrowthPlan plan = growthOf(30000, 0.04, 30, 12);
    LifeConditions c = everyFlow();
    c.TodaysMoney = false;
    const Lifecycle life = BuildLifecycle(plan, c).Life;
    RiskInput input;
    input.Plan = plan;
    input.Life = c;
    input.CrashPercent = 1e-9;
    input.Paths = 300;
    const RiskResult risk = SimulateRisk(input);
    QCOMPARE(risk.End, RiskEnd::Complete);
    QCOMPARE(risk.PathsUsed, 300);
    QCOMPARE(risk.Rows.size(), life.Rows.size());
    for (std::size_t i = 0; i < life.Rows.size(); ++i) {
        const RiskRow& band = risk.Rows[i];
        const std::int64_t expected = life.Rows[i].Balance;
        QCOMPARE(band.Percentiles[0], band.Percentiles[4]);
        QVERIFY2(std::abs(band.Mean.Yen - expected) <= 1 + 2 * band.Months,
                 qPrintable(QStringLiteral("row %1: %2 against %3").arg(i).arg(band.Mean.Yen).arg(expected)));
    }
    // The down payment at 40 is in the paths' row of that year; they all run out where the lifecycle does.
    QCOMPARE(life.Rows[4].Events, -3000000);
    QCOMPARE(risk.Depleted.Percent, 100.0);
    QVERIFY(std::abs(risk.Lifespans[1].Months - life.Lasts.Periods) <= 1);
    for (const NeededInstallment& needed : risk.Needed)
        QVERIFY2(std::abs(needed.Yen - 30000) <= 2, qPrintable(QString::number(needed.Yen)));
}

void TestRiskLife::flowsMoveTheBands()
{
    // Under risk, an inheritance at 60 lifts every band from that year on
    // by the inheritance grown, on the same paths, and nothing before it.
    const GrowthPlan plan = growthOf(30000, 0.04, 30, 12);
    LifeConditions without;
    without.CurrentAge = 35;
    LifeConditions with = without;
    with.Events = {{YearOfAge(with, 60), 5000000, true}};
    const RiskResult a = simulate(plan, without, 15, 2, std::nullopt, 2000);
    const RiskResult b = simulate(plan, with, 15, 2, std::nullopt, 2000);
    QCOMPARE(a.Rows.size(), b.Rows.size());
    for (std::size_t i = 0; i < 24; ++i)
        QCOMPARE(b.Rows[i], a.Rows[i]);
    for (std::size_t i = 24; i < a.Rows.size(); ++i)
        QVERIFY(b.Rows[i].Percentiles[2].Yen >= a.Rows[i].Percentiles[2].Yen + 5000000);
    // The mean lifts by the inheritance and its growth.
    QVERIFY(b.Rows.back().Mean.Yen - a.Rows.back().Mean.Yen > 5000000);
}

void TestRiskLife::extremeFlowsEndCleanly()
{
    // Every amount as large as it can be, prices doubling each year: the
    // rows end where an amount leaves 64 bits, and the paths stay finite.
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    LifeConditions c = everyFlow();
    c.InflationPercent = 100;
    c.WithdrawalYen = most;
    c.PensionYen = most;
    c.PensionStartAge = 75;
    c.Incomes = {{most, 0, 0, true}, {most, 1, 2, false}};
    c.Events = std::vector<EventLine>(MaxLifeLines, EventLine{3, most, true});
    c.Steps = {{1, most}};
    c.BonusYen = most;
    const GrowthPlan plan = growthOf(30000, 0.04, 30, 12);
    const LifecycleResult built = BuildLifecycle(plan, c);
    QVERIFY(built.ok());
    QCOMPARE(built.Life.End, GrowthEnd::BeyondRange);
    for (const LifeRow& row : built.Life.Rows)
        QVERIFY(row.Balance >= 0);
    const RiskResult risk = simulate(plan, c, 15, 2, std::nullopt, 300);
    QCOMPARE(risk.End, RiskEnd::Complete);
    for (const RiskRow& row : risk.Rows)
        QVERIFY(row.Mean.Beyond || row.Mean.Yen >= 0);
}

#include "tst_risklife.moc"
