// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The printed page of the three tables, drawn on a recording surface.

#include "PrintReport.h"
#include "RecordingSurface.h"
#include "WorkedExample.h"

#include <QRectF>
#include <QTest>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

using namespace kc;
using platform::PrintOp;
using platform::RecordingSurface;
using Kind = PrintOp::Kind;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(kc::CalcDataType)
Q_DECLARE_METATYPE(kc::Failure)
Q_DECLARE_METATYPE(kc::platform::PrintOp::Kind)

namespace {

// A4 in twips, and a line of a 9-point font.
constexpr double A4Width = 11906;
constexpr double A4Height = 16838;
constexpr float NinePointLine = 180;

// The operations of the page found by what they draw, as indices into the
// page's operations, so that drawing in another order changes nothing here.
// The title band is the rectangle at the top, each block the frame below it
// with its rules and texts; a text's column is found from the vertical
// rules, its row by its height within the column (heads first).
struct Block {
    int frame = -1;
    std::array<int, 6> verticals{};   // 1 to 5, left to right
    std::array<int, 6> horizontals{}; // 1 to 5, top to bottom
    // [r][c]: [0][c] the column heads, [r][0] the row heads, the values else.
    std::array<std::array<int, 6>, 6> texts{};
};

std::vector<int> indicesOf(const std::vector<PrintOp>& ops, const std::function<bool(const PrintOp&)>& wanted)
{
    std::vector<int> found;
    for (std::size_t i = 0; i < ops.size(); ++i)
        if (wanted(ops[i]))
            found.push_back(int(i));
    return found;
}

// The block frames, top to bottom.
std::vector<int> frames(const std::vector<PrintOp>& ops)
{
    std::vector<int> found = indicesOf(ops, [](const PrintOp& op) { return op.kind == Kind::Rectangle && op.y1 > 0; });
    std::sort(found.begin(), found.end(),
              [&](int a, int b) { return ops[std::size_t(a)].y1 < ops[std::size_t(b)].y1; });
    return found;
}

Block blockOf(const std::vector<PrintOp>& ops, int block)
{
    Block b;
    b.frame = frames(ops).at(std::size_t(block - 1));
    const PrintOp& box = ops[std::size_t(b.frame)];
    const auto inside = [&](const PrintOp& op) { return op.y1 >= box.y1 && op.y1 <= box.y2; };
    const auto at = [&](int i) -> const PrintOp& { return ops[std::size_t(i)]; };
    std::vector<int> verticals =
        indicesOf(ops, [&](const PrintOp& op) { return op.kind == Kind::Line && op.x1 == op.x2 && inside(op); });
    std::vector<int> horizontals =
        indicesOf(ops, [&](const PrintOp& op) { return op.kind == Kind::Line && op.y1 == op.y2 && inside(op); });
    std::sort(verticals.begin(), verticals.end(), [&](int x, int y) { return at(x).x1 < at(y).x1; });
    std::sort(horizontals.begin(), horizontals.end(), [&](int x, int y) { return at(x).y1 < at(y).y1; });
    for (std::size_t k = 0; k < 5 && k < verticals.size() && k < horizontals.size(); ++k) {
        b.verticals[k + 1] = verticals[k];
        b.horizontals[k + 1] = horizontals[k];
    }
    std::array<std::vector<int>, 6> columns;
    for (int i : indicesOf(ops, [&](const PrintOp& op) { return op.kind == Kind::Text && inside(op); })) {
        std::size_t c = 0;
        while (c < 5 && at(i).x1 >= at(b.verticals[c + 1]).x1)
            ++c;
        columns[c].push_back(i);
    }
    for (std::size_t c = 0; c < 6; ++c) {
        std::sort(columns[c].begin(), columns[c].end(), [&](int x, int y) { return at(x).y1 < at(y).y1; });
        // The first column has no head of its own: its texts are the row heads.
        const std::size_t firstRow = c == 0 ? 1 : 0;
        for (std::size_t k = 0; k < columns[c].size() && firstRow + k < 6; ++k)
            b.texts[firstRow + k][c] = columns[c][k];
    }
    return b;
}

int frame(const std::vector<PrintOp>& ops, int block)
{
    return blockOf(ops, block).frame;
}
int vertical(const std::vector<PrintOp>& ops, int block, int c)
{
    return blockOf(ops, block).verticals[std::size_t(c)];
}
int horizontal(const std::vector<PrintOp>& ops, int block, int r)
{
    return blockOf(ops, block).horizontals[std::size_t(r)];
}
int rowHead(const std::vector<PrintOp>& ops, int block, int r)
{
    return blockOf(ops, block).texts[std::size_t(r)][0];
}
int colHead(const std::vector<PrintOp>& ops, int block, int c)
{
    return blockOf(ops, block).texts[0][std::size_t(c)];
}
int cell(const std::vector<PrintOp>& ops, int block, int r, int c)
{
    return blockOf(ops, block).texts[std::size_t(r)][std::size_t(c)];
}
// The text above the first block's frame (0) or between a block's frame and the next one's.
int headingAfter(const std::vector<PrintOp>& ops, int block)
{
    const std::vector<int> boxes = frames(ops);
    const double above = block == 0 ? 0 : ops[std::size_t(boxes.at(std::size_t(block - 1)))].y2;
    const double below = ops[std::size_t(boxes.at(std::size_t(block)))].y1;
    const std::vector<int> found = indicesOf(ops, [&](const PrintOp& op) {
        return op.kind == Kind::Text && op.y1 > above && op.y1 < below && (block > 0 || op.y1 >= 250);
    });
    return found.size() == 1 ? found.front() : -1;
}
// The title band: the rectangle at the top of the page.
int titleBand(const std::vector<PrintOp>& ops)
{
    const std::vector<int> found =
        indicesOf(ops, [](const PrintOp& op) { return op.kind == Kind::Rectangle && op.y1 == 0; });
    return found.size() == 1 ? found.front() : -1;
}
// The title: the text in the title band.
int title(const std::vector<PrintOp>& ops)
{
    const std::vector<int> found =
        indicesOf(ops, [](const PrintOp& op) { return op.kind == Kind::Text && op.y1 < 250; });
    return found.size() == 1 ? found.front() : -1;
}
// The title band, the title and the first heading, three blocks of a frame,
// 10 rules and 35 texts, two more headings and the end of the document.
constexpr int PageOps = 3 + 3 * 46 + 2 + 1;

CalcDataType plan(double save, double spread, int year, int perYear)
{
    CalcDataType p;
    p.Save = Currency::fromRaw(static_cast<std::int64_t>(save * Currency::Scale));
    p.Spread = spread;
    p.Year = static_cast<Int16>(year);
    p.PerYear = static_cast<Int16>(perYear);
    p.Month = static_cast<Int16>(perYear ? 12 / perYear : 0);
    return p;
}

std::vector<PrintOp> draw(const CalcDataType& p, double width = A4Width, double height = A4Height,
                          float line = NinePointLine)
{
    RecordingSurface page(width, height, line);
    report::PrintTables(page, p);
    return page.Ops();
}

// The top of each block on A4 with 9-point lines: the current y after its heading.
std::array<double, 4> blockTops()
{
    const double BH = (0.95 * A4Height - 1200) / 3;
    std::array<double, 4> T{};
    T[1] = 250 + NinePointLine;
    T[2] = float(float(T[1] + BH + 20) + NinePointLine);
    T[3] = float(float(T[2] + BH + 20) + NinePointLine);
    return T;
}

QStringList strings(std::initializer_list<const char*> items)
{
    QStringList result;
    for (const char* item : items)
        result << QString::fromUtf8(item);
    return result;
}

} // namespace

class TestPrintReport : public QObject {
    Q_OBJECT

private slots:
    void geometry_data();
    void geometry();
    void blocksDifferInFramesAlone();
    void order();
    void texts_data();
    void texts();
    void secondRunDrawsTheSamePage();
    void coreFailureStopsThePage_data();
    void coreFailureStopsThePage();
    void fitsOnPage_data();
    void fitsOnPage();
    void composedPageKeepsTextsWhole_data();
    void composedPageKeepsTextsWhole();
    void textsClearOfRules_data();
    void textsClearOfRules();
};

void TestPrintReport::geometry_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<PrintOp::Kind>("kind");
    QTest::addColumn<int>("block"); // whose top T the y values are measured from; 0 for the page
    QTest::addColumn<double>("x1");
    QTest::addColumn<double>("y1");
    QTest::addColumn<double>("x2");
    QTest::addColumn<double>("y2");

    const std::vector<PrintOp> page = draw(kc::testing::WorkedExample());
    const double used = 11310.70;
    QTest::newRow("title band") << titleBand(page) << Kind::Rectangle << 0 << 0.0 << 0.0 << used << 250.0;
    QTest::newRow("title") << title(page) << Kind::Text << 0 << 4524.28 << 50.0 << 0.0 << 0.0;
    QTest::newRow("first heading at the title line's x")
        << headingAfter(page, 0) << Kind::Text << 0 << 0.0 << 250.0 << 0.0 << 0.0;
    QTest::newRow("block 1 frame") << frame(page, 1) << Kind::Rectangle << 1 << 0.0 << 20.0 << used << 4932.03;
    QTest::newRow("block 1 vertical line 1")
        << vertical(page, 1, 1) << Kind::Line << 1 << 1885.12 << 20.0 << 1885.12 << 4932.03;
    QTest::newRow("block 1 vertical line 3")
        << vertical(page, 1, 3) << Kind::Line << 1 << 5655.35 << 20.0 << 5655.35 << 4932.03;
    QTest::newRow("block 1 vertical line 5")
        << vertical(page, 1, 5) << Kind::Line << 1 << 9425.58 << 20.0 << 9425.58 << 4932.03;
    QTest::newRow("block 1 horizontal line 1")
        << horizontal(page, 1, 1) << Kind::Line << 1 << 0.0 << 838.67 << used << 838.67;
    QTest::newRow("block 1 horizontal line 5")
        << horizontal(page, 1, 5) << Kind::Line << 1 << 0.0 << 4113.36 << used << 4113.36;
    // Row heads stand as far in from the frame as column heads from their rules.
    QTest::newRow("block 1 row head 1") << rowHead(page, 1, 1) << Kind::Text << 1 << 10.0 << 868.67 << 0.0 << 0.0;
    QTest::newRow("block 1 row head 5") << rowHead(page, 1, 5) << Kind::Text << 1 << 10.0 << 4143.36 << 0.0 << 0.0;
    QTest::newRow("block 1 column head 1") << colHead(page, 1, 1) << Kind::Text << 1 << 1895.12 << 20.0 << 0.0 << 0.0;
    QTest::newRow("block 1 column head 5") << colHead(page, 1, 5) << Kind::Text << 1 << 9435.58 << 20.0 << 0.0 << 0.0;
    QTest::newRow("block 1 cell r1 c1") << cell(page, 1, 1, 1) << Kind::Text << 1 << 2827.67 << 1228.01 << 0.0 << 0.0;
    QTest::newRow("block 1 cell r3 c2") << cell(page, 1, 3, 2) << Kind::Text << 1 << 4712.79 << 2865.35 << 0.0 << 0.0;
    QTest::newRow("block 1 cell r5 c5") << cell(page, 1, 5, 5) << Kind::Text << 1 << 10368.14 << 4502.70 << 0.0 << 0.0;
    QTest::newRow("second heading") << headingAfter(page, 1) << Kind::Text << 1 << 0.0 << 4952.03 << 0.0 << 0.0;
    QTest::newRow("block 2 frame, 20 higher")
        << frame(page, 2) << Kind::Rectangle << 2 << 0.0 << 0.0 << used << 4912.03;
    // Column rules run from the frame's top to its bottom.
    QTest::newRow("block 2 vertical line 1")
        << vertical(page, 2, 1) << Kind::Line << 2 << 1885.12 << 0.0 << 1885.12 << 4912.03;
    QTest::newRow("block 2 cell r5 c5") << cell(page, 2, 5, 5) << Kind::Text << 2 << 10368.14 << 4502.70 << 0.0 << 0.0;
    QTest::newRow("third heading") << headingAfter(page, 2) << Kind::Text << 2 << 0.0 << 4952.03 << 0.0 << 0.0;
    QTest::newRow("block 3 frame, 20 higher")
        << frame(page, 3) << Kind::Rectangle << 3 << 0.0 << 0.0 << used << 4912.03;
    QTest::newRow("block 3 horizontal line 5")
        << horizontal(page, 3, 5) << Kind::Line << 3 << 0.0 << 4113.36 << used << 4113.36;
    // Block 3 ends at 15086.10 plus the three heading lines; its frame and rules 20 higher.
    QTest::newRow("block 3 vertical line 5 ends")
        << vertical(page, 3, 5) << Kind::Line << 0 << 9425.58 << 15086.10 + 3 * NinePointLine - 4932.03 << 9425.58
        << 15086.10 + 3 * NinePointLine - 20;
}

void TestPrintReport::geometry()
{
    QFETCH(int, index);
    QFETCH(PrintOp::Kind, kind);
    QFETCH(int, block);
    QFETCH(double, x1);
    QFETCH(double, y1);
    QFETCH(double, x2);
    QFETCH(double, y2);

    const std::vector<PrintOp> ops = draw(kc::testing::WorkedExample());
    QCOMPARE(int(ops.size()), PageOps);
    const PrintOp& op = ops.at(std::size_t(index));
    const double T = blockTops().at(std::size_t(block));

    // The figures above are given to two decimals.
    const double within = 0.01;
    QCOMPARE(op.kind, kind);
    QVERIFY2(qAbs(op.x1 - x1) < within, qPrintable(QString::number(op.x1, 'f', 3)));
    QVERIFY2(qAbs(op.y1 - (T + y1)) < within, qPrintable(QString::number(op.y1 - T, 'f', 3)));
    if (kind != Kind::Text) {
        QVERIFY2(qAbs(op.x2 - x2) < within, qPrintable(QString::number(op.x2, 'f', 3)));
        QVERIFY2(qAbs(op.y2 - (T + y2)) < within, qPrintable(QString::number(op.y2 - T, 'f', 3)));
    }
}

void TestPrintReport::blocksDifferInFramesAlone()
{
    const std::vector<PrintOp> ops = draw(kc::testing::WorkedExample());
    const std::array<double, 4> T = blockTops();
    for (int block : {2, 3}) {
        const float shift = float(T[std::size_t(block)] - T[1]);
        // Their column rules stand exactly in their frames, as block 1's do.
        for (int b : {1, block}) {
            const PrintOp& box = ops.at(std::size_t(frame(ops, b)));
            for (int c = 1; c <= 5; ++c) {
                const PrintOp& rule = ops.at(std::size_t(vertical(ops, b, c)));
                QCOMPARE(rule.y1, box.y1);
                QCOMPARE(rule.y2, box.y2);
            }
        }
        // The row rules and the texts stand as block 1's, moved down.
        const Block first = blockOf(ops, 1);
        const Block other = blockOf(ops, block);
        std::vector<std::pair<int, int>> pairs;
        for (std::size_t r = 1; r <= 5; ++r)
            pairs.emplace_back(first.horizontals[r], other.horizontals[r]);
        for (std::size_t r = 0; r <= 5; ++r)
            for (std::size_t c = r == 0 ? 1 : 0; c <= 5; ++c)
                pairs.emplace_back(first.texts[r][c], other.texts[r][c]);
        for (const auto& [a, b] : pairs) {
            const PrintOp& one = ops.at(std::size_t(a));
            const PrintOp& two = ops.at(std::size_t(b));
            const QByteArray where = QByteArray::number(block) + ": " + one.text.toUtf8();
            QVERIFY2(two.kind == one.kind, where);
            QVERIFY2(qAbs(two.x1 - one.x1) < 0.001f && qAbs(two.x2 - one.x2) < 0.001f, where);
            QVERIFY2(qAbs(two.y1 - (one.y1 + shift)) < 0.01f, where);
            if (two.kind != Kind::Text)
                QVERIFY2(qAbs(two.y2 - (one.y2 + shift)) < 0.01f, where);
        }
    }
}

void TestPrintReport::order()
{
    const std::vector<PrintOp> ops = draw(kc::testing::WorkedExample());
    QCOMPARE(int(ops.size()), PageOps);

    std::vector<Kind> expected{Kind::Rectangle, Kind::Text, Kind::Text};
    for (int block = 1; block <= 3; ++block) {
        expected.push_back(Kind::Rectangle);
        expected.insert(expected.end(), 10, Kind::Line);
        expected.insert(expected.end(), 35, Kind::Text);
        if (block < 3)
            expected.push_back(Kind::Text);
    }
    expected.push_back(Kind::EndDoc);
    for (std::size_t i = 0; i < expected.size(); ++i)
        QVERIFY2(ops[i].kind == expected[i], qPrintable(QString::number(i)));

    for (int block = 1; block <= 3; ++block) {
        for (int k = 1; k <= 5; ++k) {
            // Vertical lines left to right, horizontal lines top to bottom.
            const PrintOp& v = ops[std::size_t(vertical(ops, block, k))];
            const PrintOp& h = ops[std::size_t(horizontal(ops, block, k))];
            QCOMPARE(v.x1, v.x2);
            QCOMPARE(h.y1, h.y2);
            if (k > 1) {
                QVERIFY(v.x1 > ops[std::size_t(vertical(ops, block, k - 1))].x1);
                QVERIFY(h.y1 > ops[std::size_t(horizontal(ops, block, k - 1))].y1);
            }
        }
        // Cells column by column, each column from top to bottom.
        for (int i = cell(ops, block, 1, 1) + 1; i <= cell(ops, block, 5, 5); ++i) {
            const PrintOp& before = ops[std::size_t(i - 1)];
            const PrintOp& now = ops[std::size_t(i)];
            const bool sameColumn = (i - cell(ops, block, 1, 1)) % 5 != 0;
            if (sameColumn)
                QVERIFY(now.x1 == before.x1 && now.y1 > before.y1);
            else
                QVERIFY(now.x1 > before.x1 && now.y1 < before.y1);
        }
    }
}

void TestPrintReport::texts_data()
{
    QTest::addColumn<CalcDataType>("plan");
    QTest::addColumn<QList<int>>("at"); // the texts' operations, found on the plan's page
    QTest::addColumn<QStringList>("expected");

    const CalcDataType example = kc::testing::WorkedExample();
    const auto one = [](const CalcDataType& p, auto find, auto... where) {
        return QList<int>{find(draw(p), where...)};
    };
    const auto heads = [](const CalcDataType& p, int (*find)(const std::vector<PrintOp>&, int, int), int block) {
        const std::vector<PrintOp> ops = draw(p);
        QList<int> at;
        for (int k = 1; k <= 5; ++k)
            at << find(ops, block, k);
        return at;
    };
    const auto row = [](const CalcDataType& p, int block, int r) {
        const std::vector<PrintOp> ops = draw(p);
        QList<int> at;
        for (int c = 1; c <= 5; ++c)
            at << cell(ops, block, r, c);
        return at;
    };
    QTest::newRow("title") << example << one(example, title) << strings({"一覧表"});
    QTest::newRow("heading 1") << example << one(example, headingAfter, 0)
                               << strings({"(縦軸)円ずつ 年利5% で (横軸)年ためると"});
    QTest::newRow("heading 2") << example << one(example, headingAfter, 1)
                               << strings({"(横軸)円ずつ (縦軸)% で10年ためると"});
    QTest::newRow("heading 3") << example << one(example, headingAfter, 2)
                               << strings({"10000円ずつ (横軸)% で (縦軸) 年ためると"});
    QTest::newRow("block 1 row heads: installment")
        << example << heads(example, rowHead, 1) << strings({"5000", "10000", "15000", "20000", "25000"});
    QTest::newRow("block 1 column heads: years")
        << example << heads(example, colHead, 1) << strings({"5", "10", "15", "20", "25"});
    QTest::newRow("block 2 row heads: rate")
        << example << heads(example, rowHead, 2) << strings({"2.5", "5", "7.5", "10", "12.5"});
    QTest::newRow("block 2 column heads: installment")
        << example << heads(example, colHead, 2) << strings({"5000", "10000", "15000", "20000", "25000"});
    QTest::newRow("block 3 row heads: years")
        << example << heads(example, rowHead, 3) << strings({"5", "10", "15", "20", "25"});
    QTest::newRow("block 3 column heads: rate")
        << example << heads(example, colHead, 3) << strings({"2.5", "5", "7.5", "10", "12.5"});
    QTest::newRow("block 1 row 2, the plan at c2")
        << example << row(example, 1, 2) << strings({"680060", "1552822", "2672889", "4110336", "5955097"});
    QTest::newRow("block 1 row 5") << example << row(example, 1, 5)
                                   << strings({"1700152", "3882056", "6682223", "10275841", "14887742"});
    QTest::newRow("block 2 row 1") << example << row(example, 2, 1)
                                   << strings({"680859", "1361719", "2042579", "2723438", "3404298"});
    QTest::newRow("block 2 row 2") << example << row(example, 2, 2)
                                   << strings({"776411", "1552822", "2329234", "3105645", "3882056"});
    QTest::newRow("block 3 row 5") << example << row(example, 3, 5)
                                   << strings({"4161752", "5955097", "8772608", "13268334", "20539165"});

    const CalcDataType fourDecimals = plan(6439.8849, 0.05, 10, 12);
    QTest::newRow("installment with four decimals: heading 3")
        << fourDecimals << one(fourDecimals, headingAfter, 2)
        << strings({"6439.8849円ずつ (横軸)% で (縦軸) 年ためると"});
    QTest::newRow("installment with four decimals: block 2 column heads")
        << fourDecimals << heads(fourDecimals, colHead, 2)
        << strings({"3219.94245", "6439.8849", "9659.82735", "12879.7698", "16099.71225"});

    const CalcDataType sevenPercent = plan(10000, 0.07, 10, 12);
    QTest::newRow("7 %: heading 1") << sevenPercent << one(sevenPercent, headingAfter, 0)
                                    << strings({"(縦軸)円ずつ 年利7% で (横軸)年ためると"});
    QTest::newRow("7 %: block 3 column heads")
        << sevenPercent << heads(sevenPercent, colHead, 3) << strings({"3.5", "7", "10.5", "14", "17.5"});

    const CalcDataType oddYears = plan(10000, 0.05, 5, 1);
    QTest::newRow("5 years, yearly: half-year steps")
        << oddYears << heads(oddYears, colHead, 1) << strings({"2.5", "5", "7.5", "10", "12.5"});
    // FV(0.05, 2.5, -5000) = 12972.63...
    QTest::newRow("5 years, yearly: 2.5 periods")
        << oddYears << QList<int>{cell(draw(oddYears), 1, 1, 1)} << strings({"12972"});
}

void TestPrintReport::texts()
{
    QFETCH(CalcDataType, plan);
    QFETCH(QList<int>, at);
    QFETCH(QStringList, expected);

    const std::vector<PrintOp> ops = draw(plan);
    QStringList actual;
    QCOMPARE(at.size(), expected.size());
    for (const int index : at) {
        QVERIFY(index >= 0);
        const PrintOp& op = ops.at(std::size_t(index));
        QCOMPARE(op.kind, Kind::Text);
        actual << op.text;
    }
    QCOMPARE(actual, expected);
}

void TestPrintReport::secondRunDrawsTheSamePage()
{
    RecordingSurface first(A4Width, A4Height, NinePointLine);
    RecordingSurface second(A4Width, A4Height, NinePointLine);
    report::PrintTables(first, kc::testing::WorkedExample());
    report::PrintTables(second, kc::testing::WorkedExample());
    QCOMPARE(int(first.Ops().size()), PageOps);
    QVERIFY(first.Ops() == second.Ops());
}

void TestPrintReport::coreFailureStopsThePage_data()
{
    QTest::addColumn<CalcDataType>("plan");
    QTest::addColumn<Failure>("failure");

    QTest::newRow("PerYear 0 -> division by zero") << plan(10000, 0.05, 10, 0) << Failure::DivisionByZero;
    QTest::newRow("PerYear x Year beyond 16 bits -> overflow") << plan(10000, 0.05, 3000, 12) << Failure::Overflow;
    // 1001^100 is finite, 1001^200 is not.
    QTest::newRow("power beyond the double range -> overflow") << plan(10000, 1000, 200, 1) << Failure::Overflow;
    // A rate of -125 % a period over half a period.
    QTest::newRow("negative base, half a period -> no result") << plan(10000, -0.5, 1, 1) << Failure::NoResult;
}

void TestPrintReport::coreFailureStopsThePage()
{
    QFETCH(CalcDataType, plan);
    QFETCH(Failure, failure);

    RecordingSurface page(A4Width, A4Height, NinePointLine);
    try {
        report::PrintTables(page, plan);
        QFAIL("no failure");
    } catch (const CalcError& error) {
        QCOMPARE(error.kind(), failure);
    }
    // Every number is computed before the first stroke: no half-drawn page.
    QVERIFY(page.Ops().empty());
}

void TestPrintReport::fitsOnPage_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<float>("line");
    QTest::addColumn<double>("charWidth"); // of every character, in twips
    QTest::addColumn<bool>("fits");

    QTest::newRow("A4, 9-point lines") << A4Height << NinePointLine << 90.0 << true;
    // The title starts 50 twips down its band of 250: lines of 200 twips stay
    // inside it, lines of 201 cross its bottom.
    QTest::newRow("A4, lines of 200 twips: the title inside its band") << A4Height << 200.0f << 10.0 << true;
    QTest::newRow("A4, lines of 201 twips: the title crosses its band") << A4Height << 201.0f << 10.0 << false;
    QTest::newRow("PH 1263: block height not positive") << 1263.0 << 1.0f << 0.1 << false;
    QTest::newRow("PH 1326: row height not positive") << 1326.0 << 1.0f << 0.1 << false;
    QTest::newRow("PH 1327: rows of 0.04 twips, texts across the rules") << 1327.0 << 1.0f << 0.001 << false;
    // Cells of 1000-twip characters overprint each other and cross the rules.
    QTest::newRow("A4, wide texts overprint") << A4Height << NinePointLine << 1000.0 << false;
    // Rows of 818 twips cannot hold lines of 820: each cell runs into the next row's.
    QTest::newRow("A4, lines taller than a row overprint") << A4Height << 820.0f << 1.0 << false;
}

void TestPrintReport::fitsOnPage()
{
    QFETCH(double, height);
    QFETCH(float, line);
    QFETCH(double, charWidth);
    QFETCH(bool, fits);

    RecordingSurface page(A4Width, height, line, [charWidth](const QString& text) { return text.size() * charWidth; });
    report::PrintTables(page, kc::testing::WorkedExample());
    QCOMPARE(report::FitsOnPage(page), fits);
}

// The page as it goes to paper: each head and value at its layout place
// where it fits its cell from there; a column holding one that does not
// aligned right, a pad short of its right rule; a smaller font where one is
// wider than its cell; no page, naming the text, where 6 points cannot hold
// it. Texts are measured at half a line per digit (90 twips at 9 points).
void TestPrintReport::composedPageKeepsTextsWhole_data()
{
    QTest::addColumn<CalcDataType>("plan");
    QTest::addColumn<QSizeF>("page");      // twips
    QTest::addColumn<int>("rightAligned"); // value columns aligned right, of the 15
    QTest::addColumn<double>("scale");     // of the heads' and values' font
    QTest::addColumn<QString>("misfit");   // the text refused; empty when the page composes

    const QSizeF a4(A4Width, A4Height);
    const QSizeF letter(12240, 15840);
    const QSizeF a5(8391, 11906);
    const CalcDataType example = kc::testing::WorkedExample();
    // 30000 yen a month at 5 % for 40 years: cells of up to 9 digits.
    const CalcDataType forty = plan(30000, 0.05, 40, 12);
    // 10000 yen a month at 100 % for 10 years: cells of 20 characters ("1.60984153440562E+15").
    const CalcDataType exponentCells = plan(10000, 1.0, 10, 12);
    // Heads and cells as long as the texts get.
    const CalcDataType longest = plan(123456789012345.0, 0.0123456789012345, 3, 12);

    QTest::newRow("worked example, A4 -> as laid out") << example << a4 << 0 << 1.0 << QString();
    QTest::newRow("worked example, Letter -> as laid out") << example << letter << 0 << 1.0 << QString();
    // Half an A5 column less the right pad holds 6 digits; the worked example has 7 in every column.
    QTest::newRow("worked example, A5 -> every column aligned right") << example << a5 << 15 << 1.0 << QString();
    QTest::newRow("40 years, A4 -> 10-digit columns aligned right") << forty << a4 << 6 << 1.0 << QString();
    QTest::newRow("exponent cells, A4 -> aligned right") << exponentCells << a4 << 14 << 1.0 << QString();
    // 20 characters of 90 twips in 1258 twips of room.
    QTest::newRow("exponent cells, A5 -> font at 0.69") << exponentCells << a5 << 14 << 0.69 << QString();
    QTest::newRow("longest heads and cells, A5 -> font at 0.69") << longest << a5 << 15 << 0.69 << QString();
    // Columns of 877 twips of room: 20 characters would need 4 points.
    QTest::newRow("exponent cells, 100 mm wide -> refused, naming the value")
        << exponentCells << QSizeF(5669, A4Height) << 0 << 0.0 << u"1.60984153440562E+15"_s;
    // Rows of 229 twips: the cells cross the rules below them.
    QTest::newRow("worked example, 100 mm square -> no page") << example << QSizeF(5669, 5669) << 0 << 0.0 << QString();
    QTest::newRow("worked example, 30 mm square -> refused, naming the value")
        << example << QSizeF(1701, 1701) << 0 << 0.0 << u"11910194"_s;
}

void TestPrintReport::composedPageKeepsTextsWhole()
{
    QFETCH(CalcDataType, plan);
    QFETCH(QSizeF, page);
    QFETCH(int, rightAligned);
    QFETCH(double, scale);
    QFETCH(QString, misfit);

    const RecordingSurface printer(page.width(), page.height(), NinePointLine);
    QString refused;
    const std::optional<RecordingSurface> composed = report::ComposePage(printer, plan, &refused);
    QCOMPARE(refused, misfit);
    QCOMPARE(composed.has_value(), scale > 0);
    if (!composed)
        return;
    QVERIFY(report::FitsOnPage(*composed));
    QVERIFY(composed->TextsClearOfRules());

    const std::vector<PrintOp>& ops = composed->Ops();
    const double CW = 0.95 * page.width() / 6;
    const auto right = [&](const PrintOp& op) { return op.x1 + composed->TextWidth(op.text) * op.scale; };
    int aligned = 0;
    for (int block = 1; block <= 3; ++block) {
        QCOMPARE(ops[std::size_t(rowHead(ops, block, 1))].scale, float(scale));
        for (int c = 1; c <= 5; ++c) {
            const PrintOp& top = ops[std::size_t(cell(ops, block, 1, c))];
            const bool atRight = qAbs(top.x1 - (c * CW + CW / 2)) > 0.01;
            aligned += atRight ? 1 : 0;
            for (int r = 1; r <= 5; ++r) {
                const PrintOp& op = ops[std::size_t(cell(ops, block, r, c))];
                QCOMPARE(op.scale, float(scale));
                // Place values line up: every value of a column ends 60 twips short of its right rule.
                if (atRight)
                    QVERIFY2(qAbs(right(op) - ((c + 1) * CW - 60)) < 0.01, qPrintable(op.text));
                else
                    QCOMPARE(op.x1, float(c * CW + CW / 2));
            }
        }
    }
    QCOMPARE(aligned, rightAligned);
}

// The page check itself: a rule through a text, or a text leaving the frame it starts in.
void TestPrintReport::textsClearOfRules_data()
{
    QTest::addColumn<QPointF>("text"); // top-left of a 4-character text, 360 × 180 twips
    QTest::addColumn<bool>("clear");

    // A frame from (1000, 1000) to (3000, 2000), a rule down at x = 2000.
    QTest::newRow("inside, left of the rule") << QPointF(1500, 1500) << true;
    QTest::newRow("ending on the rule") << QPointF(1640, 1500) << true;
    QTest::newRow("starting on the rule") << QPointF(2000, 1500) << true;
    QTest::newRow("across the rule") << QPointF(1700, 1500) << false;
    QTest::newRow("across the frame's right side") << QPointF(2800, 1500) << false;
    QTest::newRow("across the frame's bottom") << QPointF(1200, 1900) << false;
    QTest::newRow("on the frame's top line, below it") << QPointF(1200, 1000) << true;
    QTest::newRow("outside the frame") << QPointF(3100, 1500) << true;
}

void TestPrintReport::textsClearOfRules()
{
    QFETCH(QPointF, text);
    QFETCH(bool, clear);

    RecordingSurface page(A4Width, A4Height, NinePointLine);
    page.Rectangle(1000, 1000, 3000, 2000);
    page.Line(2000, 1000, 2000, 2000);
    page.PrintLineAt(float(text.x()), float(text.y()), u"1234"_s);
    QCOMPARE(page.TextsClearOfRules(), clear);
    // The same text in a font at half size clears whatever it crossed at the left.
    RecordingSurface small(A4Width, A4Height, NinePointLine);
    small.Line(1700 + 200, 0, 1700 + 200, 3000);
    small.SetTextScale(0.5f);
    small.PrintLineAt(1700, 1500, u"1234"_s);
    QVERIFY(small.TextsClearOfRules());
}

QTEST_APPLESS_MAIN(TestPrintReport)
#include "tst_printreport.moc"
