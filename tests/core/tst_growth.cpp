// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The year-by-year growth of a plan: rows against a second computation, the
// last row against the final amount of mode 1, the what-if cells as plans,
// and every reason a schedule ends early.

#include "Growth.h"
#include "Plans.h"
#include "Tables.h"
#include "WorkedExample.h"

#include <QTest>

#include <cmath>

using namespace kc;

// These declarations let QTest columns and QFETCH carry the enum, the plan and the table input as
// test data.
Q_DECLARE_METATYPE(kc::GrowthEnd)
Q_DECLARE_METATYPE(kc::GrowthPlan)
Q_DECLARE_METATYPE(kc::CalcDataType)

namespace {

using testing::planOf;

// The balance after `periods` installments, one period after another in
// long double: the growth the closed form of FV stands for.
long double stepwiseBalance(long double rate, long long periods, long double installment)
{
    // The balance grows by one period's rate and then takes the installment at the period's end.
    // For 0.05/12, 12 periods and 10000 yen this gives 122788.56…, the first row of workedExample
    // before rounding.
    long double balance = 0;
    for (long long k = 0; k < periods; ++k)
        balance = balance * (1 + rate) + installment;
    return balance;
}

} // namespace

// The slots are declared here and defined below. Each _data slot fills the table that its twin
// slot of the same name reads through QFETCH.
class TestGrowth : public QObject {
    Q_OBJECT

private slots:
    void rowsAgreeWithStepwiseGrowth_data();
    void rowsAgreeWithStepwiseGrowth();
    void lastRowIsTheFinalAmount_data();
    void lastRowIsTheFinalAmount();
    void workedExample();
    void zeroAndNegativeRates();
    void longestPlans_data();
    void longestPlans();
    void whatIfCellsAsPlans_data();
    void whatIfCellsAsPlans();
    void partOfAYear();
    void yearsText();
    void scheduleEnds_data();
    void scheduleEnds();
};

// Every installment count here divides twelve months evenly. Each count is tried with a long
// positive rate, a tiny rate with a fractional installment, and a negative rate.
void TestGrowth::rowsAgreeWithStepwiseGrowth_data()
{
    QTest::addColumn<double>("save");
    QTest::addColumn<double>("spread");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("perYear");

    for (int perYear : {1, 2, 3, 4, 6, 12}) {
        QTest::addRow("per year %d, 5 %%, 35 years", perYear) << 10000.0 << 0.05 << 35 << perYear;
        QTest::addRow("per year %d, 0.01 %%, 3 years", perYear) << 123456.7891 << 0.0001 << 3 << perYear;
        QTest::addRow("per year %d, -3 %%, 20 years", perYear) << 50000.0 << -0.03 << 20 << perYear;
    }
    // At 30 % a year for 60 years, a 1-yen installment still reaches large balances; this checks
    // the relative tolerance below.
    QTest::newRow("30 %, 60 years, monthly") << 1.0 << 0.3 << 60 << 12;
    QTest::newRow("6439.8849 yen, 10 years") << 6439.8849 << 0.05 << 10 << 12;
}

void TestGrowth::rowsAgreeWithStepwiseGrowth()
{
    QFETCH(double, save);
    QFETCH(double, spread);
    QFETCH(int, year);
    QFETCH(int, perYear);

    const CalcDataType plan = planOf(save, spread, year, perYear);
    const GrowthSchedule schedule = BuildGrowth(GrowthPlanOf(plan));
    QCOMPARE(schedule.End, GrowthEnd::Complete);
    QCOMPARE(schedule.Rows.size(), std::size_t(year));

    // The rate per period is the yearly rate divided by the installment count, not a compounded
    // root: 5 % monthly is 0.05/12 per month.
    const long double rate = static_cast<long double>(spread) / perYear;
    // The plan's stored installment is used, not the double from the data row. Dividing raw by
    // 10000 shows it counts ten-thousandths of a yen, so 123456.7891 survives whole.
    const long double exactSave = static_cast<long double>(plan.Save.raw) / 10000;
    for (int y = 1; y <= year; ++y) {
        const GrowthRow& row = schedule.Rows[std::size_t(y - 1)];
        // Rows count half years, so the row for year y holds 2·y.
        QCOMPARE(row.YearHalves, 2 * y);
        const long double balance = stepwiseBalance(rate, 1LL * perYear * y, exactSave);
        // Half a yen allows for the row's rounding to whole yen. The 1e-9 relative part allows for
        // the difference between a double and long double at large balances.
        QVERIFY2(std::fabs(static_cast<long double>(row.Balance) - balance) <= 0.5L + 1e-9L * std::fabs(balance),
                 qPrintable(QStringLiteral("year %1: %2 against %3").arg(y).arg(row.Balance).arg(double(balance))));
        QCOMPARE(row.Principal, std::llrint(exactSave * perYear * y)); // llrint: ties to even
        // Gains are defined as the rounded balance less the rounded principal, so the three always
        // add up exactly.
        QCOMPARE(row.Gains, row.Balance - row.Principal);
    }
}

void TestGrowth::lastRowIsTheFinalAmount_data()
{
    QTest::addColumn<double>("save");
    QTest::addColumn<double>("spread");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("perYear");

    QTest::newRow("worked example") << 10000.0 << 0.05 << 10 << 12;
    QTest::newRow("every 3 months at 2 %") << 30000.0 << 0.02 << 20 << 4;
    QTest::newRow("installment with decimals") << 6439.8849 << 0.05 << 10 << 12;
    QTest::newRow("yearly at 7 %, 40 years") << 333333.0 << 0.07 << 40 << 1;
    QTest::newRow("negative rate") << 10000.0 << -0.2 << 15 << 6;
    // One yen a month at 0.03 % for 2730 years gives 32760 periods, the largest final amount among
    // these rows.
    QTest::newRow("largest final amount") << 1.0 << 0.0003 << 2730 << 12;
}

void TestGrowth::lastRowIsTheFinalAmount()
{
    QFETCH(double, save);
    QFETCH(double, spread);
    QFETCH(int, year);
    QFETCH(int, perYear);

    CalcDataType plan = planOf(save, spread, year, perYear);
    // CalcRemoney fills plan.Remoney with the single-figure result. The last row's balance must
    // equal it to the yen, not just come close.
    CalcRemoney(plan);
    const GrowthSchedule schedule = BuildGrowth(GrowthPlanOf(plan));
    QCOMPARE(schedule.End, GrowthEnd::Complete);
    QCOMPARE(schedule.Rows.back().Balance, std::int64_t{plan.Remoney});
}

void TestGrowth::workedExample()
{
    // The worked example is 10000 yen a month at 5 % for 10 years.
    const GrowthSchedule schedule = BuildGrowth(GrowthPlanOf(testing::WorkedExample()));
    QCOMPARE(schedule.Rows.size(), std::size_t(10));
    const GrowthRow& first = schedule.Rows.front();
    QCOMPARE(first.Principal, 120000);
    QCOMPARE(first.Balance, 122789); // FV(0.05/12, 12, -10000) = 122788.56…
    const GrowthRow& last = schedule.Rows.back();
    QCOMPARE(last.YearHalves, 20);
    QCOMPARE(last.Principal, 1200000);
    QCOMPARE(last.Balance, 1552823);
    // 1552823 − 1200000 = 352823, so gains here are exactly balance less principal.
    QCOMPARE(last.Gains, 352823);
}

void TestGrowth::zeroAndNegativeRates()
{
    // At no rate, every row's balance is just what was paid in: 10000 × 12 × 10 = 1200000 after
    // the last year.
    const GrowthSchedule flat = BuildGrowth(GrowthPlanOf(planOf(10000, 0.0, 10, 12)));
    for (const GrowthRow& row : flat.Rows) {
        QCOMPARE(row.Balance, row.Principal);
        QCOMPARE(row.Gains, 0);
    }
    QCOMPARE(flat.Rows.back().Balance, 1200000);

    // At −5 % the installments keep adding more than the rate takes, so the balance stays above
    // zero while the losses deepen each year.
    const GrowthSchedule losing = BuildGrowth(GrowthPlanOf(planOf(10000, -0.05, 10, 12)));
    QCOMPARE(losing.End, GrowthEnd::Complete);
    std::int64_t previousGains = 0;
    for (const GrowthRow& row : losing.Rows) {
        QVERIFY(row.Balance > 0);
        QVERIFY(row.Gains < previousGains); // the losses grow year by year
        previousGains = row.Gains;
    }
}

// Both rows are the longest plans tested: 32767 yearly periods, and 2730 × 12 = 32760 monthly
// periods.
void TestGrowth::longestPlans_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("perYear");
    QTest::newRow("32767 yearly periods") << 32767 << 1;
    QTest::newRow("32760 monthly periods") << 2730 << 12;
}

void TestGrowth::longestPlans()
{
    QFETCH(int, year);
    QFETCH(int, perYear);

    // 0.01 % a year keeps the balance of 32767 years within 64 bits.
    const CalcDataType plan = planOf(10000, 0.0001, year, perYear);
    const GrowthSchedule schedule = BuildGrowth(GrowthPlanOf(plan));
    QCOMPARE(schedule.End, GrowthEnd::Complete);
    QCOMPARE(schedule.Rows.size(), std::size_t(year));
    const GrowthRow& last = schedule.Rows.back();
    // The principal has no rounding: it is the installment times the period count, exactly.
    QCOMPARE(last.Principal, 10000LL * perYear * year);
    const long double expected = stepwiseBalance(0.0001L / perYear, 1LL * perYear * year, 10000);
    // Only a relative bound is used, because at these lengths one part in 10^9 is far larger than
    // half a yen.
    QVERIFY(std::fabs(static_cast<long double>(last.Balance) - expected) <= 1e-9L * expected);
}

void TestGrowth::whatIfCellsAsPlans_data()
{
    QTest::addColumn<CalcDataType>("plan");
    QTest::newRow("worked example") << testing::WorkedExample();
    QTest::newRow("5 years, yearly") << planOf(10000, 0.05, 5, 1);
    QTest::newRow("7 years, 3 a year, 7 %") << planOf(6439.8849, 0.07, 7, 3);
    QTest::newRow("3 years, yearly, -20 %") << planOf(10000, -0.2, 3, 1);
}

// Each cell is FV truncated; its plan's last row is the same FV rounded.
void TestGrowth::whatIfCellsAsPlans()
{
    QFETCH(CalcDataType, plan);
    // BuildTables returns the three what-if tables. Each cell is read at row r − 1 and column c −
    // 1, while WhatIfPlan takes rows and columns counted from 1.
    const std::array<HyouTable, 3> tables = BuildTables(plan);
    for (int t = 0; t < 3; ++t) {
        for (int r = 1; r <= 5; ++r) {
            for (int c = 1; c <= 5; ++c) {
                const GrowthPlan cellPlan = WhatIfPlan(plan, WhatIfTables[std::size_t(t)], r, c);
                const GrowthSchedule schedule = BuildGrowth(cellPlan);
                const QByteArray where =
                    QByteArray::number(t) + ' ' + QByteArray::number(r) + ' ' + QByteArray::number(c);
                QVERIFY2(schedule.End == GrowthEnd::Complete, where);
                const double cell = tables[std::size_t(t)].Cell[std::size_t(r - 1)][std::size_t(c - 1)];
                const std::int64_t lastBalance = schedule.Rows.back().Balance;
                // The cell is truncated and the row is rounded to nearest, so the row is the cell
                // or one yen above it: 25945.26… gives 25945 either way, while a fraction of .5 or
                // more gives cell + 1.
                QVERIFY2(lastBalance == cell || lastBalance == cell + 1, where);
                // The row count is the half years rounded up: 5 halves give 3 rows, the last
                // covering half a year.
                QCOMPARE(schedule.Rows.size(), std::size_t((cellPlan.YearHalves + 1) / 2));
                QCOMPARE(schedule.Rows.back().YearHalves, cellPlan.YearHalves);
            }
        }
    }
    // The heads: what the row and column of a cell say the plan is.
    const GrowthPlan years = WhatIfPlan(plan, WhatIfTable::RateFixed, 4, 3); // installment x2, years x1.5
    // Row 4 doubles the installment. Column 3 makes the years one and a half times, so YearHalves
    // is 2 × 1.5 × Year = 3 × Year.
    QCOMPARE(years.Installment(), 2 * CurrencyToDouble(plan.Save));
    QCOMPARE(years.YearHalves, 3LL * plan.Year);
    const GrowthPlan rate = WhatIfPlan(plan, WhatIfTable::SaveFixed, 2, 5); // years x1, rate x2.5
    // The rate is read from the third table's fifth column head, held as a double inside the
    // variant.
    QCOMPARE(rate.YearlyPercent, std::get<double>(BuildTables(plan)[2].ColHead[4]));
    QCOMPARE(rate.YearHalves, 2LL * plan.Year);
}

void TestGrowth::partOfAYear()
{
    // 2.5 years of one installment a year: rows for years 1, 2 and 2.5.
    const GrowthPlan plan = WhatIfPlan(planOf(10000, 0.05, 5, 1), WhatIfTable::RateFixed, 2, 1);
    QCOMPARE(plan.YearHalves, 5);
    const GrowthSchedule schedule = BuildGrowth(plan);
    QCOMPARE(schedule.Rows.size(), std::size_t(3));
    QCOMPARE(schedule.Rows[1].YearHalves, 4);
    // Year 2 is one year's 10000 grown 5 % plus the second installment: 10000 × 1.05 + 10000 =
    // 20500.
    QCOMPARE(schedule.Rows[1].Balance, 20500);
    QCOMPARE(schedule.Rows[2].YearHalves, 5);
    // The last half year pays half an installment, so 2.5 years of 10000 yearly is 25000.
    QCOMPARE(schedule.Rows[2].Principal, 25000);
    QCOMPARE(schedule.Rows[2].Balance, 25945); // FV(0.05, 2.5, -10000) = 25945.26…
}

void TestGrowth::yearsText()
{
    // YearsText halves the half-year count. Whole years print with no decimal part, and odd counts
    // end in .5.
    QCOMPARE(YearsText(20), "10");
    QCOMPARE(YearsText(5), "2.5");
    QCOMPARE(YearsText(1), "0.5");
    QCOMPARE(YearsText(65534), "32767");
    QCOMPARE(YearsText(163835), "81917.5");
}

void TestGrowth::scheduleEnds_data()
{
    QTest::addColumn<GrowthPlan>("plan");
    QTest::addColumn<GrowthEnd>("end");
    QTest::addColumn<int>("rows");

    QTest::newRow("0 years") << GrowthPlanOf(planOf(10000, 0.05, 0, 12)) << GrowthEnd::NoYears << 0;
    // With years and periods both negative, NoYears is reported, not NoPeriods.
    QTest::newRow("negative years") << GrowthPlanOf(planOf(10000, 0.05, -10, -12)) << GrowthEnd::NoYears << 0;
    QTest::newRow("no installments a year") << GrowthPlanOf(planOf(10000, 0.05, 10, 0)) << GrowthEnd::NoPeriods << 0;
    // 10000 × (1.05^y - 1) / 0.05 passes 2^63 yen in year 645.
    QTest::newRow("balance beyond 64 bits")
        << GrowthPlanOf(planOf(10000, 0.05, 32767, 1)) << GrowthEnd::BeyondRange << 644;
    // (1 + 10^30)^12: beyond the double range in the first year.
    QTest::newRow("balance beyond doubles")
        << GrowthPlanOf(planOf(10000, 1.2e31, 100, 12)) << GrowthEnd::BeyondRange << 0;
    // 9 × 10^14 yen × 12 × y passes 2^63 in year 855.
    QTest::newRow("principal beyond 64 bits")
        << GrowthPlanOf(planOf(900000000000000.0, 0, 2000, 12)) << GrowthEnd::BeyondRange << 854;
    // 1 + rate is -14: whole periods have a value, the last half period none.
    QTest::newRow("negative growth over a half period")
        << WhatIfPlan(planOf(10000, -15, 5, 1), WhatIfTable::SaveFixed, 1, 2) << GrowthEnd::NoResult << 2;
}

void TestGrowth::scheduleEnds()
{
    QFETCH(GrowthPlan, plan);
    QFETCH(GrowthEnd, end);
    QFETCH(int, rows);

    // The rows are the whole years finished before the schedule stopped.
    const GrowthSchedule schedule = BuildGrowth(plan);
    QCOMPARE(schedule.End, end);
    QCOMPARE(schedule.Rows.size(), std::size_t(rows));
    // A plan with no years has no end to check. Otherwise the end is the rows' half years plus the
    // span being worked on when it stopped, at most two halves. For example, 644 rows of a
    // 32767-year plan end at half 1290, in year 645.
    if (end != GrowthEnd::NoYears)
        QCOMPARE(schedule.EndYearHalves, 2LL * rows + std::min<std::int64_t>(2, plan.YearHalves - 2LL * rows));
}

// No QApplication object is created: these tests need no event loop or GUI.
QTEST_APPLESS_MAIN(TestGrowth)
#include "tst_growth.moc"
