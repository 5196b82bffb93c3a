// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The risk simulation: with no volatility the schedule to the yen; with
// volatility the mean against the schedule, a two-period plan against the
// exact percentiles of its lognormal, the needed installment simulated
// again, the same figures on any number of threads, and plans at the ends
// of every range. The draws: Philox against Random123's published answers,
// the normal quantile against the distribution function, the vector widths
// bit for bit, the fat-tailed shocks against Student's t. The markets: a
// crash against the deterministic schedule with its one factor; paired
// comparisons, histograms and first estimates; a table of figures pinned.

#include "Growth.h"
#include "Plans.h"
#include "Risk.h"
#include "RiskDraws.h"
#include "WorkedExample.h"

#include <QTest>

#include <Random123/philox.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <thread>

using namespace kc;

Q_DECLARE_METATYPE(kc::GrowthPlan)
Q_DECLARE_METATYPE(kc::RiskEnd)
Q_DECLARE_METATYPE(kc::RiskInput)
Q_DECLARE_METATYPE(kc::RiskModel)
Q_DECLARE_METATYPE(kc::RiskModelFailure)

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

    void philoxKnownAnswers_data();
    void philoxKnownAnswers();
    void shocksByCounter();
    void normalQuantileInvertsTheDistribution();
    void vectorWidthsGiveTheSameBits();
    void shocksAgainstTheirDistribution_data();
    void shocksAgainstTheirDistribution();
    void crashIsTheScheduleWithOneFactor_data();
    void crashIsTheScheduleWithOneFactor();
    void marketsThatCannotHold_data();
    void marketsThatCannotHold();
    void pairedDifferences();
    void pairedErrorAgainstTheSample();
    void histogramAgainstThePercentiles_data();
    void histogramAgainstThePercentiles();
    void firstEstimateIsTheFirstPaths();
    void threadsNeverChangeAMarket_data();
    void threadsNeverChangeAMarket();
    void pinnedFigures_data();
    void pinnedFigures();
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
    const RiskResult five = simulate(plan, 30, paths, std::nullopt, 8);
    QCOMPARE(one.End, RiskEnd::Complete);
    QCOMPARE(one.PathsUsed, paths);
    QVERIFY(one.Rows == two.Rows);
    QVERIFY(one.Rows == five.Rows);
    QCOMPARE(one.ReachTarget, two.ReachTarget);
    QCOMPARE(one.BelowPaidIn, two.BelowPaidIn);
    QVERIFY(one.Needed == two.Needed);
    QVERIFY(one.Needed == five.Needed);
    QCOMPARE(one.BeyondPaths, five.BeyondPaths);
    QCOMPARE(one.FinalBalances, five.FinalBalances);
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

namespace {

RiskInput inputOf(const GrowthPlan& plan, double volatility, int paths = DefaultRiskPaths, int threads = 2)
{
    RiskInput input;
    input.Plan = plan;
    input.VolatilityPercent = volatility;
    input.Paths = paths;
    input.Threads = threads;
    return input;
}

// Every figure of two results, those of the paths included.
void compareResults(const RiskResult& one, const RiskResult& other)
{
    QCOMPARE(one.End, other.End);
    QCOMPARE(one.PathsUsed, other.PathsUsed);
    QVERIFY(one.Rows == other.Rows);
    QCOMPARE(one.ReachTarget, other.ReachTarget);
    QCOMPARE(one.BelowPaidIn, other.BelowPaidIn);
    QVERIFY(one.Needed == other.Needed);
    QCOMPARE(one.BeyondPaths, other.BeyondPaths);
    QCOMPARE(one.Depleted, other.Depleted);
    QVERIFY(one.Lifespans == other.Lifespans);
    QCOMPARE(one.FinalBalances, other.FinalBalances);
    QCOMPARE(one.RunOut, other.RunOut);
}

// The density of Student's t with 4 degrees of freedom, 3/8 · (1 + t²/4)^(−5/2),
// integrated from 0 to x by Simpson's rule.
double studentFourBelow(double x)
{
    const int steps = 20000;
    const double h = x / steps;
    const auto f = [](double t) { return 0.375 * std::pow(1 + t * t / 4, -2.5); };
    double sum = f(0) + f(x);
    for (int i = 1; i < steps; ++i)
        sum += f(i * h) * (i % 2 != 0 ? 4 : 2);
    return 0.5 + sum * h / 3;
}

} // namespace

void TestRisk::philoxKnownAnswers_data()
{
    using Words = std::array<std::uint32_t, 4>;
    QTest::addColumn<Words>("counter");
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<Words>("expected");
    // Random123's published answers (kat_vectors, philox4x32 with 10 rounds).
    QTest::newRow("zeros") << Words{0, 0, 0, 0} << quint64{0} << Words{0x6627e8d5, 0xe169c58d, 0xbc57ac4c, 0x9b00dbd8};
    QTest::newRow("all ones") << Words{0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff} << ~quint64{0}
                              << Words{0x408f276d, 0x41c83b0e, 0xa20bc7c6, 0x6d5451fd};
    QTest::newRow("digits of pi") << Words{0x243f6a88, 0x85a308d3, 0x13198a2e, 0x03707344}
                                  << (quint64{0x299f31d0} << 32 | 0xa4093822)
                                  << Words{0xd16cfe09, 0x94fdcceb, 0x5001e420, 0x24126ea1};
}

void TestRisk::philoxKnownAnswers()
{
    using Words = std::array<std::uint32_t, 4>;
    QFETCH(Words, counter);
    QFETCH(quint64, seed);
    QFETCH(Words, expected);

    // The installed header itself.
    const r123::Philox4x32::ctr_type ctr{{counter[0], counter[1], counter[2], counter[3]}};
    const r123::Philox4x32::key_type key{{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)}};
    const auto direct = r123::Philox4x32()(ctr, key);
    for (std::size_t i = 0; i < 4; ++i)
        QCOMPARE(direct[i], expected[i]);
    // The simulation's words: counter {quad low, quad high, path, stream}, key the seed's halves.
    const std::uint64_t quad = std::uint64_t{counter[1]} << 32 | counter[0];
    QCOMPARE(RiskWords(seed, quad, counter[2], counter[3]), expected);
}

void TestRisk::shocksByCounter()
{
    // A path's shocks are the same drawn alone, in a block at any place, or
    // from another first path; the next path's and the next period's differ.
    const std::uint64_t seed = 77;
    for (int degrees : {0, 4, 7}) {
        std::vector<double> block(4 * 300);
        RiskShocks(seed, degrees, 5, 1000, 300, block.data());
        for (int j : {0, 1, 255, 256, 299})
            for (int s = 0; s < 4; ++s)
                QCOMPARE(std::bit_cast<std::uint64_t>(block[std::size_t(s * 300 + j)]),
                         std::bit_cast<std::uint64_t>(RiskShock(seed, degrees, 1000 + j, 20 + s)));
        // Many periods at once, for few paths and for more than a block.
        for (int count : {20, 300}) {
            std::vector<double> quads(std::size_t(3 * 4 * count));
            RiskShocksOfQuads(seed, degrees, 9, 3, 40, count, quads.data());
            for (int q = 0; q < 3; ++q)
                for (int s = 0; s < 4; ++s)
                    for (int j : {0, count / 2, count - 1})
                        QCOMPARE(std::bit_cast<std::uint64_t>(quads[std::size_t((4 * q + s) * count + j)]),
                                 std::bit_cast<std::uint64_t>(RiskShock(seed, degrees, 40 + j, 4 * (9 + q) + s)));
        }
        // The normal shock is the quantile of the word's uniform.
        if (degrees == 0)
            QCOMPARE(RiskShock(seed, 0, 1003, 22), NormalQuantile(RiskUniform(RiskWords(seed, 5, 1003)[2])));
    }
    QVERIFY(RiskShock(seed, 0, 0, 0) != RiskShock(seed, 0, 1, 0));
    QVERIFY(RiskShock(seed, 0, 0, 0) != RiskShock(seed, 0, 0, 1));
    QVERIFY(RiskShock(seed, 0, 0, 0) != RiskShock(seed + 1, 0, 0, 0));
    // The fat-tailed shock is the normal one stretched: the same sign.
    for (int k = 0; k < 64; ++k)
        QCOMPARE(RiskShock(seed, 4, 3, k) > 0, RiskShock(seed, 0, 3, k) > 0);
}

void TestRisk::normalQuantileInvertsTheDistribution()
{
    // Φ(z) for the quantile z of u gives u back, to a few parts in 10^15,
    // across both regions and their border, to the uniforms' very ends.
    std::vector<double> us{RiskUniform(0),
                           RiskUniform(1),
                           RiskUniform(0xffffffff),
                           1e-9,
                           1e-4,
                           0.01,
                           0.0749999,
                           0.075,
                           0.0750001,
                           0.2,
                           0.5,
                           0.7,
                           0.925,
                           0.9250001,
                           0.999,
                           1 - 1e-7};
    for (int i = 1; i < 1000; ++i)
        us.push_back(i / 1000.0);
    for (double u : us) {
        const double z = NormalQuantile(u);
        // The smaller tail from erfc, which keeps its digits there.
        const double tail = 0.5 * std::erfc(std::fabs(z) / std::sqrt(2.0));
        const double expected = u < 0.5 ? u : 1 - u;
        QVERIFY2(std::fabs(tail - expected) <= 1e-13 * expected,
                 qPrintable(QStringLiteral("u %1: z %2, Φ %3").arg(u, 0, 'g', 17).arg(z, 0, 'g', 17).arg(tail)));
        QCOMPARE(z < 0, u < 0.5);
    }
    QCOMPARE(NormalQuantile(0.5), 0.0);
    // The farthest shock the 32-bit uniforms give.
    QVERIFY(NormalQuantile(RiskUniform(0)) > -6.5 && NormalQuantile(RiskUniform(0)) < -6.2);
}

void TestRisk::vectorWidthsGiveTheSameBits()
{
    // SLEEF's deterministic functions: the same bits at every width this
    // processor has as in portable C, on ordinary, tiny, huge and odd values.
    std::vector<double> values;
    for (int i = -4000; i <= 4000; ++i)
        values.push_back(i * 0.0123456789);
    for (double v : {0.0, -0.0, 1e-300, 5e-324, 709.0, 709.8, 710.0, -745.0, -746.0, 1e300, 0.5, 1.0})
        values.push_back(v);
    const auto bitsOf = [](const std::vector<double>& v) {
        std::vector<std::uint64_t> bits;
        for (double x : v)
            bits.push_back(std::bit_cast<std::uint64_t>(x));
        return bits;
    };
    std::vector<double> positive;
    for (double v : values)
        positive.push_back(std::fabs(v) + 1e-300);
    std::vector<double> expPortable = values, logPortable = positive;
    RiskExpAt(1, expPortable.data(), int(expPortable.size()));
    RiskLogAt(1, logPortable.data(), int(logPortable.size()));
    // The growth factors e^(drift + sigma·z) in one pass: the exponentials of
    // the exponents formed apart.
    const double drift = 0.003, sigma = 0.04;
    std::vector<double> growthPortable;
    for (double v : values)
        growthPortable.push_back(drift + sigma * v);
    RiskExpAt(1, growthPortable.data(), int(growthPortable.size()));
    int widths = 0;
    for (int width : {1, 2, 4, 8}) {
        if (!RiskVectorWidthAvailable(width))
            continue;
        widths += width > 1 ? 1 : 0;
        std::vector<double> e = values, l = positive, g(values.size());
        // An odd count: the last values go through the padded copy.
        RiskExpAt(width, e.data(), int(e.size()));
        RiskLogAt(width, l.data(), int(l.size()));
        RiskGrowthAt(width, drift, sigma, values.data(), int(values.size()), g.data());
        QVERIFY2(bitsOf(e) == bitsOf(expPortable), qPrintable(QString::number(width)));
        QVERIFY2(bitsOf(l) == bitsOf(logPortable), qPrintable(QString::number(width)));
        QVERIFY2(bitsOf(g) == bitsOf(growthPortable), qPrintable(QString::number(width)));
    }
    QVERIFY(widths >= 1); // SSE2 at least, on every x86-64 processor
    // The shocks at every width: Philox's words and the normals by hand at
    // AVX-512, the portable loops elsewhere, each the one-path reference
    // (Random123's words, the quantile of their uniforms), also for a count
    // that fills no whole vector; the fat-tailed ones the same bits at each.
    const int paths = 300;
    std::vector<double> reference(4 * paths), fatReference(4 * paths);
    RiskShocksAt(1, 77, 5, 9, 1000, paths, fatReference.data());
    for (int width : {1, 2, 4, 8}) {
        if (!RiskVectorWidthAvailable(width))
            continue;
        std::vector<double> shocks(4 * paths), fat(4 * paths);
        RiskShocksAt(width, 77, 0, 9, 1000, paths, shocks.data());
        RiskShocksAt(width, 77, 5, 9, 1000, paths, fat.data());
        for (int j = 0; j < paths; ++j) {
            const auto words = RiskWords(77, 9, std::uint32_t(1000 + j));
            for (int s = 0; s < 4; ++s) {
                const std::size_t at = std::size_t(s * paths + j);
                QCOMPARE(std::bit_cast<std::uint64_t>(shocks[at]),
                         std::bit_cast<std::uint64_t>(NormalQuantile(RiskUniform(words[std::size_t(s)]))));
                QCOMPARE(std::bit_cast<std::uint64_t>(fat[at]), std::bit_cast<std::uint64_t>(fatReference[at]));
            }
        }
    }
    // And against the standard library: SLEEF within one unit in the last
    // place, the library within about half of one.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (std::isfinite(expPortable[i]) && expPortable[i] > 1e-300)
            QVERIFY(std::fabs(expPortable[i] - std::exp(values[i])) <= 4.5e-16 * expPortable[i]);
}

void TestRisk::shocksAgainstTheirDistribution_data()
{
    QTest::addColumn<int>("degrees");
    QTest::newRow("normal") << 0;
    QTest::newRow("t, 4 degrees") << 4;
    QTest::newRow("t, 5 degrees (odd)") << 5;
    QTest::newRow("t, 12 degrees") << 12;
}

void TestRisk::shocksAgainstTheirDistribution()
{
    QFETCH(int, degrees);

    // 200,000 shocks: 50,000 paths over four periods.
    const int paths = 50000;
    std::vector<double> z(4 * paths);
    RiskShocks(DefaultRiskSeed, degrees, 7, 0, paths, z.data());
    const double n = z.size();
    double sum = 0, squares = 0, fourth = 0;
    int beyondThree = 0;
    for (double x : z) {
        sum += x;
        squares += x * x;
        fourth += x * x * x * x;
        beyondThree += std::fabs(x) > 3 ? 1 : 0;
    }
    // Mean 0 and variance 1 in both models: the t is scaled by √((ν − 2)/ν).
    const double mean = sum / n, variance = squares / n - mean * mean;
    QVERIFY2(std::fabs(mean) <= 4 / std::sqrt(n), qPrintable(QString::number(mean)));
    // The variance's standard error from the kurtosis, 3 + 6/(ν − 4); at ν = 4
    // the fourth moment is infinite and the sample's own stands in.
    const double kurtosis = degrees == 0 ? 3.0 : degrees > 4 ? 3 + 6.0 / (degrees - 4) : fourth / n;
    QVERIFY2(std::fabs(variance - 1) <= 4 * std::sqrt((kurtosis - 1) / n), qPrintable(QString::number(variance)));
    // The share beyond three standard deviations: 0.27 % for the normal,
    // 2P(T > 3·√2) = 1.39 % for t with 4 degrees.
    double expected = std::erfc(3 / std::sqrt(2.0));
    if (degrees == 4)
        expected = 2 * (1 - studentFourBelow(3 * std::sqrt(2.0)));
    if (degrees == 0 || degrees == 4) {
        const double share = beyondThree / n;
        QVERIFY2(std::fabs(share - expected) <= 4 * std::sqrt(expected * (1 - expected) / n),
                 qPrintable(QStringLiteral("%1 against %2").arg(share).arg(expected)));
    } else {
        QVERIFY(beyondThree / n > std::erfc(3 / std::sqrt(2.0))); // fatter than the normal's
    }
}

void TestRisk::crashIsTheScheduleWithOneFactor_data()
{
    QTest::addColumn<GrowthPlan>("plan");
    QTest::addColumn<double>("crash");
    QTest::addColumn<int>("year");
    QTest::addColumn<std::int64_t>("step"); // the period whose factor falls
    QTest::addColumn<RiskModel>("model");

    QTest::newRow("monthly 10 years, 30 % in year 3")
        << growthOf(10000, 0.05, 10, 12) << 30.0 << 3 << std::int64_t{24} << RiskModel::Lognormal;
    QTest::newRow("yearly 20 years, 50 % by default: the last year")
        << growthOf(100000, 0.04, 20, 1) << 50.0 << 0 << std::int64_t{19} << RiskModel::Lognormal;
    QTest::newRow("quarterly, fat tails, 10 % in the second year")
        << growthOf(30000, 0.03, 15, 4) << 10.0 << 2 << std::int64_t{4} << RiskModel::FatTails;
    // The balance at the start of the first year is empty: nothing falls.
    QTest::newRow("monthly, 50 % in the first year")
        << growthOf(10000, 0.05, 10, 12) << 50.0 << 1 << std::int64_t{0} << RiskModel::Lognormal;
}

void TestRisk::crashIsTheScheduleWithOneFactor()
{
    QFETCH(GrowthPlan, plan);
    QFETCH(double, crash);
    QFETCH(int, year);
    QFETCH(std::int64_t, step);
    QFETCH(RiskModel, model);

    RiskInput input = inputOf(plan, 0, 300);
    input.CrashPercent = crash;
    input.CrashYear = year;
    input.Model = model;
    const RiskResult risk = SimulateRisk(input);
    QCOMPARE(risk.End, RiskEnd::Complete);
    QCOMPARE(risk.CrashYear, int(step / plan.PerYear + 1));
    // The deterministic recursion with the one factor, in long double.
    const long double growth = 1 + static_cast<long double>(plan.RatePerPeriod);
    long double balance = 0;
    std::size_t row = 0;
    for (std::int64_t k = 0; k < std::int64_t{plan.PerYear} * plan.YearHalves / 2; ++k) {
        balance = balance * growth * (k == step ? 1 - crash / 100 : 1) + plan.Installment();
        if ((k + 1) % plan.PerYear != 0)
            continue;
        const RiskRow& band = risk.Rows[row++];
        for (const RiskAmount& amount : band.Percentiles)
            QVERIFY2(std::fabs(static_cast<double>(amount.Yen - balance)) <= 1,
                     qPrintable(QStringLiteral("row %1: %2 against %3")
                                    .arg(row)
                                    .arg(amount.Yen)
                                    .arg(static_cast<double>(balance), 0, 'f', 1)));
        QCOMPARE(band.Mean, band.Percentiles[2]);
    }
    QCOMPARE(row, risk.Rows.size());
    // No path escapes the crash: the schedule's final balance is out of
    // reach, unless the crash fell on an empty balance.
    QCOMPARE(risk.ReachTarget.Percent, step == 0 ? 100.0 : 0.0);
}

void TestRisk::marketsThatCannotHold_data()
{
    QTest::addColumn<RiskInput>("input");
    QTest::addColumn<RiskModelFailure>("failure");

    const RiskInput fine = inputOf(GrowthPlanOf(testing::WorkedExample()), 15, 100);
    RiskInput input = fine;
    input.ModelVersion = 1;
    QTest::newRow("another version of the model") << input << RiskModelFailure::OtherVersion;
    input = fine;
    input.Model = RiskModel::FatTails;
    input.Degrees = 2;
    QTest::newRow("2 degrees: no variance") << input << RiskModelFailure::BadDegrees;
    input.Degrees = MaxFatTailsDegrees + 1;
    QTest::newRow("too many degrees") << input << RiskModelFailure::BadDegrees;
    input = fine;
    input.CrashPercent = 100;
    QTest::newRow("a crash of everything") << input << RiskModelFailure::BadCrash;
    input.CrashPercent = -5;
    QTest::newRow("a crash upward") << input << RiskModelFailure::BadCrash;
    input.CrashPercent = std::nan("");
    QTest::newRow("a crash not a number") << input << RiskModelFailure::BadCrash;
    input.CrashPercent = 20;
    input.CrashYear = 11;
    QTest::newRow("a crash after the plan") << input << RiskModelFailure::CrashYearBeyond;
    input.CrashYear = -1;
    QTest::newRow("a crash before the plan") << input << RiskModelFailure::CrashYearBeyond;
}

void TestRisk::marketsThatCannotHold()
{
    QFETCH(RiskInput, input);
    QFETCH(RiskModelFailure, failure);

    const RiskResult risk = SimulateRisk(input);
    QCOMPARE(risk.End, RiskEnd::BadConditions);
    QCOMPARE(risk.ModelFailure, failure);
    QCOMPARE(risk.Failure, LifeFailure::None);
    QVERIFY(risk.Rows.empty());
    // The last year of the plan is a year a crash may fall in.
    if (failure == RiskModelFailure::CrashYearBeyond && input.CrashYear > 0) {
        input.CrashYear -= 1;
        QCOMPARE(SimulateRisk(input).End, RiskEnd::Complete);
    }
}

void TestRisk::pairedDifferences()
{
    const GrowthPlan plan = growthOf(10000, 0.05, 10, 12);
    RiskInput base = inputOf(plan, 15, 3000);
    base.Target = 1552823;
    RiskInput more = base;
    more.Plan = growthOf(10400, 0.05, 10, 12);
    more.Seed = 999; // the plan's seed is used: the same market
    RiskInput riskier = base;
    riskier.VolatilityPercent = 25;
    const RiskComparison c = CompareRisk(base, {base, more, riskier, base});
    QCOMPARE(c.End, RiskEnd::Complete);
    QCOMPARE(c.Results.size(), std::size_t(1 + MaxRiskPins)); // the fourth pin is left out
    QCOMPARE(c.Pins.size(), std::size_t(MaxRiskPins));
    // Each result is that plan's own simulation on the plan's seed.
    compareResults(c.Results[0], SimulateRisk(base));
    RiskInput moreOnBase = more;
    moreOnBase.Seed = base.Seed;
    compareResults(c.Results[2], SimulateRisk(moreOnBase));

    // The plan against itself: nothing, exactly.
    QCOMPARE(c.Pins[0].ReachTarget, (RiskDifference{0, 0}));
    QCOMPARE(c.Pins[0].BelowPaidIn, (RiskDifference{0, 0}));
    // A larger installment reaches on every path the plan reaches on, so
    // each path's difference is 0 or 1: a variance of d(1 − d).
    const double d = (c.Results[2].ReachTarget.Percent - c.Results[0].ReachTarget.Percent) / 100;
    QVERIFY(d > 0);
    QVERIFY(std::fabs(c.Pins[1].ReachTarget.Points - d * 100) < 1e-9);
    QVERIFY(std::fabs(c.Pins[1].ReachTarget.StandardError - std::sqrt(d * (1 - d) / 3000) * 100) < 1e-9);
    // Paired on the same market, the riskier plan's difference is known
    // better than that of two separate samples.
    const RiskDifference& r = c.Pins[2].ReachTarget;
    QVERIFY(std::fabs(r.Points - (c.Results[3].ReachTarget.Percent - c.Results[0].ReachTarget.Percent)) < 1e-9);
    const double separate = std::hypot(c.Results[3].ReachTarget.StandardError, c.Results[0].ReachTarget.StandardError);
    QVERIFY2(r.StandardError > 0 && r.StandardError < separate,
             qPrintable(QStringLiteral("%1 against %2").arg(r.StandardError).arg(separate)));
}

void TestRisk::pairedErrorAgainstTheSample()
{
    // Forty markets of 500 paths: the spread of the pin's difference between
    // them is the standard error each reports, within what forty samples tell.
    const GrowthPlan plan = growthOf(10000, 0.05, 10, 12);
    std::vector<double> points;
    double errors = 0;
    for (int seed = 0; seed < 40; ++seed) {
        RiskInput base = inputOf(plan, 15, 500);
        base.Seed = 1000 + seed;
        RiskInput riskier = base;
        riskier.VolatilityPercent = 25;
        const RiskComparison c = CompareRisk(base, {riskier});
        points.push_back(c.Pins[0].ReachTarget.Points);
        errors += c.Pins[0].ReachTarget.StandardError;
    }
    double mean = 0;
    for (double p : points)
        mean += p / points.size();
    double variance = 0;
    for (double p : points)
        variance += (p - mean) * (p - mean) / (points.size() - 1);
    const double ratio = std::sqrt(variance) / (errors / points.size());
    QVERIFY2(ratio > 0.65 && ratio < 1.5, qPrintable(QString::number(ratio)));
}

void TestRisk::histogramAgainstThePercentiles_data()
{
    QTest::addColumn<RiskInput>("input");
    QTest::newRow("monthly 20 years, 20 %") << inputOf(growthOf(30000, 0.05, 20, 12), 20);
    RiskInput fat = inputOf(GrowthPlanOf(testing::WorkedExample()), 30, 4000);
    fat.Model = RiskModel::FatTails;
    QTest::newRow("fat tails, 30 %") << fat;
    QTest::newRow("twenty paths") << inputOf(growthOf(10000, 0.05, 10, 12), 30, 20);
    QTest::newRow("no volatility: one bin") << inputOf(growthOf(10000, 0.05, 10, 12), 0, 100);
}

void TestRisk::histogramAgainstThePercentiles()
{
    QFETCH(RiskInput, input);

    const RiskResult risk = SimulateRisk(input);
    const RiskHistogram& h = risk.FinalBalances;
    const RiskRow& last = risk.Rows.back();
    const int n = risk.PathsUsed;
    QCOMPARE(int(h.Counts.size()), RiskHistogramBins);
    int total = h.Under + h.Over;
    for (int c : h.Counts)
        total += c;
    QCOMPARE(total, n);
    // By nearest rank: fewer than 1 % below the 1st percentile, at most 1 % above the 99th.
    QVERIFY2(h.Under < 0.01 * n && h.Over <= 0.01 * n, qPrintable(QStringLiteral("%1, %2").arg(h.Under).arg(h.Over)));
    QVERIFY(h.Low.Yen <= last.Percentiles[0].Yen && last.Percentiles[4].Yen <= h.High.Yen);
    // Each percentile's bin: the paths up to it are at least its share, those
    // in the bins below it fewer.
    const double width = double(h.High.Yen - h.Low.Yen) / RiskHistogramBins;
    for (std::size_t k = 0; k < RiskPercentiles.size(); ++k) {
        const std::int64_t value = last.Percentiles[k].Yen;
        const int bin = width > 0 ? std::min(RiskHistogramBins - 1, int((value - h.Low.Yen) / width)) : 0;
        int below = h.Under;
        for (int b = 0; b < bin; ++b)
            below += h.Counts[std::size_t(b)];
        const int through = below + h.Counts[std::size_t(bin)];
        QVERIFY2(
            through >= RiskPercentiles[k] / 100.0 * n && below < RiskPercentiles[k] / 100.0 * n,
            qPrintable(QStringLiteral("%1 %: %2 below, %3 through").arg(RiskPercentiles[k]).arg(below).arg(through)));
    }
    if (input.VolatilityPercent == 0)
        QCOMPARE(h.Counts[0], n);
}

void TestRisk::firstEstimateIsTheFirstPaths()
{
    RiskInput input = inputOf(growthOf(30000, 0.05, 30, 12), 20);
    input.Target = 30000000;
    const RiskResult first = EstimateRisk(input);
    QVERIFY(first.FirstEstimate);
    QCOMPARE(first.PathsUsed, RiskFirstEstimatePaths);
    // The first thousand paths of the full run, as a run of a thousand draws them.
    RiskInput thousand = input;
    thousand.Paths = RiskFirstEstimatePaths;
    compareResults(first, SimulateRisk(thousand));
    // The refined figures are the full run's, which is not the estimate.
    const RiskResult full = SimulateRisk(input);
    QVERIFY(!full.FirstEstimate);
    QCOMPARE(full.PathsUsed, DefaultRiskPaths);
    QVERIFY(full.Rows != first.Rows);
    // The estimate lies near the full run.
    QVERIFY(std::fabs(full.ReachTarget.Percent - first.ReachTarget.Percent) <= 4 * first.ReachTarget.StandardError);
    // Fewer paths asked than the estimate's: those.
    thousand.Paths = 300;
    QCOMPARE(EstimateRisk(thousand).PathsUsed, 300);
}

void TestRisk::threadsNeverChangeAMarket_data()
{
    QTest::addColumn<RiskInput>("input");
    RiskInput fat = inputOf(GrowthPlanOf(testing::WorkedExample()), 25, 1234);
    fat.Model = RiskModel::FatTails;
    fat.Degrees = 5;
    QTest::newRow("fat tails, 5 degrees") << fat;
    RiskInput crash = inputOf(growthOf(30000, 0.05, 25, 12), 15, 777);
    crash.CrashPercent = 35;
    QTest::newRow("a crash") << crash;
    fat.CrashPercent = 20;
    fat.CrashYear = 2;
    QTest::newRow("fat tails and a crash") << fat;
}

void TestRisk::threadsNeverChangeAMarket()
{
    QFETCH(RiskInput, input);
    input.Threads = 1;
    const RiskResult one = SimulateRisk(input);
    QCOMPARE(one.End, RiskEnd::Complete);
    for (int threads : {2, 8}) {
        input.Threads = threads;
        compareResults(one, SimulateRisk(input));
    }
}

void TestRisk::pinnedFigures_data()
{
    QTest::addColumn<RiskInput>("input");
    QTest::addColumn<std::int64_t>("median");
    QTest::addColumn<std::int64_t>("mean");
    QTest::addColumn<double>("reach");
    QTest::addColumn<std::int64_t>("needed");

    // Figures of this version of the model (RiskModelVersion 2): a change of
    // any bit of the draws or the arithmetic shows here.
    const GrowthPlan plan = GrowthPlanOf(testing::WorkedExample());
    RiskInput input = inputOf(plan, 15, 2000);
    QTest::newRow("lognormal") << input << std::int64_t{1492425} << std::int64_t{1573712} << 44.45
                               << std::int64_t{10404};
    input.Model = RiskModel::FatTails;
    QTest::newRow("fat tails") << input << std::int64_t{1482758} << std::int64_t{1571229} << 43.55
                               << std::int64_t{10471};
    input.Model = RiskModel::Lognormal;
    input.CrashPercent = 40;
    QTest::newRow("a crash") << input << std::int64_t{943664} << std::int64_t{993291} << 4.85 << std::int64_t{16442};
    input.CrashPercent = 0;
    input.Seed = 1;
    QTest::newRow("seed 1") << input << std::int64_t{1462832} << std::int64_t{1542769} << 40.95 << std::int64_t{10612};
}

void TestRisk::pinnedFigures()
{
    QFETCH(RiskInput, input);
    QFETCH(std::int64_t, median);
    QFETCH(std::int64_t, mean);
    QFETCH(double, reach);
    QFETCH(std::int64_t, needed);

    const RiskResult risk = SimulateRisk(input);
    QCOMPARE(risk.ModelVersion, RiskModelVersion);
    QCOMPARE(risk.Seed, input.Seed);
    QCOMPARE(risk.Model, input.Model);
    QCOMPARE(risk.PathsUsed, input.Paths);
    QCOMPARE(risk.Rows.back().Percentiles[2].Yen, median);
    QCOMPARE(risk.Rows.back().Mean.Yen, mean);
    QCOMPARE(risk.ReachTarget.Percent, reach);
    QCOMPARE(risk.Needed[0].Yen, needed);
    // The very first shock, to the bit.
    QCOMPARE(RiskShock(DefaultRiskSeed, 0, 0, 0), 0x1.974114bf1eeafp-3);
}

QTEST_APPLESS_MAIN(TestRisk)
#include "tst_risk.moc"
