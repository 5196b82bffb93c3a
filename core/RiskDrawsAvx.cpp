// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// Compiled with -mavx: called only where the processor has it (RiskDraws.cpp checks).

#include "RiskDrawsWide.h"

#include <sleef.h>

namespace kc::wide {

namespace {

// n values in place, 4 at a time; the last few through a padded copy.
template <class F>
void apply(F f, double* x, int n)
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm256_storeu_pd(x + i, f(_mm256_loadu_pd(x + i)));
    if (i < n) {
        double pad[4] = {};
        for (int j = 0; i + j < n; ++j)
            pad[j] = x[i + j];
        _mm256_storeu_pd(pad, f(_mm256_loadu_pd(pad)));
        for (int j = 0; i + j < n; ++j)
            x[i + j] = pad[j];
    }
}

} // namespace

void ExpAvx(double* x, int n)
{
    apply([](__m256d v) { return Sleef_cinz_expd4_u10avx(v); }, x, n);
}

void LogAvx(double* x, int n)
{
    apply([](__m256d v) { return Sleef_cinz_logd4_u10avx(v); }, x, n);
}

} // namespace kc::wide
