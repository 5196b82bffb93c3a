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

void ExpAvx(double* x, int n);
void LogAvx(double* x, int n);
void ExpAvx512(double* x, int n);
void LogAvx512(double* x, int n);

// The Philox words of `count` paths from `first` (RiskDraws.cpp's wordsOf).
void WordsAvx512(unsigned long long seed, unsigned long long quad, unsigned first, int count, unsigned stream,
                 unsigned* w0, unsigned* w1, unsigned* w2, unsigned* w3);
// The lanes whose words are below lowTail or above highTail, in order, into
// `lanes`, which has room for n + 16; their count.
int TailLanesAvx512(const unsigned* w, int n, unsigned lowTail, unsigned highTail, int* lanes);

} // namespace kc::wide
