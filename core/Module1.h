// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The plan being calculated and the three calculation modes.

#include "CalcError.h"
#include "Numbers.h"

#include <array>
#include <string>
#include <variant>

namespace kc {

struct CalcDataType {
    Int16 Choice = 0;    // option button clicked last (1 to 3)
    Currency Save{};     // installment in yen
    double Spread = 0.0; // yearly rate as a fraction (5 % is 0.05)
    Int16 Year = 0;      // duration in years
    Int32 Remoney = 0;   // final amount in whole yen
    Int16 Month = 0;     // months between installments
    Int16 PerYear = 0;   // installments (and compounding periods) a year
    Int16 Mode = 0;      // selected question: 1 final amount, 2 installment, 3 rate

    friend bool operator==(const CalcDataType&, const CalcDataType&) = default;
};

// The one process-wide record, zero at start.
extern CalcDataType CalcData;

// The texts of the four entry boxes of a row, left to right as they stand:
//   mode 1: Month, Save, Spread, Year
//   mode 2: Spread, Year, Remoney, Month
//   mode 3: Month, Save, Year, Remoney
using RowTexts = std::array<std::string, 4>;

// What Calculate did. A failure is its CalcError, so that no failure can
// come without the reason.
struct CalcDone { // CalcData holds the new plan
    bool operator==(const CalcDone&) const = default;
};
struct CalcMissingInput { // a box of the row was empty; nothing changed
    bool operator==(const CalcMissingInput&) const = default;
};
struct CalcNoMode { // Mode is not 1, 2 or 3; nothing happened
    bool operator==(const CalcNoMode&) const = default;
};
// CalcError: the calculation failed; nothing changed.
using CalcOutcome = std::variant<CalcDone, CalcMissingInput, CalcError, CalcNoMode>;

// The calculate button's work for `mode` on the texts of its row. Writes
// CalcData only when the whole calculation succeeds; Mode and Choice are
// never touched.
CalcOutcome Calculate(Int16 mode, const RowTexts& texts);

// The solvers. Each reads the given fields of `plan` (PerYear derived) and
// writes the answer field; a failure leaves `plan`'s answer as it was.
void CalcRemoney(CalcDataType& plan);
void CalcSave(CalcDataType& plan);
void CalcSpread(CalcDataType& plan);

// PerYear from Month: 12 / Month rounded to a 16-bit integer, ties to even.
Int16 PerYearFromMonth(Int16 month);

} // namespace kc
