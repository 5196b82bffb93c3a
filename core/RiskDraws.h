// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The random draws of the risk simulation, by counter: the shock of path i
// in period k is a function of (seed, i, k) alone, so that a plan's saving
// years draw the same whatever follows, pins and plan share one market, and
// neither the thread count nor the split into blocks changes a bit.
//
// - Words: Philox4x32-10 (Random123) keyed by the seed's two halves, its
//   counter {quad low, quad high, path, stream}; one call gives the four
//   32-bit words of the periods 4·quad … 4·quad + 3, word s for period
//   4·quad + s. Stream 0 is the market's shock; streams 1, 2, … the extra
//   uniforms of the fat-tailed model.
// - Uniforms: (word + ½) · 2^−32, strictly inside (0, 1), exact in a double.
// - Normals: the inverse of the normal distribution function at that
//   uniform, by Wichura's AS 241 (accurate to about one part in 10^16):
//   one uniform for one normal, no rejection, so every period takes one
//   word. Its tails need a logarithm; the uniforms never come closer to 0 or
//   1 than 2^−33, so the far tail (|Z| beyond about 6.4) is never reached.
// - Student t with ν degrees of freedom (an integer, 3 … MaxFatTailsDegrees):
//   T = Z / √(χ²_ν / ν) with Z the market's normal of the same period and
//   χ²_ν = −2 ln(U_1 ⋯ U_⌊ν/2⌋) (+ Z'² when ν is odd), its uniforms from
//   streams 1, 2, …; scaled to unit variance, Z·√((ν − 2)/χ²_ν). The same
//   period's normal in both models: a fat-tailed market is the normal one
//   with some periods stretched.
//
// Same bits on every x86-64 processor: only IEEE basic operations (no fused
// multiply-add: the files are compiled with -ffp-contract=off), and the
// logarithms and exponentials from SLEEF's deterministic functions (the
// "cinz" ones, without FMA), whose results do not depend on the vector width
// the processor offers. Where it has AVX-512, Philox's words, the central
// formula and the list of the tails' lanes are written out over its vectors
// (RiskDrawsAvx512.cpp), the same operations in the same order; elsewhere
// plain loops that the compiler vectorises. Only the lanes in the tails
// take a logarithm.

#include <array>
#include <cstdint>

namespace kc {

// Degrees of freedom of the fat-tailed model.
inline constexpr int DefaultFatTailsDegrees = 4;
inline constexpr int MinFatTailsDegrees = 3;
inline constexpr int MaxFatTailsDegrees = 30;

// The four Philox4x32-10 words of `path` for the periods 4·quad … 4·quad + 3.
std::array<std::uint32_t, 4> RiskWords(std::uint64_t seed, std::uint64_t quad, std::uint32_t path,
                                       std::uint32_t stream = 0);

// The uniform of one word: (word + ½) · 2^−32.
double RiskUniform(std::uint32_t word);

// The standard normal quantile at u, for u in [2^−33, 1 − 2^−33] (AS 241).
double NormalQuantile(double u);

// The standard shocks of `count` paths from `firstPath` for the four
// periods of `quad`: out[s × count + j] is the shock of path firstPath + j in
// period 4·quad + s. degrees 0: the normal model; else Student t with that
// many degrees of freedom, scaled to unit variance.
void RiskShocks(std::uint64_t seed, int degrees, std::uint64_t quad, std::int64_t firstPath, int count, double* out);

// The same over `quads` quads from firstQuad: out[(4q + s) × count + j] is
// the shock of path firstPath + j in period 4·(firstQuad + q) + s.
void RiskShocksOfQuads(std::uint64_t seed, int degrees, std::uint64_t firstQuad, int quads, std::int64_t firstPath,
                       int count, double* out);

// The shock of one path in one period, as RiskShocks draws it.
double RiskShock(std::uint64_t seed, int degrees, std::int64_t path, std::int64_t period);

// e^x and ln x of n values in place, by SLEEF's deterministic functions at
// the widest vector the processor has.
void RiskExp(double* x, int n);
void RiskLog(double* x, int n);

// The growth factors e^(drift + sigma·z) of n shocks z into g, in one pass:
// the same bits as forming the exponents and then RiskExp.
void RiskGrowth(double drift, double sigma, const double* z, int n, double* g);

// The vector widths the functions above may run at, for tests that check
// that each gives the same bits: 1 (portable C), 2 (SSE2), 4 (AVX), 8
// (AVX-512, with Philox and the normals' central formula by hand).
bool RiskVectorWidthAvailable(int width);
void RiskExpAt(int width, double* x, int n);
void RiskGrowthAt(int width, double drift, double sigma, const double* z, int n, double* g);
void RiskLogAt(int width, double* x, int n);
void RiskShocksAt(int width, std::uint64_t seed, int degrees, std::uint64_t quad, std::int64_t firstPath, int count,
                  double* out);

} // namespace kc
