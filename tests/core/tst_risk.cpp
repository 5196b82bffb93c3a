// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The risk simulation: with no volatility the schedule to the yen; with
// volatility the mean against the schedule, a two-period plan against the
// exact percentiles of its lognormal, the needed installment simulated
// again, the same figures on any number of threads, and plans at the ends
// of every range.

#include "Growth.h"
#include "Plans.h"
#include "Risk.h"
#include "WorkedExample.h"

#include <QTest>

#include <atomic>
#include <cmath>
#include <thread>

using namespace kc;

Q_DECLARE_METATYPE(kc::GrowthPlan)
Q_DECLARE_METATYPE(kc::RiskEnd)

namespace {

using testing::growthOf;
using testing::planOf;

RiskResult simulate(const GrowthPlan& plan, double volatility, int paths = DefaultRiskPaths,
                    std::optional<std::int64_t> target = std::nullopt, int threads = 2)
{
    RiskInput input;
    input.Plan = plan;
    input.VolatilityPercent = volatility;
    input.Paths = paths;
    input.Target = target;
    input.Threads = threads;
    return SimulateRisk(input);
}

// The standard normal distribution function, from the complementary error function.
double normalCdf(double x)
{
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

// The x at which an increasing function reaches p, by bisection.
template <typename F>
double solveIncreasing(F f, double p, double low, double high)
{
    for (int i = 0; i < 200; ++i) {
        const double middle = (low + high) / 2;
        (f(middle) < p ? low : high) = middle;
    }
    return (low + high) / 2;
}

// Mean and variance of the balance per yen of installment after `periods`
// periods, by the moments of one period: u' = u·g + c with g independent of
// u, E[g] = 1 + r and E[g²] = (1 + r)²·exp(s²), c = 1. A last half period
// grows by (1 + r)^½ with variance s²/2 and adds ((1 + r)^½ − 1) / r, as FV does.
std::pair<long double, long double> unitMoments(double rate, double s, long long periods, bool halfPeriod)
{
    long double m1 = 0, m2 = 0;
    const auto step = [&](long double g1, long double variance, long double c) {
        const long double g2 = g1 * g1 * std::exp(variance);
        m2 = m2 * g2 + 2 * c * m1 * g1 + c * c;
        m1 = m1 * g1 + c;
    };
    const long double growth = 1 + static_cast<long double>(rate);
    for (long long k = 0; k < periods; ++k)
        step(growth, static_cast<long double>(s) * s, 1);
    if (halfPeriod) {
        const long double half = std::sqrt(growth);
        step(half, static_cast<long double>(s) * s / 2, rate == 0 ? 0.5L : (half - 1) / rate);
    }
    return {m1, m2 - m1 * m1};
}

bool allFinite(const RiskResult& result)
{
    const auto chanceOk = [](const RiskChance& c) {
        return std::isfinite(c.Percent) && std::isfinite(c.StandardError) && c.Percent >= 0 && c.Percent <= 100 &&
            c.StandardError >= 0;
    };
    return chanceOk(result.ReachTarget) && chanceOk(result.BelowPaidIn);
}

} // namespace

class TestRisk : public QObject {
    Q_OBJECT

private slots:
    void noVolatilityIsTheSchedule_data();
    void noVolatilityIsTheSchedule();
    void meanIsTheSchedule_data();
    void meanIsTheSchedule();
    void twoPeriodsAgainstTheLognormal_data();
    void twoPeriodsAgainstTheLognormal();
    void threadsNeverChangeAFigure_data();
    void threadsNeverChangeAFigure();
    void seedDecidesTheFigures();
    void percentilesOfFewPaths();
    void neededInstallmentReachesTheShare_data();
    void neededInstallmentReachesTheShare();
    void chancesAgainstTargetAndPaidIn();
    void extremePlansEndCleanly_data();
    void extremePlansEndCleanly();
    void plansWithoutFigures_data();
    void plansWithoutFigures();
    void pathsBoundedByLength_data();
    void pathsBoundedByLength();
    void cancelAndProgress();
};

void TestRisk::noVolatilityIsTheSchedule_data()
{
    QTest::addColumn<GrowthPlan>("plan");

    const CalcDataType example = testing::WorkedExample();
    QTest::newRow("worked example") << GrowthPlanOf(example);
    QTest::newRow("installment with decimals") << growthOf(6439.8849, 0.05, 10, 12);
    QTest::newRow("yearly, 7 %, 40 years") << growthOf(333333, 0.07, 40, 1);
    QTest::newRow("every 4 months, -20 %") << growthOf(10000, -0.2, 15, 3);
    QTest::newRow("no rate") << growthOf(10000, 0, 20, 6);
    QTest::newRow("32767 yearly periods") << growthOf(10000, 0.0001, 32767, 1);
    QTest::newRow("2730 years monthly") << growthOf(1, 0.0003, 2730, 12);
    QTest::newRow("beyond 64 bits part-way") << growthOf(10000, 0.5, 200, 1);
    for (int table = 0; table < 3; ++table) {
        for (int r : {1, 3, 5}) {
            for (int c : {1, 2, 5}) {
                QTest::addRow("what-if %d, row %d, column %d", table, r, c)
                    << WhatIfPlan(example, WhatIfTables[std::size_t(table)], r, c);
                QTest::addRow("what-if %d, row %d, column %d, yearly 7 years", table, r, c)
                    << WhatIfPlan(planOf(6439.8849, 0.07, 7, 1), WhatIfTables[std::size_t(table)], r, c);
            }
        }
    }
    QTest::newRow("what-if, longest plan at 2.5 times the years")
        << WhatIfPlan(planOf(10000, 0.0001, 32767, 1), WhatIfTable::RateFixed, 3, 5);
}

void TestRisk::noVolatilityIsTheSchedule()
{
    QFETCH(GrowthPlan, plan);

    const GrowthSchedule schedule = BuildGrowth(plan);
    const RiskResult risk = simulate(plan, 0);
    QCOMPARE(risk.End, RiskEnd::Complete);
    QVERIFY(risk.Rows.size() >= schedule.Rows.size());
    for (std::size_t i = 0; i < schedule.Rows.size(); ++i) {
        const GrowthRow& row = schedule.Rows[i];
        const RiskRow& band = risk.Rows[i];
        QCOMPARE(band.YearHalves, row.YearHalves);
        for (const RiskAmount& percentile : band.Percentiles)
            QCOMPARE(percentile, (RiskAmount{row.Balance, false}));
        QCOMPARE(band.Mean, (RiskAmount{row.Balance, false}));
        QCOMPARE(band.BeyondPaths, 0);
    }
    // Rows past the schedule's range are beyond on every path.
    for (std::size_t i = schedule.Rows.size(); i < risk.Rows.size(); ++i) {
        QVERIFY(risk.Rows[i].Percentiles[2].Beyond);
        QCOMPARE(risk.Rows[i].BeyondPaths, risk.PathsUsed);
    }

    if (schedule.End != GrowthEnd::Complete) {
        QCOMPARE(schedule.End, GrowthEnd::BeyondRange);
        QCOMPARE(risk.ReachTarget.Percent, 0.0); // no target to reach
        return;
    }
    const GrowthRow& last = schedule.Rows.back();
    QCOMPARE(risk.Target, std::optional<std::int64_t>(last.Balance));
    QCOMPARE(risk.PaidIn, std::optional<std::int64_t>(last.Principal));
    QCOMPARE(risk.ReachTarget, (RiskChance{100, 0}));
    QCOMPARE(risk.BelowPaidIn, (RiskChance{last.Balance < last.Principal ? 100.0 : 0.0, 0}));

    // The needed installment is the least whole yen whose schedule reaches the target.
    GrowthPlan paying = plan;
    paying.SaveHalves = 2;
    for (const NeededInstallment& needed : risk.Needed) {
        QVERIFY(needed.Reachable);
        paying.Save = Currency::fromYen(needed.Yen);
        QVERIFY(BuildGrowth(paying).Rows.back().Balance >= last.Balance);
        paying.Save = Currency::fromYen(needed.Yen - 1);
        QVERIFY(BuildGrowth(paying).Rows.back().Balance < last.Balance);
        QCOMPARE(needed.Yen, risk.Needed[0].Yen); // one path: the same at every probability
    }
}

void TestRisk::meanIsTheSchedule_data()
{
    QTest::addColumn<GrowthPlan>("plan");
    QTest::addColumn<double>("volatility");

    QTest::newRow("worked example, 10 %") << GrowthPlanOf(testing::WorkedExample()) << 10.0;
    QTest::newRow("monthly 20 years, 5 %, 20 %") << growthOf(30000, 0.05, 20, 12) << 20.0;
    QTest::newRow("yearly 30 years, 3 %, 15 %") << growthOf(100000, 0.03, 30, 1) << 15.0;
    QTest::newRow("half a year at the end")
        << WhatIfPlan(planOf(10000, 0.04, 5, 1), WhatIfTable::RateFixed, 1, 3) << 25.0;
    QTest::newRow("losing 30 % a year") << growthOf(10000, -0.3, 10, 4) << 30.0;
}

void TestRisk::meanIsTheSchedule()
{
    QFETCH(GrowthPlan, plan);
    QFETCH(double, volatility);

    const GrowthSchedule schedule = BuildGrowth(plan);
    const RiskResult risk = simulate(plan, volatility);
    QCOMPARE(risk.End, RiskEnd::Complete);
    QCOMPARE(risk.PathsUsed, DefaultRiskPaths);
    QCOMPARE(risk.Rows.size(), schedule.Rows.size());
    const double s = volatility / 100 / std::sqrt(double(plan.PerYear));
    for (std::size_t i = 0; i < schedule.Rows.size(); ++i) {
        const RiskRow& band = risk.Rows[i];
        QCOMPARE(band.YearHalves, schedule.Rows[i].YearHalves);
        // The percentiles climb, every figure in range.
        for (std::size_t k = 1; k < band.Percentiles.size(); ++k)
            QVERIFY(band.Percentiles[k - 1].Yen <= band.Percentiles[k].Yen);
        QVERIFY(!band.Mean.Beyond);
        const std::int64_t periodHalves = plan.PerYear * band.YearHalves;
        const auto [m1, variance] = unitMoments(plan.RatePerPeriod, s, periodHalves / 2, periodHalves % 2 != 0);
        // The moments agree with the schedule, so the recursion is the model's.
        QVERIFY(std::fabs(static_cast<double>(m1) * plan.Installment() - double(schedule.Rows[i].Balance)) <= 1);
        const double error = std::sqrt(static_cast<double>(variance) / risk.PathsUsed) * plan.Installment();
        QVERIFY2(std::fabs(double(band.Mean.Yen - schedule.Rows[i].Balance)) <= 3 * error + 1,
                 qPrintable(QStringLiteral("row %1: mean %2, schedule %3, standard error %4")
                                .arg(i)
                                .arg(band.Mean.Yen)
                                .arg(schedule.Rows[i].Balance)
                                .arg(error)));
    }
}

void TestRisk::twoPeriodsAgainstTheLognormal_data()
{
    QTest::addColumn<double>("spread");
    QTest::addColumn<double>("volatility");
    QTest::newRow("5 %, 20 %") << 0.05 << 20.0;
    QTest::newRow("0 %, 5 %") << 0.0 << 5.0;
    QTest::newRow("-10 %, 60 %") << -0.1 << 60.0;
}

void TestRisk::twoPeriodsAgainstTheLognormal()
{
    QFETCH(double, spread);
    QFETCH(double, volatility);

    // Two yearly installments of P: the final balance is P·(G + 1), G the
    // one factor of the second year, lognormal with log-mean log(1 + r) − s²/2.
    const double p = 100000;
    const RiskResult risk = simulate(growthOf(p, spread, 2, 1), volatility);
    QCOMPARE(risk.End, RiskEnd::Complete);
    QCOMPARE(risk.Rows.size(), std::size_t(2));
    for (const RiskAmount& first : risk.Rows[0].Percentiles)
        QCOMPARE(first.Yen, std::int64_t(p)); // one installment, not yet grown

    const double s = volatility / 100;
    const auto cdf = [&](double balance) {
        if (balance <= p)
            return 0.0;
        return normalCdf((std::log((balance / p - 1) / (1 + spread)) + s * s / 2) / s);
    };
    const double n = risk.PathsUsed;
    for (std::size_t k = 0; k < RiskPercentiles.size(); ++k) {
        const double share = RiskPercentiles[k] / 100.0;
        // The share of paths at or below a sample quantile is within 4 of its
        // standard errors of the share asked (1 in 16000 outside), and within
        // one path for the rank.
        const double spreadOfShare = 4 * std::sqrt(share * (1 - share) / n) + 1 / n;
        const double high = p * (2 + (1 + spread) * std::exp(12 * s));
        const double lowest = solveIncreasing(cdf, share - spreadOfShare, p, high);
        const double highest = solveIncreasing(cdf, share + spreadOfShare, p, high);
        const double simulated = double(risk.Rows[1].Percentiles[k].Yen);
        QVERIFY2(simulated >= std::floor(lowest) && simulated <= std::ceil(highest),
                 qPrintable(QStringLiteral("percentile %1: %2 outside %3 … %4 (exact %5)")
                                .arg(RiskPercentiles[k])
                                .arg(simulated)
                                .arg(lowest)
                                .arg(highest)
                                .arg(solveIncreasing(cdf, share, p, high))));
    }
}

void TestRisk::threadsNeverChangeAFigure_data()
{
    QTest::addColumn<GrowthPlan>("plan");
    QTest::addColumn<int>("paths");
    QTest::newRow("worked example") << GrowthPlanOf(testing::WorkedExample()) << DefaultRiskPaths;
    QTest::newRow("paths not a whole number of blocks") << growthOf(10000, 0.03, 25, 4) << 1234;
    QTest::newRow("one path") << growthOf(10000, 0.03, 25, 4) << 1;
    QTest::newRow("beyond 64 bits on some paths") << growthOf(10000, 0.5, 95, 1) << 3000;
}

void TestRisk::threadsNeverChangeAFigure()
{
    QFETCH(GrowthPlan, plan);
    QFETCH(int, paths);

    const RiskResult one = simulate(plan, 30, paths, std::nullopt, 1);
    const RiskResult two = simulate(plan, 30, paths, std::nullopt, 2);
    const RiskResult five = simulate(plan, 30, paths, std::nullopt, 5);
    QCOMPARE(one.End, RiskEnd::Complete);
    QCOMPARE(one.PathsUsed, paths);
    QVERIFY(one.Rows == two.Rows);
    QVERIFY(one.Rows == five.Rows);
    QCOMPARE(one.ReachTarget, two.ReachTarget);
    QCOMPARE(one.BelowPaidIn, two.BelowPaidIn);
    QVERIFY(one.Needed == two.Needed);
    QVERIFY(one.Needed == five.Needed);
    QCOMPARE(one.BeyondPaths, five.BeyondPaths);
}

void TestRisk::seedDecidesTheFigures()
{
    RiskInput input;
    input.Plan = GrowthPlanOf(testing::WorkedExample());
    input.VolatilityPercent = 15;
    input.Paths = 2000;
    const RiskResult first = SimulateRisk(input);
    QCOMPARE(first.Seed, DefaultRiskSeed);
    QVERIFY(SimulateRisk(input).Rows == first.Rows);
    input.Seed = DefaultRiskSeed + 1;
    const RiskResult other = SimulateRisk(input);
    QCOMPARE(other.Seed, DefaultRiskSeed + 1);
    QVERIFY(other.Rows.back().Percentiles != first.Rows.back().Percentiles);
}

void TestRisk::percentilesOfFewPaths()
{
    const GrowthPlan plan = growthOf(10000, 0.05, 10, 12);
    // One path: every percentile is its balance, and so is the mean.
    const RiskRow one = simulate(plan, 30, 1).Rows.back();
    for (const RiskAmount& percentile : one.Percentiles)
        QCOMPARE(percentile, one.Mean);
    // Two paths, by nearest rank: the lower up to the median, the higher above it.
    const RiskRow two = simulate(plan, 30, 2).Rows.back();
    QCOMPARE(two.Percentiles[0], two.Percentiles[2]);
    QCOMPARE(two.Percentiles[1], two.Percentiles[2]);
    QCOMPARE(two.Percentiles[3], two.Percentiles[4]);
    QVERIFY(two.Percentiles[2].Yen < two.Percentiles[3].Yen);
    QVERIFY(std::llabs(2 * two.Mean.Yen - two.Percentiles[2].Yen - two.Percentiles[3].Yen) <= 2);
    // Twenty paths: the 5th is the least, the 95th the 19th of 20.
    const RiskResult twenty = simulate(plan, 30, 20);
    const RiskRow& row = twenty.Rows.back();
    QVERIFY(row.Percentiles[0].Yen < row.Percentiles[1].Yen && row.Percentiles[3].Yen < row.Percentiles[4].Yen);
    QCOMPARE(twenty.BelowPaidIn.Percent * 20 / 100, std::round(twenty.BelowPaidIn.Percent * 20 / 100));
}

void TestRisk::neededInstallmentReachesTheShare_data()
{
    QTest::addColumn<GrowthPlan>("plan");
    QTest::addColumn<double>("volatility");
    QTest::addColumn<std::int64_t>("target");
    QTest::addColumn<bool>("withinOnePath");

    // Rounding up to whole yen reaches a few more paths than the share asked
    // where the installment has few digits: around 10,000 yen one yen moves
    // the final balance by 1/10,000 of itself, past a path or two near the
    // threshold. From a million yen on it is within one path.
    QTest::newRow("worked example, its own final amount")
        << GrowthPlanOf(testing::WorkedExample()) << 15.0 << std::int64_t{1552823} << false;
    QTest::newRow("worked example, a hundred times its final amount")
        << GrowthPlanOf(testing::WorkedExample()) << 15.0 << std::int64_t{155282300} << true;
    QTest::newRow("2 billion in 30 years, 30 %")
        << growthOf(30000, 0.05, 30, 12) << 30.0 << std::int64_t{2000000000} << true;
    QTest::newRow("what-if cell of one and a half installments")
        << WhatIfPlan(testing::WorkedExample(), WhatIfTable::YearsFixed, 4, 3) << 10.0 << std::int64_t{3000000000}
        << true;
    QTest::newRow("yearly, half a year at the end")
        << WhatIfPlan(planOf(50000, 0.04, 5, 1), WhatIfTable::RateFixed, 2, 3) << 20.0 << std::int64_t{50000000000}
        << true;
}

void TestRisk::neededInstallmentReachesTheShare()
{
    QFETCH(GrowthPlan, plan);
    QFETCH(double, volatility);
    QFETCH(std::int64_t, target);
    QFETCH(bool, withinOnePath);

    // Fewer paths than the default: each installment is simulated three times.
    const int paths = 2000;
    const RiskResult risk = simulate(plan, volatility, paths, target);
    QCOMPARE(risk.End, RiskEnd::Complete);
    const double n = risk.PathsUsed;
    for (const NeededInstallment& needed : risk.Needed) {
        QVERIFY(needed.Reachable);
        // The same paths paying the needed installment, and one yen less.
        GrowthPlan paying = plan;
        paying.SaveHalves = 2;
        paying.Save = Currency::fromYen(needed.Yen);
        const double share = simulate(paying, volatility, paths, target).ReachTarget.Percent / 100;
        const double asked = needed.ProbabilityPercent / 100.0;
        QVERIFY2(share >= asked - 1e-12 && (!withinOnePath || share <= asked + 1 / n + 1e-12),
                 qPrintable(QStringLiteral("%1 %: %2 yen reaches with %3")
                                .arg(needed.ProbabilityPercent)
                                .arg(needed.Yen)
                                .arg(share)));
        // The least such installment: one yen less falls short.
        paying.Save = Currency::fromYen(needed.Yen - 1);
        QVERIFY(simulate(paying, volatility, paths, target).ReachTarget.Percent / 100 < asked);
    }
    for (std::size_t k = 1; k < risk.Needed.size(); ++k)
        QVERIFY(risk.Needed[k - 1].Yen <= risk.Needed[k].Yen);
}

void TestRisk::chancesAgainstTargetAndPaidIn()
{
    const GrowthPlan plan = GrowthPlanOf(testing::WorkedExample());
    const RiskResult risk = simulate(plan, 20);
    QCOMPARE(risk.Target, std::optional<std::int64_t>(1552823));
    QCOMPARE(risk.PaidIn, std::optional<std::int64_t>(1200000));
    // The chances agree with the percentiles of the last row: the median
    // lies below the mean, and below paid-in lies between the 25th and the median.
    const RiskRow& last = risk.Rows.back();
    QVERIFY(last.Percentiles[2].Yen < 1552823 && 1552823 <= last.Percentiles[3].Yen);
    QVERIFY(risk.ReachTarget.Percent > 25 && risk.ReachTarget.Percent < 50);
    QVERIFY(last.Percentiles[1].Yen < 1200000 && 1200000 <= last.Percentiles[2].Yen);
    QVERIFY(risk.BelowPaidIn.Percent > 25 && risk.BelowPaidIn.Percent <= 50);
    const auto errorOf = [](double percent) { return std::sqrt(percent / 100 * (1 - percent / 100) / 10000) * 100; };
    QCOMPARE(risk.ReachTarget.StandardError, errorOf(risk.ReachTarget.Percent));
    QCOMPARE(risk.BelowPaidIn.StandardError, errorOf(risk.BelowPaidIn.Percent));

    // A target nobody misses, and one nobody reaches.
    QCOMPARE(simulate(plan, 20, DefaultRiskPaths, 1).ReachTarget, (RiskChance{100, 0}));
    QCOMPARE(simulate(plan, 20, DefaultRiskPaths, std::int64_t{1} << 62).ReachTarget, (RiskChance{0, 0}));
    // A target of nothing needs no installment figure.
    for (const NeededInstallment& needed : simulate(plan, 20, 100, 0).Needed)
        QVERIFY(!needed.Reachable);
}

void TestRisk::extremePlansEndCleanly_data()
{
    QTest::addColumn<GrowthPlan>("plan");
    QTest::addColumn<double>("volatility");
    QTest::addColumn<bool>("finalBeyond");

    QTest::newRow("32767 years at 7144 %") << growthOf(10000, 71.44, 32767, 1) << 20.0 << true;
    QTest::newRow("32767 years monthly at 7144 %") << growthOf(10000, 71.44, 32767, 12) << 50.0 << true;
    QTest::newRow("32767 years at -99 %") << growthOf(10000, -0.99, 32767, 1) << 20.0 << false;
    QTest::newRow("32767 years monthly at -99 %, the largest volatility")
        << growthOf(10000, -0.99, 32767, 12) << MaxVolatilityPercent << false;
    QTest::newRow("largest volatility, 40 years") << growthOf(10000, 0.05, 40, 12) << MaxVolatilityPercent << false;
    QTest::newRow("what-if, 2.5 times 32767 years monthly")
        << WhatIfPlan(planOf(99999999, 0.05, 32767, 12), WhatIfTable::RateFixed, 5, 5) << 15.0 << true;
    QTest::newRow("what-if, 2.5 times the rate")
        << WhatIfPlan(planOf(10000, 71.44, 100, 1), WhatIfTable::YearsFixed, 5, 5) << 80.0 << true;
}

void TestRisk::extremePlansEndCleanly()
{
    QFETCH(GrowthPlan, plan);
    QFETCH(double, volatility);
    QFETCH(bool, finalBeyond);

    RiskProgress progress;
    RiskInput input;
    input.Plan = plan;
    input.VolatilityPercent = volatility;
    const RiskResult risk = SimulateRisk(input, &progress);
    QCOMPARE(risk.End, RiskEnd::Complete);
    QVERIFY(risk.PathsUsed * risk.Periods <= RiskPathPeriodLimit);
    QCOMPARE(progress.Done.load(), progress.Total.load());
    QVERIFY(allFinite(risk));
    QCOMPARE(risk.Rows.size(), std::size_t((plan.YearHalves + 1) / 2));
    for (const RiskRow& row : risk.Rows) {
        QVERIFY(row.BeyondPaths >= 0 && row.BeyondPaths <= risk.PathsUsed);
        if (row.BeyondPaths > 0)
            QVERIFY(row.Mean.Beyond);
        // Once a percentile is beyond, every higher one is too.
        for (std::size_t k = 1; k < row.Percentiles.size(); ++k) {
            const RiskAmount& below = row.Percentiles[k - 1];
            const RiskAmount& above = row.Percentiles[k];
            QVERIFY(above.Beyond || (!below.Beyond && below.Yen <= above.Yen));
            QVERIFY(below.Beyond || below.Yen >= 0);
        }
    }
    QCOMPARE(risk.Rows.back().Percentiles[4].Beyond, finalBeyond);
    if (finalBeyond)
        QVERIFY(risk.BeyondPaths > 0);
    for (const NeededInstallment& needed : risk.Needed)
        QVERIFY(!needed.Reachable || needed.Yen >= 1);
}

void TestRisk::plansWithoutFigures_data()
{
    QTest::addColumn<GrowthPlan>("plan");
    QTest::addColumn<double>("volatility");
    QTest::addColumn<RiskEnd>("end");

    const GrowthPlan fine = GrowthPlanOf(testing::WorkedExample());
    GrowthPlan noYears = fine;
    noYears.YearHalves = 0;
    GrowthPlan noPeriods = fine;
    noPeriods.PerYear = 0;
    QTest::newRow("no years") << noYears << 10.0 << RiskEnd::NoYears;
    QTest::newRow("no periods") << noPeriods << 10.0 << RiskEnd::NoPeriods;
    QTest::newRow("negative volatility") << fine << -1.0 << RiskEnd::BadVolatility;
    QTest::newRow("volatility not a number") << fine << std::nan("") << RiskEnd::BadVolatility;
    QTest::newRow("volatility beyond the largest") << fine << MaxVolatilityPercent * 1.01 << RiskEnd::BadVolatility;
    QTest::newRow("infinite volatility") << fine << HUGE_VAL << RiskEnd::BadVolatility;
    // Twice -99 % a year: a factor below zero has no lognormal to vary it.
    QTest::newRow("rate below -100 % a period")
        << WhatIfPlan(planOf(10000, -0.99, 10, 1), WhatIfTable::YearsFixed, 4, 1) << 10.0 << RiskEnd::NoModel;
    GrowthPlan halfPeriodBelow = WhatIfPlan(planOf(10000, -0.99, 3, 1), WhatIfTable::YearsFixed, 4, 1);
    halfPeriodBelow.YearHalves = 5; // (1 + r)^2.5 with 1 + r below 0
    QTest::newRow("rate below -100 %, a half period, no volatility") << halfPeriodBelow << 0.0 << RiskEnd::NoResult;
}

void TestRisk::plansWithoutFigures()
{
    QFETCH(GrowthPlan, plan);
    QFETCH(double, volatility);
    QFETCH(RiskEnd, end);

    const RiskResult risk = simulate(plan, volatility);
    QCOMPARE(risk.End, end);
    QVERIFY(allFinite(risk));
    for (const NeededInstallment& needed : risk.Needed)
        QVERIFY(!needed.Reachable);
}

void TestRisk::pathsBoundedByLength_data()
{
    QTest::addColumn<std::int64_t>("periods");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("used");
    QTest::newRow("40 years monthly") << std::int64_t{480} << 10000 << 10000;
    QTest::newRow("at the bound") << std::int64_t{500} << 10000 << 10000;
    QTest::newRow("just past the bound") << std::int64_t{501} << 10000 << 9980;
    QTest::newRow("32767 yearly periods") << std::int64_t{32767} << 10000 << 152;
    QTest::newRow("longer than the bound") << std::int64_t{6'000'000} << 10000 << 1;
    QTest::newRow("no paths asked") << std::int64_t{10} << 0 << 1;
}

void TestRisk::pathsBoundedByLength()
{
    QFETCH(std::int64_t, periods);
    QFETCH(int, asked);
    QFETCH(int, used);
    QCOMPARE(RiskPathsFor(periods, asked), used);
}

void TestRisk::cancelAndProgress()
{
    RiskInput input;
    input.Plan = growthOf(10000, 0.05, 32767, 12);
    input.VolatilityPercent = 20;

    RiskProgress cancelledFirst;
    cancelledFirst.Cancel = true;
    const RiskResult none = SimulateRisk(input, &cancelledFirst);
    QCOMPARE(none.End, RiskEnd::Cancelled);
    QVERIFY(none.Rows.empty());

    // Cancelled from another thread once it has begun.
    RiskProgress progress;
    RiskResult result;
    std::thread worker([&] { result = SimulateRisk(input, &progress); });
    while (progress.Done.load() == 0)
        std::this_thread::yield();
    progress.Cancel = true;
    worker.join();
    QVERIFY(progress.Done.load() <= progress.Total.load());
    if (result.End != RiskEnd::Complete) // it may have finished first on a fast machine
        QCOMPARE(result.End, RiskEnd::Cancelled);

    RiskProgress whole;
    input.Plan = GrowthPlanOf(testing::WorkedExample());
    const RiskResult complete = SimulateRisk(input, &whole);
    QCOMPARE(complete.End, RiskEnd::Complete);
    QCOMPARE(whole.Total.load(), std::int64_t{DefaultRiskPaths} * 120);
    QCOMPARE(whole.Done.load(), whole.Total.load());
}

QTEST_APPLESS_MAIN(TestRisk)
#include "tst_risk.moc"
