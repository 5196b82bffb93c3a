// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// SLEEF's deterministic exponential and logarithm over arrays, and the
// draws' integer work, one file per instruction set: each file is compiled
// for its own set and called only on a processor that has it. These files include nothing of the standard
// library, so that no shared inline function is compiled for a wider set
// than the processor running it has.

namespace kc::wide {

// Philox4x32-10's constants.
inline constexpr unsigned PhiloxM0 = 0xD2511F53, PhiloxM1 = 0xCD9E8D57;       // the multipliers
inline constexpr unsigned PhiloxBump0 = 0x9E3779B9, PhiloxBump1 = 0xBB67AE85; // the key's steps
inline constexpr int PhiloxRounds = 10;

// AS 241's central region: q · P(r) / Q(r) with r = 0.180625 − q², each
// polynomial by Horner's rule from its highest power down, in this order
// wherever it is formed, so that every width gives the same bits.
inline constexpr double CentralP[8] = {3.387132872796366608,  133.14166789178437745, 1971.5909503065514427,
                                       13731.693765509461125, 45921.953931549871457, 67265.770927008700853,
                                       33430.575583588128105, 2509.0809287301226727};
inline constexpr double CentralQ[8] = {1.0,
                                       42.313330701600911252,
                                       687.1870074920579083,
                                       5394.1960214247511077,
                                       21213.794301586595867,
                                       39307.89580009271061,
                                       28729.085735721942674,
                                       5226.495278852854561};

void ExpAvx(double* x, int n);
void LogAvx(double* x, int n);
void ExpAvx512(double* x, int n);
// e^(drift + sigma·z) of n values into g.
void GrowthAvx512(double drift, double sigma, const double* z, int n, double* g);
void LogAvx512(double* x, int n);

// The Philox words of `count` paths from `first` for the four periods of
// `quad`, w[s × count + j] (RiskDraws.cpp's wordsPortable).
void WordsAvx512(unsigned long long seed, unsigned long long quad, unsigned first, int count, unsigned stream,
                 unsigned* w);
// The same words, and the central formula's normal of each, z[s × count +
// j] (RiskDraws.cpp's centralOf), in one loop: each 16 paths' 64 values give
// the floating-point units independent work. The lanes (s × count + j)
// whose words are below lowTail or above highTail, in the tails, go into
// tailLanes, which has room for 16 more; their count.
int CentralNormalsAvx512(unsigned long long seed, unsigned long long quad, unsigned first, int count, unsigned stream,
                         unsigned* w, double* z, unsigned lowTail, unsigned highTail, int* tailLanes);

} // namespace kc::wide
