// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How a plan grows: the money paid in, the gains and the balance at the end
// of every year, as the final amount is computed.

#include "Module1.h"
#include "WhatIf.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kc {

// A plan whose growth is shown: the calculated plan, or one cell of a
// what-if table. Installment and duration count in halves, which is how the
// what-if steps move them.
struct GrowthPlan {
    Currency Save{};             // the plan's installment
    int SaveHalves = 2;          // the installment paid is Save × SaveHalves / 2
    double RatePerPeriod = 0;    // formed as the calculation forms it, so the last row agrees to the bit
    double YearlyPercent = 0;    // the yearly rate in percent, for the words around the figures
    Int16 PerYear = 0;           // installments (and compounding periods) a year
    std::int64_t YearHalves = 0; // the plan lasts YearHalves / 2 years

    // The installment per period as FV is given it (positive).
    double Installment() const;
    friend bool operator==(const GrowthPlan&, const GrowthPlan&) = default;
};

// One row: the amounts at the end of a year, or of the last part of a year.
struct GrowthRow {
    std::int64_t YearHalves = 0; // the row's time from the start, in half years
    std::int64_t Principal = 0;  // paid in so far, whole yen
    std::int64_t Gains = 0;      // Balance - Principal
    std::int64_t Balance = 0;    // the future value so far, whole yen
};

// Why a schedule holds fewer rows than the plan has years.
enum class GrowthEnd {
    Complete,    // every year has its row
    NoYears,     // a plan of no years, or fewer: nothing to show
    NoPeriods,   // no installments a year: no rate per period to compound
    BeyondRange, // from the next year on an amount leaves 64 bits or the double range
    NoResult,    // the next row has no value (a negative growth factor over a part of a period)
};

struct GrowthSchedule {
    GrowthPlan Plan;
    std::vector<GrowthRow> Rows;
    GrowthEnd End = GrowthEnd::Complete;
    // The row that could not be formed, in half years (0 when complete).
    std::int64_t EndYearHalves = 0;
};

// A time in half years as the year table writes it: "10", "2.5".
std::string YearsText(std::int64_t yearHalves);

// The plan of a calculated record: rate, periods and payment as mode 1 forms them.
GrowthPlan GrowthPlanOf(const CalcDataType& plan);

// The plan of the cell in row r, column c (1 to 5) of what-if table `table`,
// with the cell's own rate, periods and payment: its last row is the cell
// rounded to the nearest instead of truncated.
GrowthPlan WhatIfPlan(const CalcDataType& plan, WhatIfTable table, int r, int c);

// One row per year y = 1 … the plan's whole years, and a last row for a part
// of a year. Balance: FV(RatePerPeriod, PerYear × y, −installment), rounded
// to the nearest yen, ties to even; principal: installment × PerYear × y,
// rounded the same way from the exact product. Never throws a CalcError:
// where a row cannot be formed the schedule ends and says why.
GrowthSchedule BuildGrowth(const GrowthPlan& plan);

} // namespace kc
