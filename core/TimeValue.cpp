// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TimeValue.h"

#include "CalcError.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace kc {

namespace {

constexpr double Eps = std::numeric_limits<double>::epsilon();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The rate search's numbers.
// Below this |u| the series of log E keeps full relative precision; above
// it the closed form does.
constexpr double SeriesBelow = 0.5;
// A bracket whose ends share a sign and lie this factor apart or more is
// split geometrically.
constexpr double GeometricSplitRatio = 4.0;
// How far a bracket bound first widens, as a share of itself: a few ulps.
constexpr double BoundSlack = 8.0 * Eps;
// Doubling widenings of a bound before the bracket counts as lost.
constexpr int MaxWidenings = 64;
// A Newton step moving r by less than this share of r ends the search:
// with quadratic convergence the error then lies far below the last bit.
constexpr double NewtonStopShare = 1e-10;
// Steps and brackets this narrow, relative to t, are as precise as t gets.
constexpr double StopSpread = 4.0 * Eps;

[[noreturn]] void fail(Failure kind)
{
    throw CalcError(kind);
}

template <typename... Doubles>
bool allFinite(Doubles... values)
{
    return (std::isfinite(values) && ...);
}

// A result outside the double range is the overflow failure, never an
// infinity or NaN handed on to the caller.
double checked(double result)
{
    if (!std::isfinite(result))
        fail(Failure::Overflow);
    return result;
}

// g = (1 + rate)^periods for a rate other than 0, and g - 1 formed without
// the cancellation of subtracting 1 from g (pow(1 + r, n) - 1 loses about a
// hundred yen of a million at r = 1e-12). A power beyond the double range is
// the overflow failure; a negative base has a real power only for a whole
// number of periods, otherwise there is no result.
struct Growth {
    double g;
    double gMinus1;
    bool linear; // rate * periods below the normal range: (g - 1) / rate is periods itself
};

Growth growth(double rate, double periods)
{
    if (rate > -1.0) {
        const double l = periods * std::log1p(rate);
        if (std::fabs(l) < DBL_MIN)
            return {1.0, 0.0, true};
        const double g = std::exp(l);
        if (!std::isfinite(g))
            fail(Failure::Overflow);
        return {g, std::expm1(l), false};
    }
    if (rate == -1.0) {
        if (periods > 0.0)
            return {0.0, -1.0, false};
        if (periods == 0.0)
            return {1.0, 0.0, false};
        fail(Failure::Overflow); // zero to a negative power
    }
    if (periods != std::trunc(periods))
        fail(Failure::NoResult);
    // log|1 + rate|; the argument -2 - rate is exact near rate = -2, where
    // |1 + rate| is near 1 and g - 1 would otherwise cancel.
    const double l = periods * std::log1p(-2.0 - rate);
    const double magnitude = std::exp(l);
    if (!std::isfinite(magnitude))
        fail(Failure::Overflow);
    if (std::fmod(periods, 2.0) == 0.0)
        return {magnitude, std::expm1(l), false};
    return {-magnitude, -(magnitude + 1.0), false};
}

// The rate search works in t = log(1 + r), where the annuity factor is
//   ((1 + r)^n - 1) / r = n * E(n t) / E(t),   E(u) = expm1(u) / u,
// and log E stays finite for every finite u: no power is ever formed, so
// 32767 periods at a rate of 10^6 cannot overflow.
struct LogE {
    double value; // log(expm1(u) / u)
    double slope; // its derivative, between 0 and 1
};

LogE logE(double u)
{
    const double a = std::fabs(u);
    if (a < SeriesBelow) {
        // u / 2 plus an even series in Bernoulli numbers: full relative
        // precision down to the tiniest u, which the tiny roots need.
        const double s = u * u;
        const double even = s *
            (1.0 / 24.0 +
             s *
                 (-1.0 / 2880.0 +
                  s *
                      (1.0 / 181440.0 +
                       s *
                           (-1.0 / 9676800.0 +
                            s *
                                (1.0 / 479001600.0 +
                                 s *
                                     (-691.0 / 15692092416000.0 +
                                      s * (1.0 / 1046139494400.0 + s * (-3617.0 / 170729965486080000.0))))))));
        const double odd = u *
            (1.0 / 12.0 +
             s *
                 (-1.0 / 720.0 +
                  s *
                      (1.0 / 30240.0 +
                       s *
                           (-1.0 / 1209600.0 +
                            s * (1.0 / 47900160.0 + s * (-691.0 / 1307674368000.0 + s * (1.0 / 74724249600.0)))))));
        return {0.5 * u + even, 0.5 + odd};
    }
    const double e = std::exp(-a);
    const double tail = std::log1p(-e) - std::log(a); // log((1 - e^-a) / a)
    const double back = e / (1.0 - e);                // 1 / expm1(a)
    if (u > 0.0)
        return {u + tail, 1.0 - 1.0 / a + back};
    return {tail, 1.0 / a - back};
}

// One value of an increasing function of t and its derivative.
struct Sample {
    double h;
    double slope;
};

// About |expm1(-t)| = |r| / (1 + r), never above it: a step dt in t moves r
// by this share of r per unit of dt, so tolerances in t follow the relative
// precision of r. |t| / (1 + |t|) bounds it from below and is cheap; far
// below 0, where r barely moves with t, the exact value lets the search stop.
double rateScale(double t)
{
    if (t > -1.0)
        return std::fabs(t) / (1.0 + std::fabs(t));
    return std::expm1(-t);
}

// The point that splits a bracket: geometric where both ends have one sign
// and lie far apart, so that bisection reaches a tiny root in few steps.
double splitPoint(double lo, double hi)
{
    if (lo > 0.0 && hi > GeometricSplitRatio * lo)
        return std::sqrt(lo) * std::sqrt(hi);
    if (hi < 0.0 && lo < GeometricSplitRatio * hi)
        return -(std::sqrt(-lo) * std::sqrt(-hi));
    return lo + 0.5 * (hi - lo);
}

double rateFromLog(double t)
{
    const double r = checked(std::expm1(t));
    // A root within half an ulp of -1 rounds to -1; it still lies above it.
    return std::max(r, std::nextafter(-1.0, 0.0));
}

// Newton inside the bracket [lo, hi] of an increasing h with bisection as
// the fallback (the safeguarded Newton of the numerical-methods books): a
// Newton step is taken only while it stays inside the bracket and shrinks
// to less than half the step before the last. Returns t = log(1 + r).
template <typename Fn>
double searchLogRate(Fn h, double lo, double hi, detail::RateTrace& trace)
{
    // Check the bracket's signs. A root beyond log(DBL_MAX) is a rate beyond
    // the double range.
    const double tMax = std::log(DBL_MAX);
    if (!(lo < tMax))
        fail(Failure::Overflow);
    if (hi > tMax)
        hi = tMax;
    if (!std::isfinite(lo) || !(lo <= hi))
        lo = hi - (1.0 + std::fabs(hi));

    // Rounding leaves a bound short by a few ulps at most: widen from there.
    Sample atLo = h(lo);
    double widen = BoundSlack * std::fabs(lo) + DBL_MIN;
    for (int k = 0; atLo.h > 0.0; ++k) {
        if (k == MaxWidenings)
            fail(Failure::NoResult);
        lo -= widen;
        widen *= 2.0;
        atLo = h(lo);
    }
    Sample atHi = h(hi);
    widen = BoundSlack * std::fabs(hi) + DBL_MIN;
    for (int k = 0; atHi.h < 0.0; ++k) {
        if (hi >= tMax)
            fail(Failure::Overflow);
        if (k == MaxWidenings)
            fail(Failure::NoResult);
        hi = std::min(hi + widen, tMax);
        widen *= 2.0;
        atHi = h(hi);
    }
    if (std::isnan(atLo.h) || std::isnan(atHi.h))
        fail(Failure::NoResult);
    if (atLo.h == 0.0 || atHi.h == 0.0) {
        trace.converged = true;
        return atLo.h == 0.0 ? lo : hi;
    }

    const bool fromLo = std::fabs(atLo.h) < std::fabs(atHi.h);
    double t = fromLo ? lo : hi;
    Sample at = fromLo ? atLo : atHi;
    double step = hi - lo;
    double stepBefore = step;
    for (int i = 1; i <= detail::MaxRateIterations; ++i) {
        trace.iterations = i;
        const double dx = at.h / at.slope;
        const double newton = t - dx;
        const bool useNewton =
            at.slope > 0.0 && newton >= lo && newton <= hi && std::fabs(2.0 * at.h) <= std::fabs(stepBefore * at.slope);
        stepBefore = step;
        if (useNewton) {
            step = dx;
            t = newton;
            if (std::fabs(dx) <= std::max(NewtonStopShare * rateScale(t), StopSpread * std::fabs(t))) {
                trace.converged = true;
                return t;
            }
        } else {
            t = splitPoint(lo, hi);
            step = 0.5 * (hi - lo);
        }
        at = h(t);
        if (std::isnan(at.h))
            fail(Failure::NoResult);
        if (at.h == 0.0) {
            trace.converged = true;
            return t;
        }
        if (at.h < 0.0)
            lo = t;
        else
            hi = t;
        if (hi - lo <= StopSpread * std::max(rateScale(t), std::fabs(t))) {
            trace.converged = true;
            return t;
        }
    }
    return t; // not converged; the trace says so
}

// S * ((1 + r)^n - 1) / r = F, the equation of a regular installment S
// growing to F, depends only on rho = F / S. In t = log(1 + r) it reads
//   f(t) = log E(n t) - log E(t) - c = 0,   c = log(rho / n),
// and f(0) = -c: the root is 0 exactly when rho = n.
struct SavingsEquation {
    double n;    // periods, not 0 or 1
    double c;    // log(rho / n), not 0
    double logW; // log((F - S) / F) where that is positive
    double logV; // log((S - F) / S) where that is positive
};

// Bounds on the root t. Write f(t) = (n - 1) t / 2 + G(n t) - G(t) - c with
// G(u) = log E(u) - u / 2, which is even, 0 at 0 and of slope below 1/2
// in size. Bounding G(n t) - G(t) between 0 and (|n| - 1) |t| / 2 gives a
// bracket of ratio at most 2 wherever t is not far below 0; there the
// annuity is close to its limit and the bounds come from it instead:
// r >= -1 / rho for n > 1, r <= 1 / sigma with sigma = -rho for n <= -1,
// (1 + r)^n <= 1 - rho for 0 < n < 1.
struct Bracket {
    double lo;
    double hi;
};

Bracket savingsBracket(const SavingsEquation& eq)
{
    const double n = eq.n;
    const double c = eq.c;
    if (n > 1.0) {
        if (c > 0.0)
            return {c / (n - 1.0), std::min(2.0 * c, c + std::log(n)) / (n - 1.0)};
        return {eq.logW, 2.0 * c / (n - 1.0)};
    }
    if (n > 0.0) {
        if (c < 0.0)
            return {c / (n - 1.0), 2.0 * c / (n - 1.0)};
        return {eq.logV / n, 2.0 * c / (n - 1.0)};
    }
    if (n <= -1.0) {
        if (c > 0.0)
            return {2.0 * c / (n - 1.0), c / n};
        return {2.0 * c / (n - 1.0), std::isfinite(eq.logW) ? std::min(-c, eq.logW) : -c};
    }
    if (c > 0.0)
        return {c / n, 2.0 * c / (n - 1.0)};
    return {-c, 2.0 * c / (n - 1.0)};
}

double solveSavings(const SavingsEquation& eq, detail::RateTrace& trace)
{
    if (eq.c == 0.0) {
        // rho and n agree to the last bit: the root is 0 to double precision.
        trace.converged = true;
        return 0.0;
    }
    // f rises with t for n > 1 and falls otherwise; search the rising -f then.
    const double n = eq.n;
    const double c = eq.c;
    const double sign = n > 1.0 ? 1.0 : -1.0;
    const auto h = [&](double t) {
        const LogE growing = logE(n * t);
        const LogE single = logE(t);
        return Sample{sign * (growing.value - single.value - c), sign * (n * growing.slope - single.slope)};
    };
    const Bracket b = savingsBracket(eq);
    return rateFromLog(searchLogRate(h, b.lo, b.hi, trace));
}

// The amounts of a plan as the search reads them: whole ten-thousandths of
// a yen (exact, and n * S needs more than 64 bits), or doubles.
using Wide = __int128;

// Below this size the rounding error of n * S, which fma recovers, would
// fall among the subnormals and lose bits.
constexpr double MinFmaProduct = 0x1p-960;
// Above this q, log1p(q) keeps the exactness of q; below, log(F / (n S)) is as good.
constexpr double Log1pFloor = -0.5;

// c = log(F / (n S)) by way of q = (F - n S) / (n S), which is 0 exactly when
// the root is 0 and exact in its leading bits when the root is tiny.
struct Excess {
    double q; // NaN where it cannot be formed exactly enough
    double c;
};

Excess excessOf(double n, Wide s, Wide f)
{
    const Wide ns = static_cast<Wide>(n) * s;
    const double q = static_cast<double>(f - ns) / static_cast<double>(ns);
    return {q, q > Log1pFloor ? std::log1p(q) : std::log(static_cast<double>(f) / static_cast<double>(ns))};
}

Excess excessOf(double n, double s, double f)
{
    // The exact product n S is p plus its rounding error, which fma gives.
    double q = NaN;
    const double p = n * s;
    if (std::isfinite(p) && std::fabs(p) > MinFmaProduct) {
        const double error = std::fma(n, s, -p);
        q = ((f - p) - error) / p;
    }
    if (q > Log1pFloor && std::isfinite(q))
        return {q, std::log1p(q)};
    const double ratio = f / s / n;
    return {q,
            std::isnormal(ratio) ? std::log(ratio)
                                 : std::log(std::fabs(f)) - std::log(std::fabs(s)) - std::log(std::fabs(n))};
}

// log((a - b) / a) where that share is positive, otherwise NaN.
double logShare(Wide a, Wide b)
{
    const double share = static_cast<double>(a - b) / static_cast<double>(a);
    return share > 0.0 ? std::log(share) : NaN;
}

double logShare(double a, double b)
{
    double share = (a - b) / a;
    if (!std::isfinite(share))
        share = 1.0 - b / a;
    return share > 0.0 ? std::log(share) : NaN;
}

// The rate at which S paid each period for n periods grows to F. The
// annuity factor runs over (1, inf) for n > 1, (0, 1) for 0 < n < 1 and
// (-inf, 0) for n < 0 as r runs over (-1, inf), always monotonic: these
// rules say when a root exists, for either kind of amount.
template <typename Amount>
double solveInstallments(double n, Amount s, Amount f, detail::RateTrace& trace)
{
    if (n == 0 || s == 0)
        fail(f == 0 ? Failure::RateNotDetermined : Failure::NoResult); // the sum is 0 at every rate
    if (n == 1)
        fail(f == s ? Failure::RateNotDetermined : Failure::NoResult); // the sum is S at every rate
    if (f == 0)
        fail(Failure::NoResult);
    const bool sameSign = (f > 0) == (s > 0);
    const bool larger = f > 0 ? f > s : f < s;  // |F| > |S| when the signs agree
    const bool smaller = f > 0 ? f < s : f > s; // |F| < |S| when the signs agree
    bool rootExists = !sameSign;
    if (n > 1)
        rootExists = sameSign && larger;
    else if (n > 0)
        rootExists = sameSign && smaller;
    if (!rootExists)
        fail(Failure::NoResult);

    const Excess excess = excessOf(n, s, f);
    if (excess.q == 0.0) {
        trace.converged = true;
        return 0.0;
    }
    const SavingsEquation eq{n, excess.c, logShare(f, s), logShare(s, f)};
    return solveSavings(eq, trace);
}

} // namespace

double FV(double rate, double periods, double payment, double presentValue)
{
    if (!allFinite(rate, periods, payment, presentValue))
        fail(Failure::NoResult);
    if (rate == 0.0)
        return checked(-(presentValue + payment * periods));
    const Growth gr = growth(rate, periods);
    const double annuity = gr.linear ? periods : gr.gMinus1 / rate;
    return checked(-(presentValue * gr.g + payment * annuity));
}

FutureValues::FutureValues(double rate, double payment)
    : rate_(rate), payment_(payment), logGrowth_(std::log1p(rate)),
      shortcut_(std::isfinite(rate) && std::isfinite(payment) && rate > -1.0 && rate != 0.0)
{
}

double FutureValues::operator()(double periods) const
{
    if (!shortcut_ || !std::isfinite(periods))
        return FV(rate_, periods, payment_);
    // growth() and FV above for a rate above -1 and no present value, whose
    // term 0 × g is +0 (g > 0); g itself is formed only where it may overflow.
    const double l = periods * logGrowth_;
    if (std::fabs(l) < DBL_MIN)
        return checked(-(0.0 + payment_ * periods));
    if (l > 709.0 && !std::isfinite(std::exp(l)))
        fail(Failure::Overflow);
    return checked(-(0.0 + payment_ * (std::expm1(l) / rate_)));
}

double PMT(double rate, double periods, double presentValue, double futureValue)
{
    if (!allFinite(rate, periods, presentValue, futureValue))
        fail(Failure::NoResult);
    if (periods == 0.0)
        fail(Failure::NoResult);
    if (rate == 0.0)
        return checked(-(presentValue + futureValue) / periods);
    const Growth gr = growth(rate, periods);
    if (gr.linear)
        return checked(-(futureValue + presentValue * gr.g) / periods);
    if (gr.gMinus1 == 0.0)
        fail(Failure::NoResult); // g = 1 at a rate other than 0: no payment reaches anything
    // rate / (g - 1) first: it stays in range where rate alone times the
    // amounts would not.
    return checked(-(futureValue + presentValue * gr.g) * (rate / gr.gMinus1));
}

double RATE(double periods, double payment, double futureValue)
{
    detail::RateTrace trace;
    return detail::RATE(periods, payment, futureValue, trace);
}

double SavingsRate(Int16 periods, Currency save, Int32 remoney)
{
    detail::RateTrace trace;
    return detail::SavingsRate(periods, save, remoney, trace);
}

namespace detail {

double RATE(double periods, double payment, double futureValue, RateTrace& trace)
{
    trace = {};
    if (!allFinite(periods, payment, futureValue))
        fail(Failure::NoResult);
    return solveInstallments(periods, -payment, futureValue, trace);
}

double SavingsRate(Int16 periods, Currency save, Int32 remoney, RateTrace& trace)
{
    trace = {};
    // The exact cases are decided on the fixed-point amounts.
    return solveInstallments(periods, Wide{save.raw}, static_cast<Wide>(remoney) * Currency::Scale, trace);
}

} // namespace detail

} // namespace kc
