// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Module1.h"

#include "TimeValue.h"

#include <cmath>

namespace kc {

CalcDataType CalcData;

namespace {

// The box to blame when the growth (1 + rate)^periods leaves the double
// range over periods that are themselves within their 16 bits: a rate that
// at least doubles the money (or its debt) every period overflows within
// about a thousand periods, so it is the rate; a gentler rate needs more
// periods than any real plan, so it is the years.
Quantity growthCulprit(double rate)
{
    return std::fabs(1.0 + rate) >= 2.0 ? Quantity::Spread : Quantity::Year;
}

void readField(CalcDataType& plan, Quantity quantity, const std::string& text)
{
    Attributed(quantity, [&] {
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

} // namespace

RowQuantities RowOf(Mode mode)
{
    switch (mode) {
    case Mode::FinalAmount: break;
    case Mode::Installment: return {Quantity::Spread, Quantity::Year, Quantity::Remoney, Quantity::Month};
    case Mode::Rate: return {Quantity::Month, Quantity::Save, Quantity::Year, Quantity::Remoney};
    }
    return {Quantity::Month, Quantity::Save, Quantity::Spread, Quantity::Year};
}

double PeriodRate(double yearly, Int16 perYear)
{
    return Attributed(Quantity::Month, [&] { return Divide(yearly, perYear); });
}

Int16 PeriodsOf(const CalcDataType& plan)
{
    return Attributed(Quantity::Year, [&] { return MultiplyInt16(plan.PerYear, plan.Year); });
}

double PaymentOf(const CalcDataType& plan)
{
    return Attributed(Quantity::Save, [&] { return CurrencyToDouble(NegateCurrency(plan.Save)); });
}

Int16 PerYearFromMonth(Int16 month)
{
    return DoubleToInt16(Divide(12.0, month));
}

void CalcRemoney(CalcDataType& plan)
{
    const double rate = PeriodRate(plan.Spread, plan.PerYear);
    const double periods = PeriodsOf(plan);
    const double payment = PaymentOf(plan);
    plan.Remoney = Attributed(Quantity::Remoney, [&] { return DoubleToInt32(FV(rate, periods, payment)); });
}

void CalcSave(CalcDataType& plan)
{
    const double rate = PeriodRate(plan.Spread, plan.PerYear);
    const double periods = PeriodsOf(plan);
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
    plan.Save = Attributed(Quantity::Save, [&] { return DoubleToCurrency(-payment); });
}

void CalcSpread(CalcDataType& plan)
{
    const double rate = SavingsRate(PeriodsOf(plan), plan.Save, plan.Remoney);
    const double yearly = rate * plan.PerYear;
    if (!std::isfinite(yearly))
        throw CalcError(Failure::Overflow, Quantity::Spread);
    plan.Spread = yearly;
}

CalcOutcome Calculate(Int16 mode, const RowTexts& texts)
{
    if (!IsMode(mode))
        return CalcNoMode{};
    for (const std::string& text : texts) {
        if (text.empty())
            return CalcMissingInput{};
    }

    // Work on a copy so that a failure leaves the record exactly as it was.
    CalcDataType plan = CalcData;
    try {
        const RowQuantities fields = RowOf(static_cast<Mode>(mode));
        for (std::size_t i = 0; i < fields.size(); ++i)
            readField(plan, fields[i], texts[i]);
        plan.PerYear = Attributed(Quantity::Month, [&] { return PerYearFromMonth(plan.Month); });
        switch (static_cast<Mode>(mode)) {
        case Mode::FinalAmount: CalcRemoney(plan); break;
        case Mode::Installment: CalcSave(plan); break;
        case Mode::Rate: CalcSpread(plan); break;
        }
    } catch (const CalcError& error) {
        return error;
    }
    CalcData = plan;
    return CalcDone{};
}

} // namespace kc
