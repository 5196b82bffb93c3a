// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Growth.h"

#include "TimeValue.h"

#include <algorithm>

namespace kc {

double GrowthPlan::Installment() const
{
    // The what-if tables pay step × (Save / 2); two halves give Save exactly.
    return SaveHalves * (CurrencyToDouble(Save) / 2);
}

std::string YearsText(std::int64_t yearHalves)
{
    std::string text = IntegerText(yearHalves / 2);
    if (yearHalves % 2 != 0)
        text = (yearHalves < 0 && yearHalves / 2 == 0 ? "-" : "") + text + ".5";
    return text;
}

GrowthPlan GrowthPlanOf(const CalcDataType& plan)
{
    GrowthPlan growth;
    growth.Save = plan.Save;
    growth.SaveHalves = 2;
    growth.PerYear = plan.PerYear;
    growth.RatePerPeriod = plan.PerYear != 0 ? plan.Spread / plan.PerYear : 0.0;
    growth.YearlyPercent = plan.Spread * 100;
    growth.YearHalves = 2 * std::int64_t{plan.Year};
    return growth;
}

GrowthPlan WhatIfPlan(const CalcDataType& plan, WhatIfTable table, int r, int c)
{
    GrowthPlan growth = GrowthPlanOf(plan);
    const WhatIfSteps steps = StepsOf(table, r, c);
    if (steps.Save != 0)
        growth.SaveHalves = steps.Save;
    if (steps.Years != 0)
        growth.YearHalves = std::int64_t{plan.Year} * steps.Years;
    if (steps.Rate != 0) {
        // With no installments a year the schedule ends before any row (NoPeriods):
        // a divisor of 1 keeps the rate finite meanwhile.
        CalcDataType divisible = plan;
        if (divisible.PerYear == 0)
            divisible.PerYear = 1;
        growth.RatePerPeriod = RatePerPeriodOf(divisible, table, steps.Rate);
        growth.YearlyPercent = RatePercentOf(plan, steps.Rate);
    }
    return growth;
}

GrowthSchedule BuildGrowth(const GrowthPlan& plan)
{
    GrowthSchedule schedule;
    schedule.Plan = plan;
    if (plan.YearHalves <= 0) {
        schedule.End = GrowthEnd::NoYears;
        return schedule;
    }
    if (plan.PerYear == 0) {
        schedule.End = GrowthEnd::NoPeriods;
        schedule.EndYearHalves = plan.YearHalves < 2 ? plan.YearHalves : 2;
        return schedule;
    }

    const FutureValues futureValue(plan.RatePerPeriod, -plan.Installment());
    schedule.Rows.reserve(static_cast<std::size_t>(plan.YearHalves / 2 + 1));
    std::int64_t halves = 0;
    while (halves < plan.YearHalves) {
        halves = std::min(halves + 2, plan.YearHalves);
        // PerYear × halves / 2 is a whole or half number of periods, exact in a double.
        const std::int64_t periodHalves = std::int64_t{plan.PerYear} * halves;
        const double periods = static_cast<double>(periodHalves) / 2;
        GrowthRow row;
        row.YearHalves = halves;
        try {
            row.Balance = DoubleToInt64(futureValue(periods));
            row.Principal = CurrencyScaledToInt64(plan.Save, std::int64_t{plan.SaveHalves} * periodHalves, 4);
        } catch (const CalcError& error) {
            schedule.End = error.kind() == Failure::NoResult ? GrowthEnd::NoResult : GrowthEnd::BeyondRange;
            schedule.EndYearHalves = halves;
            return schedule;
        }
        if (__builtin_sub_overflow(row.Balance, row.Principal, &row.Gains)) {
            schedule.End = GrowthEnd::BeyondRange;
            schedule.EndYearHalves = halves;
            return schedule;
        }
        schedule.Rows.push_back(row);
    }
    return schedule;
}

} // namespace kc
