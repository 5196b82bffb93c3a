// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WhatIf.h"

namespace kc {

namespace {

// Gives the field of `steps` for `axis` so callers can assign through it; Years answers for Years
// and for any value outside the named cases.
int& stepOf(WhatIfSteps& steps, WhatIfAxis axis)
{
    switch (axis) {
    case WhatIfAxis::Save: return steps.Save;
    case WhatIfAxis::Rate: return steps.Rate;
    case WhatIfAxis::Years: break;
    }
    return steps.Years;
}

} // namespace

WhatIfSteps StepsOf(WhatIfTable table, int r, int c)
{
    WhatIfSteps steps;
    const WhatIfAxes axes = AxesOf(table);
    // The row axis takes r and the column axis c, and the third field stays 0, meaning the plan's
    // own value: YearsFixed at r = 2, c = 3 gives Rate 2, Save 3, Years 0.
    stepOf(steps, axes.Rows) = r;
    stepOf(steps, axes.Columns) = c;
    return steps;
}

double RatePerPeriodOf(const CalcDataType& plan, WhatIfTable table, int step)
{
    switch (table) {
    case WhatIfTable::RateFixed: break;
    case WhatIfTable::YearsFixed: return PeriodRate(plan.Spread / 2, plan.PerYear) * step;
    case WhatIfTable::SaveFixed: return PeriodRate((plan.Spread / 2) * step, plan.PerYear);
    }
    // RateFixed, and any value outside the cases, keeps the plan's own rate whatever the step.
    return PeriodRate(plan.Spread, plan.PerYear);
}

double RatePercentOf(const CalcDataType& plan, int step)
{
    return ((plan.Spread / 2) * step) * 100;
}

WhatIfTerms TermsOf(const CalcDataType& plan, WhatIfTable table, int r, int c)
{
    const WhatIfSteps steps = StepsOf(table, r, c);
    WhatIfTerms terms;
    // The quantity the table holds is formed first: its failure is named
    // before the rate's.
    if (steps.Years == 0)
        terms.Periods = PeriodsOf(plan);
    if (steps.Save == 0)
        terms.Payment = PaymentOf(plan);
    terms.Rate = RatePerPeriodOf(plan, table, steps.Rate);
    if (steps.Years != 0) {
        // The year steps multiply in single precision, as the heads are held.
        const Single halfYear = static_cast<Single>(plan.Year / 2.0);
        const Single perYear = static_cast<Single>(plan.PerYear);
        // Year 10, PerYear 12 and step 3 give 5 × 12 = 60, then 180 periods.
        terms.Periods = Single((halfYear * perYear) * static_cast<Single>(steps.Years));
    }
    if (steps.Save != 0)
        terms.Payment = -(steps.Save * (CurrencyToDouble(plan.Save) / 2));
    return terms;
}

} // namespace kc
