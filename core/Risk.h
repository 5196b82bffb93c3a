// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Ranges and chances of a growth plan whose returns vary: many paths of the
// plan, each period's growth factor (1 + r) × exp(s·Z − s²/2) with Z the
// period's standard shock, r the plan's rate per period and s the yearly
// volatility over √(installments a year). The expected balance of every year
// is the schedule's in the normal model; with no volatility the figures are
// the schedule's.
//
// One market per path: the shock of path i in period k is a function of
// (seed, i, k) alone (RiskDraws.h), so the saving years' figures do not
// depend on what follows them, a plan and its pins meet the same market,
// the first paths of a run are the paths of a run with fewer, and neither
// the thread count nor the processor changes a bit.
//
// Markets (RiskModel): the normal shocks of the lognormal model, or Student t
// shocks scaled to unit variance (fatter tails, the same mean and standard
// deviation of the log-return); either with a crash test, one period's extra
// factor (1 − X/100) on every path.
//
// With the life of the plan (RiskInput::Life) the paths run on through
// holding and withdrawals with the rules of LifecycleModel: the starting sum
// grows with each path's factors, the rate is the one less the fee, and each
// withdrawal is the rule's amount on the path's own balance. The rows stand
// at BuildLifecycle's times; with no volatility they are its rows.
// - A life's cash flows (LifeConditions::HasFlows) fall on every path as
//   LifecycleModel::FlowsAt forms them: steps of the installment, bonus
//   months, income, 公的年金, events (an out-event empties a path at most),
//   spending that keeps its value. A path runs out where its spending,
//   after income, takes all there is, the first time.
// - Balances are before tax: the tax a taxable account pays is not drawn per path.
// - The target, 元本割れ and the needed installment refer to the end of saving;
//   each path's balance there is installment × A + starting sum × B (+ C,
//   the yen of a life's cash flows as they fell on the path), and the
//   chance of reaching the target and the needed installment are both read
//   from that one formula, so the needed installment simulated again reaches
//   its share and one yen less does not.
// - 枯渇確率: the share of paths whose balance reaches zero (below half a
//   yen) at a withdrawal within the rows shown: the withdrawal years, or for
//   withdrawals until the money runs out, the deterministic 資産寿命 (or
//   LastingYearsShown years where the money lasts).
// - In today's money the amounts are deflated with InTodaysMoney, as the
//   rows of BuildLifecycle are; the target is then in today's money too.

#include "Conditions.h"
#include "Growth.h"
#include "Lifecycle.h"
#include "RiskDraws.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace kc {

// The seed every simulation starts from unless it is given another.
inline constexpr std::uint64_t DefaultRiskSeed = 20260401;
// Paths drawn when the plan is short enough.
inline constexpr int DefaultRiskPaths = 10000;
// At most this many path-periods: a longer plan draws fewer paths, so that
// no plan takes longer than a moment.
inline constexpr std::int64_t RiskPathPeriodLimit = 5'000'000;
// The same through the whole life of a plan: the saving phase stays within
// RiskPathPeriodLimit, and holding and withdrawals may take the whole to
// this many: 10,000 paths over 2,000 periods, such as 40 years of monthly
// saving and withdrawals shown for LastingYearsShown years. Within it the
// saving years' figures are those of saving alone; a longer life draws
// fewer paths, the first ones of the same market.
inline constexpr std::int64_t RiskLifePathPeriodLimit = 20'000'000;
// Paths of one block, the unit of work a thread takes. The draws are by
// counter: the figures depend on neither the blocks nor the threads.
inline constexpr int RiskBlockPaths = 256;
// Changes whenever the figures for the same input would change: results
// kept with another version cannot be reproduced. 1: Boost.Random's normal
// draws from PCG streams per block of 250 paths. 2: Philox by counter,
// AS 241 normals, SLEEF exponentials, the fat-tailed model and the crash.
inline constexpr int RiskModelVersion = 2;
// Paths of a first estimate (EstimateRisk).
inline constexpr int RiskFirstEstimatePaths = 1000;
// Bins of the histogram of final balances, between its 1st and 99th percentiles.
inline constexpr int RiskHistogramBins = 40;
// Pins a paired comparison takes beside its plan.
inline constexpr int MaxRiskPins = 3;
// The largest yearly volatility, in percent: the panel's and the plan
// file's (well below where a factor could leave the range of a double).
inline constexpr double MaxVolatilityPercent = DefinitionOf(Condition::Risk).Max;
// The panel's and the plan file's range of ν is the model's.
static_assert(DefinitionOf(Condition::Degrees).Min == MinFatTailsDegrees &&
              DefinitionOf(Condition::Degrees).Max == MaxFatTailsDegrees);
// The percentiles of every year row.
inline constexpr std::array<int, 5> RiskPercentiles{5, 25, 50, 75, 95};

enum class RiskModel {
    Lognormal, // normal shocks
    FatTails,  // Student t shocks of Degrees degrees of freedom, scaled to unit variance
};

struct RiskInput {
    GrowthPlan Plan;
    double VolatilityPercent = 0;       // σ: the yearly standard deviation of returns, in percent
    std::optional<std::int64_t> Target; // yen; the schedule's final balance when absent
    std::uint64_t Seed = DefaultRiskSeed;
    int Paths = DefaultRiskPaths; // asked for; fewer when the plan is long (see PathsUsed)
    int Threads = 2;              // threads that share the blocks; the figures never depend on it
    // The life of the plan after saving; none: the saving phase alone, with
    // exactly the figures above.
    std::optional<LifeConditions> Life;
    RiskModel Model = RiskModel::Lognormal;
    int Degrees = DefaultFatTailsDegrees; // ν of FatTails, MinFatTailsDegrees … MaxFatTailsDegrees
    // A crash test: every path falls CrashPercent % (0 … below 100; 0: none)
    // in the first period of CrashYear, counted from 1 over the plan's
    // saving years (the last may be a half) and then each year of holding and
    // withdrawals; 0: the first year of withdrawals, or without them the last
    // year of saving. The balance at the start of that year falls: in the
    // first year only a starting sum has anything to lose.
    double CrashPercent = 0;
    int CrashYear = 0;
    // The figures of this version of the model only (RiskModelVersion).
    int ModelVersion = RiskModelVersion;
    // Every field counts: a view that keeps a result compares the whole input,
    // so that no condition can be forgotten.
    friend bool operator==(const RiskInput&, const RiskInput&) = default;
};

// Shared with the thread that runs a simulation: it may be cancelled, and
// tells how far it has come. All members may be read and written from any
// thread while it runs.
struct RiskProgress {
    std::atomic<bool> Cancel{false};
    std::atomic<std::int64_t> Done{0};  // path-periods drawn so far
    std::atomic<std::int64_t> Total{0}; // path-periods to draw, set when the drawing starts
};

// A whole-yen amount, or "beyond": the amount leaves the 64-bit range.
struct RiskAmount {
    std::int64_t Yen = 0;
    bool Beyond = false;
    friend bool operator==(const RiskAmount&, const RiskAmount&) = default;
};

// One year row, at the same time as the schedule's row.
struct RiskRow {
    std::int64_t YearHalves = 0; // the row's time in half years (rounded down, for a row part-way through a year)
    std::int64_t Months = 0;     // the row's time in months
    LifePhase Phase = LifePhase::Saving;
    std::array<RiskAmount, 5> Percentiles; // the RiskPercentiles of the balance
    RiskAmount Mean;                       // beyond whenever one path is
    int BeyondPaths = 0;                   // paths whose balance leaves the 64-bit range at this row
    friend bool operator==(const RiskRow&, const RiskRow&) = default;
};

// A share of the paths, in percent, with its standard error in points.
struct RiskChance {
    double Percent = 0;
    double StandardError = 0; // √(p(1 − p) / paths) × 100
    friend bool operator==(const RiskChance&, const RiskChance&) = default;
};

// The installment (per period, in whole yen, the unit of
// GrowthPlan::Installment) with which at least the given share of the
// simulated paths reaches the target.
struct NeededInstallment {
    int ProbabilityPercent = 0;
    std::int64_t Yen = 0;
    bool Reachable = false; // false: no installment in 64 bits does it
    friend bool operator==(const NeededInstallment&, const NeededInstallment&) = default;
};

enum class RiskEnd {
    Complete,      // every figure is there
    Cancelled,     // cancelled through RiskProgress: no figures
    NoYears,       // a plan of no years: nothing to show
    NoPeriods,     // no installments a year
    BadVolatility, // below 0, above MaxVolatilityPercent or not a number
    NoModel,       // volatility above 0 with a rate of −100 % a period or below: no factor to vary
    NoResult,      // no volatility, and the schedule meets a row with no value
    BadConditions, // a condition that cannot hold: RiskResult::Failure or RiskResult::ModelFailure names it
};

// A condition of the market that cannot hold.
enum class RiskModelFailure {
    None,
    OtherVersion,    // RiskInput::ModelVersion is not RiskModelVersion
    BadDegrees,      // FatTails with degrees of freedom out of range
    BadCrash,        // a crash below 0 % or at 100 % or above, or not a number
    CrashYearBeyond, // the crash year below 0 or after the plan's last year
};

// How the final balances spread: RiskHistogramBins bins of equal width from
// Low to High (the 1st and 99th percentiles of the last row; each bin holds
// its lower edge, the last its upper one too), and the paths under and over them.
// Empty where an edge is beyond the 64-bit range. In the money the rows are in.
struct RiskHistogram {
    RiskAmount Low;
    RiskAmount High;
    std::vector<int> Counts;
    int Under = 0;
    int Over = 0; // beyond the 64-bit range included
    friend bool operator==(const RiskHistogram&, const RiskHistogram&) = default;
};

// When the money runs out, by year of withdrawals: ByYear[y] paths
// run out in the (y + 1)-th year from the start of withdrawals; Lasting
// paths last through the rows shown.
struct RiskRunOut {
    std::vector<int> ByYear;
    int Lasting = 0;
    friend bool operator==(const RiskRunOut&, const RiskRunOut&) = default;
};

// How long the withdrawals last on one path, from their start.
struct RiskLifespan {
    int Percent = 0;      // of the paths: this share runs out no later
    bool Empties = false; // false: this path lasts through the rows shown
    std::int64_t Months = 0;
    friend bool operator==(const RiskLifespan&, const RiskLifespan&) = default;
};

struct RiskResult {
    RiskEnd End = RiskEnd::Complete;
    int PathsUsed = 0;        // with no volatility every path is the schedule and none is drawn
    std::int64_t Periods = 0; // periods of the plan (a last half period counts as one)
    double VolatilityPercent = 0;
    std::uint64_t Seed = 0;
    std::vector<RiskRow> Rows; // one per schedule row; rows past the schedule's range are beyond

    std::optional<std::int64_t> Target;      // given, or the schedule's final balance
    std::optional<std::int64_t> PaidIn;      // money paid in by the end
    RiskChance ReachTarget;                  // final balance ≥ target (0 without a target)
    RiskChance BelowPaidIn;                  // final balance < money paid in (元本割れ)
    int BeyondPaths = 0;                     // paths whose final balance leaves the 64-bit range
    std::array<NeededInstallment, 5> Needed; // at NeededProbabilities; only with a target above 0

    // With the life of the plan.
    LifeFailure Failure = LifeFailure::None;
    bool TodaysMoney = false;                                                 // every amount in today's money
    bool Withdrawals = false;                                                 // a withdrawal phase is simulated
    RiskChance Depleted;                                                      // 枯渇確率 (0 without withdrawals)
    std::array<RiskLifespan, 2> Lifespans{RiskLifespan{5}, RiskLifespan{50}}; // the 5 % and the median path

    // What reproduces the figures: with Seed, PathsUsed and VolatilityPercent above.
    int ModelVersion = RiskModelVersion;
    RiskModel Model = RiskModel::Lognormal;
    int Degrees = 0;         // ν of FatTails; 0 in the lognormal model
    double CrashPercent = 0; // 0: no crash
    int CrashYear = 0;       // the year the crash falls in, as RiskInput counts (0: no crash)
    RiskModelFailure ModelFailure = RiskModelFailure::None;
    bool FirstEstimate = false; // the first paths only (EstimateRisk)

    RiskHistogram FinalBalances; // the last row's balances
    RiskRunOut RunOut;           // with withdrawals
};

// Runs the simulation on input.Threads threads (the caller's among them) and
// returns when it is done or cancelled. Never throws a CalcError and never
// gives NaN or infinity. A window calls it on a worker thread with a
// RiskProgress of its own: Done / Total for a progress bar, Cancel when the
// next change replaces the run (each thread stops within the four periods
// of its block it is drawing).
// Each path's balance is the plan's installment times its balance per yen,
// so the same plan with another installment draws the same paths.
RiskResult SimulateRisk(const RiskInput& input, RiskProgress* progress = nullptr);

// A first estimate for a view that shows bands at once and refines them:
// the figures of the first min(RiskFirstEstimatePaths, paths) paths of the
// run SimulateRisk(input) makes, which are the same paths, so that the
// refined figures are exactly SimulateRisk(input)'s. FirstEstimate is set.
RiskResult EstimateRisk(const RiskInput& input, RiskProgress* progress = nullptr);

// A difference of chances between a pin and its plan on the same paths, in
// points (pin − plan), with the standard error of the paired difference:
// √(variance of the per-path differences of the two indicators / paths).
struct RiskDifference {
    double Points = 0;
    double StandardError = 0;
    friend bool operator==(const RiskDifference&, const RiskDifference&) = default;
};

struct RiskPinDifference {
    RiskDifference ReachTarget;
    RiskDifference BelowPaidIn;
    RiskDifference Depleted;
    friend bool operator==(const RiskPinDifference&, const RiskPinDifference&) = default;
};

struct RiskComparison {
    RiskEnd End = RiskEnd::Complete;     // Cancelled, or Complete: each plan's own End is in Results
    std::vector<RiskResult> Results;     // the plan's, then each pin's
    std::vector<RiskPinDifference> Pins; // each pin against the plan, where both are complete
};

// A plan and up to MaxRiskPins pins (later ones are left out), each with its
// own plan, conditions, volatility and model, on the same paths: the plan's
// seed, and the fewest paths any of them draws alone. Never throws. The
// plans run one after the other, each on the plan's Threads; the
// progress's Done and Total start again with each.
RiskComparison CompareRisk(const RiskInput& plan, const std::vector<RiskInput>& pins, RiskProgress* progress = nullptr);

// The number of paths drawn for a plan of `periods` periods when `asked` are
// asked for: at most RiskPathPeriodLimit path-periods, at least one path.
int RiskPathsFor(std::int64_t periods, int asked);

} // namespace kc
