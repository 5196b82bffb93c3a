// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RiskDraws.h"

#include "RiskDrawsWide.h"

#include <Random123/philox.h>
#include <sleef.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kc {

namespace {

r123::Philox4x32::key_type keyOf(std::uint64_t seed)
{
    return {{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)}};
}

r123::Philox4x32::ctr_type counterOf(std::uint64_t quad, std::uint32_t path, std::uint32_t stream)
{
    return {{static_cast<std::uint32_t>(quad), static_cast<std::uint32_t>(quad >> 32), path, stream}};
}

// The loops over paths are compiled for the widest vectors the processor
// has, picked when the program starts. Basic IEEE operations round the same
// at every width, and -ffp-contract=off keeps multiply-adds apart also where
// the set has FMA, so every version gives the same bits.
#ifndef KC_WIDE_LOOP // a build may define it empty, to check the baseline gives the same bits
#define KC_WIDE_LOOP __attribute__((target_clones("avx512f", "avx2", "default")))
#endif

// Paths whose draws are formed together: arrays of this many fit in the
// first-level cache, and every vector width divides it.
constexpr int Lanes = 256;

// The words of `count` (≤ Lanes) paths, one array per period of the quad:
// Philox4x32-10 written out over arrays (RiskWords is Random123's own, and
// the tests hold the two to the same words). Each 32 × 32-bit product is
// one 64-bit product of zero-extended words, which every vector set
// multiplies in one instruction; Random123's template loses that.
KC_WIDE_LOOP void wordsPortable(std::uint64_t seed, std::uint64_t quad, std::int64_t firstPath, int count,
                                std::uint32_t stream, std::uint32_t* w)
{
    std::uint32_t* __restrict w0 = w;
    std::uint32_t* __restrict w1 = w + count;
    std::uint32_t* __restrict w2 = w + 2 * count;
    std::uint32_t* __restrict w3 = w + 3 * count;
    const auto first = static_cast<std::uint32_t>(firstPath);
    for (int j = 0; j < count; ++j) {
        std::uint32_t x0 = static_cast<std::uint32_t>(quad), x1 = static_cast<std::uint32_t>(quad >> 32);
        std::uint32_t x2 = first + static_cast<std::uint32_t>(j), x3 = stream;
        std::uint32_t k0 = static_cast<std::uint32_t>(seed), k1 = static_cast<std::uint32_t>(seed >> 32);
        for (int round = 0; round < wide::PhiloxRounds; ++round) {
            const std::uint64_t p0 = std::uint64_t{wide::PhiloxM0} * x0, p1 = std::uint64_t{wide::PhiloxM1} * x2;
            const auto hi0 = static_cast<std::uint32_t>(p0 >> 32), lo0 = static_cast<std::uint32_t>(p0);
            const auto hi1 = static_cast<std::uint32_t>(p1 >> 32), lo1 = static_cast<std::uint32_t>(p1);
            x0 = hi1 ^ x1 ^ k0;
            x1 = lo1;
            x2 = hi0 ^ x3 ^ k1;
            x3 = lo0;
            k0 += wide::PhiloxBump0;
            k1 += wide::PhiloxBump1;
        }
        w0[j] = x0;
        w1[j] = x1;
        w2[j] = x2;
        w3[j] = x3;
    }
}

// AS 241, the central region |u − ½| ≤ 0.425.
double centralQuantile(double q)
{
    const double r = 0.180625 - q * q;
    double p = wide::CentralP[7], d = wide::CentralQ[7];
    for (int power = 6; power >= 0; --power) {
        p = p * r + wide::CentralP[power];
        d = d * r + wide::CentralQ[power];
    }
    return q * p / d;
}

// AS 241, the intermediate region, from r = √(−ln min(u, 1 − u)) ≤ 5.
double intermediateQuantile(double r)
{
    r -= 1.6;
    return (((((((7.7454501427834140764e-4 * r + 0.0227238449892691845833) * r + 0.24178072517745061177) * r +
                1.27045825245236838258) *
                   r +
               3.64784832476320460504) *
                  r +
              5.7694972214606914055) *
                 r +
             4.6303378461565452959) *
                r +
            1.42343711074968357734) /
        (((((((1.05075007164441684324e-9 * r + 5.475938084995344946e-4) * r + 0.0151986665636164571966) * r +
             0.14810397642748007459) *
                r +
            0.68976733498510000455) *
               r +
           1.6763848301838038494) *
              r +
          2.05319162663775882187) *
             r +
         1.0);
}

// Whether a word's uniform lies in AS 241's tails, |u − ½| > 0.425, as
// the double arithmetic decides it.
constexpr bool inTails(std::uint32_t word)
{
    const double q = (static_cast<double>(word) + 0.5) * 0x1p-32 - 0.5;
    return (q < 0 ? -q : q) > 0.425;
}

// The words of the tails are those below LowTail and above HighTail: the
// uniform grows with the word, so a comparison of words decides it exactly.
constexpr std::uint32_t firstCentralWord()
{
    std::uint32_t low = 0, high = 0x80000000u; // inTails(low), !inTails(high)
    while (high - low > 1) {
        const std::uint32_t middle = low + (high - low) / 2;
        (inTails(middle) ? low : high) = middle;
    }
    return high;
}
constexpr std::uint32_t LowTail = firstCentralWord();
constexpr std::uint32_t HighTail = ~LowTail;
static_assert(inTails(LowTail - 1) && !inTails(LowTail) && !inTails(HighTail) && inTails(HighTail + 1));

// Every lane through the central formula; the tails' lanes are replaced after.
KC_WIDE_LOOP void centralOf(const std::uint32_t* __restrict w, int n, double* __restrict z)
{
    for (int j = 0; j < n; ++j)
        z[j] = centralQuantile(RiskUniform(w[j]) - 0.5);
}

// The lanes in the tails (about one in seven, at random), listed without a
// branch: only they need the logarithm, the square root and the second formula.
int tailLanesPortable(const std::uint32_t* w, int n, int* lanes)
{
    int count = 0;
    for (int j = 0; j < n; ++j) {
        lanes[count] = j;
        count += (w[j] < LowTail) | (w[j] > HighTail);
    }
    return count;
}

using ArrayFunction = void (*)(double*, int);

void expPortable(double* x, int n)
{
    for (int i = 0; i < n; ++i)
        x[i] = Sleef_cinz_expd1_u10purec(x[i]);
}

void logPortable(double* x, int n)
{
    for (int i = 0; i < n; ++i)
        x[i] = Sleef_cinz_logd1_u10purec(x[i]);
}

// SSE2, which every x86-64 processor has.
template <class F>
void sse2(F f, double* x, int n)
{
    int i = 0;
    for (; i + 2 <= n; i += 2)
        _mm_storeu_pd(x + i, f(_mm_loadu_pd(x + i)));
    if (i < n)
        x[i] = _mm_cvtsd_f64(f(_mm_set_sd(x[i])));
}

void expSse2(double* x, int n)
{
    sse2([](__m128d v) { return Sleef_cinz_expd2_u10sse2(v); }, x, n);
}

void logSse2(double* x, int n)
{
    sse2([](__m128d v) { return Sleef_cinz_logd2_u10sse2(v); }, x, n);
}

// The words of a quad and the central formula's normal of each, w and z
// both [s × count + j], and the lanes in the tails, into tailLanes (room for
// 16 more); their count.
int centralNormalsPortable(std::uint64_t seed, std::uint64_t quad, std::int64_t firstPath, int count,
                           std::uint32_t stream, std::uint32_t* w, double* z, int* tailLanes)
{
    wordsPortable(seed, quad, firstPath, count, stream, w);
    centralOf(w, 4 * count, z);
    return tailLanesPortable(w, 4 * count, tailLanes);
}

void wordsAvx512(std::uint64_t seed, std::uint64_t quad, std::int64_t firstPath, int count, std::uint32_t stream,
                 std::uint32_t* w)
{
    wide::WordsAvx512(seed, quad, static_cast<std::uint32_t>(firstPath), count, stream, w);
}

int centralNormalsAvx512(std::uint64_t seed, std::uint64_t quad, std::int64_t firstPath, int count,
                         std::uint32_t stream, std::uint32_t* w, double* z, int* tailLanes)
{
    return wide::CentralNormalsAvx512(seed, quad, static_cast<std::uint32_t>(firstPath), count, stream, w, z, LowTail,
                                      HighTail, tailLanes);
}

// The exponents drift + sigma·z, then their exponentials.
KC_WIDE_LOOP void exponents(double drift, double sigma, const double* __restrict z, int n, double* __restrict g)
{
    for (int j = 0; j < n; ++j)
        g[j] = drift + sigma * z[j];
}

template <ArrayFunction Exp>
void growthThrough(double drift, double sigma, const double* z, int n, double* g)
{
    exponents(drift, sigma, z, n, g);
    Exp(g, n);
}

struct Functions {
    ArrayFunction Exp;
    ArrayFunction Log;
    decltype(&wordsPortable) Words;
    decltype(&centralNormalsPortable) CentralNormals;
    decltype(&growthThrough<expPortable>) Growth;
};

// Philox's and the tails' integer work at AVX-512 where the processor has
// it; elsewhere the portable loops, compiled for the widest set there is.
Functions functionsAt(int width)
{
    switch (width) {
    case 8: return {wide::ExpAvx512, wide::LogAvx512, wordsAvx512, centralNormalsAvx512, wide::GrowthAvx512};
    case 4: return {wide::ExpAvx, wide::LogAvx, wordsPortable, centralNormalsPortable, growthThrough<wide::ExpAvx>};
    case 2: return {expSse2, logSse2, wordsPortable, centralNormalsPortable, growthThrough<expSse2>};
    default: return {expPortable, logPortable, wordsPortable, centralNormalsPortable, growthThrough<expPortable>};
    }
}

int widestWidth()
{
    for (int width : {8, 4, 2})
        if (RiskVectorWidthAvailable(width))
            return width;
    return 1;
}

const Functions& widest()
{
    static const Functions functions = functionsAt(widestWidth());
    return functions;
}

// min(u, 1 − u) of the listed lanes, for the tails' logarithm.
KC_WIDE_LOOP void tailUniforms(const std::uint32_t* __restrict w, const int* __restrict lanes, int count,
                               double* __restrict tail)
{
    for (int i = 0; i < count; ++i) {
        const double u = RiskUniform(w[lanes[i]]);
        tail[i] = std::min(u, 1 - u); // 1 − u is exact: u has 33 significant bits
    }
}

// The tails' normals from their logarithms, into their lanes.
KC_WIDE_LOOP void tailsOf(const std::uint32_t* __restrict w, const int* __restrict lanes, int count,
                          double* __restrict logs, double* __restrict z)
{
    for (int i = 0; i < count; ++i)
        logs[i] = intermediateQuantile(std::sqrt(-logs[i]));
    for (int i = 0; i < count; ++i) {
        const int j = lanes[i];
        z[j] = w[j] < LowTail ? -logs[i] : logs[i];
    }
}

// The normals of the `count` listed lanes in the tails, into z, which holds
// every word's central formula.
void tailsInto(const Functions& f, const std::uint32_t* w, const int* lanes, int count, double* __restrict z)
{
    double logs[4 * Lanes];
    tailUniforms(w, lanes, count, logs);
    f.Log(logs, count);
    tailsOf(w, lanes, count, logs, z);
}

// Every uniform of n words multiplied into product.
KC_WIDE_LOOP void multiplyUniforms(const std::uint32_t* __restrict w, int n, double* __restrict product)
{
    for (int j = 0; j < n; ++j)
        product[j] *= RiskUniform(w[j]);
}

// The normal shocks stretched by χ²_ν: Z·√((ν − 2)/χ²), χ² = −2 ln(product) (+ odd² when ν is odd).
KC_WIDE_LOOP void stretch(double* __restrict z, const double* __restrict logProduct, const double* __restrict odd,
                          int n, int degrees)
{
    const double nu = degrees;
    const double oddShare = degrees % 2 != 0 ? 1.0 : 0.0;
    for (int j = 0; j < n; ++j) {
        const double chi = -2 * logProduct[j] + oddShare * (odd[j] * odd[j]);
        z[j] *= std::sqrt((nu - 2) / chi);
    }
}

// The shocks of n paths from firstPath over `quads` quads (quads · n ≤ Lanes)
// into out[(4q + s) · n + j]: every period's values side by side, so that each
// loop runs over all of them at once, however few the paths.
void shocksOf(const Functions& f, std::uint64_t seed, int degrees, std::uint64_t firstQuad, int quads,
              std::int64_t firstPath, int n, double* out)
{
    const int values = 4 * quads * n;
    std::uint32_t w[4 * Lanes];
    const auto words = [&](std::uint32_t stream) {
        for (int q = 0; q < quads; ++q)
            f.Words(seed, firstQuad + static_cast<std::uint64_t>(q), firstPath, n, stream, w + 4 * q * n);
    };
    const auto normals = [&](std::uint32_t stream, double* z) {
        int lanes[4 * Lanes + 16];
        int tails = 0;
        for (int q = 0; q < quads; ++q) {
            const int at = 4 * q * n;
            const int count = f.CentralNormals(seed, firstQuad + static_cast<std::uint64_t>(q), firstPath, n, stream,
                                               w + at, z + at, lanes + tails);
            for (int i = tails; i < tails + count; ++i)
                lanes[i] += at;
            tails += count;
        }
        tailsInto(f, w, lanes, tails, z);
    };
    normals(0, out);
    if (degrees == 0)
        return;
    // χ²_ν for each period: the product of ⌊ν/2⌋ uniforms, one stream each,
    // then −2 ln of it; a normal squared when ν is odd.
    double product[4 * Lanes], odd[4 * Lanes];
    std::fill_n(product, values, 1.0);
    std::fill_n(odd, values, 0.0);
    const int streams = (degrees + 1) / 2;
    for (int stream = 1; stream <= streams; ++stream) {
        if (stream == streams && degrees % 2 != 0) {
            normals(static_cast<std::uint32_t>(stream), odd);
        } else {
            words(static_cast<std::uint32_t>(stream));
            multiplyUniforms(w, values, product);
        }
    }
    f.Log(product, values);
    stretch(out, product, odd, values, degrees);
}

} // namespace

std::array<std::uint32_t, 4> RiskWords(std::uint64_t seed, std::uint64_t quad, std::uint32_t path, std::uint32_t stream)
{
    const auto words = r123::Philox4x32()(counterOf(quad, path, stream), keyOf(seed));
    return {words[0], words[1], words[2], words[3]};
}

double RiskUniform(std::uint32_t word)
{
    return (static_cast<double>(word) + 0.5) * 0x1p-32;
}

double NormalQuantile(double u)
{
    const double q = u - 0.5;
    if (std::fabs(q) <= 0.425)
        return centralQuantile(q);
    double r = std::min(u, 1 - u);
    RiskLog(&r, 1);
    const double value = intermediateQuantile(std::sqrt(-r));
    return q < 0 ? -value : value;
}

void RiskShocks(std::uint64_t seed, int degrees, std::uint64_t quad, std::int64_t firstPath, int count, double* out)
{
    RiskShocksOfQuads(seed, degrees, quad, 1, firstPath, count, out);
}

namespace {

void shocksOfQuads(const Functions& f, std::uint64_t seed, int degrees, std::uint64_t firstQuad, int quads,
                   std::int64_t firstPath, int count, double* out)
{
    if (quads * count > Lanes) {
        // Too many at once: a quad at a time, and within it Lanes paths at a time.
        for (int q = 0; q < quads; ++q) {
            double* quadOut = out + static_cast<std::ptrdiff_t>(4) * q * count;
            if (count <= Lanes) {
                shocksOf(f, seed, degrees, firstQuad + static_cast<std::uint64_t>(q), 1, firstPath, count, quadOut);
                continue;
            }
            for (int from = 0; from < count; from += Lanes) {
                const int n = std::min(Lanes, count - from);
                double part[4 * Lanes];
                shocksOf(f, seed, degrees, firstQuad + static_cast<std::uint64_t>(q), 1, firstPath + from, n, part);
                for (std::ptrdiff_t s = 0; s < 4; ++s)
                    std::copy_n(part + s * n, n, quadOut + s * count + from);
            }
        }
        return;
    }
    shocksOf(f, seed, degrees, firstQuad, quads, firstPath, count, out);
}

} // namespace

void RiskShocksOfQuads(std::uint64_t seed, int degrees, std::uint64_t firstQuad, int quads, std::int64_t firstPath,
                       int count, double* out)
{
    shocksOfQuads(widest(), seed, degrees, firstQuad, quads, firstPath, count, out);
}

double RiskShock(std::uint64_t seed, int degrees, std::int64_t path, std::int64_t period)
{
    double out[4];
    RiskShocks(seed, degrees, static_cast<std::uint64_t>(period) / 4, path, 1, out);
    return out[period % 4];
}

void RiskExp(double* x, int n)
{
    widest().Exp(x, n);
}

void RiskLog(double* x, int n)
{
    widest().Log(x, n);
}

void RiskGrowth(double drift, double sigma, const double* z, int n, double* g)
{
    widest().Growth(drift, sigma, z, n, g);
}

bool RiskVectorWidthAvailable(int width)
{
    switch (width) {
    case 1:
    case 2: return true;
    case 4: return __builtin_cpu_supports("avx");
    case 8: return __builtin_cpu_supports("avx512f");
    default: return false;
    }
}

void RiskExpAt(int width, double* x, int n)
{
    functionsAt(width).Exp(x, n);
}

void RiskShocksAt(int width, std::uint64_t seed, int degrees, std::uint64_t quad, std::int64_t firstPath, int count,
                  double* out)
{
    shocksOfQuads(functionsAt(width), seed, degrees, quad, 1, firstPath, count, out);
}

void RiskGrowthAt(int width, double drift, double sigma, const double* z, int n, double* g)
{
    functionsAt(width).Growth(drift, sigma, z, n, g);
}

void RiskLogAt(int width, double* x, int n)
{
    functionsAt(width).Log(x, n);
}

} // namespace kc
