// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Risk.h"

#include "CalcError.h"
#include "TimeValue.h"

#include <boost/random/normal_distribution.hpp>
#include <pcg_random.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

namespace kc {

namespace {

// 2^63: the first amount a signed 64-bit integer cannot hold.
constexpr double Beyond64 = 0x1p63;
// A path's balance per yen of installment stops growing here: far beyond
// any amount in 64 bits, and far enough below the largest double that one
// more factor cannot make a NaN of it.
constexpr double UnitLimit = 0x1p1000;

// A balance per yen of installment held below UnitLimit. A factor that
// overflows to infinity makes infinity or, on a balance of 0, NaN: both end
// at the limit.
double capped(double unit)
{
    return unit < UnitLimit ? unit : UnitLimit;
}

bool beyond(double yen)
{
    return !(std::fabs(yen) < Beyond64);
}

// Whether a final balance, rounded to the yen as the schedule rounds it,
// reaches the target. A balance beyond 64 bits upward reaches any target.
bool reaches(double yen, std::int64_t target)
{
    if (beyond(yen))
        return yen > 0;
    return DoubleToInt64(yen) >= target;
}

RiskAmount amountOf(double yen)
{
    if (beyond(yen))
        return RiskAmount{0, true};
    return RiskAmount{DoubleToInt64(yen), false};
}

RiskChance chanceOf(std::int64_t count, int paths)
{
    const double p = static_cast<double>(count) / paths;
    return RiskChance{p * 100, std::sqrt(p * (1 - p) / paths) * 100};
}

// Runs job(0), job(1), … job(count − 1) on up to `threads` threads, the
// caller's among them. Which thread runs a job never changes what it does.
void runShared(int count, int threads, const std::function<void(int)>& job)
{
    std::atomic<int> next{0};
    auto worker = [&] {
        for (int i = next.fetch_add(1, std::memory_order_relaxed); i < count;
             i = next.fetch_add(1, std::memory_order_relaxed))
            job(i);
    };
    std::vector<std::jthread> helpers;
    for (int t = 1; t < std::min(threads, count); ++t)
        helpers.emplace_back(worker);
    worker();
}

// The plan's times: the periods at which each row stands, and a last half
// period where the plan ends half-way through one (a yearly or four-monthly
// plan of a whole and a half years).
struct PlanTimes {
    std::vector<std::int64_t> RowHalves;  // each row's time, in half years
    std::vector<std::int64_t> RowPeriods; // whole periods elapsed at each row
    std::int64_t WholePeriods = 0;        // whole periods of the plan
    bool HalfPeriod = false;              // a half period ends the plan
    std::int64_t Steps() const { return WholePeriods + (HalfPeriod ? 1 : 0); }
};

PlanTimes timesOf(const GrowthPlan& plan)
{
    PlanTimes times;
    std::int64_t halves = 0;
    while (halves < plan.YearHalves) {
        halves = std::min(halves + 2, plan.YearHalves);
        times.RowHalves.push_back(halves);
        times.RowPeriods.push_back(std::int64_t{plan.PerYear} * halves / 2);
    }
    const std::int64_t periodHalves = std::int64_t{plan.PerYear} * plan.YearHalves;
    times.WholePeriods = periodHalves / 2;
    times.HalfPeriod = periodHalves % 2 != 0;
    return times;
}

// What the volatility does to one period, and to a last half period.
struct Factors {
    double LogDrift = 0;     // log(1 + r) − s²/2
    double Sigma = 0;        // s
    double HalfLogDrift = 0; // the same over half a period
    double HalfSigma = 0;
    double HalfPayment = 0; // what a half period adds per yen of installment, as FV forms it
};

Factors factorsOf(const GrowthPlan& plan, double volatilityPercent)
{
    Factors f;
    const double logGrowth = std::log1p(plan.RatePerPeriod);
    f.Sigma = volatilityPercent / 100 / std::sqrt(static_cast<double>(plan.PerYear));
    f.LogDrift = logGrowth - f.Sigma * f.Sigma / 2;
    f.HalfSigma = f.Sigma * std::sqrt(0.5);
    f.HalfLogDrift = logGrowth / 2 - f.HalfSigma * f.HalfSigma / 2;
    // FV over k + ½ periods is FV over k, grown by (1 + r)^½, plus ((1 + r)^½ − 1) / r.
    f.HalfPayment = plan.RatePerPeriod == 0 ? 0.5 : std::expm1(logGrowth / 2) / plan.RatePerPeriod;
    return f;
}

// Draws the paths of one block: the balance per yen of installment at every
// row, into unit[row × paths + path]. False when cancelled.
bool drawBlock(int block, int paths, std::uint64_t seed, const PlanTimes& times, const Factors& f, double* unit,
               RiskProgress* progress)
{
    pcg64 engine(seed, static_cast<std::uint64_t>(block));
    boost::random::normal_distribution<double> normal;
    const int first = block * RiskBlockPaths;
    const int last = std::min(first + RiskBlockPaths, paths);
    const std::size_t rows = times.RowPeriods.size();
    std::int64_t unreported = 0;
    for (int path = first; path < last; ++path) {
        double u = 0;
        std::int64_t period = 0, reported = 0;
        for (std::size_t row = 0; row < rows; ++row) {
            const std::int64_t end = std::min(times.RowPeriods[row], times.WholePeriods);
            for (; period < end; ++period)
                u = capped(u * std::exp(f.LogDrift + f.Sigma * normal(engine)) + 1);
            if (row + 1 == rows && times.HalfPeriod) {
                u = capped(u * std::exp(f.HalfLogDrift + f.HalfSigma * normal(engine)) + f.HalfPayment);
                ++period;
            }
            unit[row * static_cast<std::size_t>(paths) + static_cast<std::size_t>(path)] = u;
            if (progress) {
                if (progress->Cancel.load(std::memory_order_relaxed))
                    return false;
                unreported += period - reported;
                reported = period;
                if (unreported >= 65536) {
                    progress->Done.fetch_add(unreported, std::memory_order_relaxed);
                    unreported = 0;
                }
            }
        }
    }
    if (progress)
        progress->Done.fetch_add(unreported, std::memory_order_relaxed);
    return true;
}

// Percentiles and mean of one row. `scratch` is the row's own copy.
RiskRow rowFigures(std::int64_t yearHalves, const double* unit, int paths, double installment,
                   std::vector<double>& scratch)
{
    RiskRow row;
    row.YearHalves = yearHalves;
    scratch.resize(static_cast<std::size_t>(paths));
    long double sum = 0;
    for (int i = 0; i < paths; ++i) {
        const double yen = installment * unit[i];
        scratch[static_cast<std::size_t>(i)] = yen;
        if (beyond(yen))
            ++row.BeyondPaths;
        else
            sum += yen;
    }
    // Nearest rank: the smallest balance that at least p % of the paths do not exceed.
    // The middle first, so that each later search runs over one side of it.
    const auto rankOf = [paths](int percent) {
        return std::max<std::int64_t>(0, (std::int64_t{percent} * paths + 99) / 100 - 1);
    };
    const auto at = [&](std::int64_t rank) { return scratch.begin() + rank; };
    const std::int64_t r5 = rankOf(5), r25 = rankOf(25), r50 = rankOf(50), r75 = rankOf(75), r95 = rankOf(95);
    // Each search over the part of the row its rank lies in; ranks that
    // coincide (few paths) are already in place.
    const auto select = [&](std::int64_t from, std::int64_t rank, std::int64_t to) {
        if (from <= rank && rank < to)
            std::nth_element(at(from), at(rank), at(to));
    };
    select(0, r50, paths);
    select(0, r25, r50);
    select(0, r5, r25);
    select(r50 + 1, r75, paths);
    select(r75 + 1, r95, paths);
    const std::array<std::int64_t, 5> ranks{r5, r25, r50, r75, r95};
    for (std::size_t k = 0; k < ranks.size(); ++k)
        row.Percentiles[k] = amountOf(*at(ranks[k]));
    row.Mean = row.BeyondPaths > 0 ? RiskAmount{0, true} : amountOf(static_cast<double>(sum / paths));
    return row;
}

// The least whole-yen installment with which the path whose balance per yen
// of installment is `unit` reaches the target.
NeededInstallment neededFor(int percent, double unit, std::int64_t target)
{
    NeededInstallment needed{percent, 0, false};
    if (unit == std::numeric_limits<double>::infinity())
        return NeededInstallment{percent, 1, true};
    if (!(unit > 0))
        return needed;
    // A balance rounds up to the target from half a yen below it; start just
    // under that and step, which takes a step or two whatever the unit.
    const double guess = std::floor((static_cast<double>(target) - 0.5) / unit);
    if (!(guess < Beyond64 / 2))
        return needed;
    auto yen = std::max<std::int64_t>(1, static_cast<std::int64_t>(guess));
    while (yen > 1 && reaches(static_cast<double>(yen - 1) * unit, target))
        --yen;
    while (!reaches(static_cast<double>(yen) * unit, target))
        ++yen;
    needed.Yen = yen;
    needed.Reachable = true;
    return needed;
}

// The share of `sortedUnits` (largest first) that at least percent % must
// reach: the unit of the path at that rank.
double unitAtShare(const std::vector<double>& sortedUnits, int percent)
{
    const auto paths = static_cast<std::int64_t>(sortedUnits.size());
    const std::int64_t count = std::max<std::int64_t>(1, (std::int64_t{percent} * paths + 99) / 100);
    return sortedUnits[static_cast<std::size_t>(count - 1)];
}

void endFigures(RiskResult& result, const std::vector<double>& finalUnits, double installment)
{
    const int paths = static_cast<int>(finalUnits.size());
    std::int64_t reaching = 0, below = 0;
    for (double unit : finalUnits) {
        const double yen = installment * unit;
        if (beyond(yen)) {
            ++result.BeyondPaths;
            if (yen > 0)
                ++reaching;
            else
                ++below;
            continue;
        }
        const std::int64_t rounded = DoubleToInt64(yen);
        if (result.Target && rounded >= *result.Target)
            ++reaching;
        if (result.PaidIn && rounded < *result.PaidIn)
            ++below;
    }
    if (!result.Target)
        reaching = 0;
    if (!result.PaidIn)
        below = 0;
    result.ReachTarget = chanceOf(reaching, paths);
    result.BelowPaidIn = chanceOf(below, paths);

    std::vector<double> sorted = finalUnits;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    for (std::size_t k = 0; k < NeededProbabilities.size(); ++k) {
        const int percent = NeededProbabilities[k];
        result.Needed[k] = NeededInstallment{percent, 0, false};
        if (result.Target && *result.Target > 0)
            result.Needed[k] = neededFor(percent, unitAtShare(sorted, percent), *result.Target);
    }
}

// No volatility: every path is the schedule, to the yen.
void scheduleFigures(RiskResult& result, const GrowthSchedule& schedule, const PlanTimes& times)
{
    const GrowthPlan& plan = schedule.Plan;
    for (const GrowthRow& row : schedule.Rows) {
        RiskRow risk;
        risk.YearHalves = row.YearHalves;
        risk.Percentiles.fill(RiskAmount{row.Balance, false});
        risk.Mean = RiskAmount{row.Balance, false};
        result.Rows.push_back(risk);
    }
    if (schedule.End == GrowthEnd::NoResult) {
        result.End = RiskEnd::NoResult;
        return;
    }
    // Past the schedule's range every path is beyond it.
    for (std::size_t r = result.Rows.size(); r < times.RowHalves.size(); ++r) {
        RiskRow risk;
        risk.YearHalves = times.RowHalves[r];
        risk.Percentiles.fill(RiskAmount{0, true});
        risk.Mean = RiskAmount{0, true};
        risk.BeyondPaths = result.PathsUsed;
        result.Rows.push_back(risk);
    }
    // The final balance per yen of installment as the schedule forms it: the
    // schedule's balance is FV of the installment, which is the installment times this.
    double unit = std::numeric_limits<double>::infinity();
    try {
        unit = FutureValues(plan.RatePerPeriod, -1.0)(static_cast<double>(plan.YearHalves * plan.PerYear) / 2);
    } catch (const CalcError& error) {
        if (error.kind() != Failure::Overflow)
            unit = std::numeric_limits<double>::quiet_NaN(); // no value: no installment reaches
    }
    const RiskRow& last = result.Rows.back();
    const bool finalBeyond = last.Mean.Beyond;
    const bool reaching = result.Target && (finalBeyond || last.Mean.Yen >= *result.Target);
    const bool below = result.PaidIn && !finalBeyond && last.Mean.Yen < *result.PaidIn;
    result.ReachTarget = chanceOf(reaching ? result.PathsUsed : 0, result.PathsUsed);
    result.BelowPaidIn = chanceOf(below ? result.PathsUsed : 0, result.PathsUsed);
    result.BeyondPaths = finalBeyond ? result.PathsUsed : 0;
    for (std::size_t k = 0; k < NeededProbabilities.size(); ++k) {
        result.Needed[k] = NeededInstallment{NeededProbabilities[k], 0, false};
        if (result.Target && *result.Target > 0)
            result.Needed[k] = neededFor(NeededProbabilities[k], unit, *result.Target);
    }
}

} // namespace

int RiskPathsFor(std::int64_t periods, int asked)
{
    const std::int64_t most = periods > 0 ? std::max<std::int64_t>(1, RiskPathPeriodLimit / periods) : asked;
    return static_cast<int>(std::clamp<std::int64_t>(asked, 1, std::max<std::int64_t>(1, most)));
}

RiskResult SimulateRisk(const RiskInput& input, RiskProgress* progress)
{
    RiskResult result;
    result.VolatilityPercent = input.VolatilityPercent;
    result.Seed = input.Seed;
    const GrowthPlan& plan = input.Plan;
    if (!(input.VolatilityPercent >= 0 && input.VolatilityPercent <= MaxVolatilityPercent)) {
        result.End = RiskEnd::BadVolatility;
        return result;
    }
    if (plan.YearHalves <= 0) {
        result.End = RiskEnd::NoYears;
        return result;
    }
    if (plan.PerYear <= 0) {
        result.End = RiskEnd::NoPeriods;
        return result;
    }
    const PlanTimes times = timesOf(plan);
    result.Periods = times.Steps();
    result.PathsUsed = RiskPathsFor(result.Periods, input.Paths);

    const GrowthSchedule schedule = BuildGrowth(plan);
    result.Target = input.Target;
    if (!result.Target && schedule.End == GrowthEnd::Complete)
        result.Target = schedule.Rows.back().Balance;
    try {
        result.PaidIn =
            CurrencyScaledToInt64(plan.Save, std::int64_t{plan.SaveHalves} * plan.PerYear * plan.YearHalves, 4);
    } catch (const CalcError&) {
    }

    if (input.VolatilityPercent == 0) {
        scheduleFigures(result, schedule, times);
        return result;
    }
    if (!(plan.RatePerPeriod > -1) || !std::isfinite(plan.RatePerPeriod)) {
        result.End = RiskEnd::NoModel;
        return result;
    }

    const Factors factors = factorsOf(plan, input.VolatilityPercent);
    const int paths = result.PathsUsed;
    const std::size_t rows = times.RowPeriods.size();
    // Every element is written before it is read: no need to clear millions of them.
    const std::size_t cells = rows * static_cast<std::size_t>(paths);
    const auto unit = std::make_unique_for_overwrite<double[]>(cells);
    const int blocks = (paths + RiskBlockPaths - 1) / RiskBlockPaths;
    const int threads = std::max(1, input.Threads);
    if (progress)
        progress->Total.store(std::int64_t{paths} * result.Periods, std::memory_order_relaxed);
    std::atomic<bool> cancelled{false};
    runShared(blocks, threads, [&](int block) {
        if (!cancelled.load(std::memory_order_relaxed) &&
            !drawBlock(block, paths, input.Seed, times, factors, unit.get(), progress))
            cancelled.store(true, std::memory_order_relaxed);
    });
    if (cancelled.load()) {
        result = RiskResult{};
        result.End = RiskEnd::Cancelled;
        return result;
    }

    const double installment = plan.Installment();
    result.Rows.resize(rows);
    runShared(static_cast<int>(rows), threads, [&](int r) {
        std::vector<double> scratch; // one row's copy, reordered by the searches
        const auto row = static_cast<std::size_t>(r);
        result.Rows[row] =
            rowFigures(times.RowHalves[row], &unit[row * static_cast<std::size_t>(paths)], paths, installment, scratch);
    });
    endFigures(result, std::vector<double>(&unit[cells - static_cast<std::size_t>(paths)], &unit[0] + cells),
               installment);
    return result;
}

} // namespace kc
