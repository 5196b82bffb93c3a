// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The number types: entry conversions, rounding conversions and text forms.

#include "CalcError.h"
#include "Numbers.h"

#include <QTest>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>

using namespace kc;

namespace {

// What a conversion gave: a value or the failure it threw. Doubles compare
// bit for bit, so that -0 and 0 differ.
template <typename T>
struct Outcome {
    // The converted value, meaningful only while failure is empty; failure rows leave it
    // value-initialised to zero.
    T value{};
    // Set to the kind carried by the CalcError a conversion threw; once set, it alone decides
    // equality.
    std::optional<Failure> failure;

    // Outcomes carrying a failure are equal only to outcomes with the same failure kind, so a
    // value row never matches a failure row. Values are compared only when neither side failed.
    friend bool operator==(const Outcome& a, const Outcome& b)
    {
        if (a.failure || b.failure)
            return a.failure == b.failure;
        // Floating values compare by bit pattern, so 0.0 and -0.0 differ (sign bit) and a NaN
        // matches a NaN with identical bits. Rows such as "-0 is plain zero" rely on this to
        // demand +0.
        if constexpr (std::is_floating_point_v<T>)
            return std::bit_cast<std::uint64_t>(double(a.value)) == std::bit_cast<std::uint64_t>(double(b.value));
        else
            return a.value == b.value;
    }

    // QCOMPARE finds this overload by argument lookup to print both sides of a mismatch; qstrdup
    // returns a new[] buffer, which QTest frees after printing.
    friend char* toString(const Outcome& o)
    {
        if (o.failure)
            return qstrdup(FailureName(*o.failure));
        // 80 bytes hold the longest case: a sign, 17 significant digits with a three-digit
        // exponent, then the hexadecimal form in parentheses.
        char text[80];
        if constexpr (std::is_floating_point_v<T>)
            std::snprintf(text, sizeof text, "%.17g (%a)", double(o.value), double(o.value));
        else
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(o.value));
        return qstrdup(text);
    }
};

using IntOutcome = Outcome<qint64>;
using DoubleOutcome = Outcome<double>;

// Builds the expected outcome of a conversion that succeeds with the integer v.
IntOutcome value(qint64 v)
{
    return {v, std::nullopt};
}
// Builds the expected outcome of a conversion that succeeds with the double v.
DoubleOutcome real(double v)
{
    return {v, std::nullopt};
}
// Defaults to an integer outcome, so failure(kind) serves integer rows; double rows must name
// DoubleOutcome explicitly.
template <typename T = IntOutcome>
T failure(Failure kind)
{
    return {{}, kind};
}

// Runs the conversion and records either its result or the kind of the CalcError it threw. Any
// other exception escapes and fails the test through QTest.
template <typename T, typename F>
Outcome<T> outcomeOf(F&& f)
{
    try {
        // The cast widens Int16 and Int32 results to qint64, so rows for every width share one
        // column type.
        return {static_cast<T>(f()), std::nullopt};
    } catch (const CalcError& e) {
        return {{}, e.kind()};
    }
}

// QByteArray's constructor takes the count first, then the byte.
QByteArray repeated(char c, int n)
{
    return QByteArray(n, c);
}

// The exact decimal expansion of a finite double (to_chars writes every digit).
QByteArray exactDecimal(double v)
{
    // 1500 bytes cover the widest text: the largest double has 309 integer digits, and 1100
    // fraction digits exceed the 1074 the smallest subnormal needs. The buffer is static, so each
    // result is copied into the returned QByteArray before the next call.
    static char buffer[1500];
    // Every finite double is a binary fraction, so its decimal expansion ends; fixed form at 1100
    // places writes it exactly, padded with trailing zeros.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 1100);
    // to_chars does not append a terminator; r.ptr marks where the text ends.
    return QByteArray(buffer, r.ptr - buffer);
}

// Half of a decimal text "0.ddd": long division by two, digit by digit.
QByteArray halfOf(const QByteArray& decimal)
{
    // Only values below one are handled: the integer part is taken to be 0 and the first two
    // characters are skipped.
    QByteArray half = "0.";
    int carry = 0;
    for (char c : decimal.mid(2)) {
        // Each step divides the running remainder times ten plus the next digit. For "0.25": 2
        // gives digit 1 with carry 0, then 5 gives digit 2 with carry 1.
        const int d = carry * 10 + (c - '0');
        half += char('0' + d / 2);
        carry = d % 2;
    }
    // A carry left after the last digit means that digit was odd; half of it needs one more place,
    // 5. So "0.25" becomes "0.125".
    if (carry)
        half += '5';
    return half;
}

// The smallest positive subnormal double, whose exact decimal needs 1074 fraction digits.
const double minSubnormal = std::numeric_limits<double>::denorm_min();
const double maxDouble = std::numeric_limits<double>::max();
// The largest raw currency count; with four implied decimals it reads 922337203685477.5807.
const qint64 maxRaw = std::numeric_limits<qint64>::max();
// The most negative raw count, -922337203685477.5808; its negation does not fit in qint64.
const qint64 minRaw = std::numeric_limits<qint64>::min();

} // namespace

// Registers the outcome types so QTest::addColumn and QFETCH can store them in data rows.
Q_DECLARE_METATYPE(IntOutcome)
Q_DECLARE_METATYPE(DoubleOutcome)

class TestNumbers : public QObject {
    Q_OBJECT

private slots:
    // QTest calls each _data slot to build its rows, then runs the matching slot once per row.
    // Every QFETCH name must match an addColumn name.
    void entryGrammar_data();
    void entryGrammar();
    void entryToIntegers_data();
    void entryToIntegers();
    void entryToCurrency_data();
    void entryToCurrency();
    void entryToDouble_data();
    void entryToDouble();

    void doubleToIntegers_data();
    void doubleToIntegers();
    void doubleToCurrency_data();
    void doubleToCurrency();
    // A data-free test: it checks two conversion paths against each other on random inputs.
    void doubleToCurrencyMatchesTheExactDecimal();
    void currencyToIntegers_data();
    void currencyToIntegers();
    void currencyScaled_data();
    void currencyScaled();
    void currencyToDouble_data();
    void currencyToDouble();
    // A data-free round-trip test across random raw amounts.
    void currencyToDoubleMatchesTheDecimalText();
    void exactArithmetic_data();
    void exactArithmetic();
    void divide_data();
    void divide();

    void integerText_data();
    void integerText();
    void currencyText_data();
    void currencyText();
    void groupDigits_data();
    void groupDigits();
    void doubleText_data();
    void doubleText();
    void singleText_data();
    void singleText();
};

// Which texts read as numbers, seen through the currency conversion, which
// keeps four decimals of what was read.
void TestNumbers::entryGrammar_data()
{
    QTest::addColumn<QByteArray>("text");
    // The expected value is the raw count of ten-thousandths, so an entry of 1 reads as 10000.
    QTest::addColumn<IntOutcome>("expected");

    const auto notANumber = failure(Failure::NotANumber);
    QTest::newRow("ascii digit") << QByteArray("1") << value(10000);
    // Full-width digits read exactly like ASCII digits.
    QTest::newRow("full-width digit") << QByteArray("１") << value(10000);
    // Full-width digits mix with an ASCII point: 12.5 gives 125000.
    QTest::newRow("full-width digits, ascii point") << QByteArray("１２.５") << value(125000);
    QTest::newRow("mixed widths") << QByteArray("1２3") << value(1230000);
    QTest::newRow("blanks around") << QByteArray(" 12 ") << value(120000);
    QTest::newRow("tabs around") << QByteArray("\t12\t") << value(120000);
    // Ideographic spaces are trimmed from both ends like ASCII blanks.
    QTest::newRow("ideographic spaces around") << QByteArray("　12　") << value(120000);
    QTest::newRow("plus sign") << QByteArray("+5") << value(50000);
    QTest::newRow("minus sign") << QByteArray("-5") << value(-50000);
    // Minus zero reads as raw 0, since an integer count has no negative zero.
    QTest::newRow("minus zero") << QByteArray("-0") << value(0);
    QTest::newRow("leading zeros") << QByteArray("0012.50") << value(125000);
    // A point may come first or last, but at least one digit must appear, as the point-only rows
    // require.
    QTest::newRow("point first") << QByteArray(".5") << value(5000);
    QTest::newRow("point last") << QByteArray("5.") << value(50000);
    QTest::newRow("signed point first") << QByteArray("-.5") << value(-5000);
    // Five thousand leading zeros must still read as 7, so leading zeros count against no length
    // limit.
    QTest::newRow("thousands of leading zeros") << repeated('0', 5000) + "7" << value(70000);

    // Empty and blank-only texts fail rather than read as zero.
    QTest::newRow("empty") << QByteArray("") << notANumber;
    QTest::newRow("one blank") << QByteArray(" ") << notANumber;
    QTest::newRow("ideographic space only") << QByteArray("　") << notANumber;
    QTest::newRow("letters") << QByteArray("abc") << notANumber;
    QTest::newRow("sign only") << QByteArray("-") << notANumber;
    QTest::newRow("point only") << QByteArray(".") << notANumber;
    QTest::newRow("signed point only") << QByteArray("+.") << notANumber;
    QTest::newRow("two signs") << QByteArray("+-1") << notANumber;
    // The sign must touch the digits; a blank between them is rejected like any inner blank.
    QTest::newRow("blank after sign") << QByteArray("- 1") << notANumber;
    QTest::newRow("blank inside") << QByteArray("1 2") << notANumber;
    QTest::newRow("two points") << QByteArray("1.2.3") << notANumber;
    // Exponents and grouping commas are not accepted, though the text forms below write both.
    QTest::newRow("exponent") << QByteArray("1E3") << notANumber;
    QTest::newRow("grouping") << QByteArray("1,000") << notANumber;
    QTest::newRow("yen sign") << QByteArray("¥100") << notANumber;
    QTest::newRow("parentheses") << QByteArray("(5)") << notANumber;
    QTest::newRow("trailing sign") << QByteArray("5-") << notANumber;
    // Only the ASCII minus and ASCII point are accepted, though full-width digits are.
    QTest::newRow("full-width minus") << QByteArray("－5") << notANumber;
    QTest::newRow("full-width point") << QByteArray("２．５") << notANumber;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << notANumber;
    QTest::newRow("infinity") << QByteArray("inf") << notANumber;
    QTest::newRow("fullwidth colon, next to the digits") << QByteArray("\xEF\xBC\x9A") << notANumber;
    QTest::newRow("cut-off full-width digit") << QByteArray("1\xEF\xBC") << notANumber;
    // insert puts a NUL between 1 and 2, giving three bytes; the length-carrying view passes it
    // on, so the NUL counts as a character rather than ending the text.
    QTest::newRow("nul inside") << QByteArray("12").insert(1, '\0') << notANumber;
}

void TestNumbers::entryGrammar()
{
    QFETCH(QByteArray, text);
    QFETCH(IntOutcome, expected);
    // Built from the size, so embedded NULs and multi-byte characters reach the parser whole.
    const std::string_view view(text.constData(), std::size_t(text.size()));
    QCOMPARE(outcomeOf<qint64>([&] { return EntryToCurrency(view).raw; }), expected);
}

void TestNumbers::entryToIntegers_data()
{
    // Selects the target width: 16 tests EntryToInt16, any other value EntryToInt32.
    QTest::addColumn<int>("bits");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<IntOutcome>("expected");

    const auto overflow = failure(Failure::Overflow);
    QTest::newRow("16: one") << 16 << QByteArray("1") << value(1);
    // Ties go to the even neighbour: 2.5 to 2, 3.5 to 4, -2.5 to -2, 0.5 to 0.
    QTest::newRow("16: tie 2.5 -> 2") << 16 << QByteArray("2.5") << value(2);
    QTest::newRow("16: tie 3.5 -> 4") << 16 << QByteArray("3.5") << value(4);
    QTest::newRow("16: tie -2.5 -> -2") << 16 << QByteArray("-2.5") << value(-2);
    QTest::newRow("16: tie 0.5 -> 0") << 16 << QByteArray("0.5") << value(0);
    // A single 1 after 3000 zeros puts the entry just above the 2.5 tie, so it must give 3: every
    // digit decides the rounding, not a leading window.
    QTest::newRow("16: just above a tie, far out") << 16 << "2.5" + repeated('0', 3000) + "1" << value(3);
    // 3.4999... stays below the tie and gives 3; rounding to one decimal first would give 3.5 and
    // then 4.
    QTest::newRow("16: just below a tie") << 16 << "3.4" + repeated('9', 3000) << value(3);
    QTest::newRow("16: 32767") << 16 << QByteArray("32767") << value(32767);
    QTest::newRow("16: 32768 overflows") << 16 << QByteArray("32768") << overflow;
    // 32767.5 ties to the even 32768, one past the Int16 maximum, so the range check applies to
    // the rounded value.
    QTest::newRow("16: 32767.5 rounds to 32768") << 16 << QByteArray("32767.5") << overflow;
    // 32766.5 ties to the even 32766, which fits.
    QTest::newRow("16: 32766.5 rounds to 32766") << 16 << QByteArray("32766.5") << value(32766);
    QTest::newRow("16: -32768") << 16 << QByteArray("-32768") << value(-32768);
    // -32768.5 ties to the even -32768, the Int16 minimum, while -32768.51 rounds to -32769 and
    // overflows.
    QTest::newRow("16: -32768.5 rounds to -32768") << 16 << QByteArray("-32768.5") << value(-32768);
    QTest::newRow("16: -32768.51 rounds to -32769") << 16 << QByteArray("-32768.51") << overflow;
    // 2^64 must report overflow rather than wrap to zero.
    QTest::newRow("16: beyond 64 bits") << 16 << QByteArray("18446744073709551616") << overflow;
    QTest::newRow("16: thousands of nines") << 16 << repeated('9', 4000) << overflow;
    QTest::newRow("32: 2147483647") << 32 << QByteArray("2147483647") << value(2147483647);
    QTest::newRow("32: 2147483648 overflows") << 32 << QByteArray("2147483648") << overflow;
    // 2147483646.5 ties to the even 2147483646; 2147483647.5 ties to 2147483648 and overflows.
    QTest::newRow("32: 2147483646.5 rounds to even") << 32 << QByteArray("2147483646.5") << value(2147483646);
    QTest::newRow("32: 2147483647.5 rounds beyond") << 32 << QByteArray("2147483647.5") << overflow;
    QTest::newRow("32: -2147483648.5 rounds to -2^31") << 32 << QByteArray("-2147483648.5") << value(-2147483648LL);
    QTest::newRow("32: -2147483649 overflows") << 32 << QByteArray("-2147483649") << overflow;
    // The fraction .794 is above one half, so the result rounds up to 1552823.
    QTest::newRow("32: 1552822.794") << 32 << QByteArray("1552822.794") << value(1552823);
}

void TestNumbers::entryToIntegers()
{
    QFETCH(int, bits);
    QFETCH(QByteArray, text);
    QFETCH(IntOutcome, expected);
    const std::string_view view(text.constData(), std::size_t(text.size()));
    if (bits == 16)
        QCOMPARE(outcomeOf<qint64>([&] { return EntryToInt16(view); }), expected);
    else
        QCOMPARE(outcomeOf<qint64>([&] { return EntryToInt32(view); }), expected);
}

void TestNumbers::entryToCurrency_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<IntOutcome>("expected"); // in ten-thousandths

    const auto overflow = failure(Failure::Overflow);
    QTest::newRow("10000") << QByteArray("10000") << value(100000000);
    // The fifth decimal 7 is above the tie, so 12.34567 becomes 12.3457, raw 123457.
    QTest::newRow("12.34567 -> 12.3457") << QByteArray("12.34567") << value(123457);
    // Ties at the fifth decimal go to an even last digit: 0.00005 to 0, 0.00015 and 0.00025 both
    // to 0.0002.
    QTest::newRow("tie 0.00005 -> 0") << QByteArray("0.00005") << value(0);
    QTest::newRow("tie 0.00015 -> 0.0002") << QByteArray("0.00015") << value(2);
    QTest::newRow("tie 0.00025 -> 0.0002") << QByteArray("0.00025") << value(2);
    QTest::newRow("tie -0.00005 -> 0") << QByteArray("-0.00005") << value(0);
    QTest::newRow("above the tie, far out") << "0.00005" + repeated('0', 3000) + "1" << value(1);
    QTest::newRow("largest amount") << QByteArray("922337203685477.5807") << value(maxRaw);
    // 0.58074999 lies below the 0.58075 tie, so the extra digits drop and the maximum
    // 9223372036854775807 survives.
    QTest::newRow("largest amount, digits dropped") << QByteArray("922337203685477.58074999") << value(maxRaw);
    QTest::newRow("one beyond the largest") << QByteArray("922337203685477.5808") << overflow;
    // 0.58075 is a tie between the odd ...5807 and the even ...5808, so it goes to ...5808, which
    // is 2^63 and overflows.
    QTest::newRow("tie above the largest rounds up") << QByteArray("922337203685477.58075") << overflow;
    QTest::newRow("most negative amount") << QByteArray("-922337203685477.5808") << value(minRaw);
    // The tie between -...5808 and -...5809 goes to the even -...5808, the minimum, so it does not
    // overflow.
    QTest::newRow("tie below the most negative stays") << QByteArray("-922337203685477.58085") << value(minRaw);
    QTest::newRow("one below the most negative") << QByteArray("-922337203685477.5809") << overflow;
    // 2^64 ten-thousandths overflow rather than wrap to zero.
    QTest::newRow("2^64 ten-thousandths") << QByteArray("1844674407370955.1616") << overflow;
    // ...1615 followed by 5 ties toward the even ...1616, which is 2^64 and overflows.
    QTest::newRow("2^64 - 1 ten-thousandths, rounding up") << QByteArray("1844674407370955.16155") << overflow;
}

void TestNumbers::entryToCurrency()
{
    QFETCH(QByteArray, text);
    QFETCH(IntOutcome, expected);
    const std::string_view view(text.constData(), std::size_t(text.size()));
    QCOMPARE(outcomeOf<qint64>([&] { return EntryToCurrency(view).raw; }), expected);
}

void TestNumbers::entryToDouble_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<DoubleOutcome>("expected");

    // The exact decimal texts of the extreme doubles are built at run time from the values
    // themselves.
    const QByteArray minSubnormalText = exactDecimal(minSubnormal);
    const QByteArray maxText = exactDecimal(maxDouble);
    QTest::newRow("5") << QByteArray("5") << real(5);
    // The full-width entry must give the same double as the literal 0.05.
    QTest::newRow("full-width 0.05") << QByteArray("０.０５") << real(0.05);
    // The bitwise comparison makes this row demand +0, not -0.
    QTest::newRow("-0 is plain zero") << QByteArray("-0") << real(0);
    // 2^53 + 1 lies exactly halfway between the doubles 2^53 and 2^53 + 2; ties-to-even picks
    // 2^53. The 3000 zeros keep the tie exact far past any fixed digit window.
    QTest::newRow("2^53 + 1 tie -> 2^53") << "9007199254740993." + repeated('0', 3000) << real(0x1p53);
    // One nonzero digit after the zeros puts the entry above the midpoint, so it rounds to 2^53 +
    // 2.
    QTest::newRow("just above the 2^53 + 1 tie") << "9007199254740993." + repeated('0', 3000) + "1" << real(0x1p53 + 2);
    QTest::newRow("largest double, exact") << maxText << real(maxDouble);
    // Adding .9 exceeds the largest double by less than one, far below half its spacing of 2^971,
    // so the entry still rounds to the largest double.
    QTest::newRow("above the largest double, below the midpoint")
        << maxText.left(maxText.indexOf('.')) + ".9" << real(maxDouble);
    // 10^309 is past the largest double, about 1.8e308; it reports overflow rather than infinity.
    QTest::newRow("10^309 overflows") << "1" + repeated('0', 309) << failure<DoubleOutcome>(Failure::Overflow);
    QTest::newRow("smallest subnormal, exact") << minSubnormalText << real(minSubnormal);
    // Half the smallest subnormal is exactly midway between 0 and that subnormal; ties-to-even
    // picks 0.
    QTest::newRow("tie at half the smallest subnormal -> 0") << halfOf(minSubnormalText) << real(0);
    // A trailing 1 puts the entry above that midpoint, so it rounds up to the smallest subnormal.
    QTest::newRow("just above that tie") << halfOf(minSubnormalText) + "1" << real(minSubnormal);
    // -1e-401 underflows, and the expected +0 means the minus sign must not survive on the zero.
    QTest::newRow("negative, far below") << "-0." + repeated('0', 400) + "1" << real(0);
}

void TestNumbers::entryToDouble()
{
    QFETCH(QByteArray, text);
    QFETCH(DoubleOutcome, expected);
    const std::string_view view(text.constData(), std::size_t(text.size()));
    QCOMPARE(outcomeOf<double>([&] { return EntryToDouble(view); }), expected);
}

void TestNumbers::doubleToIntegers_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<double>("input");
    QTest::addColumn<IntOutcome>("expected");

    // Every double-to-integer failure row expects Overflow, NaN and infinities included.
    const auto overflow = failure(Failure::Overflow);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("16: tie 2.5 -> 2") << 16 << 2.5 << value(2);
    QTest::newRow("16: tie 3.5 -> 4") << 16 << 3.5 << value(4);
    QTest::newRow("16: tie -2.5 -> -2") << 16 << -2.5 << value(-2);
    // -0.5 ties to the even 0.
    QTest::newRow("16: tie -0.5 -> 0") << 16 << -0.5 << value(0);
    // This is the largest double below 0.5. Adding 0.5 in double arithmetic would round to exactly
    // 1.0, while the expected result is 0.
    QTest::newRow("16: largest below one half") << 16 << 0.49999999999999994 << value(0);
    QTest::newRow("16: negative, just below one half") << 16 << -0.49999999999999994 << value(0);
    QTest::newRow("16: smallest subnormal") << 16 << minSubnormal << value(0);
    // 32767.5 is exact in binary, so it is a true tie, going to the even 32768 and overflowing.
    QTest::newRow("16: 32767.5 rounds beyond") << 16 << 32767.5 << overflow;
    QTest::newRow("16: 32766.5 -> 32766") << 16 << 32766.5 << value(32766);
    QTest::newRow("16: -32768.5 -> -32768") << 16 << -32768.5 << value(-32768);
    // nextafter toward minus infinity gives the double just below -32768.5; it rounds to -32769
    // and overflows.
    QTest::newRow("16: just below -32768.5") << 16 << std::nextafter(-32768.5, -inf) << overflow;
    // NaN and both infinities report Overflow; no separate failure kind is used for them.
    QTest::newRow("16: NaN") << 16 << nan << overflow;
    QTest::newRow("16: infinity") << 16 << inf << overflow;
    QTest::newRow("16: minus infinity") << 16 << -inf << overflow;
    QTest::newRow("32: 1552822.794 -> 1552823") << 32 << 1552822.794 << value(1552823);
    QTest::newRow("32: 2^31 - 0.5 rounds beyond") << 32 << 2147483647.5 << overflow;
    // Doubles near 2^31 are spaced 2^-22 apart, so the neighbour below 2147483647.5 is just under
    // the tie and gives 2147483647.
    QTest::newRow("32: just below 2^31 - 0.5") << 32 << std::nextafter(2147483647.5, 0.0) << value(2147483647);
    QTest::newRow("32: -2^31 - 0.5 -> -2^31") << 32 << -2147483648.5 << value(-2147483648LL);
    QTest::newRow("32: 1e300") << 32 << 1e300 << overflow;
    // Doubles from 2^52 up are spaced one apart, so 2^52 + 1 is an exact integer and passes
    // through unchanged.
    QTest::newRow("64: 2^52 + 1 stays") << 64 << 0x1p52 + 1 << value((1LL << 52) + 1);
    QTest::newRow("64: 2^52 + 0.5 tie -> 2^52") << 64 << 0x1p52 + 0.5 << value(1LL << 52);
    // Doubles just below 2^63 are spaced 1024 apart, so the largest one is 2^63 - 1024 =
    // 0x7FFFFFFFFFFFFC00, which fits.
    QTest::newRow("64: largest double below 2^63") << 64 << std::nextafter(0x1p63, 0.0) << value(0x7FFFFFFFFFFFFC00LL);
    // 2^63 is one past the qint64 maximum and overflows, while -2^63 is exactly the minimum and
    // fits.
    QTest::newRow("64: 2^63") << 64 << 0x1p63 << overflow;
    QTest::newRow("64: -2^63") << 64 << -0x1p63 << value(std::numeric_limits<qint64>::min());
    QTest::newRow("64: next below -2^63") << 64 << std::nextafter(-0x1p63, -inf) << overflow;
    QTest::newRow("64: NaN") << 64 << nan << overflow;
}

void TestNumbers::doubleToIntegers()
{
    QFETCH(int, bits);
    QFETCH(double, input);
    QFETCH(IntOutcome, expected);
    if (bits == 16)
        QCOMPARE(outcomeOf<qint64>([&] { return DoubleToInt16(input); }), expected);
    else if (bits == 32)
        QCOMPARE(outcomeOf<qint64>([&] { return DoubleToInt32(input); }), expected);
    else
        QCOMPARE(outcomeOf<qint64>([&] { return DoubleToInt64(input); }), expected);
}

void TestNumbers::doubleToCurrency_data()
{
    QTest::addColumn<double>("input");
    // The expected value is the raw count of ten-thousandths.
    QTest::addColumn<IntOutcome>("expected"); // in ten-thousandths

    const auto overflow = failure(Failure::Overflow);
    // 6439.884857 times 10000 is 64398848.57, which rounds up to 64398849.
    QTest::newRow("6439.884857 -> 6439.8849") << 6439.884857 << value(64398849);
    // These literals are not exact in binary. The rows expect 1 for both, so rounding follows the
    // stored binary value, which the row names place above and below the tie.
    QTest::newRow("the double 0.00005 lies above the tie") << 0.00005 << value(1);
    QTest::newRow("the double 0.00015 lies below the tie") << 0.00015 << value(1);
    // 1/32 is exact; times 10000 it is 312.5, a true tie that goes to the even 312. 3/32 gives
    // 937.5 and goes to 938.
    QTest::newRow("exact tie 1/32 -> 312") << 0.03125 << value(312);
    QTest::newRow("exact tie 3/32 -> 938") << 0.09375 << value(938);
    QTest::newRow("exact tie -1/32 -> -312") << -0.03125 << value(-312);
    // The result is an integer raw count, so the sign of this tiny input leaves no trace.
    QTest::newRow("smallest subnormal") << -minSubnormal << value(0);
    // Between 2^49 and 2^50 doubles are spaced one eighth apart, so 922337203685477.5 is followed
    // by 922337203685477.625, whose raw 9223372036854776250 exceeds the maximum.
    QTest::newRow("largest whole-eighth amount") << 922337203685477.5 << value(9223372036854775000LL);
    QTest::newRow("next double rounds beyond") << 922337203685477.625 << overflow;
    QTest::newRow("most negative whole-eighth amount") << -922337203685477.5 << value(-9223372036854775000LL);
    QTest::newRow("next double below") << -922337203685477.625 << overflow;
    // 2^50 is 1125899906842624, above the largest amount 922337203685477.5807.
    QTest::newRow("2^50") << 0x1p50 << overflow;
    QTest::newRow("1e300") << 1e300 << overflow;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << overflow;
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << overflow;
}

void TestNumbers::doubleToCurrency()
{
    QFETCH(double, input);
    QFETCH(IntOutcome, expected);
    QCOMPARE(outcomeOf<qint64>([&] { return DoubleToCurrency(input).raw; }), expected);
}

// Two independent roads to one answer: rounding the double's binary value
// and rounding the exact decimal text of that value.
void TestNumbers::doubleToCurrencyMatchesTheExactDecimal()
{
    // A fixed seed makes every run draw the same 20000 values, so a failure repeats.
    std::mt19937_64 random(20240601);
    // v = 10^e spans from 1e-8, below one ten-thousandth, to just under 1e15, past the largest
    // amount, so both paths must also agree on Overflow.
    std::uniform_real_distribution<double> exponent(-8, 15);
    for (int i = 0; i < 20000; ++i) {
        double v = std::pow(10.0, exponent(random));
        if (i % 3 == 0)
            v = std::round(v * 32) / 32 + 0x1p-5; // whole 32ths: exact ties at odd ones
        // Odd iterations are negated, so ties and overflows are checked on both signs.
        if (i % 2 == 1)
            v = -v;
        // The exact expansion is plain fixed-form text with an ASCII sign, which the entry grammar
        // accepts.
        const QByteArray text = exactDecimal(v);
        const auto viaDecimal = outcomeOf<qint64>(
            [&] { return EntryToCurrency(std::string_view(text.constData(), std::size_t(text.size()))).raw; });
        const auto viaBinary = outcomeOf<qint64>([&] { return DoubleToCurrency(v).raw; });
        // Outcomes are compared with failures included, so both paths must overflow together; the
        // report shows the first 40 characters of the text.
        if (viaBinary != viaDecimal)
            QFAIL(qPrintable(QStringLiteral("%1: %2 vs %3")
                                 .arg(QString::fromLatin1(text.left(40)))
                                 .arg(QString::fromLatin1(toString(viaBinary)))
                                 .arg(QString::fromLatin1(toString(viaDecimal)))));
    }
}

void TestNumbers::currencyToIntegers_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<IntOutcome>("expected");

    const auto overflow = failure(Failure::Overflow);
    QTest::newRow("32: 6439.8849 -> 6440") << 32 << 64398849LL << value(6440);
    // Ties go to even: 6439.5 to 6440, 6438.5 to 6438, and the same for negatives.
    QTest::newRow("32: tie 6439.5 -> 6440") << 32 << 64395000LL << value(6440);
    QTest::newRow("32: tie 6438.5 -> 6438") << 32 << 64385000LL << value(6438);
    QTest::newRow("32: tie -6438.5 -> -6438") << 32 << -64385000LL << value(-6438);
    QTest::newRow("32: tie -6439.5 -> -6440") << 32 << -64395000LL << value(-6440);
    // One ten-thousandth below and above the tie: 0.4999 gives 0, 0.5001 gives 1.
    QTest::newRow("32: 0.4999 -> 0") << 32 << 4999LL << value(0);
    QTest::newRow("32: 0.5001 -> 1") << 32 << 5001LL << value(1);
    QTest::newRow("32: 2147483647.4999") << 32 << 21474836474999LL << value(2147483647);
    // 2147483647.5 ties to the even 2147483648, past the Int32 maximum.
    QTest::newRow("32: tie 2147483647.5 rounds beyond") << 32 << 21474836475000LL << overflow;
    QTest::newRow("32: tie -2147483648.5 -> -2^31") << 32 << -21474836485000LL << value(-2147483648LL);
    // One ten-thousandth below the -2147483648.5 tie rounds to -2147483649 and overflows.
    QTest::newRow("32: -2147483648.5001") << 32 << -21474836485001LL << overflow;
    QTest::newRow("32: largest amount") << 32 << maxRaw << overflow;
    // The largest amount ends in .5807, above one half, so it rounds up to 922337203685478; the
    // most negative, ending in .5808, gives -922337203685478.
    QTest::newRow("64: largest amount") << 64 << maxRaw << value(922337203685478LL);
    QTest::newRow("64: most negative amount") << 64 << minRaw << value(-922337203685478LL);
}

void TestNumbers::currencyToIntegers()
{
    QFETCH(int, bits);
    QFETCH(qint64, raw);
    QFETCH(IntOutcome, expected);
    if (bits == 32)
        QCOMPARE(outcomeOf<qint64>([&] { return CurrencyToInt32(Currency::fromRaw(raw)); }), expected);
    else
        QCOMPARE(outcomeOf<qint64>([&] { return CurrencyToInt64(Currency::fromRaw(raw)); }), expected);
}

void TestNumbers::currencyScaled_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<qint64>("numerator");
    QTest::addColumn<qint64>("denominator");
    QTest::addColumn<IntOutcome>("expected");

    const auto overflow = failure(Failure::Overflow);
    QTest::newRow("10000 x 120 -> 1200000") << 100000000LL << 120LL << 1LL << value(1200000);
    // The amount is scaled by numerator over denominator, then rounded: 6439.8849 times 12 is
    // 77278.6188, giving 77279.
    QTest::newRow("6439.8849 x 12 -> 77279") << 64398849LL << 12LL << 1LL << value(77279);
    // Ties go to even after scaling: 0.5 to 0, 1.5 to 2, -1.5 to -2, and 0.5 times -5, which is
    // -2.5, to -2.
    QTest::newRow("tie 0.5 x 1 -> 0") << 5000LL << 1LL << 1LL << value(0);
    QTest::newRow("tie 0.5 x 3 -> 2") << 5000LL << 3LL << 1LL << value(2);
    QTest::newRow("tie -0.5 x 3 -> -2") << -5000LL << 3LL << 1LL << value(-2);
    QTest::newRow("tie 0.5 x -5 -> -2") << 5000LL << -5LL << 1LL << value(-2);
    // 0.50005 yen: rounding to ten-thousandths first would make it a tie and give 0.
    QTest::newRow("0.0001 x 10001 / 2 -> 1") << 1LL << 10001LL << 2LL << value(1);
    // 0.0001 times 9999 over 2 is 0.49995, below the tie, so the result is 0.
    QTest::newRow("0.0001 x 9999 / 2 -> 0") << 1LL << 9999LL << 2LL << value(0);
    QTest::newRow("halves: 10000 x 5 / 2 -> 25000") << 100000000LL << 5LL << 2LL << value(25000);
    // The raw product 9223372036854775807 times 10000 is about 9.2e22, far past 64 bits, yet the
    // scaled result is exactly the qint64 maximum. This row checks a value reached only through a
    // product wider than 64 bits.
    QTest::newRow("largest amount x 10000 fits") << maxRaw << 10000LL << 1LL << value(9223372036854775807LL);
    QTest::newRow("largest amount x 10001 overflows") << maxRaw << 10001LL << 1LL << overflow;
    // The most negative amount times 10000 is exactly -2^63 and fits; times -10000 it is +2^63 and
    // overflows.
    QTest::newRow("most negative amount x 10000")
        << minRaw << 10000LL << 1LL << value(std::numeric_limits<qint64>::min());
    QTest::newRow("most negative amount x -10000 overflows") << minRaw << -10000LL << 1LL << overflow;
    // A zero denominator reports DivisionByZero, a kind separate from Overflow.
    QTest::newRow("zero denominator") << 1LL << 1LL << 0LL << failure(Failure::DivisionByZero);
}

void TestNumbers::currencyScaled()
{
    QFETCH(qint64, raw);
    QFETCH(qint64, numerator);
    QFETCH(qint64, denominator);
    QFETCH(IntOutcome, expected);
    QCOMPARE(outcomeOf<qint64>([&] { return CurrencyScaledToInt64(Currency::fromRaw(raw), numerator, denominator); }),
             expected);
}

void TestNumbers::currencyToDouble_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<DoubleOutcome>("expected");

    // Each expected value is the literal the compiler rounds to the nearest double, so the
    // conversion must land on the double nearest the decimal amount.
    QTest::newRow("6439.8849") << 64398849LL << real(6439.8849);
    QTest::newRow("0.0001") << 1LL << real(0.0001);
    QTest::newRow("-0.0001") << -1LL << real(-0.0001);
    QTest::newRow("zero") << 0LL << real(0.0);
    QTest::newRow("largest amount") << maxRaw << real(922337203685477.5807);
    QTest::newRow("most negative amount") << minRaw << real(-922337203685477.5808);
    // The count is no double here: converting it first rounds twice.
    QTest::newRow("2^53 + 3 ten-thousandths") << (1LL << 53) + 3 << real(900719925474.0995);
}

void TestNumbers::currencyToDouble()
{
    QFETCH(qint64, raw);
    QFETCH(DoubleOutcome, expected);
    QCOMPARE(outcomeOf<double>([&] { return CurrencyToDouble(Currency::fromRaw(raw)); }), expected);
}

// The double nearest to the amount is the double nearest to its decimal text.
void TestNumbers::currencyToDoubleMatchesTheDecimalText()
{
    // The fixed seed makes the random amounts repeatable.
    std::mt19937_64 random(20240602);
    for (int i = 0; i < 20000; ++i) {
        // Shifting by 0 to 63 bits spreads magnitudes from full 64-bit counts down to 0 or 1. With
        // no shift, a set top bit makes the count negative.
        qint64 raw = qint64(random() >> (i % 64));
        if (i % 2 == 1)
            raw = raw == minRaw ? raw : -raw;
        const Currency amount = Currency::fromRaw(raw);
        // The amount's text form is read back by the entry parser; the two doubles must match.
        const double viaText = EntryToDouble(CurrencyText(amount));
        // The check uses ordinary comparison, which sees 0.0 and -0.0 as equal.
        if (CurrencyToDouble(amount) != viaText)
            QFAIL(qPrintable(QStringLiteral("raw %1").arg(raw)));
    }
}

void TestNumbers::exactArithmetic_data()
{
    QTest::addColumn<QByteArray>("operation");
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<IntOutcome>("expected");

    const auto overflow = failure(Failure::Overflow);
    QTest::newRow("negate 5") << QByteArray("negate") << 50000LL << 0LL << value(-50000);
    // Negating the largest amount fits, but the negation of the most negative is 2^63 and
    // overflows.
    QTest::newRow("negate the largest") << QByteArray("negate") << maxRaw << 0LL << value(-maxRaw);
    QTest::newRow("negate the most negative") << QByteArray("negate") << minRaw << 0LL << overflow;
    // Products are checked against the Int16 range: 12 times 2730 is 32760, which fits, while 256
    // times 128 is 32768, one past the maximum.
    QTest::newRow("12 x 2730") << QByteArray("multiply") << 12LL << 2730LL << value(32760);
    QTest::newRow("256 x 128 overflows") << QByteArray("multiply") << 256LL << 128LL << overflow;
    // -256 times 128 is exactly -32768, the Int16 minimum.
    QTest::newRow("-256 x 128 is the least") << QByteArray("multiply") << -256LL << 128LL << value(-32768);
    // -1 times -32768 is 32768, one past the maximum.
    QTest::newRow("-1 x -32768 overflows") << QByteArray("multiply") << -1LL << -32768LL << overflow;
    QTest::newRow("-32768 x -32768 overflows") << QByteArray("multiply") << -32768LL << -32768LL << overflow;
}

void TestNumbers::exactArithmetic()
{
    QFETCH(QByteArray, operation);
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(IntOutcome, expected);
    if (operation == "negate")
        QCOMPARE(outcomeOf<qint64>([&] { return NegateCurrency(Currency::fromRaw(a)).raw; }), expected);
    else
        QCOMPARE(outcomeOf<qint64>([&] { return MultiplyInt16(Int16(a), Int16(b)); }), expected);
}

void TestNumbers::divide_data()
{
    QTest::addColumn<double>("dividend");
    QTest::addColumn<double>("divisor");
    QTest::addColumn<DoubleOutcome>("expected");

    const auto overflow = failure<DoubleOutcome>(Failure::Overflow);
    const auto byZero = failure<DoubleOutcome>(Failure::DivisionByZero);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("12 / 5") << 12.0 << 5.0 << real(2.4);
    // Any zero divisor, including -0 and the 0/0 case, reports DivisionByZero rather than an
    // infinity or NaN.
    QTest::newRow("1 / 0") << 1.0 << 0.0 << byZero;
    QTest::newRow("0 / 0") << 0.0 << 0.0 << byZero;
    QTest::newRow("1 / -0") << 1.0 << -0.0 << byZero;
    // 1e308 / 1e-10 is 1e318, beyond the largest double, so it overflows.
    QTest::newRow("quotient beyond the range") << 1e308 << 1e-10 << overflow;
    // 1e-600 underflows; the expected result is +0 rather than a failure.
    QTest::newRow("quotient below the range is 0") << 1e-300 << 1e300 << real(0);
    // NaN and infinite operands report Overflow.
    QTest::newRow("NaN dividend") << nan << 2.0 << overflow;
    QTest::newRow("NaN divisor") << 2.0 << nan << overflow;
    QTest::newRow("infinite dividend") << inf << 2.0 << overflow;
}

void TestNumbers::divide()
{
    QFETCH(double, dividend);
    QFETCH(double, divisor);
    QFETCH(DoubleOutcome, expected);
    QCOMPARE(outcomeOf<double>([&] { return Divide(dividend, divisor); }), expected);
}

void TestNumbers::integerText_data()
{
    QTest::addColumn<qint64>("input");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("0") << 0LL << QByteArray("0");
    QTest::newRow("-5") << -5LL << QByteArray("-5");
    QTest::newRow("1552823") << 1552823LL << QByteArray("1552823");
    QTest::newRow("-32768") << -32768LL << QByteArray("-32768");
    // The most negative qint64 prints in full; its magnitude has no positive qint64.
    QTest::newRow("least 64-bit") << minRaw << QByteArray("-9223372036854775808");
}

void TestNumbers::integerText()
{
    QFETCH(qint64, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(IntegerText(input)), expected);
}

void TestNumbers::groupDigits_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("three digits stay") << QByteArray("999") << QByteArray("999");
    // Commas go every three digits, counted leftward from the point or the end.
    QTest::newRow("four digits") << QByteArray("1000") << QByteArray("1,000");
    QTest::newRow("worked example") << QByteArray("1552823") << QByteArray("1,552,823");
    // The sign is not counted as a digit, so six digits give -352,823 with no comma after the
    // minus.
    QTest::newRow("negative, six digits") << QByteArray("-352823") << QByteArray("-352,823");
    // Only the integer part is grouped; decimals stay as they are.
    QTest::newRow("decimals not grouped") << QByteArray("6439.88491") << QByteArray("6,439.88491");
    QTest::newRow("most negative") << QByteArray("-9223372036854775808") << QByteArray("-9,223,372,036,854,775,808");
    // Text in exponent form is returned unchanged.
    QTest::newRow("exponent form stays") << QByteArray("1.5E+15") << QByteArray("1.5E+15");
    QTest::newRow("zero") << QByteArray("0") << QByteArray("0");
}

void TestNumbers::groupDigits()
{
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(GroupDigits(plain.toStdString())), expected);
}

void TestNumbers::currencyText_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("0") << 0LL << QByteArray("0");
    // Trailing zeros of the four decimals are dropped, along with the point when all four are
    // zero: 100000000 gives 10000.
    QTest::newRow("10000") << 100000000LL << QByteArray("10000");
    QTest::newRow("6439.8849") << 64398849LL << QByteArray("6439.8849");
    // 1234.5000 loses its trailing zeros, while 100.0500 keeps the zero between the point and the
    // 5.
    QTest::newRow("1234.5") << 12345000LL << QByteArray("1234.5");
    QTest::newRow("100.05, inner zero kept") << 1000500LL << QByteArray("100.05");
    QTest::newRow("0.5") << 5000LL << QByteArray("0.5");
    QTest::newRow("-0.5") << -5000LL << QByteArray("-0.5");
    // A single ten-thousandth keeps its leading zeros after the point.
    QTest::newRow("0.0001") << 1LL << QByteArray("0.0001");
    QTest::newRow("largest") << maxRaw << QByteArray("922337203685477.5807");
    QTest::newRow("most negative") << minRaw << QByteArray("-922337203685477.5808");
}

void TestNumbers::currencyText()
{
    QFETCH(qint64, raw);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(CurrencyText(Currency::fromRaw(raw))), expected);
}

void TestNumbers::doubleText_data()
{
    QTest::addColumn<double>("input");
    QTest::addColumn<QByteArray>("expected");

    // Doubles print to 15 significant digits with trailing zeros trimmed, so 0.300000000000000
    // becomes 0.3.
    QTest::newRow("0.30000000000000004") << 0.30000000000000004 << QByteArray("0.3");
    QTest::newRow("1/3") << 1.0 / 3 << QByteArray("0.333333333333333");
    // 2/3 rounds at the fifteenth digit, so the last 6 becomes 7.
    QTest::newRow("2/3 rounds up") << 2.0 / 3 << QByteArray("0.666666666666667");
    QTest::newRow("0.05 x 100") << 0.05 * 100 << QByteArray("5");
    QTest::newRow("3.5000000000000004") << 3.5000000000000004 << QByteArray("3.5");
    QTest::newRow("1552822") << 1552822.0 << QByteArray("1552822");
    QTest::newRow("1234.5") << 1234.5 << QByteArray("1234.5");
    QTest::newRow("-0.05") << -0.05 << QByteArray("-0.05");
    // Minus zero prints without a sign.
    QTest::newRow("minus zero") << -0.0 << QByteArray("0");
    QTest::newRow("999999999999999") << 999999999999999.0 << QByteArray("999999999999999");
    // Rounding to 15 digits carries 999999999999999.5 up to 1000000000000000, which has 16 digits
    // and so switches to exponent form.
    QTest::newRow("999999999999999.5 rounds to 1E+15") << 999999999999999.5 << QByteArray("1E+15");
    QTest::newRow("1E+15") << 1e15 << QByteArray("1E+15");
    QTest::newRow("-1.5E+15") << -1.5e15 << QByteArray("-1.5E+15");
    // 1.23456789012345678E+17 is rounded at the fifteenth digit, giving 1.23456789012346.
    QTest::newRow("15 digits in exponent form") << 123456789012345678.0 << QByteArray("1.23456789012346E+17");
    QTest::newRow("1E+300") << 1e300 << QByteArray("1E+300");
    // Plain form holds down to 1E-15; 1E-16 switches to exponent form.
    QTest::newRow("1E-15 still plain") << 1e-15 << QByteArray("0.000000000000001");
    QTest::newRow("1E-16") << 1e-16 << QByteArray("1E-16");
    // The smallest subnormal prints rounded to 15 significant digits.
    QTest::newRow("smallest subnormal") << minSubnormal << QByteArray("4.94065645841247E-324");
    // NaN and infinities print as words; -Inf keeps its sign.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << QByteArray("NaN");
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << QByteArray("-Inf");
}

void TestNumbers::doubleText()
{
    QFETCH(double, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(DoubleText(input)), expected);
}

void TestNumbers::singleText_data()
{
    QTest::addColumn<float>("input");
    QTest::addColumn<QByteArray>("expected");

    // Singles print to 7 significant digits, so 5.12f and 0.1f, not exact in binary, still show as
    // typed.
    QTest::newRow("5.12") << 5.12f << QByteArray("5.12");
    QTest::newRow("5") << 5.0f << QByteArray("5");
    QTest::newRow("2.5") << 2.5f << QByteArray("2.5");
    QTest::newRow("0.1") << 0.1f << QByteArray("0.1");
    // 1/3 as a single gives seven threes.
    QTest::newRow("1/3") << 1.0f / 3 << QByteArray("0.3333333");
    QTest::newRow("123456.7") << 123456.7f << QByteArray("123456.7");
    // 9999999 has seven digits and stays plain, while 1E+07 needs eight.
    QTest::newRow("9999999") << 9999999.0f << QByteArray("9999999");
    // 16777216 has eight digits, so it uses exponent form: 1.6777216 rounds to 1.677722, and the
    // exponent is padded to two digits.
    QTest::newRow("16777216 -> 1.677722E+07") << 16777216.0f << QByteArray("1.677722E+07");
    QTest::newRow("1E+07") << 1e7f << QByteArray("1E+07");
    QTest::newRow("-0.25") << -0.25f << QByteArray("-0.25");
    // Plain form holds down to 1E-07; 1E-08 switches to exponent form.
    QTest::newRow("1E-07 still plain") << 1e-7f << QByteArray("0.0000001");
    QTest::newRow("1E-08") << 1e-8f << QByteArray("1E-08");
}

void TestNumbers::singleText()
{
    QFETCH(float, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(SingleText(input)), expected);
}

// The tests need no event loop or widgets, so the main function creates no application object.
QTEST_APPLESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
