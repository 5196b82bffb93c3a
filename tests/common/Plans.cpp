// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Plans.h"

namespace kc::testing {

// Builds a plan from plain numbers: save goes through DoubleToCurrency, and year and perYear are
// cast to Int16.
CalcDataType planOf(double save, double spread, int year, int perYear)
{
    CalcDataType plan;
    plan.Save = DoubleToCurrency(save);
    plan.Spread = spread;
    plan.Year = static_cast<Int16>(year);
    plan.PerYear = static_cast<Int16>(perYear);
    // Whole-number division, so perYear 4 gives 3 and 5 gives 2; perYear 0 takes 24 and so never
    // divides by zero.
    plan.Month = static_cast<Int16>(perYear != 0 ? 12 / perYear : 24);
    return plan;
}

GrowthPlan growthOf(double save, double spread, int year, int perYear)
{
    return GrowthPlanOf(planOf(save, spread, year, perYear));
}

} // namespace kc::testing
