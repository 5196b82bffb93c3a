// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What a what-if cell's plan is: the three tables, which quantity each steps
// down its rows and across its columns, and the installment, rate and periods
// of a cell. The tables, the growth of a cell and the printed page read it
// here.

#include "Module1.h"

#include <array>

namespace kc {

// The three what-if tables, in the order they stand in the window and on paper.
enum class WhatIfTable { RateFixed, YearsFixed, SaveFixed };
inline constexpr std::array<WhatIfTable, 3> WhatIfTables{WhatIfTable::RateFixed, WhatIfTable::YearsFixed,
                                                         WhatIfTable::SaveFixed};

// The quantity a table steps along an axis, in halves of the plan's own: step
// k of 1 to 5 is k / 2 times it.
enum class WhatIfAxis { Save, Rate, Years };

struct WhatIfAxes {
    WhatIfAxis Rows;    // down the table
    WhatIfAxis Columns; // across the table
};

constexpr WhatIfAxes AxesOf(WhatIfTable table)
{
    switch (table) {
    case WhatIfTable::RateFixed: return {WhatIfAxis::Save, WhatIfAxis::Years};
    case WhatIfTable::YearsFixed: return {WhatIfAxis::Rate, WhatIfAxis::Save};
    case WhatIfTable::SaveFixed: return {WhatIfAxis::Years, WhatIfAxis::Rate};
    }
    return {WhatIfAxis::Save, WhatIfAxis::Years};
}

// The steps of the cell in row r, column c (1 to 5): for each quantity its
// number of halves of the plan's own, or 0 where the table holds the plan's
// own value.
struct WhatIfSteps {
    int Save = 0;
    int Rate = 0;
    int Years = 0;
};

WhatIfSteps StepsOf(WhatIfTable table, int r, int c);

// What FV is given for a cell: the rate per period, the periods and the
// payment (negative). The operations and their order are the tables' own,
// so that a cell keeps its value to the bit; a step that fails throws the
// CalcError that names its quantity (the months for the rate, the years for
// the periods, the installment for the payment).
struct WhatIfTerms {
    double Rate = 0;
    double Periods = 0;
    double Payment = 0;
};

WhatIfTerms TermsOf(const CalcDataType& plan, WhatIfTable table, int r, int c);

// The rate per period of a cell: the plan's own when the table holds it. The
// years-fixed table steps the rate per period of half the yearly rate; the
// installment-fixed table divides the stepped yearly rate: the two orders can
// differ in the last bit, and each table keeps its own.
double RatePerPeriodOf(const CalcDataType& plan, WhatIfTable table, int step);

// The yearly rate in percent at `step`, as the rate heads read it.
double RatePercentOf(const CalcDataType& plan, int step);

} // namespace kc
