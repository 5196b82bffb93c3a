// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The number types of the calculation, the conversions between them and
// from the texts of the entry boxes, and the text forms in which windows and
// the printed report show numbers. Every failure is a CalcError.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace kc {

using Int16 = std::int16_t;
using Int32 = std::int32_t;
using Single = float;

// Yen as a signed 64-bit count of ten-thousandths.
struct Currency {
    static constexpr std::int64_t Scale = 10000;
    std::int64_t raw = 0;

    static constexpr Currency fromRaw(std::int64_t ten_thousandths) { return Currency{ten_thousandths}; }
    static constexpr Currency fromYen(std::int64_t yen) { return Currency{yen * Scale}; }

    friend constexpr auto operator<=>(Currency, Currency) = default;
};

// Entry conversions: the whole text of one box (UTF-8). Blanks around the
// number, an optional sign, ASCII or full-width digits and one point.
// Rounded once from the exact decimal value, ties to even.
Int16 EntryToInt16(std::string_view text);
Int32 EntryToInt32(std::string_view text);
Currency EntryToCurrency(std::string_view text);
double EntryToDouble(std::string_view text);

// Rounding conversions: nearest, ties to even; out of range (NaN and the
// infinities included) is the overflow failure.
Int16 DoubleToInt16(double value);
Int32 DoubleToInt32(double value);
std::int64_t DoubleToInt64(double value);
Currency DoubleToCurrency(double value);
Int32 CurrencyToInt32(Currency value);
std::int64_t CurrencyToInt64(Currency value);
double CurrencyToDouble(Currency value);
// `value` × numerator ÷ denominator, rounded once to whole yen, ties to even,
// from the exact product (no intermediate rounding); denominator > 0.
std::int64_t CurrencyScaledToInt64(Currency value, std::int64_t numerator, std::int64_t denominator);

// Exact negation; only the most negative amount overflows.
Currency NegateCurrency(Currency value);

// A 16-bit product formed as a 16-bit integer.
Int16 MultiplyInt16(Int16 a, Int16 b);

// Double division: a zero divisor is the division-by-zero failure, a
// quotient beyond the double range the overflow failure.
double Divide(double dividend, double divisor);

// Text forms.
std::string IntegerText(std::int64_t value);
std::string CurrencyText(Currency value);
std::string SingleText(Single value);
std::string DoubleText(double value);

// A plain number text ("-1552823.5") with its integer digits grouped in
// threes by commas ("-1,552,823.5"); texts in exponent form stay as they are.
std::string GroupDigits(std::string_view plain);

} // namespace kc
