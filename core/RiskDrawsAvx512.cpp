// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// Compiled with -mavx512f: called only where the processor has it (RiskDraws.cpp checks).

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

} // namespace

void ExpAvx512(double* x, int n)
{
    apply([](__m512d v) { return Sleef_cinz_expd8_u10avx512fnofma(v); }, x, n);
}

void LogAvx512(double* x, int n)
{
    apply([](__m512d v) { return Sleef_cinz_logd8_u10avx512fnofma(v); }, x, n);
}

} // namespace kc::wide
