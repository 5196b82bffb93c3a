// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// SLEEF's deterministic exponential and logarithm over arrays, one file per
// instruction set: each file is compiled for its own set and called only on
// a processor that has it. These files include nothing of the standard
// library, so that no shared inline function is compiled for a wider set
// than the processor running it has.

namespace kc::wide {

void ExpAvx(double* x, int n);
void LogAvx(double* x, int n);
void ExpAvx512(double* x, int n);
void LogAvx512(double* x, int n);

} // namespace kc::wide
