// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// Walks through a calculation of each mode, the table window, the version
// window, the growth view, the input-error message, and the toolkit's own
// context menu and print dialog (which speak Japanese too), and saves a PNG of every window into
// the folder given as the first argument. Run under Xvfb: `make screenshots`.

#include "FlexGrid.h"
#include "GrowthExport.h"
#include "MessageBox.h"
#include "PlanFiles.h"
#include "Startup.h"
#include "frmGraph.h"
#include "frmGrowth.h"

#include "frmMain.h"
#include "frmResult.h"
#include "frmVersion.h"
#include <QLineEdit>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace kc::forms;

namespace {

QDir outDir;
int saved = 0;

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

void save(QWidget* window, const QString& name)
{
    settle();
    const QString path = outDir.filePath(name + QStringLiteral(".png"));
    if (window->grab().save(path)) {
        ++saved;
        std::printf("%s\n", qPrintable(path));
    } else {
        std::fprintf(stderr, "could not save %s\n", qPrintable(path));
    }
}

void saveScreen(const QString& name)
{
    settle();
    const QString path = outDir.filePath(name + QStringLiteral(".png"));
    if (QGuiApplication::primaryScreen()->grabWindow(0).save(path)) {
        ++saved;
        std::printf("%s\n", qPrintable(path));
    }
}

void calculate(frmMain* main, QRadioButton* option, const QStringList& texts, int mode)
{
    option->click();
    const auto boxes = main->rowBoxes(mode);
    for (int i = 0; i < 4; ++i)
        boxes[static_cast<std::size_t>(i)]->setText(texts[i]);
    main->cmdCalc->click();
}

void saveAndClose(QWidget* window, const QString& name)
{
    save(window, name);
    window->close();
    settle();
}

// Until the growth view's simulations are shown, at most ten seconds.
void waitForRisk(frmGrowth* growth)
{
    QElapsedTimer waited;
    waited.start();
    while ((growth->RiskRunning() || growth->ComparisonRunning()) && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    settle();
}

void closeResult()
{
    if (frmResult* result = frmResult::Current())
        result->close();
    settle();
}

} // namespace

int main(int argc, char* argv[])
{
    // Calculations keep their plan and opened plans join the recent files:
    // in folders of the driver's own, never the user's.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    QApplication app(argc, argv);
    SetUpApplication();
    QApplication::setQuitOnLastWindowClosed(false);
    outDir = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    outDir.mkpath(QStringLiteral("."));

    ShowMainWindow();
    frmMain* main = frmMain::Current();
    save(main, QStringLiteral("frmMain-start"));

    // The input-error message, as the user sees it.
    QTimer::singleShot(300, &app, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            save(box, QStringLiteral("message-input-error"));
            box->accept();
        }
    });
    main->txtSave1->clear();
    main->cmdCalc->click();

    // A text box's own context menu (a popup: the event returns at once),
    // with the input window behind it and a selected text to act on.
    main->txtSave1->setText(QStringLiteral("10000"));
    main->txtSave1->selectAll();
    const QPoint inBox = main->txtSave1->rect().center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, inBox, main->txtSave1->mapToGlobal(inBox));
    QApplication::sendEvent(main->txtSave1, &menuEvent);
    if (QWidget* menu = QApplication::activePopupWidget()) {
        saveScreen(QStringLiteral("screen-context-menu"));
        menu->close();
    }

    // The print dialog as it offers itself with no printer set up.
    {
        QPrinter printer;
        QPrintDialog dialog(&printer, main);
        QTimer::singleShot(500, &dialog, [&dialog] {
            save(&dialog, QStringLiteral("print-dialog"));
            dialog.reject();
        });
        dialog.exec();
    }

    calculate(main, main->Option1,
              {QStringLiteral("1"), QStringLiteral("10000"), QStringLiteral("5"), QStringLiteral("10")}, 1);
    save(main, QStringLiteral("frmMain-mode1"));
    if (frmResult* result = frmResult::Current()) {
        save(result, QStringLiteral("frmResult-mode1"));
        if (frmGraph* graph = frmGraph::Open(result, result->Plan())) {
            save(graph, QStringLiteral("frmGraph-mode1"));
            saveScreen(QStringLiteral("screen-mode1"));
            if (frmGrowth* growth = frmGrowth::Open(graph, kc::GrowthPlanOf(result->Plan())))
                saveAndClose(growth, QStringLiteral("growth"));
            // A what-if cell of 2.5 times the years: 25 years.
            if (frmGrowth* growth =
                    frmGrowth::Open(graph, kc::WhatIfPlan(result->Plan(), kc::WhatIfTable::RateFixed, 2, 5)))
                saveAndClose(growth, QStringLiteral("frmGrowth-whatif"));
            // Two plans pinned beside the plan: lines, figures and columns.
            if (frmGrowth* growth = frmGrowth::Open(graph, kc::GrowthPlanOf(kc::CalcData))) {
                kc::forms::GrowthConditionTexts conditions;
                conditions.On = true;
                conditions.Fee = QStringLiteral("1.5");
                growth->SetConditionTexts(conditions);
                growth->cmdPin_Click();
                conditions.Fee.clear();
                conditions.StartingSum = QStringLiteral("300000");
                growth->SetConditionTexts(conditions);
                growth->cmdPin_Click();
                conditions.StartingSum.clear();
                growth->SetConditionTexts(conditions);
                saveAndClose(growth, QStringLiteral("frmGrowth-pins"));
            }
            // Risk with withdrawals in each market, a plan of the normal
            // market pinned beside it: its chances compared, the
            // distributions under the chart.
            const std::pair<kc::forms::RiskKind, QString> markets[] = {
                {kc::forms::RiskKind::Normal, QStringLiteral("normal")},
                {kc::forms::RiskKind::FatTails, QStringLiteral("fattails")},
                {kc::forms::RiskKind::Crash, QStringLiteral("crash")},
            };
            for (const auto& [kind, name] : markets)
                if (frmGrowth* growth = frmGrowth::Open(graph, kc::GrowthPlanOf(kc::CalcData))) {
                    kc::forms::GrowthConditionTexts conditions;
                    conditions.On = true;
                    conditions.Risk = QStringLiteral("15");
                    conditions.Withdrawal = kc::WithdrawalKind::Fixed;
                    conditions.WithdrawalYen = QStringLiteral("20000");
                    growth->SetConditionTexts(conditions);
                    // The input window keeps the pin for the next view.
                    if (growth->Pins().size() < 3)
                        growth->cmdPin_Click();
                    conditions.Model = kind;
                    conditions.Fee = QStringLiteral("0.5");
                    growth->SetConditionTexts(conditions);
                    waitForRisk(growth);
                    saveAndClose(growth, QStringLiteral("frmGrowth-risk-") + name);
                }
            graph->close();
            settle();
        }
    }
    closeResult();

    calculate(main, main->Option2,
              {QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("1000000"), QStringLiteral("１")}, 2);
    save(main, QStringLiteral("frmMain-mode2"));
    if (frmResult* result = frmResult::Current()) {
        save(result, QStringLiteral("frmResult-mode2"));
        if (frmGraph* graph = frmGraph::Open(result, result->Plan()))
            saveAndClose(graph, QStringLiteral("frmGraph-mode2"));
    }
    closeResult();

    calculate(main, main->Option3,
              {QStringLiteral("１"), QStringLiteral("10000"), QStringLiteral("10"), QStringLiteral("1552823")}, 3);
    save(main, QStringLiteral("frmMain-mode3"));
    if (frmResult* result = frmResult::Current()) {
        save(result, QStringLiteral("frmResult-mode3"));
        if (frmGraph* graph = frmGraph::Open(result, result->Plan()))
            saveAndClose(graph, QStringLiteral("frmGraph-mode3"));
    }

    // The longest numbers each window holds, shown whole.
    const QList<std::pair<QString, QStringList>> longPlans{
        {QStringLiteral("long-final"),
         {QStringLiteral("1"), QStringLiteral("100000"), QStringLiteral("5"), QStringLiteral("40")}},
        {QStringLiteral("long-exponent"),
         {QStringLiteral("1"), QStringLiteral("100.00025"), QStringLiteral("10"), QStringLiteral("100")}},
    };
    for (const auto& [name, texts] : longPlans) {
        closeResult();
        calculate(main, main->Option1, texts, 1);
        if (frmResult* result = frmResult::Current()) {
            save(result, QStringLiteral("frmResult-") + name);
            if (frmGraph* graph = frmGraph::Open(result, result->Plan()))
                saveAndClose(graph, QStringLiteral("frmGraph-") + name);
        }
    }
    closeResult();
    calculate(main, main->Option2,
              {QStringLiteral("-99.5"), QStringLiteral("30"), QStringLiteral("2147483647"), QStringLiteral("1")}, 2);
    if (frmResult* result = frmResult::Current())
        save(result, QStringLiteral("frmResult-long-negative"));
    closeResult();
    // The growth view at its extremes: the longest plan, losses, a dark palette.
    {
        kc::CalcDataType longest;
        longest.Save = kc::Currency::fromYen(10000);
        longest.Spread = 0.0001;
        longest.Year = 32767;
        longest.PerYear = 1;
        if (frmGrowth* growth = frmGrowth::Open(main, kc::GrowthPlanOf(longest)))
            saveAndClose(growth, QStringLiteral("frmGrowth-longest"));
        kc::CalcDataType worked = longest;
        worked.Spread = 0.05;
        worked.Year = 10;
        worked.PerYear = 12;
        kc::CalcDataType losing = longest;
        losing.Spread = -0.08;
        losing.Year = 30;
        losing.PerYear = 12;
        if (frmGrowth* growth = frmGrowth::Open(main, kc::GrowthPlanOf(losing)))
            saveAndClose(growth, QStringLiteral("frmGrowth-losses"));
        // NISA with money that does not fit: the taxable part in the words,
        // the table and the chart, and on paper; iDeCo beside it.
        if (frmGrowth* growth = frmGrowth::Open(main, kc::GrowthPlanOf(worked))) {
            kc::forms::GrowthConditionTexts conditions;
            conditions.On = true;
            conditions.StartingSum = QStringLiteral("20000000");
            conditions.AccountKind = kc::Account::Nisa;
            conditions.StartYear = QStringLiteral("2026");
            conditions.HoldYears = QStringLiteral("5");
            conditions.Withdrawal = kc::WithdrawalKind::Fixed;
            conditions.WithdrawalYen = QStringLiteral("150000");
            conditions.WithdrawalYears = QStringLiteral("15");
            conditions.IdecoMonthly = QStringLiteral("23000");
            conditions.IdecoYears = QStringLiteral("25");
            growth->SetConditionTexts(conditions);
            settle();
            kc::report::SaveGrowthPdf(outDir.filePath(QStringLiteral("frmGrowth-nisa.pdf")), growth->PageInput());
            saveAndClose(growth, QStringLiteral("frmGrowth-nisa"));
        }
        const QPalette light = QApplication::palette();
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
        dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Button, QColor(0x3c, 0x3c, 0x3c));
        dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
        QApplication::setPalette(dark);
        losing.Spread = 0.05;
        losing.Year = 40;
        if (frmGrowth* growth = frmGrowth::Open(main, kc::GrowthPlanOf(losing)))
            saveAndClose(growth, QStringLiteral("frmGrowth-dark"));
        // The conditions on a dark desktop: risk and withdrawals after the worked example.
        if (frmGrowth* growth = frmGrowth::Open(main, kc::GrowthPlanOf(worked))) {
            kc::forms::GrowthConditionTexts conditions;
            conditions.On = true;
            conditions.Risk = QStringLiteral("15");
            conditions.Withdrawal = kc::WithdrawalKind::Fixed;
            conditions.WithdrawalYen = QStringLiteral("50000");
            conditions.AccountKind = kc::Account::Taxable;
            growth->SetConditionTexts(conditions);
            while (growth->RiskRunning())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            saveAndClose(growth, QStringLiteral("frmGrowth-conditions-dark"));
        }
        // Today's money, a starting sum over the NISA caps, 定率 withdrawals and a bad field.
        if (frmGrowth* growth = frmGrowth::Open(main, kc::GrowthPlanOf(worked))) {
            kc::forms::GrowthConditionTexts conditions;
            conditions.On = true;
            conditions.StartingSum = QStringLiteral("20000000");
            conditions.AccountKind = kc::Account::Nisa;
            conditions.Withdrawal = kc::WithdrawalKind::Share;
            conditions.WithdrawalPercent = QStringLiteral("4");
            conditions.WithdrawalYears = QStringLiteral("20");
            conditions.Inflation = QStringLiteral("2");
            conditions.TodaysMoney = true;
            conditions.Fee = QStringLiteral("0.5");
            conditions.SpendYears = QStringLiteral("20");
            growth->SetConditionTexts(conditions);
            growth->grpConditions->txtFee->setText(QStringLiteral("-1"));
            save(growth, QStringLiteral("frmGrowth-conditions-today"));
            // A field left wrong would be kept with the last plan, and the
            // next calculation would stop on the warning that it cannot be.
            growth->grpConditions->txtFee->setText(QStringLiteral("0.5"));
            growth->close();
            settle();
        }
        // The what-if grids on a dark desktop: lines visible, no bright band.
        closeResult();
        calculate(main, main->Option1,
                  {QStringLiteral("1"), QStringLiteral("10000"), QStringLiteral("5"), QStringLiteral("10")}, 1);
        if (frmResult* result = frmResult::Current()) {
            if (frmGraph* graph = frmGraph::Open(result, result->Plan()))
                saveAndClose(graph, QStringLiteral("frmGraph-dark"));
        }
        closeResult();
        QApplication::setPalette(light);
    }

    // F10 selects the menu bar: the entry that Return would run shows highlighted.
    main->activateWindow();
    settle();
    QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : main, &f10);
    save(main, QStringLiteral("frmMain-f10"));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : main, &esc);

    main->mnuVer->trigger();
    if (frmVersion* version = frmVersion::Current())
        save(version, QStringLiteral("frmVersion"));
    saveScreen(QStringLiteral("screen-all"));
    if (frmVersion* version = frmVersion::Current())
        version->close();

    // A plan file opened in the input window, the menu ファイル with a recent
    // file, and the message for a file that is refused.
    QTemporaryDir planDir;
    kc::planfile::PlanDocument plan;
    plan.Input.Mode = 2;
    plan.Input.Boxes = {QStringLiteral("1"),
                        QStringLiteral("30000"),
                        QStringLiteral("5"),
                        QStringLiteral("40"),
                        QStringLiteral("３"),
                        QStringLiteral("２０"),
                        QStringLiteral("１０００００００"),
                        QStringLiteral("１"),
                        QStringLiteral("１"),
                        QString(),
                        QString(),
                        QString()};
    const QString planPath = planDir.filePath(QStringLiteral("老後の計画.kobuta"));
    SavePlanFile(planPath, plan);
    main->OpenPlan(planPath);
    save(main, QStringLiteral("frmMain-plan"));
    main->mnuFile->popup(main->mapToGlobal(main->menuBar()->actionGeometry(main->mnuFile->menuAction()).bottomLeft()));
    saveScreen(QStringLiteral("frmMain-file-menu"));
    main->mnuFile->close();
    const QString broken = planDir.filePath(QStringLiteral("壊れた計画.kobuta"));
    QFile brokenFile(broken);
    if (brokenFile.open(QIODevice::WriteOnly))
        brokenFile.write("{\"format\": 1, \"input\": {\"mode\": 7");
    brokenFile.close();
    QTimer::singleShot(300, &app, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            save(box, QStringLiteral("message-plan-refused"));
            box->accept();
        }
    });
    main->OpenPlan(broken);

    QApplication::closeAllWindows();
    return saved > 0 ? 0 : 1;
}
