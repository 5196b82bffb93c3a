// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Plans as the suites write them: an installment in yen, a yearly rate as a
// fraction, years and installments a year.

#include "Growth.h"
#include "Module1.h"

namespace kc::testing {

// The calculated plan; its months between installments as the input window
// would give them (24 for a plan of no installments a year).
CalcDataType planOf(double save, double spread, int year, int perYear);

// The growth plan of the same.
GrowthPlan growthOf(double save, double spread, int year, int perYear);

} // namespace kc::testing
