// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// FV, PMT and RATE: worked values, precision where cancellation threatens,
// the failures, and the rate search over a grid of plans.

#include "CalcError.h"
#include "TimeValue.h"

#include <QTest>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

using namespace kc;

using Call = std::function<double()>;
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(kc::Failure)

namespace {

// ((1 + r)^n - 1) / r in long double, eleven bits more than the code under
// test: enough to judge a root to 1e-10.
long double annuity(long double r, long double n)
{
    return r == 0 ? n : std::expm1l(n * std::log1pl(r)) / r;
}

// Whether the exact root of save * annuity(r) = final lies within
// 1e-10 relative plus 1e-15 absolute of `rate`. The annuity is monotonic
// in r, so `final` must lie between its values at the two ends.
bool holdsRoot(double rate, long double save, long double final, long double n)
{
    const long double tolerance = std::fabs(static_cast<long double>(rate)) * 1e-10L + 1e-15L;
    const long double lo = std::max(static_cast<long double>(rate) - tolerance, -1.0L);
    const long double hi = static_cast<long double>(rate) + tolerance;
    const long double a = save * annuity(lo, n);
    const long double b = save * annuity(hi, n);
    return std::min(a, b) <= final && final <= std::max(a, b);
}

std::optional<Failure> failureOf(const Call& call)
{
    try {
        call();
    } catch (const CalcError& error) {
        return error.kind();
    }
    return std::nullopt;
}

QByteArray plan(double rate, double periods, double save, double final)
{
    return QByteArray("r=") + QByteArray::number(rate, 'g', 17) + " n=" + QByteArray::number(periods) +
        " S=" + QByteArray::number(save, 'g', 17) + " F=" + QByteArray::number(final, 'g', 17);
}

} // namespace

class TestTimeValue : public QObject {
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void exactZeroRate_data();
    void exactZeroRate();
    void failures_data();
    void failures();
    void rateRecoversPlans_data();
    void rateRecoversPlans();
    void rateExtremes_data();
    void rateExtremes();
    void futureValuesAreFV();
};

void TestTimeValue::values_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("relativeTolerance");

    QTest::newRow("FV 10000 a month at 5% for 10 years")
        << Call([] { return FV(0.05 / 12, 120, -10000); }) << 1552822.7944566793 << 1e-15;
    QTest::newRow("FV at rate 0 is exact") << Call([] { return FV(0, 120, -10000); }) << 1200000.0 << 0.0;
    QTest::newRow("FV over 2.5 periods") << Call([] { return FV(0.05, 2.5, -10000); }) << 25945.264389409144 << 1e-15;
    QTest::newRow("FV of a present value alone")
        << Call([] { return FV(0.05, 10, 0, -1000); }) << 1628.8946267774414 << 1e-15;
    // pow(1 + r, n) - 1 is about 100 yen off here.
    QTest::newRow("FV at 1e-12 a period") << Call([] { return FV(1e-12, 120, -10000); }) << 1200000.0000714 << 1e-15;
    QTest::newRow("FV at 1e-12 over 32767 periods")
        << Call([] { return FV(1e-12, 32767, -1e8); }) << 3276700053682.1767 << 1e-14;
    QTest::newRow("FV at rate -1 keeps the last payment") << Call([] { return FV(-1, 3, -10000); }) << 10000.0 << 0.0;
    QTest::newRow("FV with a negative base, whole periods") << Call([] { return FV(-1.5, 3, -1); }) << 0.75 << 1e-15;
    // (1 + r)^2 - 1 = r (r + 2): squaring first loses half the digits.
    QTest::newRow("FV with a base near -1, squared")
        << Call([] { return FV(-2.0 - 0x1p-30, 2, -1); }) << -0x1p-30 << 1e-14;

    QTest::newRow("PMT for 1000000 in 10 years at 5%")
        << Call([] { return PMT(0.05 / 12, 120, 0, 1000000); }) << -6439.8848572408566 << 1e-15;
    QTest::newRow("PMT at rate 0 is exact") << Call([] { return PMT(0, 120, 0, 1200000); }) << -10000.0 << 0.0;
    QTest::newRow("PMT of a loan of 200000 over 30 years")
        << Call([] { return PMT(0.05 / 12, 360, 200000); }) << -1073.643246024278 << 1e-15;
    QTest::newRow("PMT at 1e-12 a period")
        << Call([] { return PMT(1e-12, 120, 0, 1200000); }) << -9999.999999405 << 1e-15;

    QTest::newRow("RATE reaching 1552823 with 10000 over 120 periods")
        << Call([] { return RATE(120, -10000, 1552823); }) << 0.0041666687284281927 << 1e-14;
    QTest::newRow("RATE reaching 1000000: negative")
        << Call([] { return RATE(120, -10000, 1000000); }) << -0.003160117732646782 << 1e-14;
    QTest::newRow("SavingsRate reaching 1552823")
        << Call([] { return SavingsRate(120, Currency::fromYen(10000), 1552823); }) << 0.0041666687284281927 << 1e-14;
}

void TestTimeValue::values()
{
    QFETCH(Call, call);
    QFETCH(double, expected);
    QFETCH(double, relativeTolerance);

    const double actual = call();
    QVERIFY2(std::fabs(actual - expected) <= relativeTolerance * std::fabs(expected),
             QByteArray::number(actual, 'g', 17).constData());
}

void TestTimeValue::exactZeroRate_data()
{
    QTest::addColumn<int>("periods");
    QTest::addColumn<qint64>("saveRaw");
    QTest::addColumn<int>("remoney");

    QTest::newRow("120 x 10000 = 1200000") << 120 << qint64(100000000) << 1200000;
    // 1234.5678 has no double; the fixed-point amounts still decide exactly.
    QTest::newRow("10000 x 1234.5678 = 12345678") << 10000 << qint64(12345678) << 12345678;
    QTest::newRow("paid in and held negative") << 12 << qint64(-100000000) << -120000;
    QTest::newRow("negative periods") << -12 << qint64(100000000) << -120000;
}

void TestTimeValue::exactZeroRate()
{
    QFETCH(int, periods);
    QFETCH(qint64, saveRaw);
    QFETCH(int, remoney);

    detail::RateTrace trace;
    const double rate = detail::SavingsRate(static_cast<Int16>(periods), Currency::fromRaw(saveRaw), remoney, trace);
    QCOMPARE(rate, 0.0);
    QCOMPARE(trace.iterations, 0);
    QCOMPARE(RATE(periods, -CurrencyToDouble(Currency::fromRaw(saveRaw)), remoney) + 1.0, 1.0);
}

void TestTimeValue::failures_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<Failure>("failure");

    const auto none = Failure::NoResult;
    const auto overflow = Failure::Overflow;
    const auto any = Failure::RateNotDetermined;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const auto yen = [](std::int64_t amount) { return Currency::fromYen(amount); };

    QTest::newRow("FV: negative base, fractional periods") << Call([] { return FV(-1.5, 2.5, -1); }) << none;
    QTest::newRow("FV: zero base, negative periods") << Call([] { return FV(-1, -2, -1); }) << overflow;
    QTest::newRow("FV: power beyond the double range") << Call([] { return FV(1, 1100, -1); }) << overflow;
    QTest::newRow("FV: amount beyond the double range") << Call([] { return FV(0.01, 10, -1e308); }) << overflow;
    QTest::newRow("FV: NaN rate") << Call([nan] { return FV(nan, 10, -1); }) << none;
    QTest::newRow("FV: infinite payment") << Call([inf] { return FV(0.01, 10, -inf); }) << none;

    QTest::newRow("PMT: 0 periods") << Call([] { return PMT(0.05, 0, 0, 1000000); }) << none;
    QTest::newRow("PMT: 0 periods at rate 0") << Call([] { return PMT(0, 0, 0, 1000000); }) << none;
    QTest::newRow("PMT: growth of exactly 1 at rate -2") << Call([] { return PMT(-2, 2, 0, 100); }) << none;
    QTest::newRow("PMT: power beyond the double range") << Call([] { return PMT(1, 1100, 1, 0); }) << overflow;
    QTest::newRow("PMT: NaN final amount") << Call([nan] { return PMT(0.01, 10, 0, nan); }) << none;

    QTest::newRow("RATE: final equal to the installment") << Call([] { return RATE(120, -10000, 10000); }) << none;
    QTest::newRow("RATE: final below the installment") << Call([] { return RATE(120, -10000, 5000); }) << none;
    QTest::newRow("RATE: final of the other sign") << Call([] { return RATE(120, -10000, -5); }) << none;
    QTest::newRow("RATE: no periods") << Call([] { return RATE(0, -10000, 5); }) << none;
    QTest::newRow("RATE: no periods, nothing at the end") << Call([] { return RATE(0, -10000, 0); }) << any;
    QTest::newRow("RATE: no installment") << Call([] { return RATE(120, 0, 5); }) << none;
    QTest::newRow("RATE: one period, another final") << Call([] { return RATE(1, -10000, 10001); }) << none;
    QTest::newRow("RATE: one period, final equal") << Call([] { return RATE(1, -10000, 10000); }) << any;
    QTest::newRow("RATE: negative periods, final of the same sign")
        << Call([] { return RATE(-12, -10000, 5000); }) << none;
    QTest::newRow("RATE: half a period, final above the installment")
        << Call([] { return RATE(0.5, -10000, 20000); }) << none;
    QTest::newRow("RATE: root beyond the double range") << Call([] { return RATE(2, -1e-300, 1e300); }) << overflow;
    QTest::newRow("RATE: NaN periods") << Call([nan] { return RATE(nan, -10000, 20000); }) << none;

    QTest::newRow("SavingsRate: no periods") << Call([=] { return SavingsRate(0, yen(10000), 1000000); }) << none;
    QTest::newRow("SavingsRate: no periods, nothing at the end")
        << Call([=] { return SavingsRate(0, yen(10000), 0); }) << any;
    QTest::newRow("SavingsRate: installment 0") << Call([=] { return SavingsRate(120, yen(0), 1000000); }) << none;
    QTest::newRow("SavingsRate: installment 0, nothing at the end")
        << Call([=] { return SavingsRate(120, yen(0), 0); }) << any;
    QTest::newRow("SavingsRate: final equal to the installment")
        << Call([=] { return SavingsRate(120, yen(10000), 10000); }) << none;
    QTest::newRow("SavingsRate: installment a ten-thousandth above the final")
        << Call([] { return SavingsRate(2, Currency::fromRaw(100000001), 10000); }) << none;
    QTest::newRow("SavingsRate: one period, final equal")
        << Call([=] { return SavingsRate(1, yen(10000), 10000); }) << any;
    QTest::newRow("SavingsRate: one period, 1 yen more")
        << Call([=] { return SavingsRate(1, yen(10000), 10001); }) << none;
    QTest::newRow("SavingsRate: negative periods, final of the same sign")
        << Call([=] { return SavingsRate(-12, yen(10000), 5000); }) << none;
    QTest::newRow("SavingsRate: installment paid out, final held")
        << Call([=] { return SavingsRate(12, yen(-10000), 130000); }) << none;
}

void TestTimeValue::failures()
{
    QFETCH(Call, call);
    QFETCH(Failure, failure);

    const std::optional<Failure> actual = failureOf(call);
    QVERIFY2(actual.has_value(), "no failure");
    QCOMPARE(*actual, failure);
}

// The round trip: F = FV(r, n, -S) over a grid of yearly rates, periods per
// year and numbers of periods; RATE must give back the root of that F, and
// SavingsRate the root of F rounded to whole yen, each within 1e-10 (plus
// 1e-15 absolute) and within the step limit.
void TestTimeValue::rateRecoversPlans_data()
{
    QTest::addColumn<double>("save");
    QTest::newRow("installment 1 yen") << 1.0;
    QTest::newRow("installment 10000 yen") << 10000.0;
    QTest::newRow("installment 123456.7891 yen") << 123456.7891;
    QTest::newRow("installment 100000000 yen") << 1e8;
}

void TestTimeValue::rateRecoversPlans()
{
    QFETCH(double, save);
    const Currency saveAmount = DoubleToCurrency(save);
    const long double exactSave = static_cast<long double>(saveAmount.raw) / Currency::Scale;

    const double yearlyRates[] = {-0.5, -0.2, -0.05, -0.001, 0.0, 0.0001, 0.01, 0.05, 0.3, 1.0, 3.0};
    const int perYear[] = {1, 2, 3, 4, 6, 12};
    const int periodCounts[] = {2, 3, 4, 7, 12, 60, 120, 600, 1200, 9999, 30000, 32766, 32767, -1, -12, -32768};
    int solved = 0;
    int savingsSolved = 0;
    for (double yearly : yearlyRates) {
        for (int p : perYear) {
            for (int n : periodCounts) {
                const double r = yearly / p;
                double final = 0.0;
                try {
                    final = FV(r, n, -save);
                } catch (const CalcError&) {
                    continue; // beyond the double range: no plan to recover
                }
                detail::RateTrace trace;
                const double rate = detail::RATE(n, -save, final, trace);
                QVERIFY2(trace.converged && trace.iterations <= detail::MaxRateIterations,
                         plan(r, n, save, final).constData());
                QVERIFY2(holdsRoot(rate, save, final, n),
                         (plan(r, n, save, final) + " got " + QByteArray::number(rate, 'g', 17)).constData());
                QVERIFY2(std::fabs(rate - r) <= 1e-9 * std::fabs(r) + 1e-14, plan(r, n, save, final).constData());
                ++solved;

                if (std::fabs(final) > std::numeric_limits<Int32>::max())
                    continue;
                const Int32 remoney = DoubleToInt32(final);
                const std::int64_t remoneyRaw = std::int64_t(remoney) * Currency::Scale;
                const bool rootExists = n >= 2 ? remoneyRaw > saveAmount.raw : remoney < 0;
                if (!rootExists) {
                    QVERIFY2(failureOf([&] { return SavingsRate(Int16(n), saveAmount, remoney); }) == Failure::NoResult,
                             plan(r, n, save, remoney).constData());
                    continue;
                }
                const double savings = detail::SavingsRate(Int16(n), saveAmount, remoney, trace);
                QVERIFY2(trace.converged && trace.iterations <= detail::MaxRateIterations,
                         plan(r, n, save, remoney).constData());
                QVERIFY2(holdsRoot(savings, exactSave, remoney, n),
                         (plan(r, n, save, remoney) + " got " + QByteArray::number(savings, 'g', 17)).constData());
                ++savingsSolved;
            }
        }
    }
    // Most of the grid stays in range; a grid that silently emptied would prove nothing.
    QVERIFY(solved > 800);
    QVERIFY(savingsSolved > 200);
}

// Plans at the edges of the rate search, F computed in long double.
void TestTimeValue::rateExtremes_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("periods");

    QTest::newRow("tiny root 1e-12, 2 periods") << 1e-12 << 2.0;
    QTest::newRow("tiny root 1e-12, 120 periods") << 1e-12 << 120.0;
    QTest::newRow("tiny root 1e-12, 32767 periods") << 1e-12 << 32767.0;
    QTest::newRow("tiny root -1e-12, 2 periods") << -1e-12 << 2.0;
    QTest::newRow("tiny root -1e-12, 32767 periods") << -1e-12 << 32767.0;
    QTest::newRow("tiny root 1e-12, -12 periods") << 1e-12 << -12.0;
    QTest::newRow("rate 1e6, 2 periods") << 1e6 << 2.0;
    QTest::newRow("rate 1e6, 3 periods") << 1e6 << 3.0;
    QTest::newRow("rate 1e6, 50 periods") << 1e6 << 50.0;
    QTest::newRow("rate 1e6, -5 periods") << 1e6 << -5.0;
    QTest::newRow("rate 0.02, 32767 periods") << 0.02 << 32767.0;
    QTest::newRow("1 + r = 1e-12, 2 periods") << -1.0 + 1e-12 << 2.0;
    QTest::newRow("1 + r = 1e-9, 32767 periods") << -1.0 + 1e-9 << 32767.0;
    QTest::newRow("rate 0.5, -32768 periods") << 0.5 << -32768.0;
    QTest::newRow("rate -0.01, -32768 periods") << -0.01 << -32768.0;
    QTest::newRow("2.5 periods") << 0.05 << 2.5;
    QTest::newRow("half a period") << 0.05 << 0.5;
    QTest::newRow("half a period, negative rate") << -0.3 << 0.5;
    QTest::newRow("-0.5 periods") << 0.05 << -0.5;
}

void TestTimeValue::rateExtremes()
{
    QFETCH(double, rate);
    QFETCH(double, periods);

    const long double save = 10000;
    const double final = static_cast<double>(save * annuity(rate, periods));
    QVERIFY(std::isfinite(final));
    detail::RateTrace trace;
    const double actual = detail::RATE(periods, -10000, final, trace);
    QVERIFY(trace.converged);
    QVERIFY2(holdsRoot(actual, save, final, periods), QByteArray::number(actual, 'g', 17));
    QVERIFY2(std::fabs(actual - rate) <= 1e-10 * std::fabs(rate) + 1e-15, QByteArray::number(actual, 'g', 17));
}

// The series shortcut must give FV's own bits and failures, over rates from
// near -100 % to far beyond 100 % a period and up to 81918 periods.
void TestTimeValue::futureValuesAreFV()
{
    const double rates[] = {-1.0, -0.999, -0.3, -1e-9, -1e-300, 0.0, 1e-300, 1e-12, 0.05 / 12, 0.05, 0.3, 2.0, 1e30};
    const double periodCounts[] = {0, 0.5, 1, 2.5, 12, 120, 709, 32767, 81917.5, 81918};
    for (double rate : rates) {
        const FutureValues series(rate, -6439.8849);
        for (double periods : periodCounts) {
            double viaFV = 0;
            double viaSeries = 0;
            const auto fvFailure = failureOf([&] { return viaFV = FV(rate, periods, -6439.8849); });
            const auto seriesFailure = failureOf([&] { return viaSeries = series(periods); });
            const QByteArray where = plan(rate, periods, 6439.8849, 0);
            QVERIFY2(seriesFailure == fvFailure, where);
            QVERIFY2(std::bit_cast<std::uint64_t>(viaSeries) == std::bit_cast<std::uint64_t>(viaFV), where);
        }
    }
}

QTEST_APPLESS_MAIN(TestTimeValue)
#include "tst_timevalue.moc"
