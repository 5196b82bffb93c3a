// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The growth view: headline figures and year table of the worked example,
// every figure whole, copy and CSV, the reasons of a short schedule, closing.

#include "FormsFixture.h"
#include "FullDisk.h"
#include "Plans.h"
#include "WorkedExample.h"

#include "FlexGrid.h"
#include "GrowthChart.h"
#include "GrowthChartView.h"
#include "GrowthConditions.h"
#include "GrowthModel.h"
#include "PlanConditions.h"
#include "PrintJob.h"
#include "frmGraph.h"
#include "frmGrowth.h"
#include "frmMain.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>

using namespace kc::forms;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(kc::GrowthPlan)

namespace {

using kc::testing::planOf;

QStringList tableRow(const QAbstractItemModel* model, int r)
{
    QStringList texts;
    for (int c = 0; c < model->columnCount(); ++c)
        texts << model->index(r, c).data().toString();
    return texts;
}

} // namespace

class TestGrowthWindow : public QObject {
    Q_OBJECT

private:
    FormsFixture fx;

    frmGrowth* open(const kc::GrowthPlan& plan)
    {
        frmGrowth* window = frmGrowth::Open(nullptr, plan);
        if (window && !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }

private slots:
    void initTestCase() { fx.setUpApplication(); }
    void init() { fx.begin(); }
    void cleanup()
    {
        frmGrowth::SetSavePathHook({});
        kc::report::SetPrintDialogHook({});
        fx.end();
    }

    void workedExample()
    {
        frmGrowth* window = open(kc::GrowthPlanOf(kc::testing::WorkedExample()));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), u"推移"_s);
        QCOMPARE(window->lblPlan->text(), u"積立額 10,000円（年12回）・年利 5%・10年"_s);
        QCOMPARE(window->lblPrincipal->text(), u"1,200,000円"_s);
        QCOMPARE(window->lblGains->text(), u"352,823円"_s);
        QCOMPARE(window->lblBalance->text(), u"1,552,823円"_s);
        QVERIFY(window->lblConvention->text().contains(u"年利 ÷ 年間の積立回数"_s));
        QVERIFY(window->lblEnd->isHidden());

        const QAbstractItemModel* model = window->tblGrowth->model();
        QCOMPARE(model->rowCount(), 10);
        QStringList heads;
        for (int c = 0; c < model->columnCount(); ++c)
            heads << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(heads, (QStringList{u"年"_s, u"積立元本（円）"_s, u"運用収益（円）"_s, u"残高（円）"_s}));
        // The year heads the rows instead of a column, in sight when the table scrolls sideways.
        QVERIFY(window->tblGrowth->isColumnHidden(0));
        QVERIFY(window->tblGrowth->verticalHeader()->isVisible());
        QCOMPARE(model->headerData(9, Qt::Vertical).toString(), u"10"_s);
        QCOMPARE(tableRow(model, 0), (QStringList{u"1"_s, u"120,000"_s, u"2,789"_s, u"122,789"_s}));
        QCOMPARE(tableRow(model, 9), (QStringList{u"10"_s, u"1,200,000"_s, u"352,823"_s, u"1,552,823"_s}));
    }

    // The widest texts a schedule can hold: 19 digits with a sign, and a
    // what-if plan ending in half a year.
    void everyFigureShowsWhole_data()
    {
        QTest::addColumn<kc::GrowthPlan>("plan");
        QTest::newRow("worked example") << kc::GrowthPlanOf(kc::testing::WorkedExample());
        QTest::newRow("up to 2^63 yen") << kc::GrowthPlanOf(planOf(10000, 0.05, 32767, 1));
        QTest::newRow("losses beyond 10^17 yen") << kc::GrowthPlanOf(planOf(900000000000000.0, -1.9, 30, 1));
        QTest::newRow("2.5 years of a yearly plan")
            << kc::WhatIfPlan(planOf(10000, 0.05, 5, 1), kc::WhatIfTable::RateFixed, 2, 1);
    }

    void everyFigureShowsWhole()
    {
        QFETCH(kc::GrowthPlan, plan);
        frmGrowth* window = open(plan);
        QVERIFY(window);
        for (QLabel* label : {window->lblPrincipal, window->lblGains, window->lblBalance, window->lblPlan})
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(label->text()));

        QTableView* table = window->tblGrowth;
        const QAbstractItemModel* model = table->model();
        const QFontMetrics metrics = table->fontMetrics();
        for (int r = 0; r < model->rowCount(); ++r)
            QVERIFY2(table->verticalHeader()->width() >= table->verticalHeader()->fontMetrics().horizontalAdvance(
                                                             model->headerData(r, Qt::Vertical).toString()),
                     qPrintable(QString::number(r)));
        for (int c = 1; c < model->columnCount(); ++c) {
            int widest = table->horizontalHeader()->fontMetrics().horizontalAdvance(
                model->headerData(c, Qt::Horizontal).toString());
            for (int r = 0; r < model->rowCount(); ++r)
                widest = std::max(widest, metrics.horizontalAdvance(model->index(r, c).data().toString()));
            QVERIFY2(table->columnWidth(c) >= widest + 6, qPrintable(QString::number(c)));
        }
        int columns = 0;
        for (int c = 1; c < model->columnCount(); ++c)
            columns += table->columnWidth(c);
        QVERIFY(table->viewport()->width() >= columns);
    }

    void copyGivesHeadsAndSelectedRows()
    {
        frmGrowth* window = open(kc::GrowthPlanOf(kc::testing::WorkedExample()));
        QVERIFY(window);
        QTableView* table = window->tblGrowth;
        table->selectRow(0);
        table->selectionModel()->select(table->model()->index(9, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        table->setFocus();
        QTest::keySequence(table, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 u"年\t積立元本\t運用収益\t残高\n1\t120000\t2789\t122789\n10\t1200000\t352823\t1552823\n"_s);

        table->clearSelection();
        QCOMPARE(window->SelectedText().count(QLatin1Char('\n')), 11); // nothing selected: every row
    }

    void csvFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"推移.csv"_s);
        QString suggested;
        frmGrowth::SetSavePathHook([&](const QString& offered) {
            suggested = offered;
            return path;
        });
        frmGrowth* window = open(kc::WhatIfPlan(planOf(10000, 0.05, 5, 1), kc::WhatIfTable::RateFixed, 2, 1));
        QVERIFY(window);
        window->cmdCsv->click();
        QCOMPARE(QFileInfo(suggested).fileName(), u"積立の推移_10000円_年1回_年利5%_2.5年.csv"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The plan's words first, quoted for the commas of its digits, and
        // as many fields on its line as the table has.
        QCOMPARE(file.readAll(),
                 QByteArray("\xEF\xBB\xBF") +
                     u"\"積立額 10,000円（年1回）・年利 5%・2.5年\",,,\r\n年,積立元本,運用収益,残高"_s.toUtf8() +
                     "\r\n1,10000,0,10000\r\n2,20000,500,20500\r\n2.5,25000,945,25945\r\n");
        QVERIFY(fx.messages.isEmpty());
    }

    // The name offered says the plan, in characters every file system takes.
    void csvDefaultName_data()
    {
        QTest::addColumn<kc::GrowthPlan>("plan");
        QTest::addColumn<QString>("name");
        QTest::newRow("worked example") << kc::GrowthPlanOf(kc::testing::WorkedExample())
                                        << u"積立の推移_10000円_年12回_年利5%_10年.csv"_s;
        QTest::newRow("yen fractions, a falling rate")
            << kc::GrowthPlanOf(planOf(1234.5678, -0.025, 3, 4)) << u"積立の推移_1234.5678円_年4回_年利-2.5%_3年.csv"_s;
        QTest::newRow("half a step of a what-if cell")
            << kc::WhatIfPlan(planOf(10000, 0.05, 5, 1), kc::WhatIfTable::RateFixed, 2, 1)
            << u"積立の推移_10000円_年1回_年利5%_2.5年.csv"_s;
    }
    void csvDefaultName()
    {
        QFETCH(kc::GrowthPlan, plan);
        QFETCH(QString, name);
        frmGrowth* window = open(plan);
        QVERIFY(window);
        QCOMPARE(window->CsvFileName(), name);
    }

    // ".csv" joins a name typed without a suffix, as the save dialog adds it.
    void csvSuffix_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no suffix -> .csv added") << u"計画"_s << u"計画.csv"_s;
        QTest::newRow(".csv kept") << u"計画.csv"_s << u"計画.csv"_s;
        QTest::newRow(".CSV kept") << u"計画.CSV"_s << u"計画.CSV"_s;
        QTest::newRow("another suffix kept") << u"計画.txt"_s << u"計画.txt"_s;
        QTest::newRow("a dot in the folder only -> .csv added") << u"v1.2/計画"_s << u"v1.2/計画.csv"_s;
    }
    void csvSuffix()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(u"v1.2"_s));
        frmGrowth::SetSavePathHook([&](const QString&) { return dir.filePath(typed); });
        frmGrowth* window = open(kc::GrowthPlanOf(kc::testing::WorkedExample()));
        QVERIFY(window);
        window->cmdCsv->click();
        QVERIFY(fx.messages.isEmpty());
        QFile file(dir.filePath(saved));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), window->CsvBytes());
        if (typed != saved)
            QVERIFY(!QFileInfo::exists(dir.filePath(typed)));
    }

    // Over an old file on a disk that fills up part way: the old file stays
    // whole, nothing else is left, and the user is told what and where.
    void csvOnAFullDisk()
    {
        kc::testing::FullDisk disk;
        QVERIFY(disk.valid());
        const QString path = disk.filePath(u"積立の推移.csv"_s);
        const QByteArray old(20 * 1024, 'o');
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        }
        frmGrowth::SetSavePathHook([&](const QString&) { return path; });
        frmGrowth* window = open(kc::GrowthPlanOf(planOf(10000, 0.0, 5000, 1)));
        QVERIFY(window);
        QVERIFY(window->CsvBytes().size() > 100 * 1024);
        QVERIFY(disk.fill(16 * 1024));
        window->cmdCsv->click();
        kc::platform::SetWriteHook({});

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        QCOMPARE(disk.entries(), QStringList{u"積立の推移.csv"_s});
        QCOMPARE(fx.messages.size(), 1);
        QCOMPARE(fx.messages[0].title, u"保存エラー"_s);
        for (const QString& words : {QStringLiteral("「%1」").arg(path), u"ディスクの空き容量が足りません"_s,
                                     u"元のファイルは変更していません"_s})
            QVERIFY2(fx.messages[0].text.contains(words), qPrintable(fx.messages[0].text));
    }

    void csvFailureTold()
    {
        frmGrowth::SetSavePathHook([](const QString&) { return u"/nonexistent-folder/推移.csv"_s; });
        frmGrowth* window = open(kc::GrowthPlanOf(kc::testing::WorkedExample()));
        QVERIFY(window);
        window->cmdCsv->click();
        QCOMPARE(fx.messages.size(), 1);
        QCOMPARE(fx.messages[0].title, u"保存エラー"_s);
        QVERIFY(fx.messages[0].text.contains(u"/nonexistent-folder/推移.csv"_s));

        frmGrowth::SetSavePathHook([](const QString&) { return QString(); }); // cancelled: nothing happens
        window->cmdCsv->click();
        QCOMPARE(fx.messages.size(), 1);
    }

    // 印刷 with no default printer: the dialog (here its hook) picks a PDF file.
    void printButtonPrintsThePages()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"growth.pdf"_s);
        int asked = 0;
        kc::report::SetPrintDialogHook([&](QPrinter& printer) {
            ++asked;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        });
        frmGrowth* window = open(kc::GrowthPlanOf(kc::testing::WorkedExample()));
        QVERIFY(window);
        window->cmdPrint->click();
        QCOMPARE(asked, 1);
        QVERIFY(fx.messages.isEmpty());
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QCOMPARE(pdf.readAll().count("/Type /Page\n"), 1);
        QVERIFY(window->isVisible()); // printing leaves the window open
    }

    void shortSchedulesSayWhy_data()
    {
        QTest::addColumn<kc::GrowthPlan>("plan");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("balanceHead");
        QTest::addColumn<QString>("reason");
        QTest::newRow("0 years") << kc::GrowthPlanOf(planOf(10000, 0.05, 0, 12)) << 0 << u"最終金額"_s
                                 << u"年数が0年以下のため、年ごとの推移はありません。"_s;
        QTest::newRow("beyond 64 bits") << kc::GrowthPlanOf(planOf(10000, 0.05, 32767, 1)) << 644 << u"644年目の残高"_s
                                        << u"645年目の金額が扱える範囲を超えるため、644年目までを示します。"_s;
        QTest::newRow("no value for the half year")
            << kc::WhatIfPlan(planOf(10000, -15, 5, 1), kc::WhatIfTable::SaveFixed, 1, 2) << 2 << u"2年目の残高"_s
            << u"2.5年目はこの年利では金額が求まらないため、2年目までを示します。"_s;
    }

    void shortSchedulesSayWhy()
    {
        QFETCH(kc::GrowthPlan, plan);
        QFETCH(int, rows);
        QFETCH(QString, balanceHead);
        QFETCH(QString, reason);
        frmGrowth* window = open(plan);
        QVERIFY(window);
        QCOMPARE(window->tblGrowth->model()->rowCount(), rows);
        QCOMPARE(window->findChild<QLabel*>(u"lblBalanceHead"_s)->text(), balanceHead);
        QCOMPARE(window->lblEnd->text(), reason);
        QVERIFY(window->lblEnd->isVisible());
        QCOMPARE(window->cmdCsv->isEnabled(), rows > 0);
    }

    void closedByButtonOrEsc_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("閉じる") << false;
        QTest::newRow("Esc") << true;
    }

    void closedByButtonOrEsc()
    {
        QFETCH(bool, escape);
        QPointer<frmGrowth> window = open(kc::GrowthPlanOf(kc::testing::WorkedExample()));
        QVERIFY(window);
        QVERIFY(window->isModal());
        if (escape)
            QTest::keyClick(window->tblGrowth, Qt::Key_Escape);
        else
            window->cmdClose->click();
        FormsFixture::flushDeletes();
        QVERIFY(!window);
        QVERIFY(!frmGrowth::Current());
    }

    void showModalWaitsUntilClosed()
    {
        bool seen = false;
        FormsFixture::whenWaiting([&] {
            frmGrowth* window = frmGrowth::Current();
            seen = window && window->isVisible() && QApplication::activeModalWidget() == window;
            if (window)
                window->cmdClose->click();
        });
        frmGrowth::ShowModal(nullptr, kc::GrowthPlanOf(kc::testing::WorkedExample()));
        QVERIFY(seen);
        QVERIFY(!frmGrowth::Current());
    }

    void chartBarsTipsAndAccessibility()
    {
        frmGrowth* window = open(kc::GrowthPlanOf(kc::testing::WorkedExample()));
        QVERIFY(window);
        GrowthChartView* chart = window->chartGrowth;
        QCOMPARE(chart->accessibleName(), u"積立の推移のグラフ"_s);
        QVERIFY(chart->accessibleDescription().contains(u"10年目の残高 1,552,823円"_s));

        // Ten bars from left to right; the tip names the year's three figures.
        const QRectF area = chart->chartArea();
        QList<int> rowsAcross;
        for (int x = 0; x < chart->width(); ++x) {
            const int row = chart->rowAt(x);
            if (row >= 0 && (rowsAcross.isEmpty() || rowsAcross.back() != row))
                rowsAcross << row;
        }
        QCOMPARE(rowsAcross, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        QCOMPARE(chart->rowAt(area.left()), -1);
        QCOMPARE(chart->tipText(9), u"10年目\n積立元本 1,200,000円\n運用収益 352,823円\n残高 1,552,823円"_s);

        const QImage image = chart->grab().toImage();
        const kc::report::GrowthChartColors colors = kc::report::GrowthChartColorsFor(chart->palette());
        int principal = 0;
        int gains = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                principal += pixel == colors.principal.rgb();
                gains += pixel == colors.gains.rgb();
            }
        QVERIFY(principal > 1000);
        QVERIFY(gains > 300);
    }

    // Tab leaves the year table for the buttons and comes round again to the
    // conditions above it.
    void tabWalksTableThenButtons()
    {
        frmGrowth* window = open(kc::GrowthPlanOf(kc::testing::WorkedExample()));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCOMPARE(QApplication::focusWidget(), window->tblGrowth);
        QStringList walked;
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        // The choice of columns is disabled without conditions: Tab passes it.
        QCOMPARE(walked, (QStringList{u"cmdSavePlan"_s, u"cmdExport"_s, u"cmdCsv"_s, u"cmdPrint"_s, u"cmdClose"_s}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), u"chkConditions"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), window->cmdClose);
    }

    // Ctrl+S and Ctrl+P from the table, and each button's access key.
    void keysPressTheButtons_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("button");
        QTest::newRow("Ctrl+S saves") << QKeySequence(QKeySequence::Save) << u"cmdCsv"_s;
        QTest::newRow("Alt+S saves") << QKeySequence(Qt::ALT | Qt::Key_S) << u"cmdCsv"_s;
        QTest::newRow("Ctrl+P prints") << QKeySequence(QKeySequence::Print) << u"cmdPrint"_s;
        QTest::newRow("Alt+P prints") << QKeySequence(Qt::ALT | Qt::Key_P) << u"cmdPrint"_s;
        QTest::newRow("Alt+C closes") << QKeySequence(Qt::ALT | Qt::Key_C) << u"cmdClose"_s;
    }

    void keysPressTheButtons()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, button);
        QPointer<frmGrowth> window = open(kc::GrowthPlanOf(kc::testing::WorkedExample()));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        bool saveAsked = false;
        frmGrowth::SetSavePathHook([&](const QString&) {
            saveAsked = true;
            return QString();
        });
        bool printAsked = false;
        kc::report::SetPrintDialogHook([&](QPrinter&) {
            printAsked = true;
            return false;
        });
        const QString accessibleName = window->findChild<QPushButton*>(button)->accessibleName();
        QTest::keySequence(window->tblGrowth, keys);
        // An access key presses its button the way a click looks: a moment later.
        QTRY_VERIFY(saveAsked || printAsked || !window || !window->isVisible());
        FormsFixture::flushDeletes();
        QCOMPARE(saveAsked, button == u"cmdCsv");
        QCOMPARE(printAsked, button == u"cmdPrint");
        QCOMPARE(window.isNull(), button == u"cmdClose");
        QVERIFY(!accessibleName.contains(u'&'));
        QVERIFY(!accessibleName.contains(u'('));
    }

    // F10, right, Enter on the table window's bar opens the view; once it
    // closes, the focus is back on the grid that had it, not on the bar.
    void focusReturnsAfterTheViewCloses()
    {
        frmGraph* graph = frmGraph::Open(nullptr, kc::testing::WorkedExample());
        QVERIFY(graph);
        QVERIFY(QTest::qWaitForWindowActive(graph));
        graph->MSFlexGrid2->setFocus();
        QCOMPARE(QApplication::focusWidget(), graph->MSFlexGrid2);
        bool opened = false;
        FormsFixture::whenWaiting([&] {
            if (frmGrowth* growth = frmGrowth::Current()) {
                opened = true;
                QTest::keyClick(growth->tblGrowth, Qt::Key_Escape);
            }
        });
        QTest::keyClick(graph->MSFlexGrid2, Qt::Key_F10);
        QCOMPARE(QApplication::focusWidget(), graph->menuBar());
        QTest::keyClick(graph->menuBar(), Qt::Key_Right);
        QTest::keyClick(graph->menuBar(), Qt::Key_Right);
        QCOMPARE(graph->menuBar()->activeAction(), graph->mnuGrowth);
        QTest::keyClick(graph->menuBar(), Qt::Key_Return);
        QVERIFY(opened);
        QVERIFY(!frmGrowth::Current());
        // The window's own focus: offscreen, no window system activates it again.
        QCOMPARE(graph->focusWidget(), graph->MSFlexGrid2);
        QVERIFY(!graph->menuBar()->activeAction());
    }

    // What a screen reader hears: each figure as its head and value, a
    // row's amounts from its year cell, the chart as a picture, and a name
    // on every object of the window.
    void screenReaderHearsPairsRowsAndAGraphic()
    {
        frmGrowth* window = open(kc::GrowthPlanOf(kc::testing::WorkedExample()));
        QVERIFY(window);
        QCOMPARE(QAccessible::queryAccessibleInterface(window->lblPrincipal)->text(QAccessible::Name),
                 u"積立元本：1,200,000円"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(window->lblGains)->text(QAccessible::Name),
                 u"運用収益：352,823円"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(window->lblBalance)->text(QAccessible::Name),
                 u"最終金額：1,552,823円"_s);
        // In the window's reading order, each head comes just before its value.
        const QList<QLabel*> labels = window->findChildren<QLabel*>();
        const qsizetype head = labels.indexOf(window->findChild<QLabel*>(u"lblGainsHead"_s));
        QCOMPARE(labels.value(head + 1), window->lblGains);

        const QModelIndex year = window->tblGrowth->model()->index(9, 0);
        // Each cell says its own content once; the year and the amount's name
        // are the row's and the column's heads, as a reader moves.
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(window->tblGrowth);
        QAccessibleTableCellInterface* cell = table->tableInterface()->cellAt(0, 2)->tableCellInterface();
        QCOMPARE(table->tableInterface()->cellAt(0, 2)->text(QAccessible::Name), u"2,789円"_s);
        QCOMPARE(cell->rowHeaderCells().value(0)->text(QAccessible::Name), u"1年目"_s);
        QCOMPARE(cell->columnHeaderCells().value(0)->text(QAccessible::Name), u"運用収益（円）"_s);
        QCOMPARE(year.data(Qt::AccessibleTextRole).toString(), u"10年目"_s);
        QCOMPARE(year.data().toString(), u"10"_s);

        QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(window->chartGrowth);
        QCOMPARE(chart->role(), QAccessible::Graphic);
        QCOMPARE(chart->text(QAccessible::Name), u"積立の推移のグラフ"_s);
        QVERIFY(chart->text(QAccessible::Description).contains(u"1,552,823円"_s));

        // Every object a reader presents (hidden ones it skips) but the year
        // table's cells (walked through the table).
        QStringList nameless;
        // Hidden parts (a folded panel, figures not in force) are not read.
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
            if (node->state().invisible)
                return;
            if (node->text(QAccessible::Name).isEmpty())
                nameless << QString::number(node->role()) + u' ' +
                        (node->object() ? node->object()->objectName() : QString());
            if (node->role() == QAccessible::Table)
                return;
            for (int i = 0; i < node->childCount(); ++i)
                if (QAccessibleInterface* child = node->child(i))
                    walk(child);
        };
        walk(QAccessible::queryAccessibleInterface(window));
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(u", "_s)));
    }

    // The view fits a 1024x768 screen at twice the scale (512x384 points)
    // and opens inside the screen's available area.
    // The year table reports a focused cell only while it has the focus, and
    // entering it tells the reader the current cell, not only its size.
    void tableCellFocusedOnlyWithTheFocus()
    {
        frmGrowth* window = open(kc::GrowthPlanOf(kc::testing::WorkedExample()));
        QVERIFY(window);
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(window->tblGrowth);
        const auto focusedCells = [table] {
            int focused = 0;
            for (int r = 0; r < table->tableInterface()->rowCount(); ++r)
                for (int c = 0; c < table->tableInterface()->columnCount(); ++c)
                    focused += table->tableInterface()->cellAt(r, c)->state().focused ? 1 : 0;
            return focused;
        };
        window->cmdClose->setFocus();
        QCOMPARE(focusedCells(), 0);
        window->tblGrowth->setFocus();
        QCOMPARE(focusedCells(), 1);
        QTest::keyClick(window->tblGrowth, Qt::Key_Down);
        QCOMPARE(window->tblGrowth->currentIndex().row(), 1);
        window->cmdClose->setFocus();
        QCOMPARE(focusedCells(), 0);
        window->tblGrowth->setFocus();
        // Back on the cell it left.
        QCOMPARE(window->tblGrowth->currentIndex().row(), 1);
        QCOMPARE(focusedCells(), 1);
        // The year heads the rows: the first shown column holds the current cell.
        QVERIFY(table->tableInterface()->cellAt(1, 1)->state().focused);
    }

    void fitsSmallScreens_data()
    {
        QTest::addColumn<kc::GrowthPlan>("plan");
        QTest::newRow("worked example") << kc::GrowthPlanOf(kc::testing::WorkedExample());
        QTest::newRow("up to 2^63 yen") << kc::GrowthPlanOf(planOf(10000, 0.05, 32767, 1));
        QTest::newRow("losses beyond 10^17 yen") << kc::GrowthPlanOf(planOf(900000000000000.0, -1.9, 30, 1));
    }

    void fitsSmallScreens()
    {
        QFETCH(kc::GrowthPlan, plan);
        frmGrowth* window = open(plan);
        QVERIFY(window);
        const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
        QVERIFY2(least.width() <= 512 && least.height() <= 384 - 30,
                 qPrintable(u"%1x%2"_s.arg(least.width()).arg(least.height())));
        const QRect available = window->screen()->availableGeometry();
        QVERIFY2(available.contains(window->frameGeometry()),
                 qPrintable(u"%1,%2 %3x%4"_s.arg(window->frameGeometry().x())
                                .arg(window->frameGeometry().y())
                                .arg(window->frameGeometry().width())
                                .arg(window->frameGeometry().height())));
        window->resize(500, 340);
        QCOMPARE(window->size(), QSize(500, 340));
        // The convention sentence wraps rather than widening the window.
        QVERIFY(window->lblConvention->wordWrap());
        QVERIFY(window->cmdClose->geometry().right() < window->width());
    }

    // The view opens with its frame, title bar included, inside the screen's
    // available area, and its focus on a control wholly in sight: on the
    // table where its current row shows, also once a simulation's figures
    // have come, else on the topmost control that shows. The suite runs this
    // once more on screens of 683x512 and 512x384 points, 1024x768 at 1.5 and
    // 2 times (see CMakeLists.txt).
    void opensOnScreenWithFocusInSight_data()
    {
        QTest::addColumn<bool>("conditions"); // kept by the input window: risk, a target, withdrawals
        QTest::newRow("the plan alone") << false;
        QTest::newRow("conditions kept by the input window") << true;
    }

    void opensOnScreenWithFocusInSight()
    {
        QFETCH(bool, conditions);
        // A size kept by an earlier test or run would change where the view opens.
        QSettings().clear();
        frmMain* main = frmMain::Show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        if (conditions) {
            GrowthConditionTexts texts;
            texts.On = true;
            texts.Risk = u"15"_s;
            texts.Target = u"2000000"_s;
            texts.Withdrawal = kc::WithdrawalKind::Fixed;
            texts.WithdrawalYen = u"50000"_s;
            main->KeepGrowthConditions(FileConditions(texts), {});
        }
        frmGrowth* window = frmGrowth::Open(main, kc::GrowthPlanOf(kc::testing::WorkedExample()));
        QVERIFY(window && QTest::qWaitForWindowActive(window));
        QCOMPARE(window->grpConditions->isChecked(), conditions);
        QTRY_VERIFY(!window->RiskRunning());
        QCoreApplication::processEvents();

        const QRect frame = window->frameGeometry();
        const QRect available = window->screen()->availableGeometry();
        // The offscreen platform frames its windows too: what is checked is the frame.
        QVERIFY(frame.contains(window->geometry()) && frame != window->geometry());
        QVERIFY2(available.contains(frame),
                 qPrintable(u"%1,%2 %3x%4 in %5x%6"_s.arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(available.width())
                                .arg(available.height())));

        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused && focused->window() == window);
        // What the control draws: a check box as wide as its panel draws
        // its box and words at its left.
        QWidget* shownIn = focused;
        QRect shown = QRect(QPoint(), focused->sizeHint()).intersected(focused->rect());
        if (focused == window->tblGrowth) {
            // Its current row, else its first.
            const QModelIndex current = window->tblGrowth->currentIndex();
            shownIn = window->tblGrowth->viewport();
            shown =
                window->tblGrowth->visualRect(current.isValid() ? current : window->tblGrowth->model()->index(0, 0));
            QVERIFY(!shown.isEmpty());
        }
        QVERIFY2(shownIn->visibleRegion().intersected(shown) == QRegion(shown), qPrintable(focused->objectName()));
    }

    // A field reached by its access key scrolls into sight, within the band
    // of conditions and within the view, in a window too small to show them
    // all; so does every control that Tab reaches. Run on the small screens
    // too, where the band itself scrolls.
    void focusedFieldsScrollIntoSight_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("fromBelow"); // the view scrolled to its foot first
        QTest::newRow("物価上昇率 (N), the band's last row") << int(Qt::Key_N) << u"txtInflation"_s << false;
        QTest::newRow("今の価値で表示 (V)") << int(Qt::Key_V) << u"chkTodaysMoney"_s << false;
        QTest::newRow("口座 (K), the right column") << int(Qt::Key_K) << u"cboAccount"_s << false;
        QTest::newRow("確率 (Q), from below") << int(Qt::Key_Q) << u"cboProbability"_s << true;
        QTest::newRow("リスク (R), from below") << int(Qt::Key_R) << u"txtRisk"_s << true;
    }

    void focusedFieldsScrollIntoSight()
    {
        QFETCH(int, key);
        QFETCH(QString, field);
        QFETCH(bool, fromBelow);
        QSettings().clear();
        frmGrowth* window = open(kc::GrowthPlanOf(kc::testing::WorkedExample()));
        QVERIFY(window && QTest::qWaitForWindowActive(window));
        GrowthConditionTexts texts;
        texts.On = true;
        window->SetConditionTexts(texts);
        window->resize(500, 340);
        QCoreApplication::processEvents();
        auto* scroller = window->findChild<QScrollArea*>(u"scroller"_s);
        auto* band = window->findChild<QScrollArea*>(u"scrConditions"_s);
        QVERIFY(scroller && band);
        QVERIFY(scroller->verticalScrollBar()->maximum() > 0);
        if (fromBelow) {
            window->grpConditions->txtInflation->setFocus();
            window->tblGrowth->setFocus();
            scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
        }
        // What a control draws: a check box as wide as its panel draws its
        // box and words at its left; a table, its current row.
        const auto inSight = [](QWidget* w) {
            QWidget* in = w;
            QRect drawn = QRect(QPoint(), w->sizeHint()).intersected(w->rect());
            if (auto* table = qobject_cast<QTableView*>(w); table && table->currentIndex().isValid()) {
                in = table->viewport();
                drawn = table->visualRect(table->currentIndex()).intersected(in->rect());
            }
            return in->visibleRegion().intersected(drawn) == QRegion(drawn);
        };

        QTest::keyClick(window, static_cast<Qt::Key>(key), Qt::AltModifier);
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        QCOMPARE(focused->objectName(), field);
        QVERIFY(inSight(focused));

        // Tab from the switch through the panel, the comparison, the table
        // and the buttons: each control in sight as the focus reaches it.
        window->grpConditions->chkConditions->setFocus(Qt::TabFocusReason);
        QVERIFY(inSight(window->grpConditions->chkConditions));
        for (int i = 0; i < 16; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(inSight(QApplication::focusWidget()), qPrintable(QApplication::focusWidget()->objectName()));
        }
    }

    // The view opens at a size that fits the screen and keeps it whatever
    // the conditions show; on a screen of 1024x768 or more the whole chart
    // is in sight at once, before and after each change. The suite runs
    // this on screens of 1024x768 and 1280x800 too (see CMakeLists.txt).
    void keepsStillWithTheChartInSight()
    {
        QSettings().clear();
        frmGrowth* window = open(kc::GrowthPlanOf(kc::testing::WorkedExample()));
        QVERIFY(window && QTest::qWaitForWindowActive(window));
        const QRect available = window->screen()->availableGeometry();
        QVERIFY(available.contains(window->frameGeometry()));
        const QSize opened = window->size();
        const bool roomy = available.width() >= 1024 && available.height() >= 700;
        const auto chartInSight = [window] {
            QWidget* chart = window->chartGrowth;
            return chart->visibleRegion() == QRegion(chart->rect()) && chart->height() >= 200;
        };
        if (roomy)
            QVERIFY(chartInSight());

        GrowthConditionTexts texts;
        texts.On = true;
        const auto change = [&](const char* what) {
            window->SetConditionTexts(texts);
            QTRY_VERIFY_WITH_TIMEOUT(!window->RiskRunning(), 20000);
            QCoreApplication::processEvents();
            QVERIFY2(window->size() == opened, what);
            if (qEnvironmentVariableIsSet("KC_KEEP_PAGES"))
                window->grab().save(qEnvironmentVariable("KC_KEEP_PAGES") + u"/still-"_s + QString::fromLatin1(what) +
                                    u".png"_s);
            if (roomy)
                QVERIFY2(chartInSight(), what);
        };
        change("conditions on");
        texts.Risk = u"15"_s;
        texts.Target = u"2000000"_s;
        change("risk and a target");
        texts.Withdrawal = kc::WithdrawalKind::Fixed;
        texts.WithdrawalYen = u"50000"_s;
        texts.HoldYears = u"5"_s;
        change("withdrawals");
        texts.Inflation = u"2"_s;
        texts.TodaysMoney = true;
        texts.AccountKind = kc::Account::Taxable;
        texts.Fee = u"0.5"_s;
        change("today's money, tax and a fee");
        window->cmdPin_Click();
        texts.WithdrawalYen = u"60000"_s;
        change("a pin");
        texts.On = false;
        change("conditions off");
    }

    // Each access key of the view reaches one control: captions, buttons,
    // check boxes and the sections' heads, whether their section is open or not.
    void accessKeysAreUnique()
    {
        frmGrowth* window = open(kc::GrowthPlanOf(kc::testing::WorkedExample()));
        QVERIFY(window);
        QMap<QString, QStringList> owners;
        const auto note = [&owners](const QString& text, const QString& who) {
            const QKeySequence key = QKeySequence::mnemonic(text);
            if (!key.isEmpty())
                owners[key.toString()] << who;
        };
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->buddy())
                note(label->text(), label->objectName());
        // A button whose key works only within its own box (追加 of a table of lines) has none of the window's.
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
            if (!button->shortcut().isEmpty())
                note(button->text(), button->objectName());
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            QVERIFY2(it.value().size() == 1, qPrintable(it.key() + u": "_s + it.value().join(u", "_s)));
        QVERIFY(owners.size() > 20);
    }

    // The table's lines come from its palette, seen on a dark one.
    void darkPaletteTableLines()
    {
        frmGrowth* window = open(kc::GrowthPlanOf(kc::testing::WorkedExample()));
        QVERIFY(window);
        QPalette dark = window->palette();
        dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
        dark.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
        dark.setColor(QPalette::Mid, QColor(0x2A, 0x2A, 0x2A));
        window->tblGrowth->setPalette(dark);
        QTableView* table = window->tblGrowth;
        const QImage image = table->viewport()->grab().toImage();
        // The line under the first row, in the middle of the first column.
        const int y = table->rowViewportPosition(0) + table->rowHeight(0) - 1;
        const QColor line = image.pixelColor(table->columnWidth(0) / 2, y);
        const QColor base = dark.color(QPalette::Base);
        QVERIFY2(std::abs(line.lightness() - base.lightness()) >= 30, qPrintable(line.name()));
    }

    void tableWindowMenuEntry()
    {
        frmGraph* graph = frmGraph::Open(nullptr, kc::testing::WorkedExample());
        QVERIFY(graph);
        QStringList entries;
        for (QAction* action : graph->menuBar()->actions())
            entries << action->objectName() + u' ' + action->text();
        QCOMPARE(entries,
                 (QStringList{u"mnuPrint 印刷"_s, u"mnuEnd 終了"_s, u"mnuGrowth 推移"_s, u"mnuPdf PDFで保存"_s}));

        QString balance;
        FormsFixture::whenWaiting([&] {
            if (frmGrowth* growth = frmGrowth::Current()) {
                balance = growth->lblBalance->text();
                growth->close();
            }
        });
        graph->mnuGrowth->trigger();
        QCOMPARE(balance, u"1,552,823円"_s);
        QVERIFY(frmGraph::Current()); // the table window stays open
    }

    // A cell of each table opens its own plan: the row's and the column's
    // heads, the fixed quantity from the plan. The last row is the cell
    // rounded instead of truncated.
    void whatIfCellOpensItsPlan_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("balance");
        QTest::newRow("rate-fixed, 10000 yen for 25 years, double-click")
            << 0 << 2 << 5 << false << u"積立額 10,000円（年12回）・年利 5%・25年"_s << u"5,955,097円"_s;
        QTest::newRow("years-fixed, 2.5 % with 15000 yen, Enter")
            << 1 << 1 << 3 << true << u"積立額 15,000円（年12回）・年利 2.5%・10年"_s << u"2,042,579円"_s;
        QTest::newRow("installment-fixed, 25 years at 12.5 %, double-click")
            << 2 << 5 << 5 << false << u"積立額 10,000円（年12回）・年利 12.5%・25年"_s << u"20,539,165円"_s;
    }

    void whatIfCellOpensItsPlan()
    {
        QFETCH(int, table);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(bool, enter);
        QFETCH(QString, plan);
        QFETCH(QString, balance);

        frmGraph* graph = frmGraph::Open(nullptr, kc::testing::WorkedExample());
        QVERIFY(graph);
        QVERIFY(QTest::qWaitForWindowExposed(graph));
        kc::platform::FlexGrid* grids[] = {graph->MSFlexGrid1, graph->MSFlexGrid2, graph->MSFlexGrid3};
        kc::platform::FlexGrid* grid = grids[table];
        QCOMPARE(grid->textAt(row, col), balance.chopped(1).remove(u','));

        QString shownPlan;
        QString shownBalance;
        bool modalOverTable = false;
        FormsFixture::whenWaiting([&] {
            if (frmGrowth* growth = frmGrowth::Current()) {
                shownPlan = growth->lblPlan->text();
                shownBalance = growth->lblBalance->text();
                modalOverTable = growth->parentWidget() == graph && QApplication::activeModalWidget() == growth;
                growth->close();
            }
        });
        if (enter) {
            grid->setFocus();
            grid->setRow(row);
            grid->setCol(col);
            QTest::keyClick(grid, Qt::Key_Return);
        } else {
            // Press and release, then the double-click: the sequence a window system sends.
            const QRect cell = grid->visualRect(grid->model()->index(row, col));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        }
        QCOMPARE(shownPlan, plan);
        QCOMPARE(shownBalance, balance);
        QVERIFY(modalOverTable);
    }

    void headCellsOpenNothing()
    {
        frmGraph* graph = frmGraph::Open(nullptr, kc::testing::WorkedExample());
        QVERIFY(graph);
        QVERIFY(QTest::qWaitForWindowExposed(graph));
        bool opened = false;
        FormsFixture::whenWaiting([&] {
            if (frmGrowth* growth = frmGrowth::Current()) {
                opened = true;
                growth->close();
            }
        });
        const QRect head = graph->MSFlexGrid1->visualRect(graph->MSFlexGrid1->model()->index(0, 3));
        QTest::mouseClick(graph->MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, head.center());
        QTest::mouseDClick(graph->MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, head.center());
        QCoreApplication::processEvents();
        QVERIFY(!opened);
    }

    void longestPlanOpens()
    {
        frmGrowth* window = open(kc::GrowthPlanOf(planOf(10000, 0.0001, 32767, 1)));
        QVERIFY(window);
        QTableView* table = window->tblGrowth;
        QCOMPARE(table->model()->rowCount(), 32767);
        table->scrollToBottom();
        QCOMPARE(table->model()->index(32766, 0).data().toString(), u"32767"_s);
    }
};

QTEST_MAIN(TestGrowthWindow)
#include "tst_growth.moc"
