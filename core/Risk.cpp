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
#include <optional>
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

// One path's growth factors, in the order they are drawn: the normal draws
// first, then their factors in a loop of their own, so that the branches of
// the draws and the arithmetic of the factors each run without waiting on
// the other. The factors are the same to the bit as drawn one at a time.
// Steps past `factorSteps` keep their normal draws, for a caller that forms
// their factors only where it needs them.
void drawFactors(pcg64& engine, boost::random::normal_distribution<double>& normal, const Factors& f,
                 std::int64_t wholeSteps, bool halfStep, std::int64_t steps, double* factor,
                 std::int64_t factorSteps = std::numeric_limits<std::int64_t>::max())
{
    for (std::int64_t i = 0; i < steps; ++i)
        factor[i] = normal(engine);
    for (std::int64_t i = 0; i < wholeSteps; ++i)
        factor[i] = std::exp(f.LogDrift + f.Sigma * factor[i]);
    if (halfStep)
        factor[wholeSteps] = std::exp(f.HalfLogDrift + f.HalfSigma * factor[wholeSteps]);
    for (std::int64_t i = wholeSteps + (halfStep ? 1 : 0); i < std::min(steps, factorSteps); ++i)
        factor[i] = std::exp(f.LogDrift + f.Sigma * factor[i]);
}

// Runs the balances of N paths side by side from their factors: each path's
// sum waits on its last step, so N chains keep the processor busy where one
// would leave it waiting. Each path's arithmetic is what it is alone.
template <int N>
void runUnits(const PlanTimes& times, const Factors& f, const double* const* factor, int path, int paths, double* unit)
{
    std::array<double, N> u{};
    std::int64_t period = 0;
    const std::size_t rows = times.RowPeriods.size();
    for (std::size_t row = 0; row < rows; ++row) {
        const std::int64_t end = std::min(times.RowPeriods[row], times.WholePeriods);
        for (; period < end; ++period)
            for (int j = 0; j < N; ++j)
                u[j] = capped(u[j] * factor[j][period] + 1);
        if (row + 1 == rows && times.HalfPeriod) {
            for (int j = 0; j < N; ++j)
                u[j] = capped(u[j] * factor[j][period] + f.HalfPayment);
            ++period;
        }
        double* out = unit + row * static_cast<std::size_t>(paths) + static_cast<std::size_t>(path);
        for (int j = 0; j < N; ++j)
            out[j] = u[j];
    }
}

// Paths whose balances run side by side.
constexpr int SidePaths = 4;

// Paths drawn before their balances run: side by side, unless a path is so
// long that the factors of four would take tens of megabytes.
int sidePathsFor(std::size_t steps)
{
    return steps <= 65536 ? SidePaths : 1;
}

// Walks the paths of one block, from the block's own stream: `draw` fills
// one path's factors, in the order of a path drawn alone; `run` takes
// `side` paths' factors from path `first` on. False when cancelled.
template <class Draw, class Run>
bool walkBlock(int block, int paths, std::uint64_t seed, std::int64_t steps, const Draw& draw, const Run& run,
               RiskProgress* progress)
{
    pcg64 engine(seed, static_cast<std::uint64_t>(block));
    boost::random::normal_distribution<double> normal;
    const int first = block * RiskBlockPaths;
    const int last = std::min(first + RiskBlockPaths, paths);
    const auto length = static_cast<std::size_t>(steps);
    const int sideMost = sidePathsFor(length);
    const auto buffer = std::make_unique_for_overwrite<double[]>(length * static_cast<std::size_t>(sideMost));
    std::array<const double*, SidePaths> factor{};
    for (int j = 0; j < sideMost; ++j)
        factor[static_cast<std::size_t>(j)] = &buffer[static_cast<std::size_t>(j) * length];
    for (int path = first; path < last; path += sideMost) {
        const int side = std::min(sideMost, last - path);
        for (int j = 0; j < side; ++j)
            draw(engine, normal, &buffer[static_cast<std::size_t>(j) * length]);
        run(side, factor.data(), path);
        if (progress) {
            if (progress->Cancel.load(std::memory_order_relaxed))
                return false;
            progress->Done.fetch_add(std::int64_t{side} * steps, std::memory_order_relaxed);
        }
    }
    return true;
}

// Draws the paths of one block: the balance per yen of installment at every
// row, into unit[row × paths + path]. False when cancelled.
bool drawBlock(int block, int paths, std::uint64_t seed, const PlanTimes& times, const Factors& f, double* unit,
               RiskProgress* progress)
{
    const auto draw = [&](pcg64& engine, boost::random::normal_distribution<double>& normal, double* out) {
        drawFactors(engine, normal, f, times.WholePeriods, times.HalfPeriod, times.Steps(), out);
    };
    const auto run = [&](int side, const double* const* factor, int path) {
        if (side == SidePaths)
            runUnits<SidePaths>(times, f, factor, path, paths, unit);
        else
            for (int j = 0; j < side; ++j)
                runUnits<1>(times, f, factor + j, path + j, paths, unit);
    };
    return walkBlock(block, paths, seed, times.Steps(), draw, run, progress);
}

// Percentiles and mean of one row. `scratch` is the row's own copy.
RiskRow rowFigures(std::int64_t yearHalves, const double* unit, int paths, double installment,
                   std::vector<double>& scratch)
{
    RiskRow row;
    row.YearHalves = yearHalves;
    row.Months = 6 * yearHalves;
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
        risk.Months = 6 * row.YearHalves;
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
        risk.Months = 6 * times.RowHalves[r];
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

// The life of a plan: saving, holding and withdrawals, path by path.

// One row's time, and what its periods after saving take out.
struct LifeRowTime {
    std::int64_t Months = 0;
    LifePhase Phase = LifePhase::Saving;
    std::int64_t Steps = 0; // steps drawn by the row; a last half period of saving counts as one
    LifecycleModel::WithdrawalRule Rule;
};

// The rows at BuildLifecycle's times.
struct LifeTimes {
    PlanTimes Saving;
    std::vector<LifeRowTime> Rows;
    std::size_t SavingRows = 0;
    std::int64_t WithdrawalFirstStep = 0; // steps before the first withdrawal
    std::int64_t MonthsAPeriod = 0;
    std::int64_t WithdrawalStartMonths = 0;
    std::int64_t Steps() const { return Rows.empty() ? 0 : Rows.back().Steps; }
};

LifeTimes lifeTimesOf(const GrowthPlan& plan, const LifeConditions& c, const LifecycleModel& model,
                      const Lifecycle& life)
{
    LifeTimes t;
    t.Saving = timesOf(plan);
    t.SavingRows = t.Saving.RowHalves.size();
    for (std::size_t r = 0; r < t.SavingRows; ++r) {
        const bool last = r + 1 == t.SavingRows;
        t.Rows.push_back(LifeRowTime{
            6 * t.Saving.RowHalves[r], LifePhase::Saving, last ? t.Saving.Steps() : t.Saving.RowPeriods[r], {}});
    }
    t.MonthsAPeriod = 12 / plan.PerYear;
    std::int64_t months = 6 * plan.YearHalves;
    std::int64_t steps = t.Saving.Steps();
    for (int y = 0; y < c.HoldYears; ++y) {
        steps += plan.PerYear;
        months += 12;
        t.Rows.push_back(LifeRowTime{months, LifePhase::Holding, steps, model.WithdrawalRuleAt(steps)});
    }
    t.WithdrawalFirstStep = steps;
    t.WithdrawalStartMonths = months;
    if (c.Withdrawal == WithdrawalKind::None)
        return t;
    std::int64_t periods = model.WithdrawalPeriods();
    if (periods < 0)
        periods =
            life.Lasts.State == Lifespan::Empties ? life.Lasts.Periods : std::int64_t{plan.PerYear} * LastingYearsShown;
    for (std::int64_t k = std::min<std::int64_t>(plan.PerYear, periods); k <= periods;
         k = k == periods ? periods + 1 : std::min(k + plan.PerYear, periods))
        t.Rows.push_back(LifeRowTime{months + k * t.MonthsAPeriod, LifePhase::Withdrawal, steps + k,
                                     model.WithdrawalRuleAt(steps + k)});
    return t;
}

// Draws the paths of one block through every phase: the balance in yen at
// every row into yen[row × paths + path], the balance per yen of installment
// (A) and per yen of starting sum (B) at the end of saving, and the
// withdrawal period at which the path runs out (−1: it does not). False when
// cancelled.
struct LifePaths {
    double* Yen;
    double* EndA;
    double* EndB;
    std::int64_t* Emptied;
};

// Runs N paths side by side through every row from their factors, as
// runUnits does for the saving phase alone.
template <int N>
void runLife(const LifeTimes& t, const Factors& f, double installment, double startingSum, const double* const* factor,
             int path, int paths, const LifePaths& out)
{
    std::array<double, N> u{}, balance{};
    std::array<double, N> b;
    b.fill(1);
    std::array<std::int64_t, N> emptied;
    emptied.fill(-1);
    std::int64_t step = 0;
    for (std::size_t r = 0; r < t.Rows.size(); ++r) {
        const LifeRowTime& row = t.Rows[r];
        if (row.Phase == LifePhase::Saving) {
            const std::int64_t end = std::min(row.Steps, t.Saving.WholePeriods);
            for (; step < end; ++step)
                for (int j = 0; j < N; ++j) {
                    u[j] = capped(u[j] * factor[j][step] + 1);
                    b[j] = capped(b[j] * factor[j][step]);
                }
            if (step < row.Steps) { // the last half period
                for (int j = 0; j < N; ++j) {
                    u[j] = capped(u[j] * factor[j][step] + f.HalfPayment);
                    b[j] = capped(b[j] * factor[j][step]);
                }
                ++step;
            }
            for (int j = 0; j < N; ++j)
                balance[j] = capped(installment * u[j] + startingSum * b[j]);
            if (r + 1 == t.SavingRows)
                for (int j = 0; j < N; ++j) {
                    out.EndA[path + j] = u[j];
                    out.EndB[path + j] = b[j];
                }
        } else {
            // Here `factor` holds the normal draws: an empty balance needs no factor.
            const double share = row.Rule.Share, fixed = row.Rule.Fixed;
            for (; step < row.Steps; ++step)
                for (int j = 0; j < N; ++j) {
                    // An empty balance stays empty (and never meets a factor
                    // that overflowed, which would make a NaN of it).
                    const double grown =
                        balance[j] > 0 ? capped(balance[j] * std::exp(f.LogDrift + f.Sigma * factor[j][step])) : 0.0;
                    const double taken = share != 0 ? share * grown : std::min(fixed, grown);
                    const double left = grown - taken;
                    const bool empties = taken > 0 && left < 0.5; // nothing left of a whole yen
                    balance[j] = empties ? 0.0 : left;
                    emptied[j] = empties ? step + 1 - t.WithdrawalFirstStep : emptied[j];
                }
        }
        double* yen = out.Yen + r * static_cast<std::size_t>(paths) + static_cast<std::size_t>(path);
        for (int j = 0; j < N; ++j)
            yen[j] = balance[j];
    }
    for (int j = 0; j < N; ++j)
        out.Emptied[path + j] = emptied[j];
}

bool drawLifeBlock(int block, int paths, std::uint64_t seed, const LifeTimes& t, const Factors& f, double installment,
                   double startingSum, const LifePaths& out, RiskProgress* progress)
{
    // Every step's factor is drawn, an empty balance's too: the next path's
    // draws never depend on this one's installment.
    const auto draw = [&](pcg64& engine, boost::random::normal_distribution<double>& normal, double* factors) {
        drawFactors(engine, normal, f, t.Saving.WholePeriods, t.Saving.HalfPeriod, t.Steps(), factors,
                    t.Saving.Steps());
    };
    const auto run = [&](int side, const double* const* factor, int path) {
        if (side == SidePaths)
            runLife<SidePaths>(t, f, installment, startingSum, factor, path, paths, out);
        else
            for (int j = 0; j < side; ++j)
                runLife<1>(t, f, installment, startingSum, factor + j, path + j, paths, out);
    };
    return walkBlock(block, paths, seed, t.Steps(), draw, run, progress);
}

// The least whole-yen installment with which a path whose balance at the end
// of saving is installment × unit + base reaches `threshold` (nominal yen);
// nothing when no installment in 64 bits does.
std::optional<std::int64_t> installmentFor(double unit, double base, std::int64_t threshold)
{
    const auto balance = [&](std::int64_t yen) { return capped(static_cast<double>(yen) * unit + base); };
    if (reaches(balance(0), threshold))
        return 0;
    if (!(unit > 0))
        return std::nullopt;
    const double guess = std::floor((static_cast<double>(threshold) - 0.5 - base) / unit);
    if (!(guess < Beyond64 / 2))
        return std::nullopt;
    auto yen = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::max(guess, 1.0)));
    while (yen > 1 && reaches(balance(yen - 1), threshold))
        --yen;
    while (!reaches(balance(yen), threshold))
        ++yen;
    return yen;
}

// The figures of a whole life of a plan.
class LifeSimulation {
public:
    LifeSimulation(const RiskInput& input, const LifeConditions& c, RiskResult& result)
        : input_(input), c_(c), result_(result), model_(input.Plan, c)
    {
    }

    void run(RiskProgress* progress)
    {
        const GrowthPlan& plan = input_.Plan;
        result_.Failure = CheckConditions(plan, c_);
        if (result_.Failure != LifeFailure::None) {
            result_.End = RiskEnd::BadConditions;
            return;
        }
        result_.TodaysMoney = c_.TodaysMoney;
        result_.Withdrawals = c_.Withdrawal != WithdrawalKind::None;
        const LifecycleResult built = BuildLifecycle(plan, c_);
        const Lifecycle& life = built.Life;
        times_ = lifeTimesOf(plan, c_, model_, life);
        result_.Periods = times_.Steps();
        // The saving phase draws as many paths as it would alone; the later
        // phases may take the paths up to RiskLifePathPeriodLimit.
        result_.PathsUsed =
            std::min(RiskPathsFor(times_.Saving.Steps(), input_.Paths),
                     static_cast<int>(std::max<std::int64_t>(1, RiskLifePathPeriodLimit / result_.Periods)));
        savingMonths_ = 6 * plan.YearHalves;

        // The target and the money paid in at the end of saving, in the money shown.
        const LifeRow* savingEnd = life.Rows.size() >= times_.SavingRows ? &life.Rows[times_.SavingRows - 1] : nullptr;
        result_.Target = input_.Target;
        if (!result_.Target && savingEnd)
            result_.Target = savingEnd->Balance;
        if (savingEnd)
            result_.PaidIn = savingEnd->Principal;
        if (result_.Target)
            targetYen_ = nominalAtLeast(*result_.Target);
        if (result_.PaidIn)
            paidInYen_ = nominalAtLeast(*result_.PaidIn);

        if (input_.VolatilityPercent == 0) {
            lifeFigures(life, savingEnd);
            return;
        }
        if (!(model_.RatePerPeriod() > -1) || !std::isfinite(model_.RatePerPeriod())) {
            result_.End = RiskEnd::NoModel;
            return;
        }
        if (!simulate(progress)) {
            result_ = RiskResult{};
            result_.End = RiskEnd::Cancelled;
        }
    }

private:
    // An amount in the money shown at the end of saving; nothing beyond 64 bits.
    std::optional<std::int64_t> shownAtSavingEnd(std::int64_t yen) const
    {
        if (!c_.TodaysMoney)
            return yen;
        return InTodaysMoney(yen, savingMonths_, c_.InflationPercent);
    }

    // The least nominal whole-yen balance at the end of saving that is at
    // least `amount` in the money shown (the shown amount never falls as
    // the balance grows); nothing when none in 64 bits is.
    std::optional<std::int64_t> nominalAtLeast(std::int64_t amount) const
    {
        if (!c_.TodaysMoney || amount <= 0)
            return amount;
        const auto enough = [&](std::int64_t yen) {
            const auto shown = shownAtSavingEnd(yen);
            return !shown || *shown >= amount;
        };
        std::int64_t low = 0, high = std::numeric_limits<std::int64_t>::max();
        if (!enough(high))
            return std::nullopt;
        while (low < high) {
            const std::int64_t middle = low + (high - low) / 2;
            if (enough(middle))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    }

    RiskAmount shown(RiskAmount amount, std::int64_t months) const
    {
        if (amount.Beyond || !c_.TodaysMoney)
            return amount;
        const auto today = InTodaysMoney(amount.Yen, months, c_.InflationPercent);
        return today ? RiskAmount{*today, false} : RiskAmount{0, true};
    }

    // No volatility: every path is BuildLifecycle's, to the yen.
    void lifeFigures(const Lifecycle& life, const LifeRow* savingEnd)
    {
        const int paths = result_.PathsUsed;
        for (const LifeRow& row : life.Rows) {
            RiskRow risk;
            risk.YearHalves = row.Months / 6;
            risk.Months = row.Months;
            risk.Phase = row.Phase;
            risk.Percentiles.fill(RiskAmount{row.Balance, false});
            risk.Mean = RiskAmount{row.Balance, false};
            result_.Rows.push_back(risk);
        }
        if (life.End == GrowthEnd::NoResult) {
            result_.End = RiskEnd::NoResult;
            return;
        }
        if (life.End != GrowthEnd::Complete) {
            for (std::size_t r = result_.Rows.size(); r < times_.Rows.size(); ++r) {
                RiskRow risk;
                risk.Months = times_.Rows[r].Months;
                risk.YearHalves = risk.Months / 6;
                risk.Phase = times_.Rows[r].Phase;
                risk.Percentiles.fill(RiskAmount{0, true});
                risk.Mean = RiskAmount{0, true};
                risk.BeyondPaths = paths;
                result_.Rows.push_back(risk);
            }
        }
        const bool endBeyond = savingEnd == nullptr;
        const bool reaching = result_.Target && (endBeyond || savingEnd->Balance >= *result_.Target);
        const bool below = result_.PaidIn && !endBeyond && savingEnd->Balance < *result_.PaidIn;
        result_.ReachTarget = chanceOf(reaching ? paths : 0, paths);
        result_.BelowPaidIn = chanceOf(below ? paths : 0, paths);
        result_.BeyondPaths = endBeyond ? paths : 0;

        // The balance at the end of saving per yen of installment and of starting sum.
        const double rate = model_.RatePerPeriod();
        const double periods = model_.SavingPeriods();
        double unit = std::numeric_limits<double>::infinity();
        try {
            unit = FutureValues(rate, -1.0)(periods);
        } catch (const CalcError& error) {
            if (error.kind() != Failure::Overflow)
                unit = std::numeric_limits<double>::quiet_NaN();
        }
        const double growth = capped(std::exp(periods * std::log1p(rate)));
        neededFrom(std::vector<double>{capped(unit)}, std::vector<double>{growth});

        // Runs out where a withdrawal row's balance is empty.
        for (const LifeRow& row : life.Rows) {
            if (row.Phase == LifePhase::Withdrawal && row.Balance <= 0) {
                result_.Depleted = chanceOf(paths, paths);
                std::int64_t months = row.Months - times_.WithdrawalStartMonths;
                if (life.Lasts.State == Lifespan::Empties)
                    months = life.Lasts.Periods * times_.MonthsAPeriod;
                for (RiskLifespan& lifespan : result_.Lifespans)
                    lifespan = RiskLifespan{lifespan.Percent, true, months};
                break;
            }
        }
    }

    // The needed installments from each path's balance per yen of
    // installment (units) and of starting sum (growths) at the end of saving.
    void neededFrom(const std::vector<double>& units, const std::vector<double>& growths)
    {
        for (std::size_t k = 0; k < NeededProbabilities.size(); ++k)
            result_.Needed[k] = NeededInstallment{NeededProbabilities[k], 0, false};
        if (!result_.Target || *result_.Target <= 0)
            return;
        constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();
        std::vector<std::int64_t> needed(units.size(), never);
        if (targetYen_) {
            const double startingSum = model_.StartingSum();
            for (std::size_t p = 0; p < units.size(); ++p) {
                if (std::isnan(units[p]))
                    continue;
                needed[p] = installmentFor(units[p], capped(startingSum * growths[p]), *targetYen_).value_or(never);
            }
        }
        std::sort(needed.begin(), needed.end());
        const auto paths = static_cast<std::int64_t>(needed.size());
        for (std::size_t k = 0; k < NeededProbabilities.size(); ++k) {
            const std::int64_t count =
                std::max<std::int64_t>(1, (std::int64_t{NeededProbabilities[k]} * paths + 99) / 100);
            const std::int64_t yen = needed[static_cast<std::size_t>(count - 1)];
            if (yen != never)
                result_.Needed[k] = NeededInstallment{NeededProbabilities[k], yen, true};
        }
    }

    bool simulate(RiskProgress* progress)
    {
        GrowthPlan plan = input_.Plan;
        plan.RatePerPeriod = model_.RatePerPeriod();
        const Factors factors = factorsOf(plan, input_.VolatilityPercent);
        const int paths = result_.PathsUsed;
        const std::size_t rows = times_.Rows.size();
        const std::size_t cells = rows * static_cast<std::size_t>(paths);
        const auto yen = std::make_unique_for_overwrite<double[]>(cells);
        std::vector<double> endA(static_cast<std::size_t>(paths)), endB(static_cast<std::size_t>(paths));
        std::vector<std::int64_t> emptied(static_cast<std::size_t>(paths));
        const LifePaths out{yen.get(), endA.data(), endB.data(), emptied.data()};
        const int blocks = (paths + RiskBlockPaths - 1) / RiskBlockPaths;
        const int threads = std::max(1, input_.Threads);
        if (progress)
            progress->Total.store(std::int64_t{paths} * result_.Periods, std::memory_order_relaxed);
        std::atomic<bool> cancelled{false};
        const double installment = plan.Installment();
        const double startingSum = model_.StartingSum();
        runShared(blocks, threads, [&](int block) {
            if (!cancelled.load(std::memory_order_relaxed) &&
                !drawLifeBlock(block, paths, input_.Seed, times_, factors, installment, startingSum, out, progress))
                cancelled.store(true, std::memory_order_relaxed);
        });
        if (cancelled.load())
            return false;

        result_.Rows.resize(rows);
        runShared(static_cast<int>(rows), threads, [&](int r) {
            std::vector<double> scratch;
            const auto index = static_cast<std::size_t>(r);
            const LifeRowTime& time = times_.Rows[index];
            RiskRow row =
                rowFigures(time.Months / 6, &yen[index * static_cast<std::size_t>(paths)], paths, 1.0, scratch);
            row.Months = time.Months;
            row.Phase = time.Phase;
            for (RiskAmount& amount : row.Percentiles)
                amount = shown(amount, time.Months);
            row.Mean = shown(row.Mean, time.Months);
            result_.Rows[index] = row;
        });

        // At the end of saving.
        const double* end = &yen[(times_.SavingRows - 1) * static_cast<std::size_t>(paths)];
        std::int64_t reaching = 0, below = 0;
        for (int p = 0; p < paths; ++p) {
            if (beyond(end[p])) {
                ++result_.BeyondPaths;
                ++reaching; // balances are never below zero: beyond is upward
                continue;
            }
            const std::int64_t rounded = DoubleToInt64(end[p]);
            if (targetYen_ && rounded >= *targetYen_)
                ++reaching;
            if (result_.PaidIn && (!paidInYen_ || rounded < *paidInYen_))
                ++below;
        }
        result_.ReachTarget = chanceOf(result_.Target ? reaching : 0, paths);
        result_.BelowPaidIn = chanceOf(below, paths);
        neededFrom(endA, endB);

        if (result_.Withdrawals) {
            std::vector<std::int64_t> months(emptied.size());
            std::int64_t count = 0;
            for (std::size_t p = 0; p < emptied.size(); ++p) {
                months[p] =
                    emptied[p] < 0 ? std::numeric_limits<std::int64_t>::max() : emptied[p] * times_.MonthsAPeriod;
                count += emptied[p] < 0 ? 0 : 1;
            }
            result_.Depleted = chanceOf(count, paths);
            for (RiskLifespan& lifespan : result_.Lifespans) {
                const std::int64_t rank =
                    std::max<std::int64_t>(0, (std::int64_t{lifespan.Percent} * paths + 99) / 100 - 1);
                std::nth_element(months.begin(), months.begin() + rank, months.end());
                const std::int64_t at = months[static_cast<std::size_t>(rank)];
                lifespan.Empties = at != std::numeric_limits<std::int64_t>::max();
                lifespan.Months = lifespan.Empties ? at : 0;
            }
        }
        return true;
    }

    const RiskInput& input_;
    const LifeConditions& c_;
    RiskResult& result_;
    LifecycleModel model_;
    LifeTimes times_;
    std::int64_t savingMonths_ = 0;
    std::optional<std::int64_t> targetYen_;
    std::optional<std::int64_t> paidInYen_;
};

RiskResult simulateLife(const RiskInput& input, const LifeConditions& c, RiskProgress* progress)
{
    RiskResult result;
    result.VolatilityPercent = input.VolatilityPercent;
    result.Seed = input.Seed;
    LifeSimulation(input, c, result).run(progress);
    return result;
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
    if (input.Life)
        return simulateLife(input, *input.Life, progress);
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
