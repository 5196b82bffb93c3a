// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Risk.h"

#include "CalcError.h"
#include "TimeValue.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <utility>

namespace kc {

namespace {

// 2^63: the first amount a signed 64-bit integer cannot hold.
constexpr double Beyond64 = 0x1p63;
// A path's balance per yen of installment stops growing here: far beyond
// any amount in 64 bits, and far enough below the largest double that one
// more factor cannot make a NaN of it.
constexpr double UnitLimit = 0x1p1000;
constexpr std::int64_t Never = std::numeric_limits<std::int64_t>::max();

// A balance held below UnitLimit. A factor that overflows to infinity makes
// infinity or, on a balance of 0, NaN: both end at the limit.
double capped(double unit)
{
    return unit < UnitLimit ? unit : UnitLimit;
}

bool beyond(double yen)
{
    return !(std::fabs(yen) < Beyond64);
}

// Whether a balance, rounded to the yen as the schedule rounds it, reaches
// the threshold. A balance beyond 64 bits upward reaches any threshold.
bool reaches(double yen, std::int64_t threshold)
{
    if (beyond(yen))
        return yen > 0;
    // Rounding keeps the order, and a threshold within 2^53 is exact as a
    // double: only a balance within a yen below it needs the rounding.
    if (threshold >= -(std::int64_t{1} << 53) && threshold <= std::int64_t{1} << 53) {
        const auto t = static_cast<double>(threshold);
        if (yen >= t)
            return true;
        if (yen < t - 1)
            return false;
    }
    return DoubleToInt64(yen) >= threshold;
}

// A path's balance at the end of saving: installment × A + starting sum × B.
// A part that is not paid in adds nothing, even where its growth overflowed.
// The simulation and the search for the needed installment both use it, so
// that the installment found reaches exactly the paths the chance counts.
double savingBalance(double installment, double a, double b, double startingSum)
{
    const double paid = installment != 0 ? installment * a : 0.0;
    const double started = startingSum != 0 ? startingSum * b : 0.0;
    return capped(paid + started);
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

// Threads that share the jobs of one phase after another: the caller's and
// threads − 1 helpers, started once for a whole simulation (starting a
// thread costs about as much as two rows' figures). Which thread runs a job
// never changes what it does.
class Crew {
public:
    explicit Crew(int threads)
    {
        for (int t = 1; t < threads; ++t)
            helpers_.emplace_back([this] { help(); });
    }

    ~Crew()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
    }

    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;

    int threads() const { return static_cast<int>(helpers_.size()) + 1; }

    // Runs job(0), job(1), … job(count − 1) and returns when all are done.
    // A helper that has not woken by the time the caller has done them all
    // is not waited for: it joins a later phase, or none.
    void run(int count, const std::function<void(int)>& job)
    {
        {
            std::unique_lock lock(mutex_);
            done_.wait(lock, [this] { return busy_ == 0; }); // none still looking at the last phase
            job_ = &job;
            count_ = count;
            next_.store(0, std::memory_order_relaxed);
            ++phase_;
        }
        wake_.notify_all();
        work();
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return busy_ == 0; });
    }

private:
    void work()
    {
        for (int i = next_.fetch_add(1, std::memory_order_relaxed); i < count_;
             i = next_.fetch_add(1, std::memory_order_relaxed))
            (*job_)(i);
    }

    void help()
    {
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || phase_ != seen; });
                if (stopping_)
                    return;
                seen = phase_;
                ++busy_;
            }
            work();
            {
                const std::lock_guard lock(mutex_);
                --busy_;
            }
            done_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* job_ = nullptr; // the phase's, set under the lock before the helpers wake
    int count_ = 0;
    std::atomic<int> next_{0};
    std::size_t busy_ = 0; // helpers at work on the phase
    std::uint64_t phase_ = 0;
    bool stopping_ = false;
    std::vector<std::jthread> helpers_; // last: joined before the rest goes
};

// A crew for one simulation: the one kept between simulations where it is
// free and of the size asked, else one of its own. Starting and ending a
// thread takes about a tenth of a millisecond, a few percent of a whole
// simulation; a simulation that runs beside another (on another thread)
// finds the kept one lent and starts its own. The kept crew's helpers wait
// idle between simulations and are joined at exit.
class CrewLease {
public:
    explicit CrewLease(int threads)
    {
        static std::mutex keptMutex;
        static std::unique_ptr<Crew> kept;
        lock_ = std::unique_lock(keptMutex, std::try_to_lock);
        if (lock_.owns_lock()) {
            if (!kept || kept->threads() != threads) {
                kept.reset();
                kept = std::make_unique<Crew>(threads);
            }
            crew_ = kept.get();
        } else {
            own_ = std::make_unique<Crew>(threads);
            crew_ = own_.get();
        }
    }

    Crew& crew() { return *crew_; }

private:
    std::unique_lock<std::mutex> lock_;
    std::unique_ptr<Crew> own_;
    Crew* crew_ = nullptr;
};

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

// One row's time, and what its periods after saving take out.
struct RowTime {
    std::int64_t Months = 0;
    std::int64_t YearHalves = 0;
    LifePhase Phase = LifePhase::Saving;
    std::int64_t Steps = 0; // steps drawn by the row's end; a last half period of saving counts as one
    LifecycleModel::WithdrawalRule Rule;
};

// What a life's cash flows add in one step (LifecycleModel::FlowsAt).
struct FlowStep {
    double Plan = 0;  // the plan's installment is paid: 1 per yen of it, else 0
    double Added = 0; // yen paid in: a step's installment and the bonus while saving, income while not withdrawing
    double Event = 0; // yen, signed
    LifecycleModel::WithdrawalRule Rule;
};

// Every row of a simulation and the steps between them.
struct Timeline {
    PlanTimes Saving;
    std::vector<RowTime> Rows;
    std::size_t SavingRows = 0;
    std::int64_t WithdrawalFirstStep = 0; // steps before the first withdrawal
    std::int64_t MonthsAPeriod = 0;
    std::int64_t WithdrawalStartMonths = 0;
    int PerYear = 0;
    // A life's cash flows, step by step (none: the plan's own steps).
    std::vector<FlowStep> Flows;
    double StartEvent = 0;
    std::int64_t Steps() const { return Rows.empty() ? 0 : Rows.back().Steps; }
    // Years of saving, a last half year counted as one.
    std::int64_t SavingYears() const { return static_cast<std::int64_t>(Saving.RowHalves.size()); }
    std::int64_t Years() const
    {
        return SavingYears() + (Steps() - Saving.Steps() + PerYear - 1) / std::max(PerYear, 1);
    }
};

// The saving phase's rows alone.
Timeline savingTimeline(const GrowthPlan& plan)
{
    Timeline t;
    t.Saving = timesOf(plan);
    t.SavingRows = t.Saving.RowHalves.size();
    t.Rows.reserve(t.SavingRows);
    t.PerYear = plan.PerYear;
    for (std::size_t r = 0; r < t.SavingRows; ++r) {
        const bool last = r + 1 == t.SavingRows;
        const std::int64_t halves = t.Saving.RowHalves[r];
        t.Rows.push_back(
            RowTime{6 * halves, halves, LifePhase::Saving, last ? t.Saving.Steps() : t.Saving.RowPeriods[r], {}});
    }
    t.WithdrawalFirstStep = t.Saving.Steps();
    t.MonthsAPeriod = plan.PerYear > 0 ? 12 / plan.PerYear : 0;
    t.WithdrawalStartMonths = 6 * plan.YearHalves;
    return t;
}

// The rows at BuildLifecycle's times.
Timeline lifeTimeline(const GrowthPlan& plan, const LifeConditions& c, const LifecycleModel& model,
                      const Lifecycle& life)
{
    Timeline t = savingTimeline(plan);
    std::int64_t months = 6 * plan.YearHalves;
    std::int64_t steps = t.Saving.Steps();
    for (int y = 0; y < c.HoldYears; ++y) {
        steps += plan.PerYear;
        months += 12;
        t.Rows.push_back(RowTime{months, months / 6, LifePhase::Holding, steps, model.WithdrawalRuleAt(steps)});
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
         k = k == periods ? periods + 1 : std::min(k + plan.PerYear, periods)) {
        const std::int64_t at = months + k * t.MonthsAPeriod;
        t.Rows.push_back(RowTime{at, at / 6, LifePhase::Withdrawal, steps + k, model.WithdrawalRuleAt(steps + k)});
    }
    return t;
}

// A life's cash flows of every step, from the model the rows are built with.
void addFlows(Timeline& t, const LifecycleModel& model)
{
    if (!model.HasFlows())
        return;
    const std::int64_t steps = t.Steps();
    t.Flows.resize(static_cast<std::size_t>(steps));
    t.StartEvent = static_cast<double>(model.FlowsAt(0).Event);
    for (std::int64_t k = 1; k <= steps; ++k) {
        const LifecycleModel::PeriodFlows f = model.FlowsAt(k);
        FlowStep& step = t.Flows[static_cast<std::size_t>(k - 1)];
        step.Event = static_cast<double>(f.Event);
        const LifePhase phase = model.PhaseOf(k);
        if (phase == LifePhase::Saving) {
            step.Plan = f.PlanInstallment ? 1.0 : 0.0;
            step.Added = static_cast<double>(f.Paid) + static_cast<double>(f.Income);
        } else if (phase == LifePhase::Holding) {
            step.Added = static_cast<double>(f.Income);
        } else {
            step.Rule = model.WithdrawalRuleAt(k);
        }
    }
}

// The market of one simulation.
struct Market {
    std::uint64_t Seed = 0;
    int Degrees = 0;         // 0: normal shocks
    double LogDrift = 0;     // log(1 + r) − s²/2
    double Sigma = 0;        // s
    double HalfLogDrift = 0; // the same over half a period
    double HalfSigma = 0;
    double HalfPayment = 0; // what a half period adds per yen of installment, as FV forms it
    std::int64_t CrashStep = -1;
    double CrashFactor = 1;
};

Market marketOf(const RiskInput& input, double ratePerPeriod)
{
    Market m;
    m.Seed = input.Seed;
    m.Degrees = input.Model == RiskModel::FatTails ? input.Degrees : 0;
    const double logGrowth = std::log1p(ratePerPeriod);
    m.Sigma = input.VolatilityPercent / 100 / std::sqrt(static_cast<double>(input.Plan.PerYear));
    m.LogDrift = logGrowth - m.Sigma * m.Sigma / 2;
    m.HalfSigma = m.Sigma * std::sqrt(0.5);
    m.HalfLogDrift = logGrowth / 2 - m.HalfSigma * m.HalfSigma / 2;
    // FV over k + ½ periods is FV over k, grown by (1 + r)^½, plus ((1 + r)^½ − 1) / r.
    m.HalfPayment = ratePerPeriod == 0 ? 0.5 : std::expm1(logGrowth / 2) / ratePerPeriod;
    m.CrashFactor = 1 - input.CrashPercent / 100;
    return m;
}

// The step of the crash's year, or −1 where the year is not in the plan.
std::int64_t crashStepOf(const Timeline& t, std::int64_t year)
{
    if (year < 1 || year > t.Years())
        return -1;
    if (year <= t.SavingYears())
        return (year - 1) * t.PerYear;
    return t.Saving.Steps() + (year - t.SavingYears() - 1) * t.PerYear;
}

// The crash's default year: the first of withdrawals, or the last of saving.
std::int64_t defaultCrashYear(const Timeline& t, bool withdrawals)
{
    if (!withdrawals)
        return t.SavingYears();
    return t.SavingYears() + (t.WithdrawalFirstStep - t.Saving.Steps()) / std::max(t.PerYear, 1) + 1;
}

// What the paths leave: the balance in yen at every row
// (Yen[row × paths + path]), the least installment with which each path
// reaches the target (Never: none; empty without a target), and the
// withdrawal period at which each path runs out (−1: it does not).
struct PathTable {
    std::unique_ptr<double[]> Yen;
    std::vector<std::int64_t> Needed;
    std::vector<std::int64_t> Emptied;
};

std::optional<std::int64_t> installmentFor(double a, double b, double c, double startingSum, std::int64_t threshold);

// The least installment of each of n paths whose balance at the end of
// saving is installment × a + starting sum × b (+ c), to reach `threshold`.
// Each block finds its own, while its balances are at hand.
void installmentsFor(const double* a, const double* b, const double* c, int n, double startingSum,
                     std::int64_t threshold, std::int64_t* needed)
{
    for (int j = 0; j < n; ++j)
        needed[j] = std::isnan(a[j])
            ? Never
            : installmentFor(a[j], b[j], c ? c[j] : 0.0, startingSum, threshold).value_or(Never);
}

// The loops over a block's paths are compiled for the widest vectors the
// processor has, picked when the program starts; basic IEEE operations round
// the same at every width and -ffp-contract=off keeps multiply-adds apart,
// so every version gives the same bits.
#ifndef KC_WIDE_LOOP // a build may define it empty, to check the baseline gives the same bits
#define KC_WIDE_LOOP __attribute__((target_clones("avx512f", "avx2", "default")))
#endif

// B only where there is a starting sum: a balance takes B only times it.
KC_WIDE_LOOP void saveStep(const double* __restrict g, int n, double added, double* __restrict u, double* __restrict b,
                           bool startingSum)
{
    for (int j = 0; j < n; ++j)
        u[j] = capped(u[j] * g[j] + added);
    if (startingSum)
        for (int j = 0; j < n; ++j)
            b[j] = capped(b[j] * g[j]);
}

KC_WIDE_LOOP void balancesAt(const double* __restrict u, const double* __restrict b, int n, double installment,
                             double startingSum, double* __restrict balance)
{
    for (int j = 0; j < n; ++j)
        balance[j] = savingBalance(installment, u[j], b[j], startingSum);
}

// One period of withdrawals. An empty balance stays empty (and never meets
// a factor that overflowed, which would make a NaN of it); a balance with
// nothing left of a whole yen is empty, and the period is kept.
KC_WIDE_LOOP void withdrawStep(const double* __restrict g, int n, LifecycleModel::WithdrawalRule rule,
                               std::int64_t period, double* __restrict balance, std::int64_t* __restrict emptied)
{
    // Every lane formed and the empty ones' kept at 0, with no branch; the
    // conditions joined with & rather than &&, which vectorises better.
    for (int j = 0; j < n; ++j) {
        const double product = capped(balance[j] * g[j]);
        const double grown = balance[j] > 0 ? product : 0.0;
        const double taken = rule.Share != 0 ? rule.Share * grown : std::min(rule.Fixed, grown);
        const double left = grown - taken;
        const bool empties = (taken > 0) & (left < 0.5);
        balance[j] = empties ? 0.0 : left;
        emptied[j] = empties ? period : emptied[j];
    }
}

// A saving step with a life's cash flows: besides the balance per yen of
// installment and of starting sum, the yen the other flows leave (C). An
// out-event never takes the balance below zero: C stops where the whole is 0.
KC_WIDE_LOOP void saveFlowStep(const double* __restrict g, int n, FlowStep f, double installment, double startingSum,
                               double* __restrict u, double* __restrict b, double* __restrict c)
{
    for (int j = 0; j < n; ++j) {
        u[j] = capped(u[j] * g[j] + f.Plan);
        b[j] = capped(b[j] * g[j]);
        const double other = capped(c[j] * g[j] + f.Added + f.Event);
        const double base = savingBalance(installment, u[j], b[j], startingSum);
        c[j] = base + other < 0 ? -base : other;
    }
}

KC_WIDE_LOOP void flowBalancesAt(const double* __restrict u, const double* __restrict b, const double* __restrict c,
                                 int n, double installment, double startingSum, double* __restrict balance)
{
    for (int j = 0; j < n; ++j)
        balance[j] = capped(savingBalance(installment, u[j], b[j], startingSum) + c[j]);
}

// A step of holding or withdrawals with a life's cash flows, as
// LifecycleModel::Step: the income pays the spending first, the rest is
// taken from the balance (a path runs out where it is all taken, the first
// time), a surplus is paid in, then the event, never below zero.
KC_WIDE_LOOP void flowStep(const double* __restrict g, int n, FlowStep f, std::int64_t period,
                           double* __restrict balance, std::int64_t* __restrict emptied)
{
    // Without a branch, as withdrawStep.
    for (int j = 0; j < n; ++j) {
        const double product = capped(balance[j] * g[j]);
        const double grown = balance[j] > 0 ? product : 0.0;
        const double out = f.Rule.Fixed + f.Rule.Share * grown - f.Rule.Income;
        const double taken = grown - std::min(out, grown), paidIn = grown - out;
        const double left = out > 0 ? taken : paidIn;
        const bool empties = (out > 0) & (left < 0.5);
        const double after = (empties ? 0.0 : left) + f.Added + f.Event;
        const double kept = capped(after);
        balance[j] = after > 0 ? kept : 0.0;
        emptied[j] = (empties & (emptied[j] < 0)) ? period : emptied[j];
    }
}

// Draws one block of paths through every row. False when cancelled.
bool runBlock(int block, int paths, const Timeline& t, const Market& m, double installment, double startingSum,
              std::optional<std::int64_t> neededTarget, PathTable& out, RiskProgress* progress)
{
    constexpr int B = RiskBlockPaths;
    const int first = block * B;
    const int n = std::min(B, paths - first);
    // Periods whose shocks and factors are formed together: four for a full
    // block, more for a few paths (a very long plan), so that each call
    // works on about a thousand values.
    const int chunk = 4 * std::max(1, B / n);
    double u[B], b[B], c[B], balance[B], z[4 * B], g[4 * B];
    std::int64_t emptied[B];
    std::fill_n(u, n, 0.0);
    std::fill_n(b, n, 1.0);
    // An event at the start, no more than the starting sum takes out.
    std::fill_n(c, n, std::max(t.StartEvent, -startingSum));
    std::fill_n(balance, n, 0.0);
    const bool flows = !t.Flows.empty();
    std::fill_n(emptied, n, std::int64_t{-1});
    const std::int64_t steps = t.Steps();
    const std::int64_t savingSteps = t.Saving.Steps();
    const std::int64_t halfStep = t.Saving.HalfPeriod ? t.Saving.WholePeriods : -1;
    const std::size_t rows = t.Rows.size();
    std::size_t row = 0;
    std::int64_t reported = 0;
    for (std::int64_t from = 0; from < steps; from += chunk) {
        if (progress) {
            if (progress->Cancel.load(std::memory_order_relaxed))
                return false;
            if (from - reported >= 256) {
                progress->Done.fetch_add((from - reported) * n, std::memory_order_relaxed);
                reported = from;
            }
        }
        const auto count = static_cast<int>(std::min<std::int64_t>(chunk, steps - from));
        RiskShocksOfQuads(m.Seed, m.Degrees, static_cast<std::uint64_t>(from / 4), (count + 3) / 4, first, n, z);
        RiskGrowth(m.LogDrift, m.Sigma, z, count * n, g);
        if (from <= halfStep && halfStep < from + count) {
            const auto i = static_cast<int>(halfStep - from);
            RiskGrowth(m.HalfLogDrift, m.HalfSigma, z + i * n, n, g + i * n);
        }
        if (from <= m.CrashStep && m.CrashStep < from + count) {
            double* crashed = g + (m.CrashStep - from) * n;
            for (int j = 0; j < n; ++j)
                crashed[j] *= m.CrashFactor;
        }
        for (int i = 0; i < count; ++i) {
            const std::int64_t k = from + i;
            const double* factor = g + i * n;
            if (flows && k < savingSteps)
                saveFlowStep(factor, n, t.Flows[static_cast<std::size_t>(k)], installment, startingSum, u, b, c);
            else if (k < savingSteps)
                saveStep(factor, n, k == halfStep ? m.HalfPayment : 1.0, u, b, startingSum != 0);
            else if (flows)
                flowStep(factor, n, t.Flows[static_cast<std::size_t>(k)], k + 1 - t.WithdrawalFirstStep, balance,
                         emptied);
            else
                withdrawStep(factor, n, t.Rows[row].Rule, k + 1 - t.WithdrawalFirstStep, balance, emptied);
            for (; row < rows && t.Rows[row].Steps == k + 1; ++row) {
                if (row < t.SavingRows) {
                    if (flows)
                        flowBalancesAt(u, b, c, n, installment, startingSum, balance);
                    else
                        balancesAt(u, b, n, installment, startingSum, balance);
                    if (row + 1 == t.SavingRows && neededTarget)
                        installmentsFor(u, b, flows ? c : nullptr, n, startingSum, *neededTarget,
                                        &out.Needed[static_cast<std::size_t>(first)]);
                }
                std::copy_n(balance, n,
                            &out.Yen[row * static_cast<std::size_t>(paths) + static_cast<std::size_t>(first)]);
            }
        }
    }
    std::copy_n(emptied, n, &out.Emptied[static_cast<std::size_t>(first)]);
    if (progress)
        progress->Done.fetch_add((steps - reported) * n, std::memory_order_relaxed);
    return true;
}

// Draws every path; nothing when cancelled.
// With a neededTarget, each path's least installment that reaches it.
std::optional<PathTable> runPaths(int paths, Crew& crew, const Timeline& t, const Market& m, double installment,
                                  double startingSum, std::optional<std::int64_t> neededTarget, RiskProgress* progress)
{
    PathTable table;
    // Every element is written before it is read: no need to clear millions of them.
    table.Yen = std::make_unique_for_overwrite<double[]>(t.Rows.size() * static_cast<std::size_t>(paths));
    if (neededTarget)
        table.Needed.resize(static_cast<std::size_t>(paths));
    table.Emptied.resize(static_cast<std::size_t>(paths));
    const int blocks = (paths + RiskBlockPaths - 1) / RiskBlockPaths;
    if (progress)
        progress->Total.store(std::int64_t{paths} * t.Steps(), std::memory_order_relaxed);
    std::atomic<bool> cancelled{false};
    crew.run(blocks, [&](int block) {
        if (!cancelled.load(std::memory_order_relaxed) &&
            !runBlock(block, paths, t, m, installment, startingSum, neededTarget, table, progress))
            cancelled.store(true, std::memory_order_relaxed);
    });
    if (cancelled.load())
        return std::nullopt;
    return table;
}

// Nearest rank: the index of the smallest value that at least percent % of
// `paths` values do not exceed.
std::int64_t rankOf(int percent, std::int64_t paths)
{
    return std::max<std::int64_t>(0, (std::int64_t{percent} * paths + 99) / 100 - 1);
}

// A double as an unsigned key in the same order (−0 just below +0).
std::uint64_t orderKey(double x)
{
    const auto bits = std::bit_cast<std::uint64_t>(x);
    return bits >> 63 != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

double fromOrderKey(std::uint64_t key)
{
    return std::bit_cast<double>(key >> 63 != 0 ? key & ~(std::uint64_t{1} << 63) : ~key);
}

// A signed whole number as an unsigned key in the same order, and back.
std::uint64_t signedKey(std::int64_t value)
{
    return std::bit_cast<std::uint64_t>(value) ^ (std::uint64_t{1} << 63);
}

std::int64_t fromSignedKey(std::uint64_t key)
{
    return std::bit_cast<std::int64_t>(key ^ (std::uint64_t{1} << 63));
}

// The least and the greatest key, in a loop that is vectorised (unlike std::minmax_element).
KC_WIDE_LOOP std::pair<std::uint64_t, std::uint64_t> keyRange(const std::uint64_t* __restrict keys, std::size_t n)
{
    std::uint64_t lowest = ~std::uint64_t{0}, highest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        lowest = std::min(lowest, keys[i]);
        highest = std::max(highest, keys[i]);
    }
    return {lowest, highest};
}

// How many of the n keys are `key`, in a loop that is vectorised.
KC_WIDE_LOOP std::size_t countOf(const std::uint64_t* __restrict keys, std::size_t n, std::uint64_t key)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i)
        count += keys[i] == key ? 1 : 0;
    return count;
}

// The keys at the ascending `ranks` of the n `keys` (reordered), by radix
// selection: a histogram of the keys' leading bits finds the bucket of each
// rank, one more pass gathers the keys of those few buckets, and only they
// are searched again. Three passes over the row where a full selection
// would take several.
void selectKeys(std::uint64_t* keys, std::size_t n, const std::int64_t* ranks, std::size_t count, std::uint64_t* out)
{
    if (n <= 64) {
        std::sort(keys, keys + n);
        for (std::size_t r = 0; r < count; ++r)
            out[r] = keys[static_cast<std::size_t>(ranks[r])];
        return;
    }
    const auto [low, highest] = keyRange(keys, n);
    const std::uint64_t range = highest - low;
    // The ranks among the least keys are theirs: many paths that have run
    // out share the least balance, 0, and need not be gathered.
    const std::size_t lowest = range == 0 ? n : countOf(keys, n, low);
    std::size_t first = 0;
    for (; first < count && static_cast<std::size_t>(ranks[first]) < lowest; ++first)
        out[first] = low;
    if (first == count)
        return;
    ranks += first;
    out += first;
    count -= first;
    if (lowest > n / 64) {
        // So many that they would stretch the buckets over every balance
        // between: the others are searched alone.
        // Every key is written, each low one where the next other goes.
        std::vector<std::uint64_t> others(n - lowest + 1);
        std::size_t at = 0;
        for (std::size_t i = 0; i < n; ++i) {
            others[at] = keys[i];
            at += keys[i] != low ? 1 : 0;
        }
        std::vector<std::int64_t> shifted(ranks, ranks + count);
        for (std::int64_t& rank : shifted)
            rank -= static_cast<std::int64_t>(lowest);
        selectKeys(others.data(), n - lowest, shifted.data(), count, out);
        return;
    }
    // About four keys a bucket, at most 2^11 buckets: a histogram that
    // stays in the first-level cache, and small ones for small parts.
    const int bits = std::clamp(static_cast<int>(std::bit_width(n)) - 2, 4, 11);
    const int shift = std::max(0, static_cast<int>(std::bit_width(range)) - bits);
    const auto buckets = static_cast<std::size_t>((range >> shift) + 1);
    std::vector<std::int32_t> starts(buckets + 1, 0);
    for (std::size_t i = 0; i < n; ++i)
        ++starts[((keys[i] - low) >> shift) + 1];
    for (std::size_t b = 1; b < starts.size(); ++b)
        starts[b] += starts[b - 1];
    // The buckets the ranks fall in, each with its ranks within it.
    struct Part {
        std::size_t Bucket = 0;
        std::size_t FirstRank = 0; // of `ranks`
        std::vector<std::int64_t> Ranks;
    };
    std::vector<Part> parts;
    for (std::size_t r = 0; r < count; ++r) {
        const auto bucket =
            static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), ranks[r]) - starts.begin() - 1);
        if (parts.empty() || parts.back().Bucket != bucket)
            parts.push_back(Part{bucket, r, {}});
        parts.back().Ranks.push_back(ranks[r] - starts[bucket]);
    }
    // Their keys side by side (a handful of parts: a byte names each), each
    // part's from its own place. Few keys fall in them (the many least ones
    // are apart already), so the branch is mostly foreseen.
    constexpr std::uint8_t None = 0xFF;
    std::vector<std::uint8_t> partOf(buckets, None);
    std::vector<std::size_t> at(parts.size());
    std::size_t total = 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        partOf[parts[p].Bucket] = static_cast<std::uint8_t>(p);
        at[p] = total;
        total += static_cast<std::size_t>(starts[parts[p].Bucket + 1] - starts[parts[p].Bucket]);
    }
    std::vector<std::uint64_t> gathered(total);
    for (std::size_t i = 0; i < n; ++i)
        if (const std::uint8_t part = partOf[(keys[i] - low) >> shift]; part != None)
            gathered[at[part]++] = keys[i];
    std::uint64_t* from = gathered.data();
    for (const Part& part : parts) {
        const auto size = static_cast<std::size_t>(starts[part.Bucket + 1] - starts[part.Bucket]);
        selectKeys(from, size, part.Ranks.data(), part.Ranks.size(), out + part.FirstRank);
        from += size;
    }
}

// The order keys of a row, the count of its balances beyond 64 bits, and
// the sum of the others: eight partial sums in a fixed order, so that the
// loop is vectorised and the sum is the same on every processor. Three
// loops, each of which the compiler vectorises (one that does all three it does not).
KC_WIDE_LOOP double keysAndSum(const double* __restrict yen, int paths, std::uint64_t* __restrict keys,
                               int& beyondPaths)
{
    for (int i = 0; i < paths; ++i)
        keys[i] = orderKey(yen[i]);
    int beyondCount = 0;
    for (int i = 0; i < paths; ++i)
        beyondCount += std::fabs(yen[i]) < Beyond64 ? 0 : 1;
    beyondPaths = beyondCount;
    double partial[8] = {};
    int i = 0;
    for (; i + 8 <= paths; i += 8)
        for (int j = 0; j < 8; ++j)
            partial[j] += std::fabs(yen[i + j]) < Beyond64 ? yen[i + j] : 0.0;
    for (; i < paths; ++i)
        partial[0] += std::fabs(yen[i]) < Beyond64 ? yen[i] : 0.0;
    return ((partial[0] + partial[1]) + (partial[2] + partial[3])) +
        ((partial[4] + partial[5]) + (partial[6] + partial[7]));
}

// Percentiles and mean of one row. `keys` is scratch.
RiskRow rowFigures(const double* yen, int paths, std::vector<std::uint64_t>& keys)
{
    RiskRow row;
    keys.resize(static_cast<std::size_t>(paths));
    const double sum = keysAndSum(yen, paths, keys.data(), row.BeyondPaths);
    // Nearest rank: the smallest balance that at least p % of the paths do not exceed.
    std::array<std::int64_t, RiskPercentiles.size()> ranks{};
    for (std::size_t k = 0; k < ranks.size(); ++k)
        ranks[k] = rankOf(RiskPercentiles[k], paths);
    std::array<std::uint64_t, RiskPercentiles.size()> at{};
    selectKeys(keys.data(), keys.size(), ranks.data(), ranks.size(), at.data());
    for (std::size_t k = 0; k < ranks.size(); ++k)
        row.Percentiles[k] = amountOf(fromOrderKey(at[k]));
    row.Mean = row.BeyondPaths > 0 ? RiskAmount{0, true} : amountOf(sum / paths);
    return row;
}

// The least whole-yen installment with which a path whose balance at the end
// of saving is savingBalance(installment, a, b, startingSum) reaches
// `threshold` (nominal yen); nothing when no installment in 64 bits does.
// The yen of a life's cash flows (C) count as they fell on the path.
std::optional<std::int64_t> installmentFor(double a, double b, double c, double startingSum, std::int64_t threshold)
{
    const auto balance = [&](std::int64_t yen) {
        return capped(savingBalance(static_cast<double>(yen), a, b, startingSum) + c);
    };
    if (reaches(balance(0), threshold))
        return 0;
    if (!(a > 0))
        return std::nullopt;
    if (a == std::numeric_limits<double>::infinity() || a >= UnitLimit)
        return 1;
    const double base = (startingSum != 0 ? startingSum * b : 0.0) + c;
    // A balance rounds up to the threshold from half a yen below it; start
    // just under that and step, which takes a step or two whatever A is.
    const double guess = std::floor((static_cast<double>(threshold) - 0.5 - base) / a);
    if (!(guess < Beyond64 / 2))
        return std::nullopt;
    auto yen = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::max(guess, 1.0)));
    while (yen > 1 && reaches(balance(yen - 1), threshold))
        --yen;
    while (!reaches(balance(yen), threshold))
        ++yen;
    return yen;
}

// Per path: reaches the target, ends below the money paid in, runs out.
struct PathFlags {
    std::vector<std::uint8_t> Reach, Below, Depleted;
};

// A histogram of `values` (whole yen in the money shown, or beyond) between
// its 1st and 99th percentiles.
RiskHistogram histogramOf(std::vector<RiskAmount> values)
{
    RiskHistogram h;
    const auto paths = static_cast<std::int64_t>(values.size());
    if (paths == 0)
        return h;
    // The amounts as keys in their order, those beyond greatest; a rank
    // among the beyond ones is beyond (whatever whole-yen amount shares its key).
    std::vector<std::uint64_t> keys(values.size());
    std::int64_t beyondCount = 0;
    for (std::size_t p = 0; p < values.size(); ++p) {
        keys[p] = values[p].Beyond ? ~std::uint64_t{0} : signedKey(values[p].Yen);
        beyondCount += values[p].Beyond ? 1 : 0;
    }
    const std::array<std::int64_t, 2> ranks{rankOf(1, paths), rankOf(99, paths)};
    std::array<std::uint64_t, 2> at{};
    selectKeys(keys.data(), keys.size(), ranks.data(), ranks.size(), at.data());
    const auto amountAt = [&](std::size_t k) {
        return ranks[k] >= paths - beyondCount ? RiskAmount{0, true} : RiskAmount{fromSignedKey(at[k]), false};
    };
    h.Low = amountAt(0);
    h.High = amountAt(1);
    if (h.Low.Beyond || h.High.Beyond)
        return RiskHistogram{h.Low, h.High, {}, 0, 0};
    h.Counts.assign(RiskHistogramBins, 0);
    const double width = static_cast<double>(h.High.Yen - h.Low.Yen) / RiskHistogramBins;
    for (const RiskAmount& v : values) {
        if (v.Beyond || v.Yen > h.High.Yen) {
            ++h.Over;
        } else if (v.Yen < h.Low.Yen) {
            ++h.Under;
        } else {
            const double offset = static_cast<double>(v.Yen - h.Low.Yen);
            const auto bin = width > 0 ? static_cast<int>(std::floor(offset / width)) : 0;
            ++h.Counts[static_cast<std::size_t>(std::min(bin, RiskHistogramBins - 1))];
        }
    }
    return h;
}

// The figures of a plan, alone or through its whole life.
class Simulation {
public:
    Simulation(const RiskInput& input, RiskResult& result) : input_(input), result_(result) { }

    // Fills the result; per-path flags into `flags` where asked.
    void run(RiskProgress* progress, PathFlags* flags)
    {
        flags_ = flags;
        const GrowthPlan& plan = input_.Plan;
        if (input_.Life) {
            if (!prepareLife(*input_.Life))
                return;
        } else {
            prepareSaving();
        }
        if (!result_.Target)
            targetYen_.reset();
        if (!checkCrash())
            return;
        const bool crash = input_.CrashPercent > 0;
        if (input_.VolatilityPercent == 0 && !crash) {
            if (input_.Life)
                lifeFigures();
            else
                scheduleFigures();
            fillFlagsFromChances();
            return;
        }
        if (!(rate_ > -1) || !std::isfinite(rate_)) {
            result_.End = RiskEnd::NoModel;
            return;
        }
        Market market = marketOf(input_, rate_);
        if (crash)
            market.CrashStep = crashStepOf(times_, result_.CrashYear);
        installment_ = plan.Installment();
        // The blocks of paths, then the rows and the other figures: no more
        // threads than either has jobs.
        const int blocks = (result_.PathsUsed + RiskBlockPaths - 1) / RiskBlockPaths;
        CrewLease lease(std::clamp(input_.Threads, 1, std::max(blocks, static_cast<int>(times_.Rows.size()) + 3)));
        Crew& crew = lease.crew();
        auto table = runPaths(result_.PathsUsed, crew, times_, market, installment_, startingSum_,
                              neededWanted() ? targetYen_ : std::nullopt, progress);
        if (!table) {
            result_ = RiskResult{};
            result_.End = RiskEnd::Cancelled;
            return;
        }
        figures(*table, crew);
    }

private:
    void prepareSaving()
    {
        const GrowthPlan& plan = input_.Plan;
        times_ = savingTimeline(plan);
        result_.Periods = times_.Steps();
        result_.PathsUsed = RiskPathsFor(result_.Periods, input_.Paths);
        rate_ = plan.RatePerPeriod;
        schedule_ = BuildGrowth(plan);
        result_.Target = input_.Target;
        if (!result_.Target && schedule_.End == GrowthEnd::Complete)
            result_.Target = schedule_.Rows.back().Balance;
        try {
            result_.PaidIn =
                CurrencyScaledToInt64(plan.Save, std::int64_t{plan.SaveHalves} * plan.PerYear * plan.YearHalves, 4);
        } catch (const CalcError&) {
        }
        targetYen_ = result_.Target;
        paidInYen_ = result_.PaidIn;
    }

    bool prepareLife(const LifeConditions& c)
    {
        c_ = &c;
        const GrowthPlan& plan = input_.Plan;
        result_.Failure = CheckConditions(plan, c);
        if (result_.Failure != LifeFailure::None) {
            result_.End = RiskEnd::BadConditions;
            return false;
        }
        result_.TodaysMoney = c.TodaysMoney;
        result_.Withdrawals = c.Withdrawal != WithdrawalKind::None;
        model_.emplace(plan, c);
        life_ = BuildLifecycle(plan, c).Life;
        times_ = lifeTimeline(plan, c, *model_, life_);
        addFlows(times_, *model_);
        installment_ = plan.Installment();
        result_.Periods = times_.Steps();
        // The saving phase draws as many paths as it would alone; the later
        // phases may take the paths up to RiskLifePathPeriodLimit.
        result_.PathsUsed =
            std::min(RiskPathsFor(times_.Saving.Steps(), input_.Paths),
                     static_cast<int>(std::max<std::int64_t>(1, RiskLifePathPeriodLimit / result_.Periods)));
        rate_ = model_->RatePerPeriod();
        startingSum_ = model_->StartingSum();

        // The target and the money paid in at the end of saving, in the money shown.
        savingEnd_ = life_.Rows.size() >= times_.SavingRows ? &life_.Rows[times_.SavingRows - 1] : nullptr;
        result_.Target = input_.Target;
        if (!result_.Target && savingEnd_)
            result_.Target = savingEnd_->Balance;
        if (savingEnd_)
            result_.PaidIn = savingEnd_->Principal;
        if (result_.Target)
            targetYen_ = nominalAtLeast(*result_.Target);
        if (result_.PaidIn)
            paidInYen_ = nominalAtLeast(*result_.PaidIn);
        return true;
    }

    bool checkCrash()
    {
        if (!(input_.CrashPercent > 0))
            return true;
        result_.CrashYear = input_.CrashYear == 0
            ? static_cast<int>(std::min<std::int64_t>(defaultCrashYear(times_, result_.Withdrawals), 1 << 30))
            : input_.CrashYear;
        if (crashStepOf(times_, result_.CrashYear) < 0) {
            result_ = failed(RiskModelFailure::CrashYearBeyond);
            return false;
        }
        return true;
    }

    RiskResult failed(RiskModelFailure failure) const
    {
        RiskResult r;
        r.End = RiskEnd::BadConditions;
        r.ModelFailure = failure;
        r.VolatilityPercent = result_.VolatilityPercent;
        r.Seed = result_.Seed;
        r.Model = result_.Model;
        r.Degrees = result_.Degrees;
        r.CrashPercent = result_.CrashPercent;
        return r;
    }

    bool todaysMoney() const { return c_ && c_->TodaysMoney; }

    // An amount in the money shown at the end of saving; nothing beyond 64 bits.
    std::optional<std::int64_t> shownAtSavingEnd(std::int64_t yen) const
    {
        if (!todaysMoney())
            return yen;
        return InTodaysMoney(yen, 6 * input_.Plan.YearHalves, c_->InflationPercent);
    }

    // The least nominal whole-yen balance at the end of saving that is at
    // least `amount` in the money shown (the shown amount never falls as
    // the balance grows); nothing when none in 64 bits is.
    std::optional<std::int64_t> nominalAtLeast(std::int64_t amount) const
    {
        if (!todaysMoney() || amount <= 0)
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
        if (amount.Beyond || !todaysMoney())
            return amount;
        const auto today = InTodaysMoney(amount.Yen, months, c_->InflationPercent);
        return today ? RiskAmount{*today, false} : RiskAmount{0, true};
    }

    // No volatility: every path is the schedule, to the yen.
    void scheduleFigures()
    {
        const GrowthPlan& plan = input_.Plan;
        for (const GrowthRow& row : schedule_.Rows) {
            RiskRow risk;
            risk.YearHalves = row.YearHalves;
            risk.Months = 6 * row.YearHalves;
            risk.Percentiles.fill(RiskAmount{row.Balance, false});
            risk.Mean = RiskAmount{row.Balance, false};
            result_.Rows.push_back(risk);
        }
        if (schedule_.End == GrowthEnd::NoResult) {
            result_.End = RiskEnd::NoResult;
            return;
        }
        beyondRows();
        const RiskRow& last = result_.Rows.back();
        const bool finalBeyond = last.Mean.Beyond;
        const bool reaching = result_.Target && (finalBeyond || last.Mean.Yen >= *result_.Target);
        const bool below = result_.PaidIn && !finalBeyond && last.Mean.Yen < *result_.PaidIn;
        const int paths = result_.PathsUsed;
        result_.ReachTarget = chanceOf(reaching ? paths : 0, paths);
        result_.BelowPaidIn = chanceOf(below ? paths : 0, paths);
        result_.BeyondPaths = finalBeyond ? paths : 0;
        // The final balance per yen of installment as the schedule forms it:
        // the schedule's balance is FV of the installment, which is the
        // installment times this.
        double unit = std::numeric_limits<double>::infinity();
        try {
            unit = FutureValues(plan.RatePerPeriod, -1.0)(static_cast<double>(plan.YearHalves * plan.PerYear) / 2);
        } catch (const CalcError& error) {
            if (error.kind() != Failure::Overflow)
                unit = std::numeric_limits<double>::quiet_NaN(); // no value: no installment reaches
        }
        neededFrom(std::vector<double>{capped(unit)}, std::vector<double>{1.0}, std::vector<double>{0.0});
        finalHistogram();
    }

    // Rows past the schedule's range are beyond on every path.
    void beyondRows()
    {
        for (std::size_t r = result_.Rows.size(); r < times_.Rows.size(); ++r) {
            RiskRow risk;
            risk.Months = times_.Rows[r].Months;
            risk.YearHalves = times_.Rows[r].YearHalves;
            risk.Phase = times_.Rows[r].Phase;
            risk.Percentiles.fill(RiskAmount{0, true});
            risk.Mean = RiskAmount{0, true};
            risk.BeyondPaths = result_.PathsUsed;
            result_.Rows.push_back(risk);
        }
    }

    // No volatility: every path is BuildLifecycle's, to the yen.
    void lifeFigures()
    {
        const int paths = result_.PathsUsed;
        for (const LifeRow& row : life_.Rows) {
            RiskRow risk;
            risk.YearHalves = row.Months / 6;
            risk.Months = row.Months;
            risk.Phase = row.Phase;
            risk.Percentiles.fill(RiskAmount{row.Balance, false});
            risk.Mean = RiskAmount{row.Balance, false};
            result_.Rows.push_back(risk);
        }
        if (life_.End == GrowthEnd::NoResult) {
            result_.End = RiskEnd::NoResult;
            return;
        }
        if (life_.End != GrowthEnd::Complete)
            beyondRows();
        const bool endBeyond = savingEnd_ == nullptr;
        const bool reaching = result_.Target && (endBeyond || savingEnd_->Balance >= *result_.Target);
        const bool below = result_.PaidIn && !endBeyond && savingEnd_->Balance < *result_.PaidIn;
        result_.ReachTarget = chanceOf(reaching ? paths : 0, paths);
        result_.BelowPaidIn = chanceOf(below ? paths : 0, paths);
        result_.BeyondPaths = endBeyond ? paths : 0;

        // The balance at the end of saving per yen of installment and of starting sum.
        const double periods = model_->SavingPeriods();
        double unit = std::numeric_limits<double>::infinity();
        try {
            unit = FutureValues(rate_, -1.0)(periods);
        } catch (const CalcError& error) {
            if (error.kind() != Failure::Overflow)
                unit = std::numeric_limits<double>::quiet_NaN();
        }
        double growth = capped(std::exp(periods * std::log1p(rate_)));
        double other = 0;
        if (!times_.Flows.empty())
            flowParts(unit, growth, other);
        neededFrom(std::vector<double>{capped(unit)}, std::vector<double>{growth}, std::vector<double>{other});

        // Runs out where a withdrawal row's balance is empty; with a life's
        // cash flows, at the 資産寿命 when it falls within the rows.
        std::int64_t runsOut = Never;
        if (!times_.Flows.empty() && life_.Lasts.State == Lifespan::Empties &&
            times_.WithdrawalStartMonths + life_.Lasts.Periods * times_.MonthsAPeriod <= times_.Rows.back().Months) {
            result_.Depleted = chanceOf(paths, paths);
            runsOut = life_.Lasts.Periods * times_.MonthsAPeriod;
            for (RiskLifespan& lifespan : result_.Lifespans)
                lifespan = RiskLifespan{lifespan.Percent, true, runsOut};
        }
        for (const LifeRow& row : life_.Rows) {
            if (!times_.Flows.empty())
                break;
            if (row.Phase == LifePhase::Withdrawal && row.Balance <= 0) {
                result_.Depleted = chanceOf(paths, paths);
                runsOut = row.Months - times_.WithdrawalStartMonths;
                if (life_.Lasts.State == Lifespan::Empties)
                    runsOut = life_.Lasts.Periods * times_.MonthsAPeriod;
                for (RiskLifespan& lifespan : result_.Lifespans)
                    lifespan = RiskLifespan{lifespan.Percent, true, runsOut};
                break;
            }
        }
        if (result_.Withdrawals) {
            runOutYears();
            countRunOut(runsOut, paths);
        }
        finalHistogram();
    }

    // The parts of the balance at the end of saving on the path of no
    // volatility, as the drawn paths form them.
    void flowParts(double& a, double& b, double& c) const
    {
        const double g = 1 + rate_;
        a = 0, b = 1, c = std::max(times_.StartEvent, -startingSum_);
        for (std::int64_t k = 0; k < times_.Saving.Steps(); ++k) {
            saveFlowStep(&g, 1, times_.Flows[static_cast<std::size_t>(k)], installment_, startingSum_, &a, &b, &c);
        }
    }

    // With no paths drawn: every path's flags are the one path's.
    void fillFlagsFromChances()
    {
        if (!flags_)
            return;
        const auto n = static_cast<std::size_t>(result_.PathsUsed);
        flags_->Reach.assign(n, result_.ReachTarget.Percent == 100 ? 1 : 0);
        flags_->Below.assign(n, result_.BelowPaidIn.Percent == 100 ? 1 : 0);
        flags_->Depleted.assign(n, result_.Depleted.Percent == 100 ? 1 : 0);
    }

    // The histogram of the last row, where every path is the schedule's.
    void finalHistogram()
    {
        if (result_.Rows.empty())
            return;
        result_.FinalBalances =
            histogramOf(std::vector<RiskAmount>(static_cast<std::size_t>(result_.PathsUsed), result_.Rows.back().Mean));
    }

    // The needed installments from each path's balance per yen of
    // installment (A) and of starting sum (B) at the end of saving.
    void neededFrom(const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& c)
    {
        std::vector<std::int64_t> needed(a.size(), Never);
        if (neededWanted() && targetYen_)
            installmentsFor(a.data(), b.data(), c.data(), static_cast<int>(a.size()), startingSum_, *targetYen_,
                            needed.data());
        neededOf(std::move(needed));
    }

    // The needed installments only with a target above 0.
    bool neededWanted() const { return result_.Target && *result_.Target > 0; }

    // The needed installments from each path's least installment that reaches the target.
    void neededOf(std::vector<std::int64_t> needed)
    {
        for (std::size_t k = 0; k < NeededProbabilities.size(); ++k)
            result_.Needed[k] = NeededInstallment{NeededProbabilities[k], 0, false};
        if (!neededWanted())
            return;
        if (needed.empty()) // no target in 64 bits: no installment reaches it
            needed.assign(static_cast<std::size_t>(result_.PathsUsed), Never);
        // The count-th smallest at each probability: at least that many
        // paths reach with it. All at once, as the rows' percentiles.
        static_assert(std::is_sorted(NeededProbabilities.begin(), NeededProbabilities.end()));
        const auto paths = static_cast<std::int64_t>(needed.size());
        std::vector<std::uint64_t> keys(needed.size());
        for (std::size_t p = 0; p < needed.size(); ++p)
            keys[p] = signedKey(needed[p]);
        std::array<std::int64_t, NeededProbabilities.size()> ranks{}; // ascending, as the probabilities
        for (std::size_t k = 0; k < ranks.size(); ++k)
            ranks[k] = std::max<std::int64_t>(1, (std::int64_t{NeededProbabilities[k]} * paths + 99) / 100) - 1;
        std::array<std::uint64_t, NeededProbabilities.size()> at{};
        selectKeys(keys.data(), keys.size(), ranks.data(), ranks.size(), at.data());
        for (std::size_t k = 0; k < ranks.size(); ++k)
            if (const std::int64_t yen = fromSignedKey(at[k]); yen != Never)
                result_.Needed[k] = NeededInstallment{NeededProbabilities[k], yen, true};
    }

    // Every withdrawal year of the rows, no path counted yet.
    void runOutYears()
    {
        std::int64_t months = 0;
        for (const RowTime& row : times_.Rows)
            if (row.Phase == LifePhase::Withdrawal)
                months = row.Months - times_.WithdrawalStartMonths;
        result_.RunOut.ByYear.assign(static_cast<std::size_t>((months + 11) / 12), 0);
        result_.RunOut.Lasting = 0;
    }

    // A path that runs out `months` after withdrawals start, or lasts (Never).
    void countRunOut(std::int64_t months, int paths)
    {
        const auto year = static_cast<std::size_t>((months - 1) / 12);
        if (months != Never && year < result_.RunOut.ByYear.size())
            result_.RunOut.ByYear[year] += paths;
        else
            result_.RunOut.Lasting += paths;
    }

    // The figures of the drawn paths: each row's, the chances at the end of
    // saving, the final balances' spread and when the paths run out, as
    // separate jobs shared by the threads (each writes fields of its own).
    void figures(const PathTable& table, Crew& crew)
    {
        const std::size_t rows = times_.Rows.size();
        result_.Rows.resize(rows);
        if (flags_) {
            const auto paths = static_cast<std::size_t>(result_.PathsUsed);
            flags_->Reach.assign(paths, 0);
            flags_->Below.assign(paths, 0);
            flags_->Depleted.assign(paths, 0);
        }
        // The longest first, so that the rows fill in around them.
        const std::array<std::function<void()>, 3> wholes{[&] { chancesAtSavingEnd(table); },
                                                          [&] { finalSpread(table); }, [&] { runOut(table); }};
        crew.run(static_cast<int>(wholes.size() + rows), [&](int job) {
            if (job < static_cast<int>(wholes.size()))
                wholes[static_cast<std::size_t>(job)]();
            else
                rowOf(table, static_cast<std::size_t>(job) - wholes.size());
        });
    }

    void rowOf(const PathTable& table, std::size_t index)
    {
        thread_local std::vector<std::uint64_t> scratch; // kept from row to row
        const int paths = result_.PathsUsed;
        const RowTime& time = times_.Rows[index];
        RiskRow row = rowFigures(&table.Yen[index * static_cast<std::size_t>(paths)], paths, scratch);
        row.YearHalves = time.YearHalves;
        row.Months = time.Months;
        row.Phase = time.Phase;
        for (RiskAmount& amount : row.Percentiles)
            amount = shown(amount, time.Months);
        row.Mean = shown(row.Mean, time.Months);
        result_.Rows[index] = row;
    }

    // The chances of reaching the target and ending below the money paid
    // in, and the needed installments.
    void chancesAtSavingEnd(const PathTable& table)
    {
        const int paths = result_.PathsUsed;
        const double* end = &table.Yen[(times_.SavingRows - 1) * static_cast<std::size_t>(paths)];
        std::int64_t reaching = 0, below = 0;
        for (int p = 0; p < paths; ++p) {
            bool reach = false, under = false;
            if (beyond(end[p])) {
                ++result_.BeyondPaths;
                reach = end[p] > 0;
                under = !reach;
            } else {
                // As the balance rounded to the yen compares.
                reach = targetYen_ && reaches(end[p], *targetYen_);
                under = result_.PaidIn && (!paidInYen_ || !reaches(end[p], *paidInYen_));
            }
            reach = reach && result_.Target.has_value();
            under = under && result_.PaidIn.has_value();
            reaching += reach ? 1 : 0;
            below += under ? 1 : 0;
            if (flags_) {
                flags_->Reach[static_cast<std::size_t>(p)] = reach ? 1 : 0;
                flags_->Below[static_cast<std::size_t>(p)] = under ? 1 : 0;
            }
        }
        result_.ReachTarget = chanceOf(reaching, paths);
        result_.BelowPaidIn = chanceOf(below, paths);
        neededOf(table.Needed);
    }

    // The last row's spread, in the money shown.
    void finalSpread(const PathTable& table)
    {
        const std::size_t last = times_.Rows.size() - 1;
        const auto paths = static_cast<std::size_t>(result_.PathsUsed);
        std::vector<RiskAmount> finals(paths);
        for (std::size_t p = 0; p < paths; ++p)
            finals[p] = shown(amountOf(table.Yen[last * paths + p]), times_.Rows[last].Months);
        result_.FinalBalances = histogramOf(std::move(finals));
    }

    // 枯渇確率, when the paths run out, and the lifespans.
    void runOut(const PathTable& table)
    {
        if (!result_.Withdrawals)
            return;
        const int paths = result_.PathsUsed;
        std::vector<std::uint64_t> months(table.Emptied.size()); // as keys in their order
        std::int64_t count = 0;
        runOutYears();
        for (std::size_t p = 0; p < table.Emptied.size(); ++p) {
            const bool empties = table.Emptied[p] >= 0;
            const std::int64_t month = empties ? table.Emptied[p] * times_.MonthsAPeriod : Never;
            months[p] = signedKey(month);
            count += empties ? 1 : 0;
            if (flags_)
                flags_->Depleted[p] = empties ? 1 : 0;
            countRunOut(month, 1);
        }
        result_.Depleted = chanceOf(count, paths);
        // Each lifespan's rank, searched together in ascending order.
        std::array<std::int64_t, std::tuple_size_v<decltype(result_.Lifespans)>> ranks{}, ascending{};
        for (std::size_t k = 0; k < ranks.size(); ++k)
            ranks[k] = rankOf(result_.Lifespans[k].Percent, paths);
        ascending = ranks;
        std::sort(ascending.begin(), ascending.end());
        std::array<std::uint64_t, ranks.size()> at{};
        selectKeys(months.data(), months.size(), ascending.data(), ascending.size(), at.data());
        for (std::size_t k = 0; k < ranks.size(); ++k) {
            const auto found = std::find(ascending.begin(), ascending.end(), ranks[k]) - ascending.begin();
            const std::int64_t month = fromSignedKey(at[static_cast<std::size_t>(found)]);
            RiskLifespan& lifespan = result_.Lifespans[k];
            lifespan.Empties = month != Never;
            lifespan.Months = lifespan.Empties ? month : 0;
        }
    }

    const RiskInput& input_;
    RiskResult& result_;
    PathFlags* flags_ = nullptr;
    const LifeConditions* c_ = nullptr;
    std::optional<LifecycleModel> model_;
    Lifecycle life_;
    const LifeRow* savingEnd_ = nullptr;
    GrowthSchedule schedule_;
    Timeline times_;
    double rate_ = 0;
    double installment_ = 0;
    double startingSum_ = 0;
    std::optional<std::int64_t> targetYen_;
    std::optional<std::int64_t> paidInYen_;
};

RiskResult simulate(const RiskInput& input, RiskProgress* progress, PathFlags* flags)
{
    RiskResult result;
    result.VolatilityPercent = input.VolatilityPercent;
    result.Seed = input.Seed;
    result.Model = input.Model;
    result.Degrees = input.Model == RiskModel::FatTails ? input.Degrees : 0;
    result.CrashPercent = input.CrashPercent;
    const GrowthPlan& plan = input.Plan;
    const auto fail = [&](RiskEnd end, RiskModelFailure failure = RiskModelFailure::None) {
        result.End = end;
        result.ModelFailure = failure;
        return result;
    };
    if (input.ModelVersion != RiskModelVersion)
        return fail(RiskEnd::BadConditions, RiskModelFailure::OtherVersion);
    if (!(input.VolatilityPercent >= 0 && input.VolatilityPercent <= MaxVolatilityPercent))
        return fail(RiskEnd::BadVolatility);
    if (input.Model == RiskModel::FatTails &&
        !(input.Degrees >= MinFatTailsDegrees && input.Degrees <= MaxFatTailsDegrees))
        return fail(RiskEnd::BadConditions, RiskModelFailure::BadDegrees);
    if (input.Model != RiskModel::Lognormal && input.Model != RiskModel::FatTails)
        return fail(RiskEnd::BadConditions, RiskModelFailure::BadDegrees);
    if (!(input.CrashPercent >= 0 && input.CrashPercent < 100))
        return fail(RiskEnd::BadConditions, RiskModelFailure::BadCrash);
    if (input.CrashYear < 0)
        return fail(RiskEnd::BadConditions, RiskModelFailure::CrashYearBeyond);
    if (plan.YearHalves <= 0)
        return fail(RiskEnd::NoYears);
    if (plan.PerYear <= 0)
        return fail(RiskEnd::NoPeriods);
    Simulation(input, result).run(progress, flags);
    return result;
}

// The paired difference of one indicator: pin − plan, in points.
RiskDifference differenceOf(const std::vector<std::uint8_t>& plan, const std::vector<std::uint8_t>& pin)
{
    const std::size_t n = std::min(plan.size(), pin.size());
    if (n == 0)
        return {};
    std::int64_t sum = 0, squares = 0;
    for (std::size_t p = 0; p < n; ++p) {
        const int d = int{pin[p]} - int{plan[p]};
        sum += d;
        squares += d * d;
    }
    const double paths = static_cast<double>(n);
    const double mean = static_cast<double>(sum) / paths;
    const double variance = std::max(0.0, static_cast<double>(squares) / paths - mean * mean);
    return RiskDifference{mean * 100, std::sqrt(variance / paths) * 100};
}

} // namespace

int RiskPathsFor(std::int64_t periods, int asked)
{
    const std::int64_t most = periods > 0 ? std::max<std::int64_t>(1, RiskPathPeriodLimit / periods) : asked;
    return static_cast<int>(std::clamp<std::int64_t>(asked, 1, std::max<std::int64_t>(1, most)));
}

RiskResult SimulateRisk(const RiskInput& input, RiskProgress* progress)
{
    return simulate(input, progress, nullptr);
}

RiskResult EstimateRisk(const RiskInput& input, RiskProgress* progress)
{
    RiskInput first = input;
    first.Paths = std::min(input.Paths, RiskFirstEstimatePaths);
    RiskResult result = simulate(first, progress, nullptr);
    result.FirstEstimate = true;
    return result;
}

RiskComparison CompareRisk(const RiskInput& plan, const std::vector<RiskInput>& pins, RiskProgress* progress)
{
    std::vector<RiskInput> inputs{plan};
    for (std::size_t i = 0; i < pins.size() && i < static_cast<std::size_t>(MaxRiskPins); ++i) {
        inputs.push_back(pins[i]);
        inputs.back().Seed = plan.Seed;
        inputs.back().Paths = plan.Paths;
        inputs.back().Threads = plan.Threads;
    }
    RiskComparison comparison;
    std::vector<PathFlags> flags(inputs.size());
    for (int round = 0; round < 2; ++round) {
        comparison.Results.clear();
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            if (progress)
                progress->Done.store(0, std::memory_order_relaxed);
            comparison.Results.push_back(simulate(inputs[i], progress, &flags[i]));
            if (comparison.Results.back().End == RiskEnd::Cancelled) {
                comparison.Results.clear();
                comparison.End = RiskEnd::Cancelled;
                return comparison;
            }
        }
        // The same paths: a longer plan may draw fewer; then all draw as few.
        int fewest = std::numeric_limits<int>::max();
        for (const RiskResult& r : comparison.Results)
            if (r.End == RiskEnd::Complete)
                fewest = std::min(fewest, r.PathsUsed);
        bool same = true;
        for (const RiskResult& r : comparison.Results)
            same = same && (r.End != RiskEnd::Complete || r.PathsUsed == fewest);
        if (same)
            break;
        for (RiskInput& input : inputs)
            input.Paths = fewest;
    }
    const RiskResult& base = comparison.Results.front();
    for (std::size_t i = 1; i < comparison.Results.size(); ++i) {
        const RiskResult& pin = comparison.Results[i];
        RiskPinDifference d;
        if (base.End == RiskEnd::Complete && pin.End == RiskEnd::Complete) {
            d.ReachTarget = differenceOf(flags[0].Reach, flags[i].Reach);
            d.BelowPaidIn = differenceOf(flags[0].Below, flags[i].Below);
            d.Depleted = differenceOf(flags[0].Depleted, flags[i].Depleted);
        }
        comparison.Pins.push_back(d);
    }
    return comparison;
}

} // namespace kc
