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
    Degrees,           // 自由度 ν of the fat-tailed market
    CrashPercent,      // 下落率 of the crash test: % fallen in one period
    CrashYear,         // the crash's year; 0 or none: the first year of withdrawals
};

enum class ConditionUnit {
    Percent, // % (a year)
    Yen,
    Years, // whole years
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
inline constexpr std::array<ConditionDefinition, 14> ConditionTable{{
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
    // The market of リスクの型 (core/RiskDraws.h: ν from 3 to 30). An empty
    // field takes the usual value: five degrees of freedom, a fall of 30 %,
    // the first year of withdrawals.
    {Condition::Degrees, "riskModel.degrees", "自由度", ConditionUnit::Count, 3, true, 30, true, 5},
    {Condition::CrashPercent, "riskModel.crashPercent", "下落率", ConditionUnit::Percent, 0, true, 100, false, 30},
    {Condition::CrashYear, "riskModel.crashYear", "暴落の年", ConditionUnit::Years, 0, true, MaxConditionYears, true,
     0},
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
// whole where its unit counts whole years or a count, and for 確率 one of
// NeededProbabilities.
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
