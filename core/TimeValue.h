// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Compound interest with a regular payment at the end of each period.
// Money paid out is negative. Failures are CalcError (NoResult where no
// finite result exists).

#include "Numbers.h"

namespace kc {

double FV(double rate, double periods, double payment, double presentValue = 0.0);
double PMT(double rate, double periods, double presentValue, double futureValue = 0.0);

// The rate per period at which a payment each period (paid out: negative)
// for `periods` periods grows to futureValue. SavingsRate is the same search on the
// program's own amounts; this form takes any doubles.
double RATE(double periods, double payment, double futureValue);

// FV(rate, periods, payment) for many numbers of periods at one rate, each
// value bit for bit the one FV gives, without forming log(1 + rate) again.
class FutureValues {
public:
    FutureValues(double rate, double payment);
    double operator()(double periods) const;

private:
    double rate_;
    double payment_;
    double logGrowth_;
    bool shortcut_;
};

// The rate per period at which `save` paid each period for `periods`
// periods grows to `remoney`: RATE(periods, -save, remoney), with the
// exact cases decided on the fixed-point amounts.
double SavingsRate(Int16 periods, Currency save, Int32 remoney);

namespace detail {

// What one search for a rate took; tests and benchmarks read it.
struct RateTrace {
    int iterations = 0;     // steps of the root search (0 for the exact cases)
    bool converged = false; // the search met its tolerance within the step limit
};

double RATE(double periods, double payment, double futureValue, RateTrace& trace);
double SavingsRate(Int16 periods, Currency save, Int32 remoney, RateTrace& trace);

// The limit on steps of one search.
inline constexpr int MaxRateIterations = 100;

} // namespace detail

} // namespace kc
