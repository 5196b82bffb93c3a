// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// A mode and four texts through the whole calculation. Afterwards the record
// either holds a complete plan that a recomputation confirms, or it is
// exactly as it was and a failure of a known kind was reported.

#include "FuzzCheck.h"
#include "Module1.h"
#include "TimeValue.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <variant>

using namespace kc;
using kc::fuzz::check;

namespace {

CalcDataType earlierPlan()
{
    CalcDataType plan;
    plan.Choice = 3;
    plan.Mode = 3;
    plan.Save = Currency::fromRaw(-7);
    plan.Spread = -0.125;
    plan.Year = -3;
    plan.Remoney = 42;
    plan.Month = 5;
    plan.PerYear = 2;
    return plan;
}

bool knownFailure(Failure kind)
{
    switch (kind) {
    case Failure::NotANumber:
    case Failure::Overflow:
    case Failure::DivisionByZero:
    case Failure::NoResult:
    case Failure::RateNotDetermined: return true;
    }
    return false;
}

bool sameDouble(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// The fields the row's texts name, converted again on their own.
void checkGivenFields(Int16 mode, const RowTexts& texts, const CalcDataType& plan)
{
    auto month = [&](const std::string& t) { check(plan.Month == EntryToInt16(t), "Month differs"); };
    auto save = [&](const std::string& t) { check(plan.Save == EntryToCurrency(t), "Save differs"); };
    auto spread = [&](const std::string& t) {
        check(sameDouble(plan.Spread, EntryToDouble(t) / 100.0), "Spread differs");
    };
    auto year = [&](const std::string& t) { check(plan.Year == EntryToInt16(t), "Year differs"); };
    auto remoney = [&](const std::string& t) { check(plan.Remoney == EntryToInt32(t), "Remoney differs"); };
    switch (mode) {
    case 1:
        month(texts[0]);
        save(texts[1]);
        spread(texts[2]);
        year(texts[3]);
        break;
    case 2:
        spread(texts[0]);
        year(texts[1]);
        remoney(texts[2]);
        month(texts[3]);
        break;
    default:
        month(texts[0]);
        save(texts[1]);
        year(texts[2]);
        remoney(texts[3]);
        break;
    }
}

void checkAnswer(Int16 mode, const CalcDataType& plan)
{
    check(plan.PerYear == PerYearFromMonth(plan.Month), "PerYear differs");
    const double periods = static_cast<double>(MultiplyInt16(plan.PerYear, plan.Year));
    switch (mode) {
    case 1:
        check(plan.Remoney == DoubleToInt32(FV(plan.Spread / plan.PerYear, periods, -CurrencyToDouble(plan.Save))),
              "Remoney is not the rounded future value");
        break;
    case 2:
        check(plan.Save == DoubleToCurrency(-PMT(plan.Spread / plan.PerYear, periods, 0.0, plan.Remoney)),
              "Save is not the rounded payment");
        break;
    default: {
        check(std::isfinite(plan.Spread), "Spread is not finite");
        const double rate = SavingsRate(static_cast<Int16>(periods), plan.Save, plan.Remoney);
        check(plan.Spread == rate * plan.PerYear, "Spread is not the rate times PerYear");
        check(rate > -1.0, "rate at or below -1");
        // The rate must reproduce the final amount it was solved for.
        const double reached = FV(rate, periods, -CurrencyToDouble(plan.Save));
        const double target = plan.Remoney;
        check(std::fabs(reached - target) <= 1e-6 * std::fabs(target) + 1e-6,
              "the rate does not reach the final amount");
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const Int16 mode = static_cast<Int16>(data[0] % 5);
    RowTexts texts;
    std::size_t field = 0;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0 && field < 3)
            ++field;
        else
            texts[field].push_back(static_cast<char>(data[i]));
    }

    const CalcDataType before = earlierPlan();
    CalcData = before;
    const CalcOutcome outcome = Calculate(mode, texts);

    if (std::holds_alternative<CalcNoMode>(outcome)) {
        check(mode < 1 || mode > 3, "a mode was refused");
        check(CalcData == before, "NoMode changed the record");
    } else if (std::holds_alternative<CalcMissingInput>(outcome)) {
        bool anyEmpty = false;
        for (const auto& t : texts)
            anyEmpty = anyEmpty || t.empty();
        check(anyEmpty, "missing input without an empty box");
        check(CalcData == before, "missing input changed the record");
    } else if (const auto* error = std::get_if<CalcError>(&outcome)) {
        check(knownFailure(error->kind()), "unknown failure");
        check(CalcData == before, "a failed calculation changed the record");
    } else {
        check(std::holds_alternative<CalcDone>(outcome), "an outcome of no known kind");
        check(CalcData.Mode == before.Mode && CalcData.Choice == before.Choice, "Mode or Choice changed");
        checkGivenFields(mode, texts, CalcData);
        checkAnswer(mode, CalcData);
    }
    return 0;
}
