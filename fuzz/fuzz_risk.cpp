// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The risk simulation for any volatility, rate, length, installment, seed
// and target: no crash, no NaN or infinity in a chance, percentiles in
// order, beyond flagged where it must be, the same figures on one thread and
// on two, and with no volatility the schedule's rows. On a flag, with the
// conditions of the life of a plan: then with no volatility BuildLifecycle's
// rows. On further flags, the fat-tailed market, a crash, and a paired
// comparison with a pin of another volatility; every histogram holds every path.

#include "FuzzCheck.h"
#include "Growth.h"
#include "Lifecycle.h"
#include "Risk.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace kc;
using kc::fuzz::check;

namespace {

// Reads little fixed-size fields from the input, zeros once it runs out.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) { }

    template <typename T>
    T next()
    {
        T value{};
        std::uint8_t bytes[sizeof(T)] = {};
        for (std::size_t i = 0; i < sizeof(T) && at_ < size_; ++i)
            bytes[i] = data_[at_++];
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Path-periods one input may draw: enough for every kind of plan, few
// enough that the fuzzer tries many.
constexpr std::int64_t FuzzPathPeriods = 10'000;

void checkChance(const RiskChance& chance)
{
    check(std::isfinite(chance.Percent) && chance.Percent >= 0 && chance.Percent <= 100, "a chance out of 0 … 100");
    check(std::isfinite(chance.StandardError) && chance.StandardError >= 0 && chance.StandardError <= 50,
          "a standard error out of range");
}

void checkRows(const RiskResult& risk, const GrowthPlan& plan)
{
    check(risk.Rows.size() <= static_cast<std::size_t>((plan.YearHalves + 1) / 2), "more rows than years");
    std::int64_t previousHalves = 0;
    for (const RiskRow& row : risk.Rows) {
        check(row.YearHalves > previousHalves && row.YearHalves <= plan.YearHalves, "rows out of time order");
        previousHalves = row.YearHalves;
        check(row.BeyondPaths >= 0 && row.BeyondPaths <= risk.PathsUsed, "beyond paths out of range");
        check(row.BeyondPaths == 0 || row.Mean.Beyond, "a mean formed with a path beyond");
        for (std::size_t k = 1; k < row.Percentiles.size(); ++k) {
            const RiskAmount& below = row.Percentiles[k - 1];
            const RiskAmount& above = row.Percentiles[k];
            check(above.Beyond || (!below.Beyond && below.Yen <= above.Yen), "percentiles out of order");
        }
    }
}

// `factorsPositive`: every period's growth factor is above zero. Below
// −100 % a period the schedule itself alternates in sign, and with no
// volatility the rows are the schedule's.
void checkLifeRows(const RiskResult& risk, bool factorsPositive)
{
    std::int64_t previousMonths = 0;
    for (const RiskRow& row : risk.Rows) {
        check(row.Months > previousMonths, "rows out of time order");
        previousMonths = row.Months;
        check(row.BeyondPaths >= 0 && row.BeyondPaths <= risk.PathsUsed, "beyond paths out of range");
        check(row.BeyondPaths == 0 || row.Mean.Beyond, "a mean formed with a path beyond");
        for (std::size_t k = 1; k < row.Percentiles.size(); ++k) {
            const RiskAmount& below = row.Percentiles[k - 1];
            const RiskAmount& above = row.Percentiles[k];
            check(above.Beyond || (!below.Beyond && below.Yen <= above.Yen), "percentiles out of order");
            check(!factorsPositive || below.Beyond || below.Yen >= 0, "a balance below zero");
        }
    }
}

// The conditions of the life of a plan, from the input: mostly short, so
// that the fuzzer tries many.
LifeConditions conditionsFrom(Reader& in)
{
    LifeConditions c;
    const auto flags = in.next<std::uint8_t>();
    // Mostly conditions that hold; any 64-bit amount and any rate on a flag.
    c.StartingSum = flags & 1 ? in.next<std::int64_t>() : in.next<std::uint32_t>() % 100'000'000;
    c.HoldYears = in.next<std::uint8_t>() % 40;
    c.Withdrawal = static_cast<WithdrawalKind>(in.next<std::uint8_t>() % 3);
    c.WithdrawalYen = flags & 2 ? in.next<std::int64_t>() : in.next<std::uint32_t>() % 1'000'000;
    c.WithdrawalPercent = flags & 16 ? in.next<double>() : in.next<std::uint16_t>() % 2000 / 100.0;
    c.WithdrawalYears = in.next<std::uint8_t>() % 60;
    c.FeePercent = flags & 16 ? in.next<double>() : in.next<std::uint8_t>() / 50.0;
    c.AccountKind = static_cast<Account>(in.next<std::uint8_t>() % 3);
    c.InflationPercent = flags & 16 ? in.next<double>() : in.next<std::int8_t>() / 10.0;
    c.TodaysMoney = (flags & 4) != 0;
    c.Target = flags & 8 ? in.next<std::int64_t>() : 0;
    return c;
}

void checkLife(const RiskInput& input, const RiskResult& one, const RiskResult& two)
{
    check(one.Depleted == two.Depleted && one.Lifespans == two.Lifespans && one.BeyondPaths == two.BeyondPaths,
          "the thread count changed a figure of the withdrawals");
    checkChance(one.Depleted);
    const double fee = input.Plan.PerYear != 0 ? input.Life->FeePercent / 100 / input.Plan.PerYear : 0.0;
    checkLifeRows(one, input.VolatilityPercent > 0 || 1 + (input.Plan.RatePerPeriod - fee) > 0);
    const LifeFailure failure = CheckConditions(input.Plan, *input.Life);
    if (one.End == RiskEnd::BadConditions)
        check((failure != LifeFailure::None && one.Failure == failure) || one.ModelFailure != RiskModelFailure::None,
              "a failure not named");
    if (failure != LifeFailure::None && one.End != RiskEnd::BadVolatility && one.End != RiskEnd::NoYears &&
        one.End != RiskEnd::NoPeriods)
        check(one.End == RiskEnd::BadConditions, "a condition that cannot hold went through");
    for (const RiskLifespan& lifespan : one.Lifespans)
        check(!lifespan.Empties || lifespan.Months > 0, "a lifespan of no time");
    check(one.Withdrawals || one.Depleted == RiskChance{}, "running out without withdrawals");
    if (one.End == RiskEnd::Complete && input.VolatilityPercent == 0 && input.CrashPercent == 0) {
        const LifecycleResult built = BuildLifecycle(input.Plan, *input.Life);
        check(built.Life.Rows.size() <= one.Rows.size(), "fewer rows than the lifecycle");
        for (std::size_t i = 0; i < built.Life.Rows.size(); ++i)
            check(one.Rows[i].Percentiles[2] == RiskAmount{built.Life.Rows[i].Balance, false} &&
                      one.Rows[i].Months == built.Life.Rows[i].Months && one.Rows[i].Mean == one.Rows[i].Percentiles[0],
                  "no volatility, and a row differs from the lifecycle");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    const auto flags = in.next<std::uint8_t>();
    double volatility = in.next<std::uint16_t>() / 50.0; // 0 … 1310.7 %: past the largest
    double spread = in.next<std::int32_t>() / 1e6;       // ±2147 as a fraction a year
    static constexpr Int16 PerYears[] = {0, 1, 2, 3, 4, 6, 12};
    GrowthPlan plan;
    plan.PerYear = PerYears[in.next<std::uint8_t>() % 7];
    // Mostly plans of up to 100 years, so that the fuzzer tries many; up to
    // 2.5 times the longest plan (the what-if tables' longest cell) on a flag.
    const auto halves = in.next<std::uint32_t>();
    plan.SaveHalves = in.next<std::uint8_t>() % 6;
    plan.Save = Currency::fromYen(in.next<std::uint32_t>() % 1'000'000'000);
    RiskInput input;
    input.Seed = in.next<std::uint64_t>();
    const auto target = in.next<std::int64_t>();
    const auto paths = in.next<std::uint16_t>();
    if (flags & 1)
        volatility = in.next<double>();
    if (flags & 2)
        spread = in.next<double>();
    if (flags & 4)
        input.Target = target;
    plan.YearHalves = flags & 8 ? halves % (5 * 32767 + 1) : halves % 201;
    plan.RatePerPeriod = plan.PerYear != 0 ? spread / plan.PerYear : 0.0;
    plan.YearlyPercent = spread * 100;
    if (flags & 16)
        input.Life = conditionsFrom(in);
    const auto market = in.next<std::uint8_t>();
    if (market & 1) {
        input.Model = RiskModel::FatTails;
        input.Degrees = in.next<std::uint8_t>() % 40; // out of range too
    }
    if (market & 2) {
        input.CrashPercent = market & 4 ? in.next<double>() : in.next<std::uint8_t>() % 100;
        input.CrashYear = in.next<std::int8_t>();
    }

    std::int64_t periods = std::int64_t{plan.PerYear} * plan.YearHalves / 2 + 1;
    if (input.Life)
        periods += std::int64_t{plan.PerYear} *
            (input.Life->HoldYears + std::max(0, input.Life->WithdrawalYears) + LastingYearsShown);
    input.Plan = plan;
    input.VolatilityPercent = volatility;
    input.Paths = static_cast<int>(std::max<std::int64_t>(1, std::min<std::int64_t>(paths, FuzzPathPeriods / periods)));
    input.Threads = 1;
    const RiskResult one = SimulateRisk(input);
    input.Threads = 2;
    const RiskResult two = SimulateRisk(input);

    check(one.Rows == two.Rows && one.Needed == two.Needed && one.ReachTarget == two.ReachTarget &&
              one.BelowPaidIn == two.BelowPaidIn && one.End == two.End && one.FinalBalances == two.FinalBalances &&
              one.RunOut == two.RunOut,
          "the thread count changed a figure");
    check(one.End != RiskEnd::BadConditions || one.Failure != LifeFailure::None ||
              one.ModelFailure != RiskModelFailure::None,
          "a condition that cannot hold, not named");
    if (one.End == RiskEnd::Complete) {
        const RiskHistogram& h = one.FinalBalances;
        long long total = h.Under + h.Over;
        for (int count : h.Counts)
            total += count;
        check(h.Counts.empty() || total == one.PathsUsed, "the histogram misses paths");
        long long runOut = one.RunOut.Lasting;
        for (int count : one.RunOut.ByYear)
            runOut += count;
        check(!one.Withdrawals || runOut == one.PathsUsed, "the years of running out miss paths");
    }
    if (market & 8) {
        RiskInput pin = input;
        pin.VolatilityPercent = input.VolatilityPercent / 2;
        const RiskComparison c = CompareRisk(input, {pin});
        check(c.Results.size() == 2 && c.Pins.size() == 1, "a comparison without its pin");
        for (const RiskDifference& d : {c.Pins[0].ReachTarget, c.Pins[0].BelowPaidIn, c.Pins[0].Depleted})
            check(std::isfinite(d.Points) && std::fabs(d.Points) <= 100 && std::isfinite(d.StandardError) &&
                      d.StandardError >= 0 && d.StandardError <= 100,
                  "a paired difference out of range");
    }
    checkChance(one.ReachTarget);
    checkChance(one.BelowPaidIn);
    if (input.Life) {
        checkLife(input, one, two);
        return 0;
    }
    checkRows(one, plan);
    check(one.PathsUsed <= std::max(1, input.Paths), "more paths than asked");
    for (const NeededInstallment& needed : one.Needed)
        check(!needed.Reachable || needed.Yen >= 1, "a needed installment below one yen");

    if (one.End == RiskEnd::Complete && volatility == 0 && input.CrashPercent > 0)
        for (const RiskRow& row : one.Rows)
            check(row.Percentiles[0] == row.Percentiles[4], "no volatility, and the paths differ");
    if (one.End == RiskEnd::Complete && volatility == 0 && input.CrashPercent == 0) {
        // No volatility: the schedule's rows, to the yen.
        const GrowthSchedule schedule = BuildGrowth(plan);
        check(schedule.Rows.size() <= one.Rows.size(), "fewer rows than the schedule");
        for (std::size_t i = 0; i < schedule.Rows.size(); ++i)
            check(one.Rows[i].Percentiles[2] == RiskAmount{schedule.Rows[i].Balance, false} &&
                      one.Rows[i].Mean == one.Rows[i].Percentiles[0],
                  "no volatility, and a row differs from the schedule");
    }
    if (one.End == RiskEnd::Complete)
        check(one.Rows.size() == static_cast<std::size_t>((plan.YearHalves + 1) / 2), "a complete result lacks rows");
    return 0;
}
