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

[[noreturn]] void fail(Failure kind)
{
    throw CalcError(kind);
}

bool allFinite(double a, double b, double c, double d)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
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
    if (a < 0.5) {
        // u / 2 plus an even series in Bernoulli numbers: full relative
        // precision down to the tiniest u, which the tiny roots need.
        const double s = u * u;
        const double even =
            s * (1.0 / 24.0 +
                 s * (-1.0 / 2880.0 +
                      s * (1.0 / 181440.0 +
                           s * (-1.0 / 9676800.0 +
                                s * (1.0 / 479001600.0 +
                                     s * (-691.0 / 15692092416000.0 +
                                          s * (1.0 / 1046139494400.0 + s * (-3617.0 / 170729965486080000.0))))))));
        const double odd =
            u * (1.0 / 12.0 +
                 s * (-1.0 / 720.0 +
                      s * (1.0 / 30240.0 +
                           s * (-1.0 / 1209600.0 +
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
    if (lo > 0.0 && hi > 4.0 * lo)
        return std::sqrt(lo) * std::sqrt(hi);
    if (hi < 0.0 && lo < 4.0 * hi)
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
    double widen = 8.0 * Eps * std::fabs(lo) + DBL_MIN;
    for (int k = 0; atLo.h > 0.0; ++k) {
        if (k == 64)
            fail(Failure::NoResult);
        lo -= widen;
        widen *= 2.0;
        atLo = h(lo);
    }
    Sample atHi = h(hi);
    widen = 8.0 * Eps * std::fabs(hi) + DBL_MIN;
    for (int k = 0; atHi.h < 0.0; ++k) {
        if (hi >= tMax)
            fail(Failure::Overflow);
        if (k == 64)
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
        const bool useNewton = at.slope > 0.0 && newton >= lo && newton <= hi &&
                               std::fabs(2.0 * at.h) <= std::fabs(stepBefore * at.slope);
        stepBefore = step;
        if (useNewton) {
            step = dx;
            t = newton;
            // Newton converges quadratically: after a step that moves r by
            // less than 1e-10 of itself the error lies far below the last bit.
            if (std::fabs(dx) <= std::max(1e-10 * rateScale(t), 4.0 * Eps * std::fabs(t))) {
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
        if (hi - lo <= 4.0 * Eps * std::max(rateScale(t), std::fabs(t))) {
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

// RATE with no present value: S = -payment paid each period grows to F.
double rateOfInstallments(double n, double s, double f, detail::RateTrace& trace)
{
    if (n == 0.0 || s == 0.0)
        fail(f == 0.0 ? Failure::RateNotDetermined : Failure::NoResult); // the sum is 0 at every rate
    if (n == 1.0)
        fail(f == s ? Failure::RateNotDetermined : Failure::NoResult); // the sum is S at every rate
    if (f == 0.0)
        fail(Failure::NoResult);

    // The annuity factor runs over (1, inf) for n > 1, (0, 1) for 0 < n < 1
    // and (-inf, 0) for n < 0 as r runs over (-1, inf), always monotonic.
    const bool sameSign = (f > 0.0) == (s > 0.0);
    bool rootExists = !sameSign;
    if (n > 1.0)
        rootExists = sameSign && std::fabs(f) > std::fabs(s);
    else if (n > 0.0)
        rootExists = sameSign && std::fabs(f) < std::fabs(s);
    if (!rootExists)
        fail(Failure::NoResult);

    // q = (F - n S) / (n S) from the exact product n S (fma gives its
    // rounding error): 0 exactly when the root is 0, and exact in its
    // leading bits when the root is tiny.
    double q = NaN;
    const double p = n * s;
    if (std::isfinite(p) && std::fabs(p) > 0x1p-960) {
        const double error = std::fma(n, s, -p);
        q = ((f - p) - error) / p;
        if (q == 0.0) {
            trace.converged = true;
            return 0.0;
        }
    }
    double c = 0.0;
    if (q > -0.5 && std::isfinite(q)) {
        c = std::log1p(q);
    } else {
        const double ratio = f / s / n;
        c = std::isnormal(ratio) ? std::log(ratio)
                                 : std::log(std::fabs(f)) - std::log(std::fabs(s)) - std::log(std::fabs(n));
    }
    double w = (f - s) / f;
    if (!std::isfinite(w))
        w = 1.0 - s / f;
    double v = (s - f) / s;
    if (!std::isfinite(v))
        v = 1.0 - f / s;
    const SavingsEquation eq{n, c, w > 0.0 ? std::log(w) : NaN, v > 0.0 ? std::log(v) : NaN};
    return solveSavings(eq, trace);
}

// RATE with a present value: pv * g + payment * (g - 1) / r + fv = 0 may
// have several roots or none. The search walks outwards from r = 0 and
// solves in the first sign change it meets; none met is no result.
double rateWithPresentValue(double n, double payment, double pv, double fv, detail::RateTrace& trace)
{
    if (n == 0.0)
        fail(pv == -fv ? Failure::RateNotDetermined : Failure::NoResult);
    // Only the ratios of the amounts count; scaling keeps the terms in range.
    const double scale = std::max({std::fabs(payment), std::fabs(pv), std::fabs(fv)});
    payment /= scale;
    pv /= scale;
    fv /= scale;
    if (payment == 0.0) {
        const double g = -fv / pv; // (1 + r)^n
        if (!(g > 0.0))
            fail(Failure::NoResult);
        trace.converged = true;
        return rateFromLog(std::log(g) / n);
    }

    const auto h = [&](double t) {
        const LogE growing = logE(n * t);
        const LogE single = logE(t);
        const double annuity = n * std::exp(growing.value - single.value);
        const double g = std::exp(n * t);
        return Sample{pv * g + payment * annuity + fv,
                      pv * n * g + payment * annuity * (n * growing.slope - single.slope)};
    };
    const Sample atZero = h(0.0);
    if (atZero.h == 0.0) {
        trace.converged = true;
        return 0.0;
    }
    // |n t| stays below 700 so that no term leaves the double range.
    const double limit = std::min(700.0, 700.0 / std::fabs(n));
    double last[2] = {0.0, 0.0};
    double lastH[2] = {atZero.h, atZero.h};
    bool open[2] = {true, true};
    for (int k = 40; k >= 0; --k) {
        for (int side = 0; side < 2; ++side) {
            if (!open[side])
                continue;
            const double t = side == 0 ? std::ldexp(limit, -k) : -std::ldexp(limit, -k);
            const double value = h(t).h;
            if (!std::isfinite(value)) {
                open[side] = false;
                continue;
            }
            if ((value > 0.0) != (lastH[side] > 0.0) || value == 0.0) {
                const double lo = std::min(t, last[side]);
                const double hi = std::max(t, last[side]);
                const double sign = h(lo).h > 0.0 ? -1.0 : 1.0;
                const auto rising = [&](double x) {
                    const Sample s = h(x);
                    return Sample{sign * s.h, sign * s.slope};
                };
                return rateFromLog(searchLogRate(rising, lo, hi, trace));
            }
            last[side] = t;
            lastH[side] = value;
        }
    }
    fail(Failure::NoResult);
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

double RATE(double periods, double payment, double presentValue, double futureValue)
{
    detail::RateTrace trace;
    return detail::RATE(periods, payment, presentValue, futureValue, trace);
}

double SavingsRate(Int16 periods, Currency save, Int32 remoney)
{
    detail::RateTrace trace;
    return detail::SavingsRate(periods, save, remoney, trace);
}

namespace detail {

double RATE(double periods, double payment, double presentValue, double futureValue, RateTrace& trace)
{
    trace = {};
    if (!allFinite(periods, payment, presentValue, futureValue))
        fail(Failure::NoResult);
    if (presentValue == 0.0)
        return rateOfInstallments(periods, -payment, futureValue, trace);
    return rateWithPresentValue(periods, payment, presentValue, futureValue, trace);
}

double SavingsRate(Int16 periods, Currency save, Int32 remoney, RateTrace& trace)
{
    trace = {};
    // The exact cases on the fixed-point amounts, in ten-thousandths of a
    // yen: n * S needs more than 64 bits.
    using Wide = __int128;
    const Wide s = save.raw;
    const Wide f = static_cast<Wide>(remoney) * Currency::Scale;
    const int n = periods;
    if (n == 0 || s == 0)
        fail(f == 0 ? Failure::RateNotDetermined : Failure::NoResult);
    if (n == 1)
        fail(f == s ? Failure::RateNotDetermined : Failure::NoResult);
    if (f == 0)
        fail(Failure::NoResult);
    const bool sameSign = (f > 0) == (s > 0);
    const bool rootExists = n > 1 ? sameSign && (f > 0 ? f > s : f < s) : !sameSign;
    if (!rootExists)
        fail(Failure::NoResult);

    const Wide ns = static_cast<Wide>(n) * s;
    const Wide excess = f - ns;
    if (excess == 0) {
        trace.converged = true;
        return 0.0;
    }
    const double q = static_cast<double>(excess) / static_cast<double>(ns);
    const double c = q > -0.5 ? std::log1p(q) : std::log(static_cast<double>(f) / static_cast<double>(ns));
    const double w = static_cast<double>(f - s) / static_cast<double>(f);
    const double v = static_cast<double>(s - f) / static_cast<double>(s);
    const SavingsEquation eq{static_cast<double>(n), c, w > 0.0 ? std::log(w) : NaN, v > 0.0 ? std::log(v) : NaN};
    return solveSavings(eq, trace);
}

} // namespace detail

} // namespace kc
