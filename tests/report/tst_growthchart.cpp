// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The growth chart of a plan's whole life: the bands between their
// percentiles, the legend naming only what is drawn, the rule where
// withdrawals begin, the pins; the pages with every condition on each
// paper; the PDF, PNG and SVG exports.

#include "ToolkitWarnings.h"
#include "Wcag.h"
#include "WorkedExample.h"

#include "Font.h"
#include "GrowthChart.h"
#include "GrowthExport.h"
#include "GrowthPage.h"
#include "GrowthTexts.h"
#include "PdfFacts.h"
#include "PrinterSurface.h"

#include <QApplication>
#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace kc;
using platform::PrintOp;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(kc::report::GrowthChartData)

namespace {

// Ten years of saving 10,000 yen a month, then ten years of withdrawals;
// bands around the balance that widen with the years.
report::GrowthChartData lifeOf(bool bands, bool withdrawals, int pins = 0, bool todaysMoney = false)
{
    report::GrowthChartData data;
    data.Schedule = BuildGrowth(GrowthPlanOf(testing::WorkedExample()));
    data.Conditions = true;
    data.TodaysMoney = todaysMoney;
    std::int64_t balance = 0;
    for (int year = 1; year <= (withdrawals ? 20 : 10); ++year) {
        LifeRow row;
        row.Months = 12 * year;
        row.Phase = year <= 10 ? LifePhase::Saving : LifePhase::Withdrawal;
        row.Principal = std::min(year, 10) * 120000;
        if (year <= 10) {
            balance = balance * 105 / 100 + 120000;
        } else {
            row.Withdrawn = 160000;
            balance = balance * 105 / 100 - row.Withdrawn;
        }
        row.Balance = balance;
        row.Gains = row.Balance - row.Principal;
        data.Rows.push_back(row);
        if (bands) {
            report::GrowthChartBand band;
            band.Months = row.Months;
            const std::int64_t spread = balance * year / 40;
            band.Percentiles = {balance - 2 * spread, balance - spread, balance - spread / 4, balance + spread,
                                balance + 2 * spread};
            // One row beyond the 64-bit range: no band there.
            band.Beyond = year == 15;
            data.Bands.push_back(band);
        }
    }
    if (withdrawals)
        data.WithdrawalStartMonths = 120;
    for (int p = 0; p < pins; ++p) {
        report::GrowthChartPin pin;
        pin.Name = u"案%1"_s.arg(p + 1);
        for (const LifeRow& row : data.Rows)
            pin.Balances.push_back({row.Months, row.Balance * (9 - p) / 10});
        data.Pins.push_back(pin);
    }
    return data;
}

const QRectF Area(0, 0, 900, 520);

report::GrowthChartShapes shapesOf(const report::GrowthChartData& data)
{
    QFont font = platform::JapaneseFont();
    font.setPixelSize(14);
    return report::GrowthChartShapesOf(Area, QFontMetricsF(font), data);
}

// Whether the image holds a pixel near `color`.
bool shows(const QImage& image, const QColor& color)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                    std::abs(c.blue() - color.blue()) <
                12)
                return true;
        }
    return false;
}

// The palettes the chart is drawn in: Fusion's light window, paper, and two
// dark windows.
QPalette paletteOf(const QColor& window, const QColor& text)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

// The chart of `data` as the view draws it on `palette`'s window.
QImage drawnOn(const QPalette& palette, const report::GrowthChartData& data)
{
    QImage image(900, 520, QImage::Format_RGB32);
    image.fill(palette.color(QPalette::Window));
    QPainter painter(&image);
    QFont font = platform::JapaneseFont();
    font.setPixelSize(14);
    painter.setFont(font);
    report::DrawGrowthChart(painter, Area, data, report::GrowthChartColorsFor(palette));
    return image;
}

} // namespace

class TestGrowthChart : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        platform::InstallApplicationFont();
        kc::testing::DropOffscreenRaiseWarning();
    }
    void init() { kc::testing::FailOnWarnings(); }

    // Each band's upper edge runs through its upper percentile and its lower
    // edge back through the lower one, row by row, split where a row has none.
    void bandsLieBetweenTheirPercentiles()
    {
        const report::GrowthChartData data = lifeOf(true, true);
        const report::GrowthChartShapes shapes = shapesOf(data);
        QCOMPARE(shapes.outerBands.size(), 2); // the row beyond the range splits them
        QCOMPARE(shapes.innerBands.size(), 2);
        std::vector<const report::GrowthChartBand*> inRange;
        for (const report::GrowthChartBand& band : data.Bands)
            if (!band.Beyond)
                inRange.push_back(&band);
        qsizetype first = 0;
        for (qsizetype run = 0; run < 2; ++run) {
            const QPolygonF& outer = shapes.outerBands[run];
            const QPolygonF& inner = shapes.innerBands[run];
            const qsizetype n = outer.size() / 2;
            QCOMPARE(inner.size(), outer.size());
            for (qsizetype i = 0; i < n; ++i) {
                const report::GrowthChartBand& band = *inRange[static_cast<std::size_t>(first + i)];
                const double x = shapes.xOf(static_cast<double>(band.Months));
                const auto y = [&](int k) { return shapes.yOf(static_cast<double>(band.Percentiles[k])); };
                QCOMPARE(outer[i], QPointF(x, y(4)));
                QCOMPARE(outer[outer.size() - 1 - i], QPointF(x, y(0)));
                QCOMPARE(inner[i], QPointF(x, y(3)));
                QCOMPARE(inner[inner.size() - 1 - i], QPointF(x, y(1)));
                // Inside the plot, the inner band inside the outer, the median inside the inner.
                QVERIFY(shapes.plot.top() - 0.5 <= y(4) && y(4) <= y(3) && y(3) <= y(2) && y(2) <= y(1) &&
                        y(1) <= y(0) && y(0) <= shapes.plot.bottom() + 0.5);
            }
            first += n;
        }
        QCOMPARE(shapes.median.size(), qsizetype(inRange.size()));
    }

    void legendNamesWhatIsDrawn_data()
    {
        QTest::addColumn<report::GrowthChartData>("data");
        QTest::addColumn<QStringList>("legend");
        QTest::addColumn<bool>("life"); // drawn as lines over the plan's life
        report::GrowthChartData plain;
        plain.Schedule = BuildGrowth(GrowthPlanOf(testing::WorkedExample()));
        QTest::newRow("schedule alone: the bars") << plain << QStringList{} << false;
        QTest::newRow("bands") << lifeOf(true, false)
                               << QStringList{u"想定利回りどおり"_s, u"中央値"_s, u"25〜75%"_s, u"5〜95%"_s,
                                              u"積立元本"_s}
                               << true;
        QTest::newRow("withdrawals") << lifeOf(false, true)
                                     << QStringList{u"想定利回りどおり"_s, u"積立元本"_s, u"取り崩し額（年間）"_s}
                                     << true;
        QTest::newRow("everything, four pins given")
            << lifeOf(true, true, 4)
            << QStringList{u"想定利回りどおり"_s,   u"中央値"_s, u"25〜75%"_s, u"5〜95%"_s, u"積立元本"_s,
                           u"取り崩し額（年間）"_s, u"案1"_s,    u"案2"_s,     u"案3"_s}
            << true;
        report::GrowthChartData pinned = plain;
        pinned.Pins = lifeOf(false, false, 1).Pins;
        pinned.Pins.front().Name = u"  "_s;
        QTest::newRow("a pin without a name, on the schedule")
            << pinned << QStringList{u"想定利回りどおり"_s, u"積立元本"_s, u"比較1"_s} << true;
    }

    void legendNamesWhatIsDrawn()
    {
        QFETCH(report::GrowthChartData, data);
        QFETCH(QStringList, legend);
        QFETCH(bool, life);
        QCOMPARE(report::GrowthChartDrawsLife(data), life);
        if (life)
            QCOMPARE(shapesOf(data).legend, legend);
    }

    // The rule stands at the start of withdrawals, from the top of the plot
    // to its foot, its label beside it; no rule without withdrawals.
    void markerWhereWithdrawalsBegin()
    {
        const report::GrowthChartShapes shapes = shapesOf(lifeOf(false, true));
        QVERIFY(shapes.marker);
        const double x = shapes.plot.left() + shapes.plot.width() * 120.0 / 240.0;
        QCOMPARE(shapes.marker->x1(), x);
        QCOMPARE(shapes.marker->x2(), x);
        QCOMPARE(shapes.marker->y1(), shapes.plot.top());
        QCOMPARE(shapes.marker->y2(), shapes.plot.bottom());
        QVERIFY(shapes.markerLabel.left() > x && shapes.markerLabel.bottom() <= shapes.plot.top() + 1);
        // A bar for each year of withdrawals, all right of the rule.
        QCOMPARE(shapes.withdrawals.size(), 10);
        for (const QRectF& bar : shapes.withdrawals)
            QVERIFY(bar.left() > x && bar.bottom() == shapes.yOf(0));
        QVERIFY(!shapesOf(lifeOf(true, false)).marker);
    }

    // One-off events as triangles on the balance line at their year, up for
    // money in and down for money out, their amounts beside them and in the
    // legend; with an age, the years read as ages too: on the screen, on
    // paper and in a picture.
    void eventsAndAgesMarked()
    {
        report::GrowthChartData data = lifeOf(false, true);
        data.CurrentAge = 45;
        data.Rows[4].Events = 1000000;
        data.Rows[14].Events = -3000000;
        const report::GrowthChartShapes shapes = shapesOf(data);
        QCOMPARE(shapes.events.size(), 2);
        QCOMPARE(shapes.eventTexts, (QStringList{u"+100万円"_s, u"−300万円"_s}));
        for (int i : {0, 1}) {
            const LifeRow& row = data.Rows[i == 0 ? 4 : 14];
            const QPolygonF& mark = shapes.events[i];
            QCOMPARE(mark.size(), 3);
            const QPointF at(shapes.xOf(static_cast<double>(row.Months)), shapes.yOf(static_cast<double>(row.Balance)));
            QVERIFY(mark.boundingRect().contains(at));
            // The tip above the base for money in, below it for money out.
            QCOMPARE(mark[0].y() < mark[1].y(), row.Events > 0);
            QVERIFY(shapes.eventLabels[i].intersects(mark.boundingRect().adjusted(-2, -2, 2, 2)) ||
                    std::abs(shapes.eventLabels[i].center().x() - at.x()) < 1);
        }
        QVERIFY(shapes.legend.contains(u"一時的な収入"_s) && shapes.legend.contains(u"一時的な支出"_s));

        // An age alone makes the chart one of the plan's life, with ages under its years.
        report::GrowthChartData saving = lifeOf(false, false);
        QVERIFY(!report::GrowthChartDrawsLife(saving));
        saving.CurrentAge = 30;
        QVERIFY(report::GrowthChartDrawsLife(saving));
        QVERIFY(shapesOf(saving).events.isEmpty());

        // Paper: the amounts and the ages in the PDF's text.
        report::GrowthPageInput input;
        input.chart = data;
        input.texts = {u"積立額 10,000円（年12回）・年利 5%・10年"_s, u"複利"_s, {}, {}};
        input.heads = {u"年"_s, u"残高"_s};
        for (const LifeRow& row : data.Rows)
            input.cells.push_back({QString::number(row.Months / 12), report::YenText(row.Balance).chopped(1)});
        QTemporaryDir dir;
        const QString path = dir.filePath(u"events.pdf"_s);
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        platform::PrinterSurface printer(writer);
        const std::optional<platform::RecordingSurface> composed = report::ComposeGrowthPages(printer, input);
        QVERIFY(composed);
        composed->ReplayOnto(printer);
        QVERIFY(printer.Finished());
        if (qEnvironmentVariableIsSet("KC_KEEP_PAGES"))
            QFile::copy(path, qEnvironmentVariable("KC_KEEP_PAGES") + u"/events.pdf"_s);
        const PdfFacts pdf = ReadPdf(path);
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        for (const QString& word : {u"+100万円"_s, u"−300万円"_s, u"一時的な収入"_s, u"45歳"_s, u"65歳"_s, u"（歳）"_s})
            QVERIFY2(pdf.text.contains(word), qPrintable(word));
        // A picture: the same words in the SVG (which splits a text where its script changes).
        const QString svg = QString::fromUtf8(report::GrowthChartSvg(data));
        for (const QString& word : {u"+100万円"_s, u"支出"_s, u"45歳"_s})
            QVERIFY2(svg.contains(word), qPrintable(word));
    }

    // NISA's taxable part (what did not fit) as an area from zero up to its
    // balance each year, under the balance line, named in the legend and
    // drawn in its hue; a plan that fits NISA has none.
    void nisaTaxablePartDrawn()
    {
        kc::LifeConditions c;
        c.AccountKind = kc::Account::Nisa;
        c.StartYear = 2026;
        c.StartingSum = 20000000;
        c.HoldYears = 5;
        const kc::GrowthPlan plan = GrowthPlanOf(testing::WorkedExample());
        report::GrowthChartData data;
        data.Schedule = BuildGrowth(plan);
        data.Conditions = true;
        data.Rows = kc::BuildLifecycle(plan, c).Life.Rows;
        QVERIFY(report::GrowthChartDrawsLife(data));
        const report::GrowthChartShapes shapes = shapesOf(data);
        QVERIFY(shapes.legend.contains(u"特定口座（NISA の枠外）"_s));
        QCOMPARE(shapes.taxable.size(), static_cast<qsizetype>(data.Rows.size() + 2));
        for (std::size_t i = 0; i < data.Rows.size(); ++i) {
            const QPointF at = shapes.taxable[static_cast<qsizetype>(i + 1)];
            QVERIFY(data.Rows[i].TaxableBalance > 0);
            QCOMPARE(at.y(), shapes.yOf(static_cast<double>(data.Rows[i].TaxableBalance)));
            QVERIFY(at.y() > shapes.balance[static_cast<qsizetype>(i)].y()); // below the balance: NISA lies between
        }
        const QPalette light = paletteOf(Qt::white, Qt::black);
        QVERIFY(shows(drawnOn(light, data), report::GrowthChartColorsFor(light).taxable));

        c.StartingSum = 1000000;
        data.Rows = kc::BuildLifecycle(plan, c).Life.Rows;
        QVERIFY(shapesOf(data).taxable.isEmpty());
        QVERIFY(!shapesOf(data).legend.contains(u"特定口座（NISA の枠外）"_s));
    }

    // Today's money is said by the axis's unit.
    void unitSaysTodaysMoney()
    {
        QCOMPARE(shapesOf(lifeOf(false, true)).unit, u"（万円）"_s);
        QCOMPARE(shapesOf(lifeOf(false, true, 0, true)).unit, u"（万円・今の価値）"_s);
    }

    // Pins as lines through their balances, at most three, in their own
    // colours on the picture.
    void pinsDrawn()
    {
        const report::GrowthChartData data = lifeOf(false, true, 4);
        const report::GrowthChartShapes shapes = shapesOf(data);
        QCOMPARE(shapes.pins.size(), 3);
        for (qsizetype p = 0; p < 3; ++p) {
            const auto& balances = data.Pins[static_cast<std::size_t>(p)].Balances;
            QCOMPARE(shapes.pins[p].size(), qsizetype(balances.size()));
            QCOMPARE(shapes.pins[p].back().y(), shapes.yOf(static_cast<double>(balances.back().Balance)));
        }
        const QImage image = report::GrowthChartImage(data, QSize(800, 500));
        QPalette paper;
        paper.setColor(QPalette::Window, Qt::white);
        paper.setColor(QPalette::WindowText, Qt::black);
        const report::GrowthChartColors colors = report::GrowthChartColorsFor(paper);
        QVERIFY(shows(image, colors.pins[0]));
        QVERIFY(shows(image, colors.pins[2]));
        QVERIFY(shows(image, colors.balance));
    }

    // On a dark palette and on paper in grey: the inner band stands apart
    // from the outer and the outer from the ground, and no band is a dark
    // block on paper.
    void bandsReadOnDarkAndInGrey_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("paper, in grey") << false;
        QTest::newRow("dark palette") << true;
    }

    void bandsReadOnDarkAndInGrey()
    {
        QFETCH(bool, dark);
        QPalette palette;
        palette.setColor(QPalette::Window, dark ? QColor(0x2b, 0x2b, 0x2b) : QColor(Qt::white));
        palette.setColor(QPalette::WindowText, dark ? QColor(0xee, 0xee, 0xee) : QColor(Qt::black));
        const report::GrowthChartData data = lifeOf(true, true, 3);
        QImage image(900, 520, QImage::Format_RGB32);
        image.fill(palette.color(QPalette::Window));
        {
            QPainter painter(&image);
            QFont font = platform::JapaneseFont();
            font.setPixelSize(14);
            painter.setFont(font);
            report::DrawGrowthChart(painter, Area, data, report::GrowthChartColorsFor(palette));
        }
        if (qEnvironmentVariableIsSet("KC_KEEP_PAGES"))
            image.save(qEnvironmentVariable("KC_KEEP_PAGES") + (dark ? u"/chart-dark.png"_s : u"/chart-light.png"_s));
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        const report::GrowthChartShapes shapes = shapesOf(data);
        // Points inside the bands at 8 years: between 75 and 95 % (outer only) and 25 and 75 % (both).
        const report::GrowthChartBand& band = data.Bands[7];
        const double x = shapes.xOf(static_cast<double>(band.Months)) - 3;
        const auto at = [&](std::int64_t a, std::int64_t b) {
            return QPoint(qRound(x), qRound(shapes.yOf(static_cast<double>(a + b) / 2)));
        };
        const int ground = qGray(palette.color(QPalette::Window).rgb());
        const int outer = qGray(grey.pixel(at(band.Percentiles[3], band.Percentiles[4])));
        const int inner = qGray(grey.pixel(at(band.Percentiles[1], band.Percentiles[2])));
        QVERIFY2(std::abs(outer - ground) >= 12, qPrintable(u"outer %1, ground %2"_s.arg(outer).arg(ground)));
        QVERIFY2(std::abs(inner - outer) >= 12, qPrintable(u"inner %1, outer %2"_s.arg(inner).arg(outer)));
        if (!dark)
            QVERIFY2(inner >= 128, qPrintable(u"inner %1"_s.arg(inner)));
    }

    // Every line, edge and mark stands 3:1 against what it lies on, as the
    // translucent fills blend over the ground (WCAG's non-text contrast),
    // and the texts 4.5:1, on light and dark palettes and on paper.
    void coloursStandOutOnWhatTheyLieOn_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light window") << paletteOf(QColor(0xEF, 0xEF, 0xEF), Qt::black);
        QTest::newRow("paper") << paletteOf(Qt::white, Qt::black);
        QTest::newRow("dark window") << paletteOf(QColor(0x2B, 0x2B, 0x2B), QColor(0xEE, 0xEE, 0xEE));
        QTest::newRow("dark grey window") << paletteOf(QColor(0x35, 0x35, 0x35), Qt::white);
    }

    void coloursStandOutOnWhatTheyLieOn()
    {
        QFETCH(QPalette, palette);
        const report::GrowthChartColors c = report::GrowthChartColorsFor(palette);
        const QColor ground = palette.color(QPalette::Window);
        QCOMPARE(c.ground, ground);
        const QColor outer = testing::Over(c.outerBand, ground);
        const QColor inner = testing::Over(c.innerBand, outer);
        const QColor hatched = testing::Over(c.withdrawnFill, ground);
        const QColor taxed = testing::Over(c.taxableFill, ground);
        struct Pair {
            QString what;
            QColor color;
            QColor on;
            double least;
        };
        std::vector<Pair> pairs{
            {u"labels on the ground"_s, c.text, ground, 4.5},
            {u"axis and withdrawal rule on the 25〜75% band"_s, c.text, inner, 3},
            {u"principal bar on the ground"_s, c.principal, ground, 3},
            {u"gains bar on the ground"_s, c.gains, ground, 3},
            {u"losses hatching on the principal bar"_s, c.losses, c.principal, 3},
            {u"5〜95% edge on the ground"_s, c.outerEdge, ground, 3},
            {u"5〜95% edge on its fill"_s, c.outerEdge, outer, 3},
            {u"25〜75% edge on the 5〜95% fill"_s, c.innerEdge, outer, 3},
            {u"25〜75% edge on its fill"_s, c.innerEdge, inner, 3},
            {u"withdrawal hatching on its fill"_s, c.withdrawn, hatched, 3},
            {u"withdrawal hatching on its fill over the 5〜95% band"_s, c.withdrawn,
             testing::Over(c.withdrawnFill, outer), 3},
            {u"withdrawal hatching on its fill over the 25〜75% band"_s, c.withdrawn,
             testing::Over(c.withdrawnFill, inner), 3},
        };
        const std::pair<QString, QColor> lines[] = {
            {u"planned line"_s, c.balance},
            {u"median"_s, c.median},
            {u"principal line"_s, c.principalLine},
            {u"pin 1"_s, c.pins[0]},
            {u"pin 2"_s, c.pins[1]},
            {u"pin 3"_s, c.pins[2]},
            {u"NISA's taxable edge"_s, c.taxable},
        };
        const std::pair<QString, QColor> grounds[] = {
            {u"the ground"_s, ground},
            {u"the 5〜95% band"_s, outer},
            {u"the 25〜75% band"_s, inner},
            {u"the withdrawals' fill"_s, hatched},
            {u"NISA's taxable part"_s, taxed},
            {u"NISA's taxable part over the 5〜95% band"_s, testing::Over(c.taxableFill, outer)},
        };
        for (const auto& [line, color] : lines)
            for (const auto& [where, on] : grounds)
                pairs.push_back({line + u" on "_s + where, color, on, 3});
        QStringList below;
        for (const Pair& pair : pairs) {
            QVERIFY2(pair.color.alpha() == 255, qPrintable(pair.what));
            const double ratio = testing::Contrast(pair.color, pair.on);
            if (ratio < pair.least)
                below << u"%1: %2 on %3 is %4:1"_s.arg(pair.what, pair.color.name(), pair.on.name())
                             .arg(ratio, 0, 'f', 2);
        }
        QVERIFY2(below.isEmpty(), qPrintable(below.join(u"; "_s)));

        // The picture blends the fills as the table above does: inside the
        // outer band only, and inside both.
        const report::GrowthChartData data = lifeOf(true, true, 3);
        const QImage image = drawnOn(palette, data);
        if (qEnvironmentVariableIsSet("KC_KEEP_PAGES"))
            image.save(qEnvironmentVariable("KC_KEEP_PAGES") + u"/contrast-"_s +
                       QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-') + u".png"_s);
        const report::GrowthChartShapes shapes = shapesOf(data);
        const report::GrowthChartBand& band = data.Bands[7];
        const double x = shapes.xOf(static_cast<double>(band.Months)) - 3;
        // The colour most seen a few pixels round the middle of two
        // percentiles: a grid line may cross the middle itself.
        const auto at = [&](std::int64_t a, std::int64_t b) {
            const int y = qRound(shapes.yOf(static_cast<double>(a + b) / 2));
            std::map<QRgb, int> seen;
            for (int dy = -4; dy <= 4; ++dy)
                ++seen[image.pixel(qRound(x), y + dy)];
            return QColor(std::max_element(seen.begin(), seen.end(), [](const auto& p, const auto& q) {
                              return p.second < q.second;
                          })->first);
        };
        const auto near = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
                std::abs(a.blue() - b.blue()) <= 2;
        };
        const QColor outerSeen = at(band.Percentiles[3], band.Percentiles[4]);
        const QColor innerSeen = at(band.Percentiles[1], band.Percentiles[2]);
        QVERIFY2(near(outerSeen, outer), qPrintable(outerSeen.name() + u" ≠ "_s + outer.name()));
        QVERIFY2(near(innerSeen, inner), qPrintable(innerSeen.name() + u" ≠ "_s + inner.name()));
        // The bar chart too, for a look.
        if (qEnvironmentVariableIsSet("KC_KEEP_PAGES")) {
            report::GrowthChartData bars;
            bars.Schedule = BuildGrowth(GrowthPlanOf(testing::WorkedExample()));
            drawnOn(palette, bars)
                .save(qEnvironmentVariable("KC_KEEP_PAGES") + u"/contrast-bars-"_s +
                      QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-') + u".png"_s);
        }
    }

    // With every condition on and three pins, the pages fit each paper: no
    // text across another or a rule, every condition and column printed.
    void pagesWithEveryCondition_data()
    {
        QTest::addColumn<QPageSize::PageSizeId>("paper");
        QTest::newRow("A4") << QPageSize::A4;
        QTest::newRow("Letter") << QPageSize::Letter;
        QTest::newRow("A5") << QPageSize::A5;
    }

    void pagesWithEveryCondition()
    {
        QFETCH(QPageSize::PageSizeId, paper);
        report::GrowthPageInput input;
        input.chart = lifeOf(true, true, 3);
        input.texts = {
            u"積立額 10,000円（年12回）・年利 5%・10年"_s,
            u"積立ごとに「年利 ÷ 年間の積立回数」の利率で複利、積立は各期の末。金額は1円未満を最も近い円に丸めています。"_s,
            {},
            u"30年の予定のうち11年2か月で尽きます（途中で尽きる確率 12%）。"_s};
        input.figures = {{u"積立元本"_s, u"1,200,000円"_s},        {u"運用収益"_s, u"352,823円"_s},
                         {u"最終金額"_s, u"1,552,823円"_s},        {u"目標額に届く確率"_s, u"50.2%（±0.5）"_s},
                         {u"元本割れの確率"_s, u"3.1%（±0.2）"_s}, {u"80%で届く積立額"_s, u"11,873円"_s},
                         {u"資産寿命"_s, u"11年2か月"_s},          {u"枯渇確率"_s, u"12.0%（±0.3）"_s}};
        input.conditions = {u"リスク（年率）15%"_s,
                            u"試行 10,000回"_s,
                            u"乱数の種 20260401"_s,
                            u"初期投資額 1,000,000円"_s,
                            u"取り崩し 定額 160,000円/年"_s,
                            u"信託報酬 0.1%"_s,
                            u"口座 課税口座（20.315%）"_s,
                            u"物価上昇率 2%"_s,
                            u"今の価値で表示"_s};
        input.model =
            u"毎年の利回りは想定利回りを中心に年率15%の標準偏差でばらつくとしたモデルの結果です。過去や将来のどの商品の成績でもありません。"_s;
        input.heads = {u"年"_s,  u"積立元本"_s, u"運用収益"_s,   u"残高"_s, u"5%"_s,     u"25%"_s,     u"中央値"_s,
                       u"75%"_s, u"95%"_s,      u"取り崩し額"_s, u"税"_s,   u"受取額"_s, u"今の価値"_s};
        for (const LifeRow& row : input.chart.Rows) {
            QStringList cells{QString::number(row.Months / 12)};
            for (int c = 1; c < input.heads.size(); ++c)
                cells << report::YenText(row.Balance + c).chopped(1);
            input.cells.push_back(cells);
        }
        for (int p = 0; p < 3; ++p)
            input.pins.push_back({u"案%1 毎月12,000円"_s.arg(p + 1),
                                  {{u"最終金額"_s, u"1,863,388円"_s}, {u"資産寿命"_s, u"尽きない"_s}}});

        QTemporaryDir dir;
        const QString path = dir.filePath(u"growth.pdf"_s);
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(paper));
        platform::PrinterSurface printer(writer);
        const std::optional<platform::RecordingSurface> composed = report::ComposeGrowthPages(printer, input);
        QVERIFY(composed);
        QVERIFY(report::GrowthFitsOnPages(*composed));
        composed->ReplayOnto(printer);
        QVERIFY(printer.Finished());
        if (qEnvironmentVariableIsSet("KC_KEEP_PAGES"))
            QFile::copy(path,
                        qEnvironmentVariable("KC_KEEP_PAGES") + u"/conditions-"_s +
                            QString::fromUtf8(QTest::currentDataTag()) + u".pdf"_s);
        const PdfFacts pdf = ReadPdf(path);
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QStringList words = input.conditions;
        for (const QString& head : input.heads)
            words << head;
        words << input.texts.answer << u"資産寿命"_s << u"枯渇確率"_s << u"案3毎月12,000円"_s << u"比較"_s
              << u"取り崩し開始"_s << u"5〜95%"_s;
        for (QString word : words) {
            word.remove(u' ');
            QVERIFY2(pdf.text.contains(word), qPrintable(word));
        }
    }

    // The PNG and the SVG open, at the size asked, and show the chart.
    void picturesOpen()
    {
        const report::GrowthChartData data = lifeOf(true, true, 2);
        QTemporaryDir dir;
        const QString png = dir.filePath(u"chart.png"_s);
        const QString svg = dir.filePath(u"chart.svg"_s);
        QVERIFY(report::SaveGrowthChartPng(png, data).ok());
        QVERIFY(report::SaveGrowthChartSvg(svg, data).ok());
        if (qEnvironmentVariableIsSet("KC_KEEP_PAGES")) {
            QFile::copy(png, qEnvironmentVariable("KC_KEEP_PAGES") + u"/chart.png"_s);
            QFile::copy(svg, qEnvironmentVariable("KC_KEEP_PAGES") + u"/chart.svg"_s);
        }

        const QImage image(png);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), report::ChartPictureSize);
        QVERIFY(image.convertToFormat(QImage::Format_Grayscale8) != QImage(image.size(), QImage::Format_Grayscale8));
        const QColor planned = report::GrowthChartColorsFor(paletteOf(Qt::white, Qt::black)).balance;
        QVERIFY(shows(image, planned));

        QSvgRenderer renderer(svg);
        QVERIFY(renderer.isValid());
        QCOMPARE(renderer.viewBoxF().size().toSize(), report::ChartPictureSize);
        QImage drawn(800, 500, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            renderer.render(&painter);
        }
        QVERIFY(shows(drawn, planned));
        QFile text(svg);
        QVERIFY(text.open(QIODevice::ReadOnly));
        // Texts as texts, the pins' names among them.
        const QString written = QString::fromUtf8(text.readAll());
        QVERIFY(written.contains(u"<text"_s));
        QVERIFY(written.contains(u">案1<"_s) && written.contains(u">案2<"_s));
    }

    // A picture stands alone: its title, plan, conditions and the model's
    // caveat are in it; the SVG names fonts with a generic fallback, and its
    // hatching is drawn inside the bars without clip paths, which some
    // renderers ignore.
    void picturesStandAlone()
    {
        const report::GrowthChartData data = lifeOf(true, true, 0);
        report::GrowthPictureTexts texts;
        texts.title = u"積立の推移"_s;
        texts.lines << u"毎月 10,000円を年利 3%で 10年"_s << u"リスク（年率）15%、取り崩し 定額 50,000円"_s;
        texts.caveat = u"特定の商品の過去や将来を示すものではありません。"_s;
        const QString svg = QString::fromUtf8(report::GrowthChartSvg(data, report::ChartPictureSize, texts));
        for (const QString& line : QStringList{texts.title, texts.lines[0], texts.caveat}) {
            QString word = line.left(6);
            QVERIFY2(svg.contains(word), qPrintable(word));
        }
        QVERIFY(!svg.contains(u"clipPath"_s));
        static const QRegularExpression family(u"font-family=\"([^\"]*)\""_s);
        int families = 0;
        for (auto it = family.globalMatch(svg); it.hasNext(); ++families) {
            const QString list = it.next().captured(1);
            QVERIFY2(list.endsWith(u", sans-serif"_s) && list.contains(u"Noto Sans CJK JP"_s), qPrintable(list));
        }
        QVERIFY(families > 0);

        // The chart lies below the texts: the words push it down, not over them.
        const QImage plain = report::GrowthChartImage(data);
        const QImage titled = report::GrowthChartImage(data, report::ChartPictureSize, texts);
        QCOMPARE(titled.size(), report::ChartPictureSize);
        QVERIFY(plain != titled);

        // Hatching inside its bars in a renderer without clipping (Qt's own
        // SVG renderer has none): no line of the withdrawals' colour in the
        // plot outside a bar.
        const QSize size(800, 500);
        const report::GrowthChartColors colors = report::GrowthChartColorsFor(paletteOf(Qt::white, Qt::black));
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QSvgGenerator generator;
            generator.setOutputDevice(&buffer);
            generator.setSize(size);
            generator.setViewBox(QRect(QPoint(), size));
            generator.setResolution(96);
            QPainter painter(&generator);
            report::DrawGrowthChart(painter, QRectF(QPointF(), QSizeF(size)), data, colors);
        }
        QSvgRenderer hatched(bytes);
        QVERIFY(hatched.isValid());
        QImage drawn(size, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            hatched.render(&painter);
        }
        QImage measure(size, QImage::Format_RGB32);
        const report::GrowthChartShapes shapes =
            report::GrowthChartShapesOf(QRectF(QPointF(), QSizeF(size)), QFontMetricsF(QFont(), &measure), data);
        QVERIFY(!shapes.withdrawals.isEmpty());
        const QColor purple = colors.withdrawn;
        int outside = 0;
        const QRect plot = shapes.plot.toAlignedRect().adjusted(2, 2, -2, -2);
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            for (int x = plot.left(); x <= plot.right(); ++x) {
                const QColor c = drawn.pixelColor(x, y);
                if (std::abs(c.red() - purple.red()) + std::abs(c.green() - purple.green()) +
                        std::abs(c.blue() - purple.blue()) >
                    24)
                    continue;
                const QPointF at(x + 0.5, y + 0.5);
                bool inBar = false;
                for (const QRectF& bar : shapes.withdrawals)
                    inBar = inBar || bar.adjusted(-2, -2, 2, 2).contains(at);
                outside += inBar ? 0 : 1;
            }
        QCOMPARE(outside, 0);
    }

    // A file that cannot be written is told, and nothing is left half written.
    void pictureIntoAMissingFolder()
    {
        const platform::SaveResult saved =
            report::SaveGrowthChartPng(u"/nonexistent-folder/chart.png"_s, lifeOf(false, false));
        QVERIFY(!saved.ok());
        QCOMPARE(saved.failed, platform::SaveStep::Open);
    }

    // The PDF export is the printed document: the same words at the same
    // places on the same paper, page by page.
    void pdfExportEqualsPrinting()
    {
        report::GrowthPageInput input = report::GrowthPageInputOf(
            BuildGrowth(GrowthPlanOf(testing::WorkedExample())), {u"積立額 10,000円"_s, u"積立は各期の末。"_s, {}, {}});
        input.chart = lifeOf(true, true, 1);
        QTemporaryDir dir;
        const QString printed = dir.filePath(u"printed.pdf"_s);
        const QString exported = dir.filePath(u"exported.pdf"_s);
        QPageLayout layout;
        report::SetPrintDialogHook([&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            printer.setPageSize(QPageSize(QPageSize::A5));
            layout = printer.pageLayout();
            return true;
        });
        const report::PrintOutcome print = report::PrintGrowthOnDefaultPrinter(nullptr, input);
        report::SetPrintDialogHook({});
        QCOMPARE(print.status, report::PrintStatus::Printed);
        const report::PrintOutcome saved = report::SaveGrowthPdf(exported, input, layout);
        QCOMPARE(saved.status, report::PrintStatus::Printed);

        const PdfFacts a = ReadPdf(printed);
        const PdfFacts b = ReadPdf(exported);
        QVERIFY2(a.error.isEmpty() && b.error.isEmpty(), qPrintable(a.error + b.error));
        QCOMPARE(b.pages, a.pages);
        QCOMPARE(b.pageSize, a.pageSize);
        QCOMPARE(b.text, a.text);
        QCOMPARE(b.words, a.words);
        QVERIFY(b.text.contains(u"取り崩し開始"_s));
    }

    // The what-if page too, as it prints.
    void tablesPdf()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"tables.pdf"_s);
        const report::PrintOutcome saved = report::SaveTablesPdf(path, testing::WorkedExample());
        QCOMPARE(saved.status, report::PrintStatus::Printed);
        const PdfFacts pdf = ReadPdf(path);
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(pdf.pages, 1);
        for (const QString& text : WorkedExampleTexts())
            QVERIFY2(pdf.text.contains(text), qPrintable(text));
    }
};

QTEST_MAIN(TestGrowthChart)
#include "tst_growthchart.moc"
