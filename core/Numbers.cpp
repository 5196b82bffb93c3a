// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Numbers.h"

#include "CalcError.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

namespace kc {

namespace {

[[noreturn]] void fail(Failure kind)
{
    throw CalcError(kind);
}

// A decimal number read from an entry box, digits in ASCII, nothing rounded.
struct DecimalText {
    bool negative = false;
    std::string integerDigits; // leading zeros removed
    std::string fractionDigits;
};

// The length of a blank at the front of `text`, or 0. Tabs and the ideographic
// space are blanks too: both arrive by paste or from a Japanese input method.
std::size_t blankAt(std::string_view text)
{
    if (text.empty())
        return 0;
    if (text[0] == ' ' || text[0] == '\t')
        return 1;
    if (text.starts_with("\xE3\x80\x80")) // U+3000
        return 3;
    return 0;
}

std::size_t blankBefore(std::string_view text)
{
    if (text.empty())
        return 0;
    const char last = text.back();
    if (last == ' ' || last == '\t')
        return 1;
    if (text.ends_with("\xE3\x80\x80"))
        return 3;
    return 0;
}

// The ASCII digit at the front of `text` and the bytes it takes: '0'..'9'
// and the full-width U+FF10..U+FF19 (EF BC 90..99 in UTF-8).
std::optional<std::pair<char, std::size_t>> digitAt(std::string_view text)
{
    if (!text.empty() && text[0] >= '0' && text[0] <= '9')
        return std::pair{text[0], std::size_t{1}};
    if (text.size() >= 3 && text[0] == '\xEF' && text[1] == '\xBC') {
        const auto third = static_cast<unsigned char>(text[2]);
        if (third >= 0x90 && third <= 0x99)
            return std::pair{static_cast<char>('0' + (third - 0x90)), std::size_t{3}};
    }
    return std::nullopt;
}

// Blanks, an optional sign, digits with at most one point, blanks. A point
// may lead or end the digits (".5", "5.") as long as there is one digit.
// Exponents, grouping, currency signs and full-width signs or points are
// refused: none of them is needed to type a plan.
DecimalText readDecimal(std::string_view text)
{
    while (const std::size_t n = blankAt(text))
        text.remove_prefix(n);
    while (const std::size_t n = blankBefore(text))
        text.remove_suffix(n);

    DecimalText number;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        number.negative = text[0] == '-';
        text.remove_prefix(1);
    }

    bool seenPoint = false;
    bool seenDigit = false;
    while (!text.empty()) {
        if (text[0] == '.' && !seenPoint) {
            seenPoint = true;
            text.remove_prefix(1);
            continue;
        }
        const auto digit = digitAt(text);
        if (!digit)
            fail(Failure::NotANumber);
        seenDigit = true;
        if (seenPoint)
            number.fractionDigits += digit->first;
        else if (digit->first != '0' || !number.integerDigits.empty())
            number.integerDigits += digit->first;
        text.remove_prefix(digit->second);
    }
    if (!seenDigit)
        fail(Failure::NotANumber);
    return number;
}

// The magnitude of `number` in units of 10^-scale, rounded once to the
// nearest with ties to even; nullopt when it exceeds 2^64 - 1. Only the
// first dropped digit and whether anything non-zero follows it matter, so
// texts of any length are reduced exactly.
std::optional<std::uint64_t> scaledMagnitude(const DecimalText& number, std::size_t scale)
{
    constexpr auto maxValue = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    bool tooLarge = false;
    auto take = [&](char digit) {
        const auto d = static_cast<std::uint64_t>(digit - '0');
        if (value > (maxValue - d) / 10)
            tooLarge = true;
        else
            value = value * 10 + d;
    };
    for (const char digit : number.integerDigits) {
        take(digit);
        if (tooLarge)
            return std::nullopt;
    }
    const std::string& fraction = number.fractionDigits;
    for (std::size_t i = 0; i < scale; ++i) {
        take(i < fraction.size() ? fraction[i] : '0');
        if (tooLarge)
            return std::nullopt;
    }

    const char firstDropped = scale < fraction.size() ? fraction[scale] : '0';
    const bool nonZeroAfter =
        scale + 1 < fraction.size() && fraction.find_first_not_of('0', scale + 1) != std::string::npos;
    const bool roundUp = firstDropped > '5' || (firstDropped == '5' && (nonZeroAfter || (value & 1) != 0));
    if (roundUp) {
        if (value == maxValue)
            return std::nullopt;
        ++value;
    }
    return value;
}

// A signed value from a magnitude, when it lies in [min, max].
template <typename T>
T signedInRange(std::uint64_t magnitude, bool negative)
{
    using Limits = std::numeric_limits<T>;
    const auto maxMagnitude = static_cast<std::uint64_t>(Limits::max());
    if (!negative) {
        if (magnitude > maxMagnitude)
            fail(Failure::Overflow);
        return static_cast<T>(magnitude);
    }
    if (magnitude > maxMagnitude + 1)
        fail(Failure::Overflow);
    if (magnitude == maxMagnitude + 1)
        return Limits::min();
    return static_cast<T>(-static_cast<T>(magnitude));
}

template <typename T>
T entryToInteger(std::string_view text, std::size_t scale)
{
    const DecimalText number = readDecimal(text);
    const auto magnitude = scaledMagnitude(number, scale);
    if (!magnitude)
        fail(Failure::Overflow);
    return signedInRange<T>(*magnitude, number.negative);
}

// Nearest integer, ties to even, of a finite double; independent of the
// floating-point environment's rounding mode.
double roundHalfEven(double value)
{
    // On the magnitude, where magnitude - floor(magnitude) is exact (for
    // -1 < value < 0, value - floor(value) would be rounded).
    const double magnitude = std::fabs(value);
    const double below = std::floor(magnitude);
    const double excess = magnitude - below;
    double rounded = below;
    if (excess > 0.5 || (excess == 0.5 && std::fmod(below, 2.0) != 0))
        rounded = below + 1;
    return std::copysign(rounded, value);
}

// Round and cast, refusing NaN, the infinities and every value whose rounded
// form lies outside T before any cast happens.
template <typename T>
T doubleToInteger(double value)
{
    if (!std::isfinite(value))
        fail(Failure::Overflow);
    const double rounded = roundHalfEven(value);
    // -2^(bits-1) and 2^(bits-1) are exact doubles; T's maximum may not be.
    const double lowest = static_cast<double>(std::numeric_limits<T>::min());
    const double beyond = -lowest;
    if (rounded < lowest || rounded >= beyond)
        fail(Failure::Overflow);
    return static_cast<T>(rounded);
}

// |raw| of a 64-bit count without overflow for the most negative count.
std::uint64_t magnitudeOf(std::int64_t raw)
{
    return raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
}

// `numerator` / `divisor`, rounded to the nearest with ties to even; the
// divisor lies below half the type's range, so twice a remainder fits.
template <typename U>
U divideHalfEven(U numerator, U divisor)
{
    U quotient = numerator / divisor;
    const U remainder = numerator % divisor;
    const U twice = remainder * 2;
    if (twice > divisor || (twice == divisor && (quotient & 1) != 0))
        ++quotient;
    return quotient;
}

// Currency to whole yen, ties to even, exactly in integers.
std::int64_t currencyToWhole(Currency value)
{
    const std::uint64_t yen = divideHalfEven<std::uint64_t>(magnitudeOf(value.raw), Currency::Scale);
    return value.raw < 0 ? -static_cast<std::int64_t>(yen) : static_cast<std::int64_t>(yen);
}

std::string nonFiniteText(double value)
{
    if (std::isnan(value))
        return "NaN";
    return value < 0 ? "-Inf" : "Inf";
}

// `value` rounded to `digits` significant digits. Exponent notation from a
// rounded magnitude of 10^digits on, and below 10^-digits: there plain
// notation would spend more zeros than the form has digits. ("1E+15" and
// "1E-16" for double text; "1E+07" and "1E-08" for single text.)
std::string significantText(double value, int digits)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    if (value == 0)
        return "0"; // also for -0

    // to_chars: correctly rounded, ties to even on the exact binary value,
    // and independent of the process locale.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                      std::chars_format::scientific, digits - 1);
    const std::string_view written(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    const std::size_t e = written.find('e');

    std::string mantissa; // the significant digits, trailing zeros dropped
    for (const char c : written.substr(0, e))
        if (c != '.')
            mantissa += c;
    mantissa.erase(mantissa.find_last_not_of('0') + 1);

    int exponent = 0;
    std::string_view exponentText = written.substr(e + 1);
    if (exponentText.front() == '+')
        exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    std::string text = value < 0 ? "-" : "";
    if (exponent >= digits || exponent < -digits) {
        text += mantissa[0];
        if (mantissa.size() > 1) {
            text += '.';
            text.append(mantissa, 1);
        }
        text += exponent < 0 ? "E-" : "E+";
        const int shown = std::abs(exponent);
        if (shown < 10)
            text += '0';
        text += std::to_string(shown);
    } else if (exponent >= 0) {
        const auto integerLength = static_cast<std::size_t>(exponent) + 1;
        if (mantissa.size() <= integerLength) {
            text += mantissa;
            text.append(integerLength - mantissa.size(), '0');
        } else {
            text.append(mantissa, 0, integerLength);
            text += '.';
            text.append(mantissa, integerLength);
        }
    } else {
        text += "0.";
        text.append(static_cast<std::size_t>(-exponent - 1), '0');
        text += mantissa;
    }
    return text;
}

} // namespace

Int16 EntryToInt16(std::string_view text)
{
    return entryToInteger<Int16>(text, 0);
}

Int32 EntryToInt32(std::string_view text)
{
    return entryToInteger<Int32>(text, 0);
}

Currency EntryToCurrency(std::string_view text)
{
    return Currency::fromRaw(entryToInteger<std::int64_t>(text, 4));
}

double EntryToDouble(std::string_view text)
{
    const DecimalText number = readDecimal(text);
    // The digits alone, so that from_chars rounds the exact decimal once.
    std::string ascii = number.integerDigits.empty() ? "0" : number.integerDigits;
    if (!number.fractionDigits.empty())
        ascii += '.' + number.fractionDigits;

    double value = 0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars says this both beyond the largest double and when the
        // nearest double is zero; subnormal results come back as values.
        if (!number.integerDigits.empty())
            fail(Failure::Overflow);
        value = 0;
    } else if (result.ec != std::errc{} || result.ptr != ascii.data() + ascii.size()) {
        fail(Failure::NotANumber); // unreachable for a text readDecimal accepted
    }
    // "-0" and negative underflow are zero: no later form should show "-0".
    if (value == 0)
        return 0;
    return number.negative ? -value : value;
}

Int16 DoubleToInt16(double value)
{
    return doubleToInteger<Int16>(value);
}

Int32 DoubleToInt32(double value)
{
    return doubleToInteger<Int32>(value);
}

std::int64_t DoubleToInt64(double value)
{
    return doubleToInteger<std::int64_t>(value);
}

Currency DoubleToCurrency(double value)
{
    if (!std::isfinite(value))
        fail(Failure::Overflow);
    const double magnitude = std::fabs(value);
    // 2^50 is above the largest amount: anything from there on overflows, and
    // below it the scaled mantissa and its shift stay small.
    if (magnitude >= 0x1p50)
        fail(Failure::Overflow);
    if (magnitude == 0)
        return Currency{};

    // magnitude = mantissa * 2^-shift exactly, mantissa < 2^53, shift > 0.
    int binaryExponent = 0;
    const double fraction = std::frexp(magnitude, &binaryExponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int shift = 53 - binaryExponent; // >= 3 since magnitude < 2^50

    // Round mantissa * 10000 / 2^shift to an integer, ties to even, exactly.
    using U128 = unsigned __int128;
    const U128 product = static_cast<U128>(mantissa) * Currency::Scale; // < 2^67
    std::uint64_t scaled = 0;
    if (shift < 68) {
        const U128 one = 1;
        const U128 remainder = product & ((one << shift) - 1);
        const U128 half = one << (shift - 1);
        scaled = static_cast<std::uint64_t>(product >> shift);
        if (remainder > half || (remainder == half && (scaled & 1) != 0))
            ++scaled;
    } // else below half a ten-thousandth: 0
    return Currency::fromRaw(signedInRange<std::int64_t>(scaled, value < 0));
}

Int32 CurrencyToInt32(Currency value)
{
    const std::int64_t whole = currencyToWhole(value);
    if (whole < std::numeric_limits<Int32>::min() || whole > std::numeric_limits<Int32>::max())
        fail(Failure::Overflow);
    return static_cast<Int32>(whole);
}

std::int64_t CurrencyToInt64(Currency value)
{
    return currencyToWhole(value);
}

std::int64_t CurrencyScaledToInt64(Currency value, std::int64_t numerator, std::int64_t denominator)
{
    if (denominator <= 0)
        fail(Failure::DivisionByZero);
    // |raw × numerator| < 2^126 and the yen divisor below 2^77: all exact in 128 bits.
    using U128 = unsigned __int128;
    U128 quotient = 0;
    std::uint64_t small = 0;
    if (denominator <= (std::int64_t{1} << 40) &&
        !__builtin_mul_overflow(magnitudeOf(value.raw), magnitudeOf(numerator), &small)) {
        // The common case in 64 bits: a 128-bit division costs several times more.
        quotient = divideHalfEven<std::uint64_t>(small, static_cast<std::uint64_t>(denominator) * Currency::Scale);
    } else {
        quotient = divideHalfEven<U128>(static_cast<U128>(magnitudeOf(value.raw)) * magnitudeOf(numerator),
                                        static_cast<U128>(denominator) * Currency::Scale);
    }
    if (quotient > std::numeric_limits<std::uint64_t>::max())
        fail(Failure::Overflow);
    return signedInRange<std::int64_t>(static_cast<std::uint64_t>(quotient), (value.raw < 0) != (numerator < 0));
}

double CurrencyToDouble(Currency value)
{
    // raw / 10000.0 is correctly rounded only while raw is an exact double
    // (|raw| <= 2^53). Instead scale so that the quotient has 53 bits, where
    // doubles of its binade are the integers times 2^-k, and round that
    // quotient once in integers.
    const std::uint64_t magnitude = magnitudeOf(value.raw);
    if (magnitude == 0)
        return 0;
    using U128 = unsigned __int128;
    int k = 66 - (std::bit_width(magnitude) - 1); // magnitude << k lies in [2^66, 2^67)
    U128 numerator = static_cast<U128>(magnitude) << k;
    if (numerator / Currency::Scale >= (U128{1} << 53)) {
        --k;
        numerator >>= 1;
    }
    const U128 quotient = divideHalfEven<U128>(numerator, Currency::Scale); // may reach 2^53, still exact
    const double result = std::ldexp(static_cast<double>(static_cast<std::uint64_t>(quotient)), -k);
    return value.raw < 0 ? -result : result;
}

Currency NegateCurrency(Currency value)
{
    if (value.raw == std::numeric_limits<std::int64_t>::min())
        fail(Failure::Overflow);
    return Currency::fromRaw(-value.raw);
}

Int16 MultiplyInt16(Int16 a, Int16 b)
{
    const std::int32_t product = std::int32_t{a} * std::int32_t{b};
    if (product < std::numeric_limits<Int16>::min() || product > std::numeric_limits<Int16>::max())
        fail(Failure::Overflow);
    return static_cast<Int16>(product);
}

double Divide(double dividend, double divisor)
{
    if (divisor == 0)
        fail(Failure::DivisionByZero);
    if (!std::isfinite(dividend) || !std::isfinite(divisor))
        fail(Failure::Overflow);
    const double quotient = dividend / divisor;
    if (!std::isfinite(quotient))
        fail(Failure::Overflow);
    return quotient;
}

std::string IntegerText(std::int64_t value)
{
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::string CurrencyText(Currency value)
{
    const std::uint64_t magnitude = magnitudeOf(value.raw);
    const std::uint64_t scale = Currency::Scale;
    std::string text = value.raw < 0 ? "-" : "";
    text += IntegerText(static_cast<std::int64_t>(magnitude / scale));
    if (std::uint64_t fraction = magnitude % scale; fraction != 0) {
        std::string decimals(4, '0');
        for (auto digit = decimals.rbegin(); digit != decimals.rend(); ++digit, fraction /= 10)
            *digit = static_cast<char>('0' + fraction % 10);
        decimals.erase(decimals.find_last_not_of('0') + 1);
        text += '.' + decimals;
    }
    return text;
}

std::string SingleText(Single value)
{
    return significantText(static_cast<double>(value), 7);
}

std::string DoubleText(double value)
{
    return significantText(value, 15);
}

std::string GroupDigits(std::string_view plain)
{
    if (plain.find('E') != std::string_view::npos)
        return std::string(plain);
    const std::size_t start = !plain.empty() && (plain[0] == '-' || plain[0] == '+') ? 1 : 0;
    const std::size_t point = std::min(plain.find('.'), plain.size());
    std::string text(plain.substr(0, start));
    for (std::size_t i = start; i < point; ++i) {
        if (i > start && (point - i) % 3 == 0)
            text += ',';
        text += plain[i];
    }
    text.append(plain.substr(point));
    return text;
}

} // namespace kc
