// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The three what-if tables computed from a plan.

#include "Tables.h"
#include "WorkedExample.h"

#include <QTest>

#include <string>

using namespace kc;

// Registering these enums lets the failures test carry Failure and Quantity in QTest data columns
// and read them back with QFETCH.
Q_DECLARE_METATYPE(kc::Failure)
Q_DECLARE_METATYPE(kc::Quantity)

namespace {

// Save takes the raw currency value, which carries four decimal places: 64398849 shows as
// 6439.8849 yen, and 100000000 is 10000 yen.
CalcDataType planOf(std::int64_t saveRaw, double spread, int year, int perYear, int month)
{
    CalcDataType plan;
    plan.Save = Currency::fromRaw(saveRaw);
    plan.Spread = spread;
    plan.Year = static_cast<Int16>(year);
    plan.PerYear = static_cast<Int16>(perYear);
    plan.Month = static_cast<Int16>(month);
    return plan;
}

// Each head goes through HeadText, so the test compares the five labels exactly as they are
// displayed.
QStringList texts(const std::array<Head, 5>& heads)
{
    QStringList list;
    for (const Head& head : heads)
        list << QString::fromStdString(HeadText(head));
    return list;
}

// r is 1-based to match the row names in the data table, so r = 1 reads Cell[0].
QList<double> row(const HyouTable& table, int r)
{
    QList<double> cells;
    for (double cell : table.Cell[static_cast<std::size_t>(r - 1)])
        cells << cell;
    return cells;
}

QStringList list(std::initializer_list<const char*> items)
{
    QStringList result;
    for (const char* item : items)
        result << QString::fromUtf8(item);
    return result;
}

// fromStdString decodes UTF-8, so the Japanese text from the tables compares equal to
// QStringLiteral.
QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

class TestTables : public QObject {
    Q_OBJECT

private slots:
    void workedExampleHeadsAndLines();
    void workedExampleCells_data();
    void workedExampleCells();
    void headTypesChooseTheirText();
    void installmentWithDecimals();
    void oddYearsGiveFractionalPeriods();
    void rateOfSevenPercent();
    void rateOfZero();
    void failures_data();
    void failures();
};

void TestTables::workedExampleHeadsAndLines()
{
    // The heads are 0.5, 1, 1.5, 2 and 2.5 times the plan's own value: an installment of 10000
    // gives 5000 to 25000, 10 years gives 5 to 25, and 5 % gives 2.5 to 12.5.
    const auto tables = BuildTables(kc::testing::WorkedExample());
    const QStringList saves = list({"5000", "10000", "15000", "20000", "25000"});
    const QStringList years = list({"5", "10", "15", "20", "25"});
    const QStringList rates = list({"2.5", "5", "7.5", "10", "12.5"});

    // Each table fixes one quantity and spreads the other two: table 0 has installment against
    // years, table 1 rate against installment, and table 2 years against rate.
    QCOMPARE(texts(tables[0].RowHead), saves);
    QCOMPARE(texts(tables[0].ColHead), years);
    QCOMPARE(texts(tables[1].RowHead), rates);
    QCOMPARE(texts(tables[1].ColHead), saves);
    QCOMPARE(texts(tables[2].RowHead), years);
    QCOMPARE(texts(tables[2].ColHead), rates);

    // Three ASCII blanks after the quantity; ASCII percent sign.
    QCOMPARE(q(tables[0].FixedText), QStringLiteral("年利   5%に固定されています"));
    QCOMPARE(q(tables[1].FixedText), QStringLiteral("年数   10年に固定されています"));
    QCOMPARE(q(tables[2].FixedText), QStringLiteral("積立額   10000円に固定されています"));
    // A full-width colon in the first line of table 1, full-width semicolons elsewhere, a lone CR.
    QCOMPARE(q(tables[0].AxisText), QStringLiteral("縦軸\uFF1A 積立額\r横軸\uFF1B 年数"));
    QCOMPARE(q(tables[1].AxisText), QStringLiteral("縦軸\uFF1B 金利\r横軸\uFF1B 積立額"));
    QCOMPARE(q(tables[2].AxisText), QStringLiteral("縦軸\uFF1B 年数\r横軸\uFF1B 金利"));
}

void TestTables::workedExampleCells_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("r");
    QTest::addColumn<QList<double>>("cells");

    QTest::newRow("rate-fixed row 1") << 0 << 1 << QList<double>{340030, 776411, 1336444, 2055168, 2977548};
    // The plan itself in row 2 column 2: 1552822.79 truncated, one below Remoney.
    QTest::newRow("rate-fixed row 2") << 0 << 2 << QList<double>{680060, 1552822, 2672889, 4110336, 5955097};
    // Each cell is truncated on its own, so row 5 is not exactly five times row 1: 340030 times 5
    // is 1700150, but the cell holds 1700152.
    QTest::newRow("rate-fixed row 5") << 0 << 5 << QList<double>{1700152, 3882056, 6682223, 10275841, 14887742};
    // Row 1 is the 2.5 % rate, and its columns are the five installments over the fixed 10 years.
    QTest::newRow("years-fixed row 1") << 1 << 1 << QList<double>{680859, 1361719, 2042579, 2723438, 3404298};
    QTest::newRow("years-fixed row 2") << 1 << 2 << QList<double>{776411, 1552822, 2329234, 3105645, 3882056};
    QTest::newRow("installment-fixed row 1, the 5-year plan also in rate-fixed row 2")
        << 2 << 1 << QList<double>{638405, 680060, 725271, 774370, 827727};
    QTest::newRow("installment-fixed row 2") << 2 << 2 << QList<double>{1361719, 1552822, 1779303, 2048449, 2369134};
    QTest::newRow("installment-fixed row 5") << 2 << 5 << QList<double>{4161752, 5955097, 8772608, 13268334, 20539165};
}

void TestTables::workedExampleCells()
{
    QFETCH(int, table);
    QFETCH(int, r);
    const auto tables = BuildTables(kc::testing::WorkedExample());
    // QTEST compares the fetched row against the "cells" column of the current data row.
    QTEST(row(tables[static_cast<std::size_t>(table)], r), "cells");
}

void TestTables::headTypesChooseTheirText()
{
    const auto tables = BuildTables(kc::testing::WorkedExample());
    // Years are singles, installments and rates doubles.
    QVERIFY(std::holds_alternative<Single>(tables[0].ColHead[0]));
    QVERIFY(std::holds_alternative<Single>(tables[2].RowHead[0]));
    QVERIFY(std::holds_alternative<double>(tables[0].RowHead[0]));
    QVERIFY(std::holds_alternative<double>(tables[1].RowHead[0]));
    QVERIFY(std::holds_alternative<double>(tables[2].ColHead[0]));
}

void TestTables::installmentWithDecimals()
{
    // The installment that mode 2 finds for 1000000 yen after 10 years at 5 %.
    const auto tables = BuildTables(planOf(64398849, 0.05, 10, 12, 1));
    QCOMPARE(q(tables[2].FixedText), QStringLiteral("積立額   6439.8849円に固定されています"));
    // Halving 6439.8849 gives 3219.94245, so HeadText shows the fifth decimal when the value has
    // one.
    const QStringList heads = list({"3219.94245", "6439.8849", "9659.82735", "12879.7698", "16099.71225"});
    QCOMPARE(texts(tables[0].RowHead), heads);
    QCOMPARE(texts(tables[1].ColHead), heads);
}

void TestTables::oddYearsGiveFractionalPeriods()
{
    // 5 years, once a year: the first year step is 2.5 periods.
    const auto tables = BuildTables(planOf(100000000, 0.05, 5, 1, 12));
    const QStringList years = list({"2.5", "5", "7.5", "10", "12.5"});
    QCOMPARE(texts(tables[0].ColHead), years);
    QCOMPARE(texts(tables[2].RowHead), years);
    // Row 2 pays 10000 a period; 2.5 periods at 5 % is 25945.26...
    QCOMPARE(tables[0].Cell[1][0], 25945.0);
    QCOMPARE(tables[2].Cell[0][1], 25945.0);
}

void TestTables::rateOfSevenPercent()
{
    // At a 7 % rate the rate heads step by 3.5, while the FixedText still shows 7 with no trailing
    // bits.
    const auto tables = BuildTables(planOf(100000000, 0.07, 10, 12, 1));
    // The heads carry the last bits of (step x 0.035) x 100; the text does not show them.
    // Bit for bit: QCOMPARE on doubles would forgive the last bits.
    QVERIFY(std::get<double>(tables[1].RowHead[0]) == 3.5000000000000004);
    QVERIFY(std::get<double>(tables[1].RowHead[1]) == 7.000000000000001);
    QVERIFY(std::get<double>(tables[1].RowHead[4]) == 17.5);
    const QStringList rates = list({"3.5", "7", "10.5", "14", "17.5"});
    QCOMPARE(texts(tables[1].RowHead), rates);
    QCOMPARE(texts(tables[2].ColHead), rates);
    QCOMPARE(q(tables[0].FixedText), QStringLiteral("年利   7%に固定されています"));
}

void TestTables::rateOfZero()
{
    const auto tables = BuildTables(planOf(100000000, 0.0, 10, 12, 1));
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(q(HeadText(tables[1].RowHead[static_cast<std::size_t>(i)])), QStringLiteral("0"));
        QCOMPARE(q(HeadText(tables[2].ColHead[static_cast<std::size_t>(i)])), QStringLiteral("0"));
    }
    // Without interest a cell is installment times periods, and every rate row is the same.
    for (int r = 1; r <= 5; ++r)
        QCOMPARE(row(tables[1], r), (QList<double>{600000, 1200000, 1800000, 2400000, 3000000}));
    // The last cell is installment 25000 over 25 years times 12, which is 300 periods.
    QCOMPARE(tables[0].Cell[4][4], 25000.0 * 300);
}

void TestTables::failures_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("perYear");
    QTest::addColumn<double>("spread");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<Quantity>("quantity");

    // With zero installments a year, the division by zero is reported against Month, not against
    // PerYear.
    QTest::newRow("no installment a year: the months") << 10 << 0 << 0.05 << Failure::DivisionByZero << Quantity::Month;
    // 2731 years times 12 is 32772, which is already above the Int16 limit of 32767.
    QTest::newRow("periods beyond 16 bits: the years") << 2731 << 12 << 0.05 << Failure::Overflow << Quantity::Year;
    // -100 % a year once a year: 1 + rate is negative in table 3's far columns, at half periods.
    QTest::newRow("negative base at half a period: the rate")
        << 1 << 1 << -1.0 << Failure::NoResult << Quantity::Spread;
    // At 1e40 % a year, compounding pushes the amounts past the largest double, and the error
    // names Remoney.
    QTest::newRow("amounts beyond the double range: the final amount")
        << 10 << 1 << 1e40 << Failure::Overflow << Quantity::Remoney;
}

void TestTables::failures()
{
    QFETCH(int, year);
    QFETCH(int, perYear);
    QFETCH(double, spread);
    QFETCH(Failure, failure);
    QFETCH(Quantity, quantity);
    // BuildTables must throw a CalcError. If it returns, QFAIL fails the row. Any other exception
    // leaves the test uncaught.
    try {
        BuildTables(planOf(100000000, spread, year, perYear, 1));
        QFAIL("the tables were built");
    } catch (const CalcError& error) {
        QCOMPARE(error.kind(), failure);
        QCOMPARE(error.quantity(), quantity);
    }
}

// QTEST_APPLESS_MAIN runs the slots without an application object. The moc include is needed
// because Q_OBJECT is declared in this .cpp file.
QTEST_APPLESS_MAIN(TestTables)
#include "tst_tables.moc"
