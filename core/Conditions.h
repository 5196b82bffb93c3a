// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What a plan may be, defined once: each condition of the growth view with
// its key in the plan file, its name, its unit, its range and its default,
// and the numbers of a growth plan as the windows form them. The panel, the
// plan file and the core's checks read them here, so that what one accepts
// the others accept.

#include "Growth.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>

namespace kc {

// The probabilities, in percent, at which the needed installment is given
// and among which the target's 確率 is chosen.
inline constexpr std::array<int, 5> NeededProbabilities{50, 70, 80, 90, 95};

// Years the holding, withdrawal and 取り崩せる額 conditions may take, as the
// plan's own years may (a 16-bit count).
inline constexpr int MaxConditionYears = 32767;

// Lines of each kind of a life's cash flows (incomes, events, steps of the
// installment) a plan takes.
inline constexpr std::size_t MaxLifeLines = 20;

// 公的年金's start and its adjustment, for people born on or after
// 1962-04-02, by the law in force from 2022-04-01: from 65, each month
// earlier (繰上げ, from 60) takes 0.4 % off, each month later (繰下げ, to
// 75) adds 0.7 %, for life: 60 → −24 %, 70 → +42 %, 75 → +84 %. Sources:
// 日本年金機構 「年金の繰上げ受給」「年金の繰下げ受給」; 厚生労働省
// 「老齢年金の繰下げ受給と繰上げ受給」
// (https://www.mhlw.go.jp/stf/nenkin_shikumi_011.html: at most −24 % and +84 %).
struct PensionRule {
    const char* From;  // the date the rule applies from
    int NormalAge;     // 支給開始年齢
    int EarliestAge;   // 繰上げ
    int LatestAge;     // 繰下げ
    int EarlyPerMille; // taken off per month before NormalAge, in thousandths
    int LatePerMille;  // added per month after NormalAge, in thousandths
};
inline constexpr PensionRule PensionRules{"2022-04-01", 65, 60, 75, 4, 7};

enum class Condition {
    Risk,              // リスク: σ, % a year
    Target,            // 目標額: yen
    Probability,       // 確率 of reaching the target: one of NeededProbabilities
    StartingSum,       // 初期投資額: yen
    HoldYears,         // 据え置き年数
    WithdrawalYen,     // 定額の取り崩し: yen a period
    WithdrawalPercent, // 定率の取り崩し: % a year of the balance
    WithdrawalYears,   // 取り崩す年数; 0 or none: until the money runs out
    SpendYears,        // 取り崩せる額の年数
    Fee,               // 信託報酬: % a year
    Inflation,         // 物価上昇率: % a year
    CurrentAge,        // 現在の年齢; 0: not given
    Pension,           // 公的年金: yen a month at 65 in today's money
    PensionStartAge,   // 受給開始年齢
    Income,            // その他の収入: yen a month
    Event,             // 一時的な収支: yen, in or out
    Step,              // 変更後の積立額: yen a period
    PlanYear,          // a line's year of the plan, counted from its start
    Bonus,             // ボーナス月の積立: yen a bonus month
    BonusMonth,        // ボーナス月: a calendar month
    Degrees,           // 自由度 ν of the fat-tailed market
    CrashPercent,      // 下落率 of the crash test: % fallen in one period
    CrashYear,         // the crash's year; 0 or none: the first year of withdrawals
    StartYear,         // 開始年: the calendar year the plan starts, whose NISA and iDeCo rules it uses; 0: this year
    IdecoMonthly,      // iDeCo の掛金: yen a month; 0: no iDeCo
    IdecoYears,        // iDeCo の加入年数: whole years up to the payout age
};

enum class ConditionUnit {
    Percent, // % (a year)
    Yen,
    Years, // whole years
    Age,   // whole years of age
    Month, // a calendar month, 1 to 12
    Count, // a whole number of no unit
};

struct ConditionDefinition {
    Condition Id;
    // Its key under "conditions" in a plan file. The two withdrawal boxes
    // share "withdrawal.amount": the file keeps the chosen kind's box there
    // and the other one under "withdrawal.other".
    const char* Key;
    const char* Name; // as a message names it (UTF-8)
    ConditionUnit Unit;
    double Min;
    bool MinIncluded; // false: only values above Min
    double Max;       // infinity: as far as the unit's number type goes
    bool MaxIncluded; // false: only values below Max
    double Default;   // the value of an empty field: the condition is off, or the model's usual value
};

inline constexpr double NoLimit = std::numeric_limits<double>::infinity();

// Ranges a saver's plan needs, and within which every figure stays finite:
// a volatility of 100 % a year already spans most of a balance's range in
// a few years; prices that fall by 100 % or more would divide by zero.
// 現在の年齢, ボーナス月 and 開始年 take 0 besides their ranges: not given. 開始年
// spans the years a saver may plan from; a year before the rules' first
// uses that first year's rules (RulesFor). The lines of incomes,
// events and steps share one key each for their amount ("incomes.amount")
// and PlanYear's for their years.
inline constexpr std::array<ConditionDefinition, 26> ConditionTable{{
    {Condition::Risk, "risk", "リスク", ConditionUnit::Percent, 0, true, 100, true, 0},
    {Condition::Target, "target", "目標額", ConditionUnit::Yen, 0, true, NoLimit, true, 0},
    {Condition::Probability, "probability", "確率", ConditionUnit::Percent, 50, true, 95, true, 90},
    {Condition::StartingSum, "initial", "初期投資額", ConditionUnit::Yen, 0, true, NoLimit, true, 0},
    {Condition::HoldYears, "holdYears", "据え置き年数", ConditionUnit::Years, 0, true, MaxConditionYears, true, 0},
    {Condition::WithdrawalYen, "withdrawal.amount", "定額の取り崩し", ConditionUnit::Yen, 0, true, NoLimit, true, 0},
    {Condition::WithdrawalPercent, "withdrawal.amount", "定率の取り崩し", ConditionUnit::Percent, 0, true, 100, true,
     0},
    {Condition::WithdrawalYears, "withdrawal.years", "取り崩す年数", ConditionUnit::Years, 0, true, MaxConditionYears,
     true, 0},
    {Condition::SpendYears, "spendYears", "取り崩せる額の年数", ConditionUnit::Years, 0, true, MaxConditionYears, true,
     0},
    {Condition::Fee, "fee", "信託報酬", ConditionUnit::Percent, 0, true, 100, true, 0},
    {Condition::Inflation, "inflation", "物価上昇率", ConditionUnit::Percent, -100, false, 100, true, 0},
    {Condition::CurrentAge, "age", "現在の年齢", ConditionUnit::Age, 15, true, 100, true, 0},
    {Condition::Pension, "pension.amount", "公的年金", ConditionUnit::Yen, 0, true, NoLimit, true, 0},
    {Condition::PensionStartAge, "pension.startAge", "年金の受給開始年齢", ConditionUnit::Age, PensionRules.EarliestAge,
     true, PensionRules.LatestAge, true, PensionRules.NormalAge},
    {Condition::Income, "incomes.amount", "その他の収入", ConditionUnit::Yen, 0, true, NoLimit, true, 0},
    {Condition::Event, "events.amount", "一時的な収支", ConditionUnit::Yen, 0, true, NoLimit, true, 0},
    {Condition::Step, "steps.amount", "変更後の積立額", ConditionUnit::Yen, 0, true, NoLimit, true, 0},
    {Condition::PlanYear, "year", "年", ConditionUnit::Years, 0, true, MaxConditionYears, true, 0},
    {Condition::Bonus, "bonus.amount", "ボーナス月の積立", ConditionUnit::Yen, 0, true, NoLimit, true, 0},
    {Condition::BonusMonth, "bonus.months", "ボーナス月", ConditionUnit::Month, 1, true, 12, true, 0},
    // The market of リスクの型 (core/RiskDraws.h: ν from 3 to 30). An empty
    // field takes the usual value: five degrees of freedom, a fall of 30 %,
    // the first year of withdrawals.
    {Condition::Degrees, "riskModel.degrees", "自由度", ConditionUnit::Count, 3, true, 30, true, 5},
    {Condition::CrashPercent, "riskModel.crashPercent", "下落率", ConditionUnit::Percent, 0, true, 100, false, 30},
    {Condition::CrashYear, "riskModel.crashYear", "暴落の年", ConditionUnit::Years, 0, true, MaxConditionYears, true,
     0},
    {Condition::StartYear, "startYear", "開始年", ConditionUnit::Years, 2000, true, 2100, true, 0},
    {Condition::IdecoMonthly, "ideco.monthly", "iDeCo の掛金", ConditionUnit::Yen, 0, true, NoLimit, true, 0},
    {Condition::IdecoYears, "ideco.years", "iDeCo の加入年数", ConditionUnit::Years, 1, true, 45, true, 20},
}};

constexpr const ConditionDefinition& DefinitionOf(Condition condition)
{
    for (const ConditionDefinition& definition : ConditionTable) {
        if (definition.Id == condition)
            return definition;
    }
    return ConditionTable.front();
}

// Whether `value` is one the condition takes: finite, within its range,
// whole where its unit counts whole years, ages, months or a count, for 確率
// one of NeededProbabilities, and for 現在の年齢, ボーナス月 and 開始年 0 too (not given).
bool InRange(Condition condition, double value) noexcept;

// The range as a message says it (UTF-8): 「0〜100%」「0円以上」
// 「0〜32767年の整数」「-100%より大きく100%以下」「0%以上100%未満」「3〜30の整数」.
std::string RangeText(Condition condition);

// The numbers of a growth plan as the windows form them: GrowthPlanOf or
// WhatIfPlan of a record that a calculation wrote. The months box is a
// 16-bit count of months, so a year has at most 12 installments (12 ÷ 1);
// the years box is 16 bits and so are its periods (installments a year ×
// years); a what-if step takes one to five halves of the installment or
// the years. A plan beyond these could only come from elsewhere (a file),
// and the schedule of one could take more memory and time than any plan
// of the windows.
inline constexpr int MinSaveHalves = 1;
inline constexpr int MaxSaveHalves = 5;
inline constexpr int MaxPerYear = 12;
inline constexpr std::int64_t MinYearHalves = MaxSaveHalves * std::int64_t{std::numeric_limits<Int16>::min()};
inline constexpr std::int64_t MaxYearHalves = MaxSaveHalves * std::int64_t{std::numeric_limits<Int16>::max()};
// Installments a year × half years: the periods, doubled.
inline constexpr std::int64_t MinPeriodHalves = MinYearHalves;
inline constexpr std::int64_t MaxPeriodHalves = MaxYearHalves;

// The field of a growth plan that no window forms, or None.
enum class PlanField { None, SaveHalves, RatePerPeriod, YearlyPercent, PerYear, YearHalves };
PlanField PlanOutOfBounds(const GrowthPlan& plan) noexcept;

} // namespace kc
