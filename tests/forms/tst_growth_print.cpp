// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The growth view's pages with its conditions: what the window shows, the
// chart of the plan's life included, goes on paper and into the PDF export
// and fits every paper.

#include "FormsFixture.h"
#include "WorkedExample.h"

#include "GrowthChartView.h"
#include "GrowthConditions.h"
#include "GrowthExport.h"
#include "GrowthHistogramView.h"
#include "GrowthPage.h"
#include "PrinterSurface.h"
#include "frmGrowth.h"

#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace kc::forms;
using namespace Qt::StringLiterals;

namespace {

// The text of a PDF, white space removed.
QString pdfText(const QString& path)
{
    QProcess tool;
    tool.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
    if (!tool.waitForFinished(30000))
        return {};
    QString text = QString::fromUtf8(tool.readAllStandardOutput());
    text.remove(QRegularExpression(u"\\s"_s));
    return text;
}

} // namespace

class TestGrowthPrint : public QObject {
    Q_OBJECT

private:
    FormsFixture fx;

private slots:
    void initTestCase() { fx.setUpApplication(); }
    void init() { fx.begin(); }
    void cleanup() { fx.end(); }

    void everyConditionOnPaper_data()
    {
        QTest::addColumn<QPageSize::PageSizeId>("paper");
        QTest::newRow("A4") << QPageSize::A4;
        QTest::newRow("Letter") << QPageSize::Letter;
        QTest::newRow("A5") << QPageSize::A5;
    }

    void everyConditionOnPaper()
    {
        QFETCH(QPageSize::PageSizeId, paper);
        frmGrowth* window = frmGrowth::Open(nullptr, kc::GrowthPlanOf(kc::testing::WorkedExample()));
        QVERIFY(window && QTest::qWaitForWindowExposed(window));
        GrowthConditionTexts texts;
        texts.On = true;
        texts.Risk = u"15"_s;
        texts.StartingSum = u"1000000"_s;
        texts.Withdrawal = kc::WithdrawalKind::Fixed;
        texts.WithdrawalYen = u"50000"_s;
        texts.Fee = u"0.1"_s;
        texts.AccountKind = kc::Account::Taxable;
        texts.Inflation = u"2"_s;
        QSignalSpy shown(window, &frmGrowth::RiskShown);
        window->SetConditionTexts(texts);
        QVERIFY(!window->RiskRunning() || shown.wait(10000));
        // Pinned, then in a fat-tailed market: the comparison, the model's
        // statement and the distributions go on paper too.
        window->cmdPin_Click();
        // Named short: a pin's own words name every condition, and a year
        // table's head that long does not fit an A5 page.
        window->tblPins->item(0, 0)->setText(u"正規の案"_s);
        texts.Model = RiskKind::FatTails;
        QSignalSpy compared(window, &frmGrowth::ComparisonShown);
        window->SetConditionTexts(texts);
        QVERIFY(!window->RiskRunning() || shown.wait(10000));
        QVERIFY(!window->ComparisonRunning() || compared.wait(10000));

        if (qEnvironmentVariableIsSet("KC_KEEP_PAGES")) {
            window->resize(1200, 1000);
            QApplication::processEvents();
            window->chartGrowth->grab().save(qEnvironmentVariable("KC_KEEP_PAGES") + u"/window-chart.png"_s);
        }
        const kc::report::GrowthPageInput input = window->PageInput();
        QVERIFY(kc::report::GrowthChartDrawsLife(input.chart));
        QVERIFY(!input.chart.Bands.empty());
        QVERIFY(input.chart.WithdrawalStartMonths);
        QVERIFY(input.heads.size() > 4);
        QVERIFY(input.conditions.size() >= 6);
        // A screen reader hears the lines, not bars.
        const QString description = window->chartGrowth->accessibleDescription();
        QVERIFY2(description.contains(u"折れ線"_s) && description.contains(u"10年目から取り崩し"_s) &&
                     description.contains(u"5〜95%"_s),
                 qPrintable(description));

        QTemporaryDir dir;
        const QString path = dir.filePath(u"growth.pdf"_s);
        {
            QPdfWriter writer(path);
            writer.setPageSize(QPageSize(paper));
            kc::platform::PrinterSurface printer(writer);
            const auto composed = kc::report::ComposeGrowthPages(printer, input);
            QVERIFY(composed);
            composed->ReplayOnto(printer);
            QVERIFY(printer.Finished());
        }
        if (qEnvironmentVariableIsSet("KC_KEEP_PAGES"))
            QFile::copy(path,
                        qEnvironmentVariable("KC_KEEP_PAGES") + u"/window-"_s +
                            QString::fromUtf8(QTest::currentDataTag()) + u".pdf"_s);
        const QString text = pdfText(path);
        QStringList words{u"取り崩し開始"_s,
                          u"5〜95%"_s,
                          u"中央値"_s,
                          u"取り崩し額"_s,
                          u"受取額"_s,
                          u"最後の残高の分布"_s,
                          u"お金が尽きる年の分布"_s,
                          u"比較:目標額に届く確率"_s,
                          u"枯渇確率"_s};
        words << window->chartFinal->accessibleDescription() << window->chartRunOut->accessibleDescription();
        QVERIFY(input.model.contains(u"モデル: 裾の厚い分布（自由度 5）・版 %1"_s.arg(kc::RiskModelVersion)));
        words << input.model;
        for (const QString& condition : input.conditions)
            words << condition;
        for (const auto& figure : input.figures)
            words << figure.head;
        for (QString word : words) {
            word.remove(QRegularExpression(u"\\s"_s));
            QVERIFY2(text.contains(word), qPrintable(word));
        }

        // The export writes the same pages.
        const QString exported = dir.filePath(u"exported.pdf"_s);
        const auto saved = kc::report::SaveGrowthPdf(exported, input);
        QCOMPARE(saved.status, kc::report::PrintStatus::Printed);
        QVERIFY(pdfText(exported).contains(u"取り崩し開始"_s));
    }
};

QTEST_MAIN(TestGrowthPrint)
#include "tst_growth_print.moc"
