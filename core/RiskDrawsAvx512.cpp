// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// Compiled with -mavx512f: called only where the processor has it (RiskDraws.cpp checks).

// GCC 12 takes the intrinsics' deliberately undefined vectors for
// uninitialised ones (fixed in GCC 13).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "RiskDrawsWide.h"

#include <sleef.h>

namespace kc::wide {

namespace {

// n values in place, 8 at a time; the last few through a padded copy.
template <class F>
void apply(F f, double* x, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm512_storeu_pd(x + i, f(_mm512_loadu_pd(x + i)));
    if (i < n) {
        double pad[8] = {};
        for (int j = 0; i + j < n; ++j)
            pad[j] = x[i + j];
        _mm512_storeu_pd(pad, f(_mm512_loadu_pd(pad)));
        for (int j = 0; i + j < n; ++j)
            x[i + j] = pad[j];
    }
}

// The high and low halves of the 32 × 32-bit products of x's lanes by m:
// the even lanes' products in one instruction, the odd lanes' in another,
// and the halves picked from the two.
struct Halves {
    __m512i Low, High;
};

inline Halves multiply(__m512i x, __m512i m)
{
    const __m512i even = _mm512_mul_epu32(x, m);
    const __m512i odd = _mm512_mul_epu32(_mm512_srli_epi64(x, 32), m);
    constexpr __mmask16 Odd = 0xAAAA;
    return {_mm512_mask_blend_epi32(Odd, even, _mm512_slli_epi64(odd, 32)),
            _mm512_mask_blend_epi32(Odd, _mm512_srli_epi64(even, 32), odd)};
}

inline __m512i xor3(__m512i a, __m512i b, __m512i c)
{
    return _mm512_ternarylogic_epi32(a, b, c, 0x96);
}

} // namespace

void WordsAvx512(unsigned long long seed, unsigned long long quad, unsigned first, int count, unsigned stream,
                 unsigned* w0, unsigned* w1, unsigned* w2, unsigned* w3)
{
    const __m512i m0 = _mm512_set1_epi32(static_cast<int>(PhiloxM0));
    const __m512i m1 = _mm512_set1_epi32(static_cast<int>(PhiloxM1));
    __m512i keys0[PhiloxRounds], keys1[PhiloxRounds];
    auto k0 = static_cast<unsigned>(seed), k1 = static_cast<unsigned>(seed >> 32);
    for (int round = 0; round < PhiloxRounds; ++round, k0 += PhiloxBump0, k1 += PhiloxBump1) {
        keys0[round] = _mm512_set1_epi32(static_cast<int>(k0));
        keys1[round] = _mm512_set1_epi32(static_cast<int>(k1));
    }
    const __m512i quadLow = _mm512_set1_epi32(static_cast<int>(static_cast<unsigned>(quad)));
    const __m512i quadHigh = _mm512_set1_epi32(static_cast<int>(static_cast<unsigned>(quad >> 32)));
    const __m512i streams = _mm512_set1_epi32(static_cast<int>(stream));
    __m512i paths = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(first)),
                                     _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    for (int j = 0; j < count; j += 16, paths = _mm512_add_epi32(paths, _mm512_set1_epi32(16))) {
        __m512i x0 = quadLow, x1 = quadHigh, x2 = paths, x3 = streams;
        for (int round = 0; round < PhiloxRounds; ++round) {
            const Halves a = multiply(x0, m0), b = multiply(x2, m1);
            x0 = xor3(b.High, x1, keys0[round]);
            x1 = b.Low;
            x2 = xor3(a.High, x3, keys1[round]);
            x3 = a.Low;
        }
        const __mmask16 lanes = count - j >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (count - j)) - 1);
        _mm512_mask_storeu_epi32(w0 + j, lanes, x0);
        _mm512_mask_storeu_epi32(w1 + j, lanes, x1);
        _mm512_mask_storeu_epi32(w2 + j, lanes, x2);
        _mm512_mask_storeu_epi32(w3 + j, lanes, x3);
    }
}

int TailLanesAvx512(const unsigned* w, int n, unsigned lowTail, unsigned highTail, int* lanes)
{
    const __m512i low = _mm512_set1_epi32(static_cast<int>(lowTail));
    const __m512i high = _mm512_set1_epi32(static_cast<int>(highTail));
    __m512i index = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    int count = 0;
    for (int j = 0; j < n; j += 16, index = _mm512_add_epi32(index, _mm512_set1_epi32(16))) {
        const __mmask16 inside = n - j >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - j)) - 1);
        const __m512i words = _mm512_maskz_loadu_epi32(inside, w + j);
        const __mmask16 tail = inside & (_mm512_cmplt_epu32_mask(words, low) | _mm512_cmpgt_epu32_mask(words, high));
        // Compressed in a register and stored whole: `lanes` has room for 16 more.
        _mm512_storeu_si512(lanes + count, _mm512_maskz_compress_epi32(tail, index));
        count += __builtin_popcount(tail);
    }
    return count;
}

void ExpAvx512(double* x, int n)
{
    apply([](__m512d v) { return Sleef_cinz_expd8_u10avx512fnofma(v); }, x, n);
}

void LogAvx512(double* x, int n)
{
    apply([](__m512d v) { return Sleef_cinz_logd8_u10avx512fnofma(v); }, x, n);
}

} // namespace kc::wide
