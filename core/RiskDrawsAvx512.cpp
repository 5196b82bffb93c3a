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

// Philox4x32-10 of one quad and stream, 16 paths at a time.
class Philox {
public:
    Philox(unsigned long long seed, unsigned long long quad, unsigned stream)
        : quadLow_(_mm512_set1_epi32(static_cast<int>(static_cast<unsigned>(quad)))),
          quadHigh_(_mm512_set1_epi32(static_cast<int>(static_cast<unsigned>(quad >> 32)))),
          stream_(_mm512_set1_epi32(static_cast<int>(stream)))
    {
        auto k0 = static_cast<unsigned>(seed), k1 = static_cast<unsigned>(seed >> 32);
        for (int round = 0; round < PhiloxRounds; ++round, k0 += PhiloxBump0, k1 += PhiloxBump1) {
            keys0_[round] = _mm512_set1_epi32(static_cast<int>(k0));
            keys1_[round] = _mm512_set1_epi32(static_cast<int>(k1));
        }
    }

    // The four words of the 16 paths in `paths`.
    void words(__m512i paths, __m512i (&x)[4]) const
    {
        const __m512i m0 = _mm512_set1_epi32(static_cast<int>(PhiloxM0));
        const __m512i m1 = _mm512_set1_epi32(static_cast<int>(PhiloxM1));
        __m512i x0 = quadLow_, x1 = quadHigh_, x2 = paths, x3 = stream_;
        for (int round = 0; round < PhiloxRounds; ++round) {
            const Halves a = multiply(x0, m0), b = multiply(x2, m1);
            x0 = xor3(b.High, x1, keys0_[round]);
            x1 = b.Low;
            x2 = xor3(a.High, x3, keys1_[round]);
            x3 = a.Low;
        }
        x[0] = x0, x[1] = x1, x[2] = x2, x[3] = x3;
    }

private:
    __m512i quadLow_, quadHigh_, stream_;
    __m512i keys0_[PhiloxRounds], keys1_[PhiloxRounds];
};

// Paths first + j … first + j + 15, and which of them are below `count`.
inline __m512i pathsFrom(unsigned first, int j)
{
    return _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(first + static_cast<unsigned>(j))),
                            _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

inline __mmask16 lanesBelow(int count, int j)
{
    return count - j >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (count - j)) - 1);
}

} // namespace

void WordsAvx512(unsigned long long seed, unsigned long long quad, unsigned first, int count, unsigned stream,
                 unsigned* w)
{
    const Philox philox(seed, quad, stream);
    for (int j = 0; j < count; j += 16) {
        __m512i words[4];
        philox.words(pathsFrom(first, j), words);
        for (int s = 0; s < 4; ++s)
            _mm512_mask_storeu_epi32(w + s * count + j, lanesBelow(count, j), words[s]);
    }
}

int CentralNormalsAvx512(unsigned long long seed, unsigned long long quad, unsigned first, int count, unsigned stream,
                         unsigned* w, double* z, unsigned lowTail, unsigned highTail, int* tailLanes)
{
    const Philox philox(seed, quad, stream);
    const __m512i lowWord = _mm512_set1_epi32(static_cast<int>(lowTail));
    const __m512i highWord = _mm512_set1_epi32(static_cast<int>(highTail));
    const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    int tails = 0;
    for (int j = 0; j < count; j += 16) {
        __m512i words[4];
        philox.words(pathsFrom(first, j), words);
        // The uniform (word + ½) · 2^−32 less ½, of each half of each word,
        // and the eight lanes' polynomials side by side.
        __m512d q[8], r[8], p[8], d[8];
        for (int v = 0; v < 8; ++v) {
            const __m256i half =
                v % 2 == 0 ? _mm512_castsi512_si256(words[v / 2]) : _mm512_extracti64x4_epi64(words[v / 2], 1);
            const __m512d u =
                _mm512_mul_pd(_mm512_add_pd(_mm512_cvtepu32_pd(half), _mm512_set1_pd(0.5)), _mm512_set1_pd(0x1p-32));
            q[v] = _mm512_sub_pd(u, _mm512_set1_pd(0.5));
            r[v] = _mm512_sub_pd(_mm512_set1_pd(0.180625), _mm512_mul_pd(q[v], q[v]));
            p[v] = _mm512_set1_pd(CentralP[7]);
            d[v] = _mm512_set1_pd(CentralQ[7]);
        }
        for (int power = 6; power >= 0; --power)
            for (int v = 0; v < 8; ++v) {
                p[v] = _mm512_add_pd(_mm512_mul_pd(p[v], r[v]), _mm512_set1_pd(CentralP[power]));
                d[v] = _mm512_add_pd(_mm512_mul_pd(d[v], r[v]), _mm512_set1_pd(CentralQ[power]));
            }
        const __mmask16 lanes = lanesBelow(count, j);
        const auto low = static_cast<__mmask8>(lanes), high = static_cast<__mmask8>(lanes >> 8);
        for (int s = 0; s < 4; ++s) {
            _mm512_mask_storeu_epi32(w + s * count + j, lanes, words[s]);
            // The tails' lanes, compressed in a register and stored whole
            // (`lanes` has room for 16 more).
            const __mmask16 tail =
                lanes & (_mm512_cmplt_epu32_mask(words[s], lowWord) | _mm512_cmpgt_epu32_mask(words[s], highWord));
            const __m512i index = _mm512_add_epi32(iota, _mm512_set1_epi32(s * count + j));
            _mm512_storeu_si512(tailLanes + tails, _mm512_maskz_compress_epi32(tail, index));
            tails += __builtin_popcount(tail);
            _mm512_mask_storeu_pd(z + s * count + j, low, _mm512_div_pd(_mm512_mul_pd(q[2 * s], p[2 * s]), d[2 * s]));
            _mm512_mask_storeu_pd(z + s * count + j + 8, high,
                                  _mm512_div_pd(_mm512_mul_pd(q[2 * s + 1], p[2 * s + 1]), d[2 * s + 1]));
        }
    }
    return tails;
}

void ExpAvx512(double* x, int n)
{
    apply([](__m512d v) { return Sleef_cinz_expd8_u10avx512fnofma(v); }, x, n);
}

void GrowthAvx512(double drift, double sigma, const double* z, int n, double* g)
{
    const __m512d a = _mm512_set1_pd(drift), b = _mm512_set1_pd(sigma);
    for (int i = 0; i < n; i += 8) {
        const auto lanes = static_cast<__mmask8>(n - i >= 8 ? 0xFF : (1u << (n - i)) - 1);
        const __m512d x = _mm512_add_pd(a, _mm512_mul_pd(b, _mm512_maskz_loadu_pd(lanes, z + i)));
        _mm512_mask_storeu_pd(g + i, lanes, Sleef_cinz_expd8_u10avx512fnofma(x));
    }
}

void LogAvx512(double* x, int n)
{
    apply([](__m512d v) { return Sleef_cinz_logd8_u10avx512fnofma(v); }, x, n);
}

} // namespace kc::wide
