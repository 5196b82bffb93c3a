// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Module1.h"

#include "TimeValue.h"

#include <cmath>

namespace kc {

CalcDataType CalcData;

namespace {

// Runs one step and, when it fails, names the quantity it was working on.
template <typename F>
auto attributed(Quantity quantity, F&& step)
{
    try {
        return step();
    } catch (const CalcError& error) {
        throw error.withQuantity(quantity);
    }
}

// The rate per period of modes 1 and 2: a PerYear of 0 comes from the month box.
double ratePerPeriod(const CalcDataType& plan)
{
    return attributed(Quantity::Month, [&] { return Divide(plan.Spread, plan.PerYear); });
}

// PerYear x Year as a 16-bit product; beyond 16 bits it is the years that are too many.
Int16 periodsOf(const CalcDataType& plan)
{
    return attributed(Quantity::Year, [&] { return MultiplyInt16(plan.PerYear, plan.Year); });
}

// The box to blame when the growth (1 + rate)^periods leaves the double
// range over periods that are themselves within their 16 bits: a rate that
// at least doubles the money (or its debt) every period overflows within
// about a thousand periods, so it is the rate; a gentler rate needs more
// periods than any real plan, so it is the years.
Quantity growthCulprit(double rate)
{
    return std::fabs(1.0 + rate) >= 2.0 ? Quantity::Spread : Quantity::Year;
}

double paymentOf(const CalcDataType& plan)
{
    return attributed(Quantity::Save, [&] { return CurrencyToDouble(NegateCurrency(plan.Save)); });
}

void readField(CalcDataType& plan, Quantity quantity, const std::string& text)
{
    attributed(quantity, [&] {
        switch (quantity) {
        case Quantity::Month: plan.Month = EntryToInt16(text); break;
        case Quantity::Save: plan.Save = EntryToCurrency(text); break;
        case Quantity::Spread: plan.Spread = Divide(EntryToDouble(text), 100.0); break;
        case Quantity::Year: plan.Year = EntryToInt16(text); break;
        case Quantity::Remoney: plan.Remoney = EntryToInt32(text); break;
        case Quantity::None: break;
        }
        return 0;
    });
}

using RowFields = std::array<Quantity, 4>;

// The fields of each row, left to right as its boxes stand.
constexpr std::array<RowFields, 3> rowFields{{
    {Quantity::Month, Quantity::Save, Quantity::Spread, Quantity::Year},
    {Quantity::Spread, Quantity::Year, Quantity::Remoney, Quantity::Month},
    {Quantity::Month, Quantity::Save, Quantity::Year, Quantity::Remoney},
}};

} // namespace

Int16 PerYearFromMonth(Int16 month)
{
    return DoubleToInt16(Divide(12.0, month));
}

void CalcRemoney(CalcDataType& plan)
{
    const double rate = ratePerPeriod(plan);
    const double periods = periodsOf(plan);
    const double payment = paymentOf(plan);
    plan.Remoney = attributed(Quantity::Remoney, [&] { return DoubleToInt32(FV(rate, periods, payment)); });
}

void CalcSave(CalcDataType& plan)
{
    const double rate = ratePerPeriod(plan);
    const double periods = periodsOf(plan);
    double payment = 0;
    try {
        payment = PMT(rate, periods, 0.0, plan.Remoney);
    } catch (const CalcError& error) {
        if (periods == 0.0) // no installment at all reaches an amount
            throw error.withQuantity(Quantity::Year);
        // At a rate of -200 % a period the money comes back to itself: no
        // installment reaches an amount, whatever the years.
        if (error.kind() == Failure::NoResult)
            throw error.withQuantity(Quantity::Spread);
        throw error.withQuantity(growthCulprit(rate));
    }
    plan.Save = attributed(Quantity::Save, [&] { return DoubleToCurrency(-payment); });
}

void CalcSpread(CalcDataType& plan)
{
    const double rate = SavingsRate(periodsOf(plan), plan.Save, plan.Remoney);
    const double yearly = rate * plan.PerYear;
    if (!std::isfinite(yearly))
        throw CalcError(Failure::Overflow, Quantity::Spread);
    plan.Spread = yearly;
}

CalcOutcome Calculate(Int16 mode, const RowTexts& texts)
{
    if (mode < 1 || mode > 3)
        return CalcNoMode{};
    for (const std::string& text : texts) {
        if (text.empty())
            return CalcMissingInput{};
    }

    // Work on a copy so that a failure leaves the record exactly as it was.
    CalcDataType plan = CalcData;
    try {
        const RowFields& fields = rowFields[static_cast<std::size_t>(mode - 1)];
        for (std::size_t i = 0; i < fields.size(); ++i)
            readField(plan, fields[i], texts[i]);
        plan.PerYear = attributed(Quantity::Month, [&] { return PerYearFromMonth(plan.Month); });
        switch (mode) {
        case 1: CalcRemoney(plan); break;
        case 2: CalcSave(plan); break;
        default: CalcSpread(plan); break;
        }
    } catch (const CalcError& error) {
        return error;
    }
    CalcData = plan;
    return CalcDone{};
}

} // namespace kc
