// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The one writer of CSV files and tab-separated copies, read back by a
// reader written apart from it: awkward names come back as they went in,
// every record has as many fields as the widest, formulas stay text and
// numbers stay numbers.

#include "Csv.h"
#include "CsvReader.h"

#include <QTest>

using namespace kc;
using namespace Qt::StringLiterals;

namespace {

// QString::toStdString yields UTF-8, the bytes the csv functions take and return;
// QString::fromStdString reads them back the same way.
std::string utf8(const QString& text)
{
    return text.toStdString();
}

} // namespace

// Each test sends names or values through the csv writers and reads the result back with
// testing::ReadCsv, which shares no code with the writer, so a mistake is not repeated on both
// sides.
class TestCsv : public QObject {
    Q_OBJECT

private slots:
    // One awkward name between two numbers: the file reads back as three
    // fields on one record; a copy keeps one line of three fields.
    void awkwardNames_data()
    {
        // Each row's name goes through FileField and CopyField alone, then sits between two plain
        // fields in a whole file and in a whole copy.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("read");      // what a spreadsheet reads from the file
        QTest::addColumn<QString>("fileField"); // as written to the file
        QTest::addColumn<QString>("copied");    // as written to a copy

        // The comma here is the file's separator, so the whole field must be quoted.
        QTest::newRow("grouping commas -> quoted")
            << u"積立 30,000円"_s << u"積立 30,000円"_s << u"\"積立 30,000円\""_s << u"積立 30,000円"_s;
        // Each inner quote is doubled, and the field is wrapped in quotes: A"案" is written as
        // "A""案""".
        QTest::newRow("quote -> doubled in quotes")
            << u"A\"案\""_s << u"A\"案\""_s << u"\"A\"\"案\"\"\""_s << u"A\"案\""_s;
        // A line break inside a field is quoted in the file, but a copy turns it into a space so
        // the record stays on one line.
        QTest::newRow("LF -> quoted; a space in a copy")
            << u"一行目\n二行目"_s << u"一行目\n二行目"_s << u"\"一行目\n二行目\""_s << u"一行目 二行目"_s;
        // CR and LF together give a single space in a copy, not two.
        QTest::newRow("CRLF -> quoted; one space in a copy")
            << u"A\r\nB"_s << u"A\r\nB"_s << u"\"A\r\nB\""_s << u"A B"_s;
        QTest::newRow("lone CR -> quoted; a space in a copy") << u"A\rB"_s << u"A\rB"_s << u"\"A\rB\""_s << u"A B"_s;
        // Tab is not the file's separator, so it stays unquoted there; in a tab-separated copy it
        // would start a new field, so it becomes a space.
        QTest::newRow("tab inside -> kept in a file; a space in a copy")
            << u"A\tB"_s << u"A\tB"_s << u"A\tB"_s << u"A B"_s;
        // The apostrophe goes in first, then the field is quoted for its comma, so the quotes
        // enclose the apostrophe too.
        QTest::newRow("formula -> text, quoted for its comma")
            << u"=SUM(A1,B1)"_s << u"'=SUM(A1,B1)"_s << u"\"'=SUM(A1,B1)\""_s << u"'=SUM(A1,B1)"_s;
        QTest::newRow("=SUM(A1) -> text") << u"=SUM(A1)"_s << u"'=SUM(A1)"_s << u"'=SUM(A1)"_s << u"'=SUM(A1)"_s;
        // IsNumberText rejects a leading plus (see numbers_data), so "+1" is treated like a
        // formula.
        QTest::newRow("+1 -> text: the program writes no plus") << u"+1"_s << u"'+1"_s << u"'+1"_s << u"'+1"_s;
        QTest::newRow("-x -> text") << u"-x"_s << u"'-x"_s << u"'-x"_s << u"'-x"_s;
        QTest::newRow("@x -> text") << u"@x"_s << u"'@x"_s << u"'@x"_s << u"'@x"_s;
        QTest::newRow("minus alone -> text") << u"-"_s << u"'-"_s << u"'-"_s << u"'-"_s;
        // Only the first character decides: the tab makes the value text. The copy then turns the
        // tab after the apostrophe into a space.
        QTest::newRow("leading tab -> text") << u"\t=1"_s << u"'\t=1"_s << u"'\t=1"_s << u"' =1"_s;
        QTest::newRow("leading CR -> text, quoted") << u"\r=1"_s << u"'\r=1"_s << u"\"'\r=1\""_s << u"' =1"_s;
        // A minus followed by a number that IsNumberText accepts gets no apostrophe, so negative
        // amounts stay numbers.
        QTest::newRow("-123 -> a number") << u"-123"_s << u"-123"_s << u"-123"_s << u"-123"_s;
        QTest::newRow("-1234.5 -> a number") << u"-1234.5"_s << u"-1234.5"_s << u"-1234.5"_s << u"-1234.5"_s;
        QTest::newRow("-1% -> a number") << u"-1%"_s << u"-1%"_s << u"-1%"_s << u"-1%"_s;
        QTest::newRow("-1,552,823 -> a number, quoted")
            << u"-1,552,823"_s << u"-1,552,823"_s << u"\"-1,552,823\""_s << u"-1,552,823"_s;
        // A comma not followed by exactly three digits fails the number check, so the value gets
        // an apostrophe and then quotes for its comma.
        QTest::newRow("-1,55 -> text: not grouped in threes")
            << u"-1,55"_s << u"'-1,55"_s << u"\"'-1,55\""_s << u"'-1,55"_s;
        QTest::newRow("-1e5 -> text") << u"-1e5"_s << u"'-1e5"_s << u"'-1e5"_s << u"'-1e5"_s;
        QTest::newRow("-2+3 -> text") << u"-2+3"_s << u"'-2+3"_s << u"'-2+3"_s << u"'-2+3"_s;
        // A formula sign after the first character changes nothing.
        QTest::newRow("=1 in the middle -> as it is") << u"A=1"_s << u"A=1"_s << u"A=1"_s << u"A=1"_s;
        QTest::newRow("empty") << QString() << QString() << QString() << QString();
        QTest::newRow("Japanese") << u"老後の案（NISA）"_s << u"老後の案（NISA）"_s << u"老後の案（NISA）"_s
                                  << u"老後の案（NISA）"_s;
    }
    // FileField and CopyField are checked alone first, then the whole-text writers that use them.
    void awkwardNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, read);
        QFETCH(QString, fileField);
        QFETCH(QString, copied);

        QCOMPARE(QString::fromStdString(csv::FileField(utf8(name))), fileField);
        QCOMPARE(QString::fromStdString(csv::CopyField(utf8(name))), copied);

        // The second record has three fields here, so this file has no padding to test;
        // recordsOfOneWidth covers padding.
        const std::string file = csv::FileText({{"年", utf8(name), "残高"}, {"1", "120000", "-2789"}});
        QVERIFY(file.starts_with(csv::ByteOrderMark));
        // substr(3) drops the byte order mark, three bytes in UTF-8, which the line above
        // requires; the reader gets only the records.
        const testing::CsvRead back = testing::ReadCsv(QString::fromStdString(file.substr(3)));
        QVERIFY2(back.error.isEmpty(), qPrintable(back.error));
        QCOMPARE(back.records, (QList<QStringList>{{u"年"_s, read, u"残高"_s}, {u"1"_s, u"120000"_s, u"-2789"_s}}));

        // The copy's second record has two fields. The expected text shows that copies are not
        // padded to the widest record, end lines with LF, and end the last line with LF too.
        const QString copy = QString::fromStdString(csv::CopyText({{"年", utf8(name), "残高"}, {"1", "120000"}}));
        QCOMPARE(copy, u"年\t"_s + copied + u"\t残高\n1\t120000\n"_s);
    }

    // Lines of different widths: every record as wide as the widest, CRLF
    // after each, the last one too.
    void recordsOfOneWidth()
    {
        // The records are 1, 3, 5, 0 and 5 fields wide, so each is padded to 5. The empty record
        // becomes four commas.
        const std::string file = csv::FileText({{"積立額 10,000円（年12回）"},
                                                {"条件", "口座", "NISA"},
                                                {"年", "積立元本", "運用収益", "残高", "A案"},
                                                {},
                                                {"1", "120000", "2789", "122789", ""}});
        QCOMPARE(QString::fromStdString(file),
                 QString::fromStdString(std::string(csv::ByteOrderMark)) +
                     u"\"積立額 10,000円（年12回）\",,,,\r\n条件,口座,NISA,,\r\n年,積立元本,運用収益,残高,A案\r\n"
                     u",,,,\r\n1,120000,2789,122789,\r\n"_s);
        const testing::CsvRead back = testing::ReadCsv(QString::fromStdString(file.substr(3)));
        QVERIFY2(back.error.isEmpty(), qPrintable(back.error));
        QCOMPARE(back.records.size(), 5);
        for (const QStringList& record : back.records)
            QCOMPARE(record.size(), 5);
        // With no records, the file is the byte order mark alone, with no line ending.
        QCOMPARE(QString::fromStdString(csv::FileText({})), QString::fromStdString(std::string(csv::ByteOrderMark)));
    }

    // By these rows, a number is ASCII digits with an optional single leading minus. Commas must
    // group the digits in threes. A decimal point needs digits on both sides. At most one percent
    // sign may end it.
    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::newRow("0") << u"0"_s << true;
        QTest::newRow("-9223372036854775808") << u"-9223372036854775808"_s << true;
        QTest::newRow("2.5") << u"2.5"_s << true;
        QTest::newRow("1,552,823") << u"1,552,823"_s << true;
        QTest::newRow("15%") << u"15%"_s << true;
        QTest::newRow("empty -> no") << QString() << false;
        QTest::newRow("- -> no") << u"-"_s << false;
        QTest::newRow("+1 -> no") << u"+1"_s << false;
        QTest::newRow("1. -> no") << u"1."_s << false;
        QTest::newRow(".5 -> no") << u".5"_s << false;
        // "1234,567" fails because the group before the first comma has more than three digits.
        // "1,2345" and "1,234," fail because a group after a comma is not exactly three digits.
        QTest::newRow("1234,567 -> no") << u"1234,567"_s << false;
        QTest::newRow("1,2345 -> no") << u"1,2345"_s << false;
        QTest::newRow("1,234, -> no") << u"1,234,"_s << false;
        QTest::newRow("1%% -> no") << u"1%%"_s << false;
        // Full-width digits are not ASCII digits, so they are not numbers.
        QTest::newRow("１２ full width -> no") << u"１２"_s << false;
        QTest::newRow("--1 -> no") << u"--1"_s << false;
    }
    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QCOMPARE(csv::IsNumberText(utf8(text)), number);
    }
};

// No QApplication object is created: these tests need no event loop or GUI.
QTEST_APPLESS_MAIN(TestCsv)
#include "tst_csv.moc"
