// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The risk simulation of 10,000 paths over 40 years of monthly installments
// (4.8 million path-periods), with every row's percentiles, the chances and
// the needed installments. Aims, on two threads: within 1.3 times the floor
// below (BM_ShockFloor/2/480: the same draws from the same generator), and
// at most a tenth of the numpy yardstick (yardstick.py, which `make bench`
// runs after these).
//
// The whole life: the same saving, then 30 years of monthly withdrawals
// (8.4 million path-periods). Aim: at most 15 ms on two threads.
//
// A life with every cash flow: 30 years of monthly saving from 35 with
// steps, bonus months, income and events, then spending that keeps its
// value with 公的年金 until the money runs out (it lasts: 100 years
// shown, 1,584 periods, 15.8 million path-periods). Aim: about twice the
// whole life above, for twice its periods.
//
// The floor: the same shocks and their exponentials, nothing else. The
// first estimate: the first 1,000 paths, which a view shows within a frame.

#include "Growth.h"
#include "Lifecycle.h"
#include "Risk.h"

#include "RiskDraws.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr int Paths = 10000;
constexpr int Periods = 480;

kc::GrowthPlan fortyYearsMonthly()
{
    kc::CalcDataType plan;
    plan.Save = kc::Currency::fromYen(30000);
    plan.Spread = 0.05;
    plan.Year = 40;
    plan.PerYear = 12;
    plan.Month = 1;
    return kc::GrowthPlanOf(plan);
}

void BM_SimulateRisk(benchmark::State& state)
{
    kc::RiskInput input;
    input.Plan = fortyYearsMonthly();
    input.VolatilityPercent = 15;
    input.Threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const kc::RiskResult result = kc::SimulateRisk(input);
        benchmark::DoNotOptimize(result.Rows.data());
    }
    state.counters["paths"] = Paths;
}
BENCHMARK(BM_SimulateRisk)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SimulateLife(benchmark::State& state)
{
    kc::RiskInput input;
    input.Plan = fortyYearsMonthly();
    input.VolatilityPercent = 15;
    input.Threads = static_cast<int>(state.range(0));
    kc::LifeConditions life;
    life.StartingSum = 1000000;
    life.Withdrawal = kc::WithdrawalKind::Fixed;
    life.WithdrawalYen = 200000;
    life.WithdrawalYears = 30;
    life.FeePercent = 0.2;
    input.Life = life;
    for (auto _ : state) {
        const kc::RiskResult result = kc::SimulateRisk(input);
        benchmark::DoNotOptimize(result.Rows.data());
        if (result.PathsUsed != Paths)
            state.SkipWithError("fewer paths than asked");
    }
    state.counters["paths"] = Paths;
}
BENCHMARK(BM_SimulateLife)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SimulateLifeEveryFlow(benchmark::State& state)
{
    kc::RiskInput input;
    input.Plan = fortyYearsMonthly();
    input.Plan.YearHalves = 60;
    input.VolatilityPercent = 15;
    input.Threads = static_cast<int>(state.range(0));
    kc::LifeConditions life;
    life.StartingSum = 1000000;
    life.HoldYears = 2;
    life.CurrentAge = 35;
    life.FeePercent = 0.2;
    life.InflationPercent = 1.5;
    life.TodaysMoney = true;
    life.Withdrawal = kc::WithdrawalKind::Fixed;
    life.WithdrawalYen = 250000;
    life.WithdrawalKeepsValue = true;
    life.PensionYen = 150000;
    life.PensionStartAge = 68;
    life.Incomes = {{50000, 25, 30, true}, {80000, 32, 37, true}};
    life.Events = {{5, 3000000, false}, {25, 10000000, true}, {40, 2000000, false}};
    life.Steps = {{10, 40000}, {20, 60000}};
    life.BonusYen = 100000;
    life.BonusMonths = {6, 12};
    input.Life = life;
    std::size_t rows = 0;
    for (auto _ : state) {
        const kc::RiskResult result = kc::SimulateRisk(input);
        rows = result.Rows.size();
        benchmark::DoNotOptimize(result.Rows.data());
        if (result.PathsUsed != Paths)
            state.SkipWithError("fewer paths than asked");
    }
    state.counters["paths"] = Paths;
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SimulateLifeEveryFlow)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the shocks of every path and period, in the simulation's
// blocks of paths, with their exponentials, summed so that none is dropped.
void BM_ShockFloor(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    const auto periods = static_cast<int>(state.range(1));
    const int blocks = (Paths + kc::RiskBlockPaths - 1) / kc::RiskBlockPaths;
    for (auto _ : state) {
        std::vector<double> sums(static_cast<std::size_t>(blocks));
        auto draw = [&](int first) {
            std::vector<double> z(4 * kc::RiskBlockPaths);
            for (int block = first; block < blocks; block += threads) {
                const int n = std::min(kc::RiskBlockPaths, Paths - block * kc::RiskBlockPaths);
                double sum = 0;
                for (int quad = 0; quad < periods / 4; ++quad) {
                    kc::RiskShocks(kc::DefaultRiskSeed, 0, static_cast<std::uint64_t>(quad),
                                   std::int64_t{block} * kc::RiskBlockPaths, n, z.data());
                    kc::RiskExp(z.data(), 4 * n);
                    sum += z[0];
                }
                sums[static_cast<std::size_t>(block)] = sum;
            }
        };
        {
            std::vector<std::jthread> helpers;
            for (int t = 1; t < threads; ++t)
                helpers.emplace_back(draw, t);
            draw(0);
        }
        benchmark::DoNotOptimize(sums.data());
    }
}
// Saving alone (480 periods), and the whole life (840).
BENCHMARK(BM_ShockFloor)
    ->Args({1, Periods})
    ->Args({2, Periods})
    ->Args({1, Periods + 360})
    ->Args({2, Periods + 360})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The exponentials of 4.8 million factors: SLEEF's deterministic function at
// each vector width this processor has (1: portable C), beside the standard
// library's scalar one (whose bits may differ between processors with and
// without FMA, which glibc picks at run time).
void BM_ExpSleef(benchmark::State& state)
{
    const auto width = static_cast<int>(state.range(0));
    if (!kc::RiskVectorWidthAvailable(width)) {
        state.SkipWithError("width not available");
        return;
    }
    std::vector<double> x(std::size_t{Paths} * Periods);
    for (auto _ : state) {
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = static_cast<double>(i % 1000) * 0.001 - 0.5;
        kc::RiskExpAt(width, x.data(), static_cast<int>(x.size()));
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(BM_ExpSleef)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_ExpStd(benchmark::State& state)
{
    std::vector<double> x(std::size_t{Paths} * Periods);
    for (auto _ : state) {
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = static_cast<double>(i % 1000) * 0.001 - 0.5;
        for (double& v : x)
            v = std::exp(v);
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(BM_ExpStd)->Unit(benchmark::kMillisecond);

// The first estimate of the 40 years: 1,000 paths.
void BM_FirstEstimate(benchmark::State& state)
{
    kc::RiskInput input;
    input.Plan = fortyYearsMonthly();
    input.VolatilityPercent = 15;
    input.Threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const kc::RiskResult result = kc::EstimateRisk(input);
        benchmark::DoNotOptimize(result.Rows.data());
    }
}
BENCHMARK(BM_FirstEstimate)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fat-tailed market (4 degrees of freedom) over the 40 years.
void BM_SimulateFatTails(benchmark::State& state)
{
    kc::RiskInput input;
    input.Plan = fortyYearsMonthly();
    input.VolatilityPercent = 15;
    input.Model = kc::RiskModel::FatTails;
    input.Threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const kc::RiskResult result = kc::SimulateRisk(input);
        benchmark::DoNotOptimize(result.Rows.data());
    }
}
BENCHMARK(BM_SimulateFatTails)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The longest plan the growth view shows with its whole path bound drawn.
void BM_SimulateLongestPlan(benchmark::State& state)
{
    kc::CalcDataType plan;
    plan.Save = kc::Currency::fromYen(10000);
    plan.Spread = 0.05;
    plan.Year = 32767;
    plan.PerYear = 12;
    plan.Month = 1;
    kc::RiskInput input;
    input.Plan = kc::GrowthPlanOf(plan);
    input.VolatilityPercent = 20;
    for (auto _ : state) {
        const kc::RiskResult result = kc::SimulateRisk(input);
        benchmark::DoNotOptimize(result.Rows.data());
    }
}
BENCHMARK(BM_SimulateLongestPlan)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
