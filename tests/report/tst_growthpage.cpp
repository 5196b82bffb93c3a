// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The growth pages on the recording surface: texts where they belong, the
// chart below the figures, the year table continued over pages under its
// head row with page numbers; and the same pages through the print path
// into a PDF.

#include "ToolkitWarnings.h"
#include "WorkedExample.h"

#include "Font.h"
#include "GrowthPage.h"
#include "PdfFacts.h"
#include "PrinterSurface.h"
#include "Risk.h"

#include <QApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace kc;
using platform::PrintOp;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(kc::CalcDataType)

namespace {

// A4 less the default margins, in twips, and a 9-point line.
constexpr double PageW = 11506;
constexpr double PageH = 16438;
constexpr float Line = 240;

const report::GrowthPageTexts texts{u"積立額 10,000円（年12回）・年利 5%・10年"_s, u"積立は各期の末。"_s, {}, {}};

platform::RecordingSurface draw(const GrowthSchedule& schedule, const report::GrowthPageTexts& words = texts)
{
    platform::RecordingSurface page(PageW, PageH, Line);
    report::PrintGrowth(page, schedule, words);
    return page;
}

const PrintOp* findText(const std::vector<PrintOp>& ops, const QString& text, std::size_t from = 0)
{
    for (std::size_t i = from; i < ops.size(); ++i)
        if (ops[i].kind == PrintOp::Kind::Text && ops[i].text == text)
            return &ops[i];
    return nullptr;
}

// The operations of each page, split at NewPage.
std::vector<std::vector<PrintOp>> pagesOf(const platform::RecordingSurface& surface)
{
    std::vector<std::vector<PrintOp>> pages(1);
    for (const PrintOp& op : surface.Ops()) {
        if (op.kind == PrintOp::Kind::NewPage)
            pages.emplace_back();
        else
            pages.back().push_back(op);
    }
    return pages;
}

CalcDataType planOf(int year)
{
    CalcDataType plan = testing::WorkedExample();
    plan.Year = static_cast<Int16>(year);
    return plan;
}

} // namespace

class TestGrowthPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        platform::InstallApplicationFont();
        kc::testing::DropOffscreenRaiseWarning();
    }
    void init() { kc::testing::FailOnWarnings(); }

    void firstPageOfTheWorkedExample()
    {
        const platform::RecordingSurface page = draw(BuildGrowth(GrowthPlanOf(testing::WorkedExample())));
        const std::vector<PrintOp>& ops = page.Ops();
        QVERIFY(report::GrowthFitsOnPages(page));
        QCOMPARE(ops.back().kind, PrintOp::Kind::EndDoc);
        QCOMPARE(
            std::count_if(ops.begin(), ops.end(), [](const PrintOp& op) { return op.kind == PrintOp::Kind::NewPage; }),
            0);

        // Title and plan, then each figure under its head.
        const PrintOp* title = findText(ops, u"積立の推移"_s);
        const PrintOp* plan = findText(ops, texts.plan);
        QVERIFY(title && plan && title->y1 < plan->y1);
        const QStringList heads{u"積立元本"_s, u"運用収益"_s, u"最終金額"_s};
        const QStringList figures{u"1,200,000円"_s, u"352,823円"_s, u"1,552,823円"_s};
        for (int i = 0; i < 3; ++i) {
            const PrintOp* head = findText(ops, heads[i]);
            const PrintOp* figure = findText(ops, figures[i]);
            QVERIFY2(head && figure, qPrintable(figures[i]));
            QCOMPARE(figure->x1, head->x1);
            QCOMPARE(figure->y1, head->y1 + Line);
        }

        // The chart below the figures and above the table, the page's width less the margins.
        const auto chart =
            std::find_if(ops.begin(), ops.end(), [](const PrintOp& op) { return op.kind == PrintOp::Kind::Painting; });
        QVERIFY(chart != ops.end());
        QVERIFY(chart->y1 > findText(ops, figures[0])->y1);
        QVERIFY(chart->x2 - chart->x1 > PageW / 2);
        QVERIFY(chart->x2 <= PageW - Line + 1);

        // The head row, right-aligned like the numbers under it; 10 rows.
        const PrintOp* yearHead = findText(ops, u"年"_s);
        QVERIFY(yearHead && yearHead->y1 > chart->y2);
        const PrintOp* balanceHead = findText(ops, u"残高（円）"_s);
        QCOMPARE(balanceHead->y1, yearHead->y1);
        const PrintOp* lastBalance = findText(ops, u"1,552,823"_s);
        QVERIFY(lastBalance);
        QCOMPARE(lastBalance->y1, yearHead->y1 + 10.25 * Line); // below the head row and its rule
        QCOMPARE(qRound(lastBalance->x1 + page.TextWidth(lastBalance->text)),
                 qRound(balanceHead->x1 + page.TextWidth(u"残高（円）"_s)));
        const PrintOp* number = findText(ops, u"1 / 1"_s);
        QVERIFY(number && number->y1 > lastBalance->y1);
    }

    void tableContinuesOverPages()
    {
        const GrowthSchedule schedule = BuildGrowth(GrowthPlanOf(planOf(200)));
        const platform::RecordingSurface surface = draw(schedule);
        QVERIFY(report::GrowthFitsOnPages(surface));
        const auto pages = pagesOf(surface);
        QVERIFY(pages.size() >= 3);

        QStringList years;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const std::vector<PrintOp>& ops = pages[p];
            // Each page: the head row above its rows, and its number at the foot.
            const PrintOp* head = findText(ops, u"年"_s);
            QVERIFY2(head, qPrintable(QString::number(p + 1)));
            const auto afterHead = static_cast<std::size_t>(head - ops.data());
            // Heads with their unit.
            for (const QString& text : {u"積立元本（円）"_s, u"運用収益（円）"_s, u"残高（円）"_s})
                QCOMPARE(findText(ops, text, afterHead)->y1, head->y1);
            if (p > 0) {
                // A loose sheet names its plan at its top, above the head row.
                const PrintOp* named = findText(ops, u"積立の推移（続き）　"_s + texts.plan);
                QVERIFY2(named, qPrintable(QString::number(p + 1)));
                QCOMPARE(named->y1, Line);
                QVERIFY(head->y1 > named->y1);
            }
            const QString number = u"%1 / %2"_s.arg(p + 1).arg(pages.size());
            const PrintOp* foot = findText(ops, number);
            QVERIFY2(foot, qPrintable(number));
            // The year column: texts whose right edge is the year head's.
            const double yearRight = head->x1 + surface.TextWidth(head->text);
            for (const PrintOp& op : ops) {
                if (op.kind != PrintOp::Kind::Text || op.y1 <= head->y1 ||
                    std::abs(op.x1 + surface.TextWidth(op.text) - yearRight) > 1)
                    continue;
                if (op.y1 < foot->y1) {
                    QVERIFY(op.y1 + Line <= foot->y1);
                    years << op.text;
                }
            }
        }
        QStringList expected;
        for (int y = 1; y <= 200; ++y)
            expected << QString::number(y);
        QCOMPARE(years, expected); // every year once, in order, over the pages
    }

    void reasonAndLastRowOfAShortSchedule()
    {
        report::GrowthPageTexts words = texts;
        words.end = u"645年目の金額が扱える範囲を超えるため、644年目までを示します。"_s;
        CalcDataType plan = planOf(32767);
        plan.PerYear = 1;
        const platform::RecordingSurface surface = draw(BuildGrowth(GrowthPlanOf(plan)), words);
        QVERIFY(report::GrowthFitsOnPages(surface));
        QVERIFY(findText(surface.Ops(), words.end));
        QVERIFY(findText(surface.Ops(), u"644年目の残高"_s));
        QVERIFY(findText(surface.Ops(), u"644"_s));
    }

    void pageTooSmall()
    {
        const platform::RecordingSurface printer(3000, 4000, Line);
        QVERIFY(!report::ComposeGrowthPages(printer, BuildGrowth(GrowthPlanOf(testing::WorkedExample())), texts));
    }

    // On the papers users print on, measured in the printed font: the pages
    // fit (no text on another or across a rule), the convention wraps, and a
    // 40-year plan takes one page, its table in panels side by side.
    void everyPaper_data()
    {
        QTest::addColumn<CalcDataType>("plan");
        QTest::addColumn<QPageSize::PageSizeId>("paper");
        QTest::addColumn<bool>("halfYearMore");
        QTest::addColumn<int>("pages");         // -1: any number
        QTest::addColumn<QStringList>("words"); // in the pages, white space removed; "!" for none

        CalcDataType forty = testing::WorkedExample();
        forty.Save = Currency::fromYen(30000);
        forty.Year = 40;
        CalcDataType losing = forty;
        losing.Spread = -0.08;
        losing.Year = 30;
        CalcDataType huge = testing::WorkedExample();
        huge.Save = Currency::fromYen(100000000000);
        huge.Spread = 1;
        huge.Year = 60;
        huge.PerYear = 1;
        huge.Month = 12;
        CalcDataType longest = testing::WorkedExample();
        longest.Spread = 0.0001;
        longest.Year = 2000;
        longest.PerYear = 1;
        longest.Month = 12;
        const struct {
            const char* name;
            QPageSize::PageSizeId id;
        } papers[] = {{"A4", QPageSize::A4}, {"Letter", QPageSize::Letter}, {"A5", QPageSize::A5}};
        for (const auto& paper : papers) {
            const int twoOnA5 = paper.id == QPageSize::A5 ? 2 : 1;
            QTest::addRow("40 years, %s", paper.name)
                << forty << paper.id << false << twoOnA5 << QStringList{u"40（年）"_s};
            // A last half year has its label too.
            QTest::addRow("40.5 years, %s", paper.name)
                << forty << paper.id << true << twoOnA5 << QStringList{u"40.5（年）"_s};
            // Losses in every year: no word of gains in the heads, the figures or the legend.
            QTest::addRow("losses, %s", paper.name)
                << losing << paper.id << false << twoOnA5 << QStringList{u"運用損益"_s, u"運用損失"_s, u"!運用収益"_s};
            // Figures of 26 characters: on A5 one below the other.
            QTest::addRow("balance at the end of the range, %s", paper.name)
                << huge << paper.id << false << -1 << QStringList{u"年目の残高"_s};
            // The axis groups the years' thousands and labels the last one.
            QTest::addRow("2000 years, %s", paper.name)
                << longest << paper.id << false << -1 << QStringList{u"2,000（年）"_s};
        }
    }

    void everyPaper()
    {
        QFETCH(CalcDataType, plan);
        QFETCH(QPageSize::PageSizeId, paper);
        QFETCH(bool, halfYearMore);
        QFETCH(int, pages);
        QFETCH(QStringList, words);

        QTemporaryDir dir;
        const QString path = dir.filePath(u"growth.pdf"_s);
        GrowthPlan growth = GrowthPlanOf(plan);
        growth.YearHalves += halfYearMore ? 1 : 0;
        const GrowthSchedule schedule = BuildGrowth(growth);
        const report::GrowthPageTexts pageTexts{
            u"積立額 30,000円（年12回）・年利 5%・40年"_s,
            u"積立ごとに「年利 ÷ 年間の積立回数」の利率で複利、積立は各期の末。金額は1円未満を最も近い円に丸めています。"_s,
            {},
            {}};
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(paper));
        platform::PrinterSurface printer(writer);
        const std::optional<platform::RecordingSurface> composed =
            report::ComposeGrowthPages(printer, schedule, pageTexts);
        QVERIFY(composed);
        QVERIFY(report::GrowthFitsOnPages(*composed));
        const auto split = pagesOf(*composed);
        if (pages > 0)
            QCOMPARE(int(split.size()), pages);
        // The convention in more than one line where the paper is narrow, every line on the page.
        QString convention;
        int lines = 0;
        for (const PrintOp& op : split.front())
            if (op.kind == PrintOp::Kind::Text && !op.text.isEmpty() &&
                pageTexts.convention.startsWith(convention + op.text)) {
                convention += op.text;
                ++lines;
            }
        QVERIFY(lines >= (paper == QPageSize::A5 ? 2 : 1));
        QCOMPARE(convention, pageTexts.convention);
        composed->ReplayOnto(printer);
        QVERIFY(printer.Finished());
        if (qEnvironmentVariableIsSet("KC_KEEP_PAGES"))
            QFile::copy(path,
                        qEnvironmentVariable("KC_KEEP_PAGES") + u"/growth-"_s +
                            QString::fromUtf8(QTest::currentDataTag()) + u".pdf"_s);
        const PdfFacts pdf = ReadPdf(path);
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        for (const QString& word : words) {
            if (word.startsWith(u'!'))
                QVERIFY2(!pdf.text.contains(word.mid(1)), qPrintable(word));
            else
                QVERIFY2(pdf.text.contains(word), qPrintable(word));
        }
    }

    // Through the print path into a PDF: pages, the Japanese words and figures.
    // The model's statement and the distributions under the chart, each
    // drawn as a painting with its shape in words, inside the pages.
    void modelAndDistributionsOnPaper()
    {
        const GrowthSchedule schedule = BuildGrowth(GrowthPlanOf(planOf(10)));
        report::GrowthPageInput input = report::GrowthPageInputOf(schedule, texts);
        input.conditions << u"リスク（年率） 15%"_s;
        input.model = u"モデル: 裾の厚い分布（自由度 5）・版 2・乱数の種 20260401・試行 10,000。"_s;
        RiskInput risk;
        risk.Plan = schedule.Plan;
        risk.VolatilityPercent = 15;
        const RiskResult result = SimulateRisk(risk);
        const auto histogram = report::FinalBalanceHistogram(result, 1500000, 100 - result.ReachTarget.Percent);
        QVERIFY(histogram);
        QCOMPARE(histogram->Counts, result.FinalBalances.Counts);
        input.histograms.push_back(*histogram);
        platform::RecordingSurface page(PageW, PageH, Line);
        report::PrintGrowth(page, input);
        QVERIFY(report::GrowthFitsOnPages(page));
        QVERIFY(findText(page.Ops(), input.model));
        const QString shape = report::GrowthHistogramDescription(*histogram);
        QVERIFY2(shape.contains(u"目標額 1,500,000円 を下回るのは"_s), qPrintable(shape));
        // In lines as long as the page takes.
        QString all;
        for (const PrintOp& op : page.Ops())
            if (op.kind == PrintOp::Kind::Text)
                all += op.text;
        QVERIFY2(all.contains(shape), qPrintable(shape));
        int paintings = 0;
        for (const PrintOp& op : page.Ops())
            paintings += op.kind == PrintOp::Kind::Painting;
        QCOMPARE(paintings, 2); // the chart and the distribution
    }

    void printedPdf()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"growth.pdf"_s);
        report::SetPrintDialogHook([&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        });
        const report::PrintOutcome outcome =
            report::PrintGrowthOnDefaultPrinter(nullptr, BuildGrowth(GrowthPlanOf(planOf(80))), texts);
        report::SetPrintDialogHook({});
        QCOMPARE(outcome.status, report::PrintStatus::Printed);
        const PdfFacts pdf = ReadPdf(path);
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(pdf.pages, 2);
        for (const QString& text : {u"積立の推移"_s, u"積立元本"_s, u"1,552,823"_s, u"1/2"_s, u"2/2"_s, u"（億円）"_s})
            QVERIFY2(pdf.text.contains(text), qPrintable(text));
    }
};

QTEST_MAIN(TestGrowthPage)
#include "tst_growthpage.moc"
