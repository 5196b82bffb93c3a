// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any bytes as the text of an entry box, for each of the four target types.
// A result must agree with a second, independent reading of the same text:
// the grammar checked here on its own, integers and currency rounded from the
// digits with plain decimal arithmetic, doubles read by strtod.

#include "CalcError.h"
#include "FuzzCheck.h"
#include "Numbers.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

using namespace kc;
using kc::fuzz::check;

namespace {

struct Decimal {
    bool negative = false;
    std::string whole;    // ASCII digits, leading zeros removed
    std::string fraction; // ASCII digits
};

// The grammar: blanks (space, tab, U+3000) around, an optional sign, digits
// (ASCII or full-width) with at most one point and at least one digit.
std::optional<Decimal> readDecimal(std::string_view text)
{
    const std::string_view ideographicSpace = "\xE3\x80\x80";
    auto trimFront = [&](std::string_view& s) {
        for (;;) {
            if (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
                s.remove_prefix(1);
            else if (s.substr(0, 3) == ideographicSpace)
                s.remove_prefix(3);
            else
                return;
        }
    };
    auto trimBack = [&](std::string_view& s) {
        for (;;) {
            if (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
                s.remove_suffix(1);
            else if (s.size() >= 3 && s.substr(s.size() - 3) == ideographicSpace)
                s.remove_suffix(3);
            else
                return;
        }
    };
    trimFront(text);
    trimBack(text);

    Decimal number;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        number.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    bool point = false;
    bool anyDigit = false;
    while (!text.empty()) {
        char digit = 0;
        if (text.front() >= '0' && text.front() <= '9') {
            digit = text.front();
            text.remove_prefix(1);
        } else if (text.size() >= 3 && std::uint8_t(text[0]) == 0xEF && std::uint8_t(text[1]) == 0xBC &&
                   std::uint8_t(text[2]) >= 0x90 && std::uint8_t(text[2]) <= 0x99) {
            digit = static_cast<char>('0' + (std::uint8_t(text[2]) - 0x90));
            text.remove_prefix(3);
        } else if (text.front() == '.' && !point) {
            point = true;
            text.remove_prefix(1);
            continue;
        } else {
            return std::nullopt;
        }
        anyDigit = true;
        (point ? number.fraction : number.whole).push_back(digit);
    }
    if (!anyDigit)
        return std::nullopt;
    const auto firstNonZero = number.whole.find_first_not_of('0');
    number.whole = firstNonZero == std::string::npos ? std::string() : number.whole.substr(firstNonZero);
    return number;
}

// The decimal scaled by 10^places and rounded half to even; nullopt outside [lowest, highest].
std::optional<std::int64_t> scaled(const Decimal& number, std::size_t places, std::int64_t lowest, std::int64_t highest)
{
    std::string digits = number.whole + number.fraction.substr(0, std::min(places, number.fraction.size()));
    digits.append(places - std::min(places, number.fraction.size()), '0');
    const std::string rest = number.fraction.size() > places ? number.fraction.substr(places) : std::string();
    const auto nonZero = digits.find_first_not_of('0');
    digits = nonZero == std::string::npos ? std::string("0") : digits.substr(nonZero);
    if (digits.size() > 19)
        return std::nullopt;
    unsigned __int128 magnitude = 0;
    for (char d : digits)
        magnitude = magnitude * 10 + static_cast<unsigned>(d - '0');
    if (!rest.empty()) {
        const bool aboveHalf = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
        const bool half = rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos;
        if (aboveHalf || (half && magnitude % 2 == 1))
            ++magnitude;
    }
    const __int128 value = number.negative ? -static_cast<__int128>(magnitude) : static_cast<__int128>(magnitude);
    if (value < lowest || value > highest)
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

template <typename F>
std::optional<Failure> failureOf(F&& convert)
{
    try {
        convert();
    } catch (const CalcError& error) {
        return error.kind();
    }
    return std::nullopt;
}

void checkInteger(const std::optional<Decimal>& number, std::size_t places, std::int64_t lowest, std::int64_t highest,
                  std::optional<Failure> failure, std::int64_t got)
{
    if (!number) {
        check(failure == Failure::NotANumber, "a text outside the grammar was not refused as not-a-number");
        return;
    }
    const auto expected = scaled(*number, places, lowest, highest);
    if (!expected) {
        check(failure == Failure::Overflow, "an out-of-range number was not an overflow");
        return;
    }
    check(!failure, "a number in range was refused");
    check(got == *expected, "the rounded value differs");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<Decimal> number = readDecimal(text);

    std::int64_t got = 0;
    auto f16 = failureOf([&] { got = EntryToInt16(text); });
    checkInteger(number, 0, INT16_MIN, INT16_MAX, f16, got);
    auto f32 = failureOf([&] { got = EntryToInt32(text); });
    checkInteger(number, 0, INT32_MIN, INT32_MAX, f32, got);
    auto fCur = failureOf([&] { got = EntryToCurrency(text).raw; });
    checkInteger(number, 4, INT64_MIN, INT64_MAX, fCur, got);

    double value = 0;
    auto fDouble = failureOf([&] { value = EntryToDouble(text); });
    if (!number) {
        check(fDouble == Failure::NotANumber, "a text outside the grammar was read as a double");
        return 0;
    }
    std::string ascii = (number->negative ? "-" : "") + (number->whole.empty() ? std::string("0") : number->whole) +
        "." + number->fraction + "0";
    errno = 0;
    const double reference = std::strtod(ascii.c_str(), nullptr);
    if (std::isinf(reference)) {
        check(fDouble == Failure::Overflow, "a double beyond the range was not an overflow");
        return 0;
    }
    check(!fDouble, "a double in range was refused");
    // Negative zero is shown as zero; compare magnitudes and signs of non-zero values.
    check(value == reference, "the double differs from the nearest one");
    check(!std::signbit(value) || value != 0, "negative zero");
    return 0;
}
