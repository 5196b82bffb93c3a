// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The three calculation modes, from the texts of a row to the record.

#include "Module1.h"

#include <QTest>

#include <cmath>

using namespace kc;

// Registering RowTexts and CalcOutcome as metatypes lets them live in QTest data columns and be
// copied out with QFETCH.
Q_DECLARE_METATYPE(kc::RowTexts)
Q_DECLARE_METATYPE(kc::CalcOutcome)

namespace {

// A complete plan from an earlier calculation; failures must leave it as it is.
CalcDataType earlierPlan()
{
    // Each field gets a distinctive value, so comparing CalcData with a fresh earlierPlan()
    // catches any single field that a failed or ignored calculation overwrote.
    CalcDataType plan;
    plan.Choice = 2;
    plan.Mode = 2;
    plan.Save = Currency::fromRaw(12345678);
    plan.Spread = 0.031;
    plan.Year = 7;
    plan.Remoney = 987654;
    plan.Month = 3;
    plan.PerYear = 4;
    return plan;
}

// The four texts mean different things per mode, as the expected records show: mode 1 reads month,
// installment, rate, years; mode 2 reads rate, years, final amount, month; mode 3 reads month,
// installment, years, final amount.
RowTexts row(const char* a, const char* b, const char* c, const char* d)
{
    return RowTexts{a, b, c, d};
}

// Builds the message that QVERIFY2 prints on a mismatch; the last branch covers both
// CalcMissingInput and CalcNoMode, so those two are not told apart here.
QByteArray describe(const CalcOutcome& outcome)
{
    if (const auto* error = std::get_if<CalcError>(&outcome))
        return QByteArray("failed: ") + FailureName(error->kind()) + ", quantity " +
            QByteArray::number(int(error->quantity()));
    return std::holds_alternative<CalcDone>(outcome) ? "done" : "missing input or no mode";
}

} // namespace

class TestModule1 : public QObject {
    Q_OBJECT

private slots:
    // QTest calls init before every test function and every data row, so each row starts from the
    // same global CalcData and the equality checks against earlierPlan() stay meaningful.
    void init() { CalcData = earlierPlan(); }

    void completedPlans_data();
    void completedPlans();
    void failuresLeaveTheRecord_data();
    void failuresLeaveTheRecord();
    void perYearFromMonth_data();
    void perYearFromMonth();
    void otherModesDoNothing();
};

void TestModule1::completedPlans_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<RowTexts>("texts");
    QTest::addColumn<int>("month");
    // Save is kept in raw units of ten-thousandths of a yen, so 10000 yen is 100000000 and
    // 6439.8849 yen is 64398849.
    QTest::addColumn<qint64>("saveRaw");
    QTest::addColumn<double>("spread");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("remoney");
    QTest::addColumn<int>("perYear");

    // Remoney: the future value rounded to the nearest yen.
    QTest::newRow("mode 1, 10000 a month at 5% for 10 years")
        << 1 << row("1", "10000", "5", "10") << 1 << qint64(100000000) << 0.05 << 10 << 1552823 << 12;
    // Month 3 gives PerYear 4 and 80 periods at 0.005 each: 30000 × (1.005^80 − 1) / 0.005 ≈
    // 2942031.
    QTest::newRow("mode 1, every 3 months")
        << 1 << row("3", "30000", "2", "20") << 3 << qint64(300000000) << 0.02 << 20 << 2942031 << 4;
    QTest::newRow("mode 1, rate 0") << 1 << row("1", "10000", "0", "10") << 1 << qint64(100000000) << 0.0 << 10
                                    << 1200000 << 12;
    // Zero years means zero periods, which mode 1 accepts and answers with Remoney 0, unlike mode
    // 2 below.
    QTest::newRow("mode 1, 0 years") << 1 << row("1", "10000", "5", "0") << 1 << qint64(100000000) << 0.05 << 0 << 0
                                     << 12;
    // 12 / 8 = 1.5 rounds to the even 2, so one year at 0% pays 2 × 10000 = 20000.
    QTest::newRow("mode 1, every 8 months is 2 a year (tie to even)")
        << 1 << row("8", "10000", "0", "1") << 8 << qint64(100000000) << 0.0 << 1 << 20000 << 2;
    // 12 / 23 ≈ 0.52 rounds up to 1 installment a year.
    QTest::newRow("mode 1, every 23 months is once a year")
        << 1 << row("23", "10000", "0", "1") << 23 << qint64(100000000) << 0.0 << 1 << 10000 << 1;
    // Full-width digits and surrounding blanks must give exactly the record of the first row.
    QTest::newRow("mode 1, full-width digits and blanks")
        << 1 << row(" １ ", "１００００", "５", "１０") << 1 << qint64(100000000) << 0.05 << 10 << 1552823 << 12;
    // Save: -PMT rounded to ten-thousandths.
    QTest::newRow("mode 2, 1000000 in 10 years at 5%")
        << 2 << row("5", "10", "1000000", "１") << 1 << qint64(64398849) << 0.05 << 10 << 1000000 << 12;
    QTest::newRow("mode 2, rate 0") << 2 << row("0", "10", "1200000", "1") << 1 << qint64(100000000) << 0.0 << 10
                                    << 1200000 << 12;
    // Spread: the rate per period times PerYear; here the exact 0.
    QTest::newRow("mode 3, exact zero rate")
        << 3 << row("１", "10000", "10", "1200000") << 1 << qint64(100000000) << 0.0 << 10 << 1200000 << 12;
}

// With the first row, PerYear 12 and 120 periods at 0.05 / 12 give 10000 × (1.0041667^120 − 1) /
// 0.0041667 ≈ 1552822.7, stored as 1552823.
void TestModule1::completedPlans()
{
    QFETCH(int, mode);
    QFETCH(RowTexts, texts);

    const CalcOutcome outcome = Calculate(static_cast<Int16>(mode), texts);
    QVERIFY2(std::holds_alternative<CalcDone>(outcome), describe(outcome).constData());

    QTEST(int(CalcData.Month), "month");
    QTEST(qint64(CalcData.Save.raw), "saveRaw");
    QFETCH(double, spread);
    // Spread is compared exactly, not fuzzily, because it should be the parsed rate itself; 17
    // digits show even the last bit of a difference.
    QVERIFY2(CalcData.Spread == spread, qPrintable(QString::number(CalcData.Spread, 'g', 17)));
    QTEST(int(CalcData.Year), "year");
    QTEST(int(CalcData.Remoney), "remoney");
    QTEST(int(CalcData.PerYear), "perYear");
    // The selection belongs to the window, not to the calculation.
    QCOMPARE(CalcData.Mode, Int16(2));
    QCOMPARE(CalcData.Choice, Int16(2));
}

void TestModule1::failuresLeaveTheRecord_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<RowTexts>("texts");
    QTest::addColumn<CalcOutcome>("outcome");

    const CalcOutcome missing = CalcMissingInput{};
    const auto failed = [](Failure failure, Quantity quantity) { return CalcOutcome(CalcError(failure, quantity)); };

    QTest::newRow("two empty boxes: one message, nothing written") << 1 << row("1", "", "5", "") << missing;
    QTest::newRow("empty box in row 3") << 3 << row("1", "10000", "10", "") << missing;
    // A lone blank is not an empty box: it is read and rejected as not a number, while "" counts
    // as missing input.
    QTest::newRow("year of one blank") << 1 << row("1", "10000", "5", " ")
                                       << failed(Failure::NotANumber, Quantity::Year);
    QTest::newRow("letters in the installment")
        << 1 << row("1", "abc", "5", "10") << failed(Failure::NotANumber, Quantity::Save);
    QTest::newRow("month beyond 16 bits")
        << 1 << row("32768", "10000", "5", "10") << failed(Failure::Overflow, Quantity::Month);
    QTest::newRow("final amount beyond 32 bits")
        << 2 << row("5", "10", "2147483648", "1") << failed(Failure::Overflow, Quantity::Remoney);
    // 922337203685478 × 10000 passes the largest 64-bit integer, 9223372036854775807.
    QTest::newRow("installment beyond currency")
        << 1 << row("1", "922337203685478", "5", "10") << failed(Failure::Overflow, Quantity::Save);
    QTest::newRow("month 0") << 1 << row("0", "10000", "5", "10") << failed(Failure::DivisionByZero, Quantity::Month);
    // 12 / 24 = 0.5 rounds to the even 0, so there are no installments a year and the month is
    // blamed for a division by zero.
    QTest::newRow("every 24 months: no installment a year")
        << 1 << row("24", "10000", "5", "10") << failed(Failure::DivisionByZero, Quantity::Month);
    QTest::newRow("every 24 months in mode 2")
        << 2 << row("5", "10", "1000000", "24") << failed(Failure::DivisionByZero, Quantity::Month);
    // 12 × 2731 = 32772 periods, past the 16-bit limit 32767.
    QTest::newRow("12 x 2731 periods overflow 16 bits")
        << 1 << row("1", "10000", "5", "2731") << failed(Failure::Overflow, Quantity::Year);
    // 120 installments of 100000000 sum to 12000000000, past 2147483647.
    QTest::newRow("mode 1, final amount past 32 bits")
        << 1 << row("1", "100000000", "0", "10") << failed(Failure::Overflow, Quantity::Remoney);
    QTest::newRow("mode 2, 0 years") << 2 << row("5", "0", "1000000", "1") << failed(Failure::NoResult, Quantity::Year);
    // The power (1 + rate)^periods leaving the range: the rate where it at
    // least doubles the money every period, else the years.
    QTest::newRow("mode 2, 1000000 % a year: the rate, not the years")
        << 2 << row("1000000", "10", "1000000", "1") << failed(Failure::Overflow, Quantity::Spread);
    QTest::newRow("mode 2, -10^33 % a year: the rate")
        << 2 << row("-1000000000000000000000000000000000", "10", "1000000", "12")
        << failed(Failure::Overflow, Quantity::Spread);
    // Month 12 gives one period a year, so 32767 periods fit in 16 bits, but 1.05^32767 is about
    // 10^694.
    QTest::newRow("mode 2, 5 % for 32767 years: the years")
        << 2 << row("5", "32767", "1000000", "12") << failed(Failure::Overflow, Quantity::Year);
    // Month 12 makes the rate per period −2, so (1 − 2)^10 − 1 = 0 and the installment has no
    // value.
    QTest::newRow("mode 2, -200 % a year: money back to itself, the rate")
        << 2 << row("-200", "10", "1000000", "12") << failed(Failure::NoResult, Quantity::Spread);
    // (1 − 2.0000001)^2 − 1 ≈ 2e-7, so the installment is about 2e16 yen, 2e20 raw units.
    QTest::newRow("mode 2, installment past currency")
        << 2 << row("-200.00001", "2", "2000000000", "12") << failed(Failure::Overflow, Quantity::Save);
    QTest::newRow("mode 3, 0 years: no rate")
        << 3 << row("1", "10000", "0", "1000000") << failed(Failure::NoResult, Quantity::None);
    QTest::newRow("mode 3, installment 0: no rate")
        << 3 << row("1", "0", "10", "1000000") << failed(Failure::NoResult, Quantity::None);
    QTest::newRow("mode 3, final amount below the installment")
        << 3 << row("1", "10000", "10", "5000") << failed(Failure::NoResult, Quantity::None);
    // One period of an installment pays exactly the installment whatever the rate, so no rate can
    // be chosen.
    QTest::newRow("mode 3, one period and the amount paid: any rate")
        << 3 << row("12", "10000", "1", "10000") << failed(Failure::RateNotDetermined, Quantity::None);
}

void TestModule1::failuresLeaveTheRecord()
{
    QFETCH(int, mode);
    QFETCH(RowTexts, texts);
    QFETCH(CalcOutcome, outcome);

    const CalcOutcome actual = Calculate(static_cast<Int16>(mode), texts);
    QVERIFY2(actual == outcome, describe(actual).constData());
    // A failure must write nothing, not even the fields it read before the failing one.
    QVERIFY(CalcData == earlierPlan());
}

void TestModule1::perYearFromMonth_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("perYear");
    // PerYear is 12 / month rounded to the nearest integer, ties to even: 12/5 = 2.4 → 2, 12/7 ≈
    // 1.71 → 2, 12/9 ≈ 1.33 → 1, −12/8 = −1.5 → −2, 12/−24 = −0.5 → 0.
    const int table[][2] = {{1, 12}, {2, 6},  {3, 4},  {4, 3},  {5, 2},  {6, 2},    {7, 2},   {8, 2},  {9, 1},
                            {12, 1}, {13, 1}, {23, 1}, {24, 0}, {25, 0}, {-1, -12}, {-8, -2}, {-24, 0}};
    for (const auto& [month, perYear] : table)
        QTest::addRow("month %d", month) << month << perYear;
}

void TestModule1::perYearFromMonth()
{
    QFETCH(int, month);
    QTEST(int(PerYearFromMonth(static_cast<Int16>(month))), "perYear");
}

void TestModule1::otherModesDoNothing()
{
    // Modes 0, 4 and −1 are rejected even with all four boxes empty, so the mode is checked before
    // any text is read.
    for (Int16 mode : {Int16(0), Int16(4), Int16(-1)}) {
        QVERIFY(std::holds_alternative<CalcNoMode>(Calculate(mode, row("", "", "", ""))));
        QVERIFY(CalcData == earlierPlan());
    }
}

// The appless main runs the tests without creating a QApplication.
QTEST_APPLESS_MAIN(TestModule1)
#include "tst_module1.moc"
