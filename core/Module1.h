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

// The three questions of the input window, one a row, numbered as the
// record's Choice and Mode number them.
enum class Mode : Int16 {
    FinalAmount = 1, // the final amount of an installment
    Installment = 2, // the installment that reaches a final amount
    Rate = 3,        // the yearly rate that reaches it
};

inline constexpr std::array<Mode, 3> Modes{Mode::FinalAmount, Mode::Installment, Mode::Rate};

constexpr Int16 ModeNumber(Mode mode)
{
    return static_cast<Int16>(mode);
}

constexpr bool IsMode(Int16 number)
{
    return number >= static_cast<Int16>(Mode::FinalAmount) && number <= static_cast<Int16>(Mode::Rate);
}

struct CalcDataType {
    Int16 Choice = 0;    // option button clicked last (a Mode's number)
    Currency Save{};     // installment in yen
    double Spread = 0.0; // yearly rate as a fraction (5 % is 0.05)
    Int16 Year = 0;      // duration in years
    Int32 Remoney = 0;   // final amount in whole yen
    Int16 Month = 0;     // months between installments
    Int16 PerYear = 0;   // installments (and compounding periods) a year
    Int16 Mode = 0;      // selected question (a Mode's number)

    friend bool operator==(const CalcDataType&, const CalcDataType&) = default;
};

// The one process-wide record, zero at start.
extern CalcDataType CalcData;

// The quantities of the four entry boxes of a mode's row, left to right as
// they stand: the input window places its boxes and Calculate reads them so.
using RowQuantities = std::array<Quantity, 4>;
RowQuantities RowOf(Mode mode);

// The texts of the four entry boxes of a row, in RowOf's order.
using RowTexts = std::array<std::string, 4>;

// What Calculate did. A failure is its CalcError, so that no failure can
// come without the reason.
struct CalcDone { // CalcData holds the new plan
    bool operator==(const CalcDone&) const = default;
};
struct CalcMissingInput { // a box of the row was empty; nothing changed
    bool operator==(const CalcMissingInput&) const = default;
};
struct CalcNoMode { // the number is no Mode's; nothing happened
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

// The terms FV is given for a plan, each failure naming the box to blame:
// the rate per period (a PerYear of 0 comes from the month box), PerYear ×
// Year as a 16-bit product (beyond 16 bits the years are too many) and the
// payment, the installment negated.
double PeriodRate(double yearly, Int16 perYear);
Int16 PeriodsOf(const CalcDataType& plan);
double PaymentOf(const CalcDataType& plan);

// PerYear from Month: 12 / Month rounded to a 16-bit integer, ties to even.
Int16 PerYearFromMonth(Int16 month);

} // namespace kc
