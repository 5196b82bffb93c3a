// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// Every deterministic figure of the life of a plan, every condition on, for
// the longest plans the growth view shows. Aim: under 2 ms; with a life's
// cash flows on, every period stepped, under 10 ms.

#include "Growth.h"
#include "Lifecycle.h"
#include "Module1.h"

#include <benchmark/benchmark.h>

namespace {

kc::CalcDataType longestPlan(int perYear)
{
    kc::CalcDataType plan;
    plan.Save = kc::Currency::fromYen(10000);
    plan.Spread = 0.0001;
    plan.Year = static_cast<kc::Int16>(32767 / perYear);
    plan.PerYear = static_cast<kc::Int16>(perYear);
    return plan;
}

// Every condition on, withdrawals for as long as the conditions allow and a
// target never reached, so that every period is looked at.
kc::LifeConditions everyCondition(int withdrawalYears = kc::MaxConditionYears)
{
    kc::LifeConditions c;
    c.StartingSum = 1000000;
    c.HoldYears = 10;
    c.Withdrawal = kc::WithdrawalKind::Fixed;
    c.WithdrawalYen = 1;
    c.WithdrawalYears = withdrawalYears;
    c.SpendYears = withdrawalYears;
    c.Target = 4000000000000000000;
    c.FeePercent = 0.005;
    c.AccountKind = kc::Account::Taxable;
    c.InflationPercent = 2;
    c.TodaysMoney = true;
    return c;
}

void run(benchmark::State& state, const kc::GrowthPlan& plan, const kc::LifeConditions& conditions = everyCondition())
{
    std::size_t rows = 0;
    for (auto _ : state) {
        const kc::LifecycleResult result = kc::BuildLifecycle(plan, conditions);
        rows = result.Life.Rows.size();
        benchmark::DoNotOptimize(result.Life.FinalAfterTax);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The calculated plan of 32767 yearly periods, then 32767 years of withdrawals.
void BM_LongestYearly(benchmark::State& state)
{
    run(state, kc::GrowthPlanOf(longestPlan(1)));
}
BENCHMARK(BM_LongestYearly)->Unit(benchmark::kMillisecond);

// The same plan, then 30 years of withdrawals.
void BM_LongestYearlyThen30Years(benchmark::State& state)
{
    run(state, kc::GrowthPlanOf(longestPlan(1)), everyCondition(30));
}
BENCHMARK(BM_LongestYearlyThen30Years)->Unit(benchmark::kMillisecond);

// The worked example (10,000 yen a month at 5 % for 10 years), then 30 years of monthly withdrawals.
void BM_WorkedExampleThen30Years(benchmark::State& state)
{
    kc::CalcDataType plan;
    plan.Save = kc::Currency::fromYen(10000);
    plan.Spread = 0.05;
    plan.Year = 10;
    plan.PerYear = 12;
    run(state, kc::GrowthPlanOf(plan), everyCondition(30));
}
BENCHMARK(BM_WorkedExampleThen30Years)->Unit(benchmark::kMicrosecond);

// The longest what-if cell: two and a half times the years.
void BM_LongestWhatIfCell(benchmark::State& state)
{
    run(state, kc::WhatIfPlan(longestPlan(1), kc::WhatIfTable::RateFixed, 5, 5));
}
BENCHMARK(BM_LongestWhatIfCell)->Unit(benchmark::kMillisecond);

// 2730 years of monthly installments, then 32767 years of monthly withdrawals.
void BM_LongestMonthly(benchmark::State& state)
{
    run(state, kc::GrowthPlanOf(longestPlan(12)));
}
BENCHMARK(BM_LongestMonthly)->Unit(benchmark::kMillisecond);

// Every condition and every cash flow, with as many lines as a plan takes:
// age, 公的年金, incomes, events, steps of the installment, bonus months,
// spending that keeps its value.
kc::LifeConditions everyFlow(int withdrawalYears)
{
    kc::LifeConditions c = everyCondition(withdrawalYears);
    c.CurrentAge = 20;
    c.WithdrawalKeepsValue = true;
    c.InflationPercent = 0.001; // low enough that the spending stays within range for all the years
    c.PensionYen = 150000;
    c.PensionStartAge = 70;
    c.BonusYen = 50000;
    c.BonusMonths = {6, 12};
    for (int i = 0; i < static_cast<int>(kc::MaxLifeLines); ++i) {
        c.Incomes.push_back({10000, 10 * i, 10 * i + 5, i % 2 == 0});
        c.Events.push_back({7 * i + 1, 100000, i % 2 == 0});
        c.Steps.push_back({5 * i + 1, 10000 + 1000 * i});
    }
    return c;
}

// 2730 years of monthly installments with every flow, then 30 years of withdrawals.
void BM_LongestMonthlyEveryFlowThen30Years(benchmark::State& state)
{
    run(state, kc::GrowthPlanOf(longestPlan(12)), everyFlow(30));
}
BENCHMARK(BM_LongestMonthlyEveryFlowThen30Years)->Unit(benchmark::kMillisecond);

// The same, then 32767 years of monthly withdrawals: the longest life.
void BM_LongestMonthlyEveryFlow(benchmark::State& state)
{
    run(state, kc::GrowthPlanOf(longestPlan(12)), everyFlow(kc::MaxConditionYears));
}
BENCHMARK(BM_LongestMonthlyEveryFlow)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
