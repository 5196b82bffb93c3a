// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Division of whole yen rounded to the nearest, ties to even, in integers:
// the one rounding every amount of the plan's rows, the NISA ledger and
// iDeCo is formed with. Products are taken in GCC's and clang's __int128.

#include <cstdint>
#include <limits>

namespace kc {

namespace detail {

template <typename Int>
Int DivideHalfEvenIn(Int num, Int den)
{
    Int q = num / den;
    __int128 r = num % den;
    if (r < 0) { // floor division, so that the remainder is in [0, den)
        q -= 1;
        r += den;
    }
    const __int128 twice = 2 * r;
    if (twice > den || (twice == den && (q % 2 != 0)))
        q += 1;
    return q;
}

} // namespace detail

// num ÷ den to the nearest, ties to even; den > 0, num of either sign.
inline __int128 DivideHalfEven(__int128 num, __int128 den)
{
    // A 128-bit division costs several 64-bit ones; most amounts fit in 64.
    constexpr __int128 max64 = std::numeric_limits<std::int64_t>::max();
    if (num >= -max64 && num <= max64 && den <= max64)
        return detail::DivideHalfEvenIn<std::int64_t>(static_cast<std::int64_t>(num), static_cast<std::int64_t>(den));
    return detail::DivideHalfEvenIn<__int128>(num, den);
}

// num × mul ÷ den to the nearest, ties to even; den > 0, a result within 64 bits.
inline std::int64_t ScaleHalfEven(std::int64_t num, std::int64_t mul, std::int64_t den)
{
    return static_cast<std::int64_t>(DivideHalfEven(__int128{num} * mul, den));
}

} // namespace kc
