// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// Speed of the calculation core: the rate search, FV, a whole mode-3
// calculation and the what-if tables. Aims: RATE under 1 us a call on
// median and under 5 us at worst, BuildTables under 20 us, the growth
// schedule of 32767 periods under 2 ms.

#include "CalcError.h"
#include "Growth.h"
#include "Module1.h"
#include "Tables.h"
#include "TimeValue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace {

struct RateCase {
    double periods;
    double save;
    double final;
};

// The plans of the round-trip test: yearly rates from -50 % to +300 %,
// 1 to 12 periods a year, 2 to 32767 periods, installments of 1 yen to
// 100 million yen; plans whose final amount leaves the double range drop out.
const std::vector<RateCase>& rateGrid()
{
    static const std::vector<RateCase> grid = [] {
        std::vector<RateCase> cases;
        const double yearlyRates[] = {-0.5, -0.2, -0.05, -0.001, 0.0, 0.0001, 0.01, 0.05, 0.3, 1.0, 3.0};
        const int perYear[] = {1, 2, 3, 4, 6, 12};
        const int periodCounts[] = {2, 3, 4, 7, 12, 60, 120, 600, 1200, 9999, 30000, 32766, 32767};
        const double saves[] = {1.0, 10000.0, 123456.7891, 1e8};
        for (double yearly : yearlyRates)
            for (int p : perYear)
                for (int n : periodCounts)
                    for (double save : saves) {
                        try {
                            cases.push_back({double(n), save, kc::FV(yearly / p, n, -save)});
                        } catch (const kc::CalcError&) {
                        }
                    }
        return cases;
    }();
    return grid;
}

// One call after another over the whole grid: the mean cost of a call.
void BM_RateGrid(benchmark::State& state)
{
    const std::vector<RateCase>& grid = rateGrid();
    std::size_t i = 0;
    for (auto _ : state) {
        const RateCase& c = grid[i];
        benchmark::DoNotOptimize(kc::RATE(c.periods, -c.save, c.final));
        i = i + 1 == grid.size() ? 0 : i + 1;
    }
    state.counters["cases"] = double(grid.size());
}
BENCHMARK(BM_RateGrid);

// The median and the worst case of the grid. Each case is timed over a
// batch of calls, and the fastest of several batches kept, so that another
// process taking the core does not count as the solver's time.
void BM_RateGridSpread(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    constexpr int batch = 8;
    constexpr int repeats = 7;
    const std::vector<RateCase>& grid = rateGrid();
    std::vector<double> perCall(grid.size());
    int mostIterations = 0;
    for (auto _ : state) {
        for (std::size_t k = 0; k < grid.size(); ++k) {
            const RateCase& c = grid[k];
            kc::detail::RateTrace trace;
            benchmark::DoNotOptimize(kc::detail::RATE(c.periods, -c.save, c.final, trace));
            mostIterations = std::max(mostIterations, trace.iterations);
            double fastest = 1e30;
            for (int r = 0; r < repeats; ++r) {
                const auto start = Clock::now();
                for (int b = 0; b < batch; ++b)
                    benchmark::DoNotOptimize(kc::RATE(c.periods, -c.save, c.final));
                const std::chrono::duration<double, std::nano> took = Clock::now() - start;
                fastest = std::min(fastest, took.count() / batch);
            }
            perCall[k] = fastest;
        }
    }
    std::vector<double> sorted = perCall;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_ns"] = sorted[sorted.size() / 2];
    state.counters["p99_ns"] = sorted[sorted.size() * 99 / 100];
    state.counters["worst_ns"] = sorted.back();
    state.counters["max_iterations"] = mostIterations;
    state.counters["cases"] = double(grid.size());
}
BENCHMARK(BM_RateGridSpread)->Iterations(1)->Unit(benchmark::kMillisecond);

// Representative plans of mode 3: periods, installment in yen, final amount.
void BM_SavingsRate(benchmark::State& state)
{
    const auto periods = static_cast<kc::Int16>(state.range(0));
    const kc::Currency save = kc::Currency::fromYen(state.range(1));
    const auto remoney = static_cast<kc::Int32>(state.range(2));
    for (auto _ : state)
        benchmark::DoNotOptimize(kc::SavingsRate(periods, save, remoney));
}
BENCHMARK(BM_SavingsRate)
    ->ArgNames({"n", "save", "remoney"})
    ->Args({120, 10000, 1552823})  // the worked example, 5 % a year
    ->Args({120, 10000, 1000000})  // a negative rate
    ->Args({120, 10000, 1200000})  // exactly 0
    ->Args({120, 10000, 1200001})  // a tiny rate
    ->Args({32767, 1, 2000000000}) // the most periods
    ->Args({32767, 10000, 10001})  // a rate near -100 %
    ->Args({2, 1, 2000000000})     // a huge rate
    ->Args({-12, 10000, -100000}); // negative periods

void BM_FV(benchmark::State& state, double rate, double periods)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(kc::FV(rate, periods, -10000.0));
}
BENCHMARK_CAPTURE(BM_FV, monthly_10_years, 0.05 / 12, 120.0);
BENCHMARK_CAPTURE(BM_FV, fractional_periods, 0.05, 2.5);
BENCHMARK_CAPTURE(BM_FV, rate_0, 0.0, 120.0);

// The calculate button of row 3, from the texts to the record.
void BM_CalculateMode3(benchmark::State& state)
{
    const kc::RowTexts texts{"1", "10000", "10", "1552823"};
    for (auto _ : state)
        benchmark::DoNotOptimize(kc::Calculate(3, texts));
}
BENCHMARK(BM_CalculateMode3);

// The three tables of the worked example: 75 FV calls and their texts.
void BM_BuildTables(benchmark::State& state)
{
    kc::CalcDataType plan;
    plan.Save = kc::Currency::fromYen(10000);
    plan.Spread = 0.05;
    plan.Year = 10;
    plan.PerYear = 12;
    plan.Month = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(kc::BuildTables(plan));
}
BENCHMARK(BM_BuildTables);

// The year-by-year schedule of the longest plans: 32767 yearly periods (one
// row each) and 2730 years of monthly ones. Aim: under 2 ms.
void BM_Growth(benchmark::State& state)
{
    kc::CalcDataType plan;
    plan.Save = kc::Currency::fromYen(10000);
    plan.Spread = 0.0001;
    plan.PerYear = static_cast<kc::Int16>(state.range(0));
    plan.Year = static_cast<kc::Int16>(state.range(1));
    const kc::GrowthPlan growth = kc::GrowthPlanOf(plan);
    for (auto _ : state)
        benchmark::DoNotOptimize(kc::BuildGrowth(growth));
    state.counters["rows"] = double(plan.Year);
}
BENCHMARK(BM_Growth)->Args({1, 32767})->Args({12, 2730})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
