// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Module1.h"

namespace kc::testing {

// The plan of 10000 yen every month at 5 % for 10 years, as mode 1 leaves it.
inline CalcDataType WorkedExample()
{
    CalcDataType plan;
    plan.Mode = 1;
    plan.Month = 1;
    plan.PerYear = 12;
    plan.Save = Currency::fromYen(10000);
    plan.Spread = 0.05;
    plan.Year = 10;
    plan.Remoney = 1552823;
    return plan;
}

} // namespace kc::testing
