// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Conditions.h"

#include <algorithm>
#include <cmath>

namespace kc {

namespace {

std::string numberText(double value)
{
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return IntegerText(static_cast<std::int64_t>(value));
    return DoubleText(value);
}

const char* unitText(ConditionUnit unit)
{
    switch (unit) {
    case ConditionUnit::Percent: return "%";
    case ConditionUnit::Yen: return "円";
    case ConditionUnit::Years: return "年";
    case ConditionUnit::Age: return "歳";
    case ConditionUnit::Month: return "月";
    case ConditionUnit::Count: return "";
    }
    return "";
}

} // namespace

bool InRange(Condition condition, double value) noexcept
{
    const ConditionDefinition& d = DefinitionOf(condition);
    if (!std::isfinite(value))
        return false;
    if (condition == Condition::Probability)
        return std::find(NeededProbabilities.begin(), NeededProbabilities.end(), value) != NeededProbabilities.end();
    if ((condition == Condition::CurrentAge || condition == Condition::BonusMonth ||
         condition == Condition::StartYear) &&
        value == 0)
        return true;
    if (d.MinIncluded ? value < d.Min : value <= d.Min)
        return false;
    if (d.MaxIncluded ? value > d.Max : value >= d.Max)
        return false;
    return d.Unit == ConditionUnit::Percent || d.Unit == ConditionUnit::Yen || value == std::trunc(value);
}

std::string RangeText(Condition condition)
{
    const ConditionDefinition& d = DefinitionOf(condition);
    const std::string unit = unitText(d.Unit);
    std::string text;
    if (!d.MinIncluded)
        text = numberText(d.Min) + unit + "より大きく" + numberText(d.Max) + unit + "以下";
    else if (d.Max == NoLimit)
        text = numberText(d.Min) + unit + "以上";
    else if (!d.MaxIncluded)
        text = numberText(d.Min) + unit + "以上" + numberText(d.Max) + unit + "未満";
    else
        text = numberText(d.Min) + "〜" + numberText(d.Max) + unit;
    if (d.Unit == ConditionUnit::Years || d.Unit == ConditionUnit::Age || d.Unit == ConditionUnit::Month ||
        d.Unit == ConditionUnit::Count)
        text += "の整数";
    return text;
}

PlanField PlanOutOfBounds(const GrowthPlan& plan) noexcept
{
    if (plan.SaveHalves < MinSaveHalves || plan.SaveHalves > MaxSaveHalves)
        return PlanField::SaveHalves;
    if (!std::isfinite(plan.RatePerPeriod))
        return PlanField::RatePerPeriod;
    if (!std::isfinite(plan.YearlyPercent))
        return PlanField::YearlyPercent;
    if (plan.PerYear < -MaxPerYear || plan.PerYear > MaxPerYear)
        return PlanField::PerYear;
    if (plan.YearHalves < MinYearHalves || plan.YearHalves > MaxYearHalves)
        return PlanField::YearHalves;
    // Within 16 bits of periods: a plan of 12 installments a year has at
    // most 2730 years, one of a single installment 32767.
    const std::int64_t periodHalves = std::int64_t{plan.PerYear} * plan.YearHalves;
    if (periodHalves < MinPeriodHalves || periodHalves > MaxPeriodHalves)
        return PlanField::YearHalves;
    return PlanField::None;
}

} // namespace kc
