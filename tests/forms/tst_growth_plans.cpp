// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// Plans in the growth view: saved with their conditions and pins and shown
// again exactly when the plan opens again (from the menu or the command
// line); the input window's save writes the view's conditions; up to three
// pins; the PDF, PNG and SVG exports and the CSV with pins; the folder and
// the size remembered.

#include "FormsFixture.h"
#include "WorkedExample.h"

#include "../report/PdfFacts.h"
#include "CsvReader.h"
#include "FileFolders.h"
#include "GrowthChartView.h"
#include "GrowthConditions.h"
#include "GrowthExport.h"
#include "GrowthHistogramView.h"
#include "PlanConditions.h"
#include "PlanFiles.h"
#include "PrintJob.h"
#include "Risk.h"
#include "Startup.h"
#include "frmGraph.h"
#include "frmGrowth.h"
#include "frmMain.h"
#include "frmResult.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cmath>

using namespace kc::forms;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(GrowthConditionTexts)

namespace {

kc::GrowthPlan workedPlan()
{
    return kc::GrowthPlanOf(kc::testing::WorkedExample());
}

// What the view shows, as text: enough to tell any difference.
struct Shown {
    GrowthConditionTexts conditions;
    QList<kc::planfile::PinnedPlan> pins;
    QByteArray csv;
    QStringList pinCells;
    QStringList chartPins;
    QString balance;
    QStringList risk; // the chances, the model's statement, the distributions
};

Shown shown(const frmGrowth* window)
{
    Shown s;
    s.conditions = window->ConditionTexts();
    s.pins = window->Pins();
    s.csv = window->CsvBytes();
    for (int r = 0; r < window->tblPins->rowCount(); ++r)
        for (int c = 0; c < window->tblPins->columnCount(); ++c)
            s.pinCells << window->tblPins->item(r, c)->text();
    for (const kc::report::GrowthChartPin& pin : window->chartGrowth->chartData().Pins)
        s.chartPins << pin.Name;
    s.balance = window->lblBalance->text();
    s.risk << window->lblReachChance->text() << window->lblReachChance->toolTip()
           << (window->lblModel->isVisibleTo(window) ? window->lblModel->text() : QString())
           << window->chartFinal->accessibleDescription() << window->chartRunOut->accessibleDescription();
    return s;
}

// The plan's figures and, with pins, their comparison.
bool waitForRisk(frmGrowth* window)
{
    QSignalSpy done(window, &frmGrowth::RiskShown);
    QSignalSpy compared(window, &frmGrowth::ComparisonShown);
    return (!window->RiskRunning() || done.wait(10000)) && (!window->ComparisonRunning() || compared.wait(10000));
}

GrowthConditionTexts conditions(const QString& risk, const QString& fee)
{
    GrowthConditionTexts texts;
    texts.On = true;
    texts.Risk = risk;
    texts.Fee = fee;
    return texts;
}

} // namespace

class TestGrowthPlans : public QObject {
    Q_OBJECT

private:
    FormsFixture fx;
    QTemporaryDir dir;
    frmMain* main = nullptr;
    QStringList answers;     // what the save and open dialogs answer, in turn
    QStringList suggestions; // what they were offered

    QString file(const QString& name) const { return dir.filePath(name); }

    frmGrowth* openView()
    {
        frmGrowth* window = frmGrowth::Open(main, workedPlan());
        if (!window || !QTest::qWaitForWindowExposed(window) || !waitForRisk(window))
            return nullptr;
        return window;
    }

    void closeAll()
    {
        QApplication::closeAllWindows();
        FormsFixture::flushDeletes();
        kc::CalcData = kc::CalcDataType{};
    }

private slots:
    void initTestCase()
    {
        fx.setUpApplication();
        QVERIFY(dir.isValid());
        QVERIFY(!qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"));
    }

    void init()
    {
        fx.begin();
        QSettings().clear();
        QFile::remove(LastPlanPath());
        answers.clear();
        suggestions.clear();
        const auto answer = [this](const QString& suggested) {
            suggestions << suggested;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
        frmGrowth::SetSavePathHook(answer);
        SetSaveDialogHook(answer);
        frmMain::SetFileDialogHook([answer](bool, const QString& suggested) { return answer(suggested); });
        main = frmMain::Show();
        QVERIFY(QTest::qWaitForWindowActive(main));
        FormsFixture::type(main->txtSave1, u"10000"_s);
        FormsFixture::type(main->txtSpread1, u"5"_s);
        FormsFixture::type(main->txtYear1, u"10"_s);
    }

    void cleanup()
    {
        frmGrowth::SetSavePathHook({});
        SetSaveDialogHook({});
        frmMain::SetFileDialogHook({});
        kc::report::SetPrintDialogHook({});
        fx.end();
    }

    // Saved from the view, everything closed, opened again: the same
    // conditions as typed, the same pins, the same table, chart and figures.
    void savedPlanShowsWhatItShowed_data()
    {
        QTest::addColumn<GrowthConditionTexts>("texts");
        QTest::addColumn<bool>("commandLine");
        GrowthConditionTexts spending;
        spending.On = true;
        spending.StartingSum = u"１０００００"_s;
        spending.Withdrawal = kc::WithdrawalKind::Share;
        spending.WithdrawalPercent = u"４"_s;
        spending.WithdrawalYen = u"30000"_s; // the box not chosen is kept too
        spending.WithdrawalYears = u"20"_s;
        spending.SpendYears = u"15"_s;
        spending.AccountKind = kc::Account::Taxable;
        spending.Inflation = u"1.5"_s;
        spending.TodaysMoney = true;
        QTest::newRow("spending, tax, today's money; from the menu") << spending << false;
        QTest::newRow("spending, tax, today's money; from the command line") << spending << true;
        GrowthConditionTexts risk = conditions(u"15"_s, u"0.2"_s);
        risk.Target = u"2000000"_s;
        risk.ProbabilityPercent = 80;
        QTest::newRow("risk and a target; from the menu") << risk << false;
        GrowthConditionTexts fat = risk;
        fat.Model = RiskKind::FatTails;
        fat.Degrees = u"4"_s;
        fat.CrashPercent = u"20"_s; // typed for another market, kept
        QTest::newRow("fat tails of ν 4; from the command line") << fat << true;
        GrowthConditionTexts crash = spending;
        crash.Risk = u"18"_s;
        crash.Model = RiskKind::Crash;
        crash.CrashPercent = u"40"_s;
        crash.CrashYear = u"12"_s;
        QTest::newRow("a crash in year 12 of a spending plan; from the menu") << crash << false;
        // A life's cash flows, the lines' times as ages.
        GrowthConditionTexts life = conditions(QString(), QString());
        life.Age = u"45"_s;
        life.TimesByAge = true;
        life.Pension = u"150000"_s;
        life.PensionStartAge = u"70"_s;
        life.PensionFollowsPrices = false;
        life.Withdrawal = kc::WithdrawalKind::Fixed;
        life.WithdrawalYen = u"200000"_s;
        life.KeepsValue = true;
        life.Inflation = u"1"_s;
        life.Incomes = {{u"45"_s, u"60"_s, u"30000"_s, true}};
        life.Events = {{u"60"_s, u"20000000"_s, true}, {u"50"_s, u"3000000"_s, false}};
        life.Steps = {{u"50"_s, u"20000"_s}};
        life.Bonus = u"50000"_s;
        life.BonusMonths = {6, 12};
        QTest::newRow("a life's cash flows; from the menu") << life << false;
        GrowthConditionTexts off;
        off.Risk = u"12"_s; // typed, then switched off
        QTest::newRow("switched off with a field typed; from the command line") << off << true;
    }

    void savedPlanShowsWhatItShowed()
    {
        QFETCH(GrowthConditionTexts, texts);
        QFETCH(bool, commandLine);
        frmGrowth* window = openView();
        QVERIFY(window);
        window->SetConditionTexts(conditions(QString(), u"1"_s));
        window->cmdPin_Click();
        window->tblPins->item(0, 0)->setText(u"手数料の高い案"_s);
        window->SetConditionTexts(texts);
        QVERIFY(waitForRisk(window));
        window->cmdPin_Click();
        // Pinned, the plans are compared on the same paths.
        QVERIFY(waitForRisk(window));
        const Shown before = shown(window);
        QCOMPARE(before.pins.size(), 2);
        QCOMPARE(before.chartPins.size(), 2);

        const QString path = file(
            u"saved from the view %1.kobuta"_s.arg(QString::fromUtf8(QTest::currentDataTag())).replace(u';', u'_'));
        answers << path;
        window->cmdSavePlan_Click();
        QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.value(0).text));
        QVERIFY(QFile::exists(path));
        QCOMPARE(main->PlanPath(), path);

        closeAll();
        if (commandLine) {
            ShowMainWindow(path);
            main = frmMain::Current();
        } else {
            main = frmMain::Show();
            answers << path;
            main->mnuOpen->trigger();
        }
        QVERIFY(main);
        QVERIFY(fx.messages.isEmpty());
        QCOMPARE(main->txtSave1->text(), u"10000"_s);
        window = openView();
        QVERIFY(window);
        const Shown after = shown(window);
        QCOMPARE(after.conditions, before.conditions);
        QVERIFY(after.pins == before.pins);
        QCOMPARE(after.pinCells, before.pinCells);
        QCOMPARE(after.chartPins, before.chartPins);
        QCOMPARE(after.balance, before.balance);
        QCOMPARE(after.csv, before.csv);
        QCOMPARE(after.risk, before.risk);
    }

    // A plan file whose figures another version of the model made opens,
    // in the market it keeps, and says which version made them then.
    void otherModelVersionIsTold_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("told");
        QTest::newRow("version 1") << 1 << true;
        QTest::newRow("this version") << kc::RiskModelVersion << false;
    }

    void otherModelVersionIsTold()
    {
        QFETCH(int, version);
        QFETCH(bool, told);
        kc::planfile::PlanDocument document = main->CurrentPlan();
        document.Conditions = FileConditions(conditions(u"15"_s, QString()));
        document.Conditions.RiskModel = kc::planfile::RiskModelKind::FatTails;
        QByteArray bytes = kc::planfile::WritePlan(document);
        bytes.replace("\"riskModelVersion\": " + QByteArray::number(kc::RiskModelVersion),
                      "\"riskModelVersion\": " + QByteArray::number(version));
        const QString path = file(u"version %1.kobuta"_s.arg(version));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        answers << path;
        main->mnuOpen->trigger();
        QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.value(0).text));
        frmGrowth* window = openView();
        QVERIFY(window);
        QCOMPARE(window->Risk()->Model, kc::RiskModel::FatTails);
        const QString said =
            u"モデルの版 %1 で計算されたものです。今の数字は版 %2 によるもの"_s.arg(version).arg(kc::RiskModelVersion);
        QCOMPARE(window->lblModel->text().contains(said), told);
    }

    // 上書き保存 in the input window writes what the view shows.
    void inputWindowSaveWritesTheViewsConditions()
    {
        const QString path = file(u"input window.kobuta"_s);
        answers << path;
        main->mnuSaveAs->trigger();
        QCOMPARE(main->PlanPath(), path);
        frmGrowth* window = openView();
        QVERIFY(window);
        const GrowthConditionTexts texts = conditions(QString(), u"0.5"_s);
        window->SetConditionTexts(texts);
        window->cmdPin_Click();
        window->close();
        FormsFixture::flushDeletes();
        main->mnuSave->trigger();
        const PlanFileRead read = ReadPlanFile(path);
        QVERIFY(read.Document);
        QVERIFY(read.Document->Conditions == FileConditions(texts));
        QCOMPARE(read.Document->Pins.size(), 1);
        // And the next view of the plan shows them again.
        window = openView();
        QVERIFY(window);
        QCOMPARE(window->ConditionTexts(), texts);
        QCOMPARE(window->Pins().size(), 1);
    }

    // A calculation keeps the plan as 前回の計画; the view's conditions and
    // pins join it when the view closes.
    void lastPlanKeepsTheViewsConditions()
    {
        main->cmdCalc->click();
        FormsFixture::flushDeletes();
        QVERIFY(QFile::exists(LastPlanPath()));
        if (frmResult* result = frmResult::Current())
            result->close();
        FormsFixture::flushDeletes();
        FormsFixture::type(main->txtYear1, u"20"_s); // typed after the calculation: not its plan
        frmGrowth* window = openView();
        QVERIFY(window);
        const GrowthConditionTexts texts = conditions(QString(), u"0.7"_s);
        window->SetConditionTexts(texts);
        window->cmdPin_Click();
        window->close();
        FormsFixture::flushDeletes();
        const PlanFileRead read = ReadPlanFile(LastPlanPath());
        QVERIFY(read.Document);
        QVERIFY(read.Document->Conditions == FileConditions(texts));
        QCOMPARE(read.Document->Pins.size(), 1);
        QCOMPARE(read.Document->Input.Boxes[1], u"10000"_s);
        QCOMPARE(read.Document->Input.Boxes[3], u"10"_s);
    }

    // A condition a file could not read back is named; nothing is written.
    void unreadableConditionIsNotSaved()
    {
        frmGrowth* window = openView();
        QVERIFY(window);
        window->SetConditionTexts(conditions(u"abc"_s, QString()));
        window->cmdSavePlan_Click();
        QCOMPARE(fx.messages.size(), 1);
        QVERIFY2(fx.messages[0].text.contains(u"conditions.risk"_s), qPrintable(fx.messages[0].text));
        QVERIFY(suggestions.isEmpty());
    }

    // A pin's chances beside the plan's on the same paths: each with its
    // difference and the standard error of the paired difference, as the
    // core's comparison gives them; the same on paper.
    void pinsComparedOnTheSameMarket()
    {
        frmGrowth* window = openView();
        QVERIFY(window);
        GrowthConditionTexts texts = conditions(u"15"_s, QString());
        texts.Withdrawal = kc::WithdrawalKind::Fixed;
        texts.WithdrawalYen = u"50000"_s;
        window->SetConditionTexts(texts);
        QVERIFY(waitForRisk(window));
        window->cmdPin_Click();
        // The plan now saves more in a fat-tailed market.
        GrowthConditionTexts plan = texts;
        plan.Fee = u"1"_s;
        plan.Model = RiskKind::FatTails;
        window->SetConditionTexts(plan);
        QVERIFY(window->ComparisonRunning());
        QTableWidget* pins = window->tblPins;
        QStringList heads;
        for (int c = 0; c < pins->columnCount(); ++c)
            heads << pins->horizontalHeaderItem(c)->text();
        const int reach = static_cast<int>(heads.indexOf(u"目標額に届く確率"_s));
        const int depleted = static_cast<int>(heads.indexOf(u"枯渇確率"_s));
        QVERIFY2(reach > 0 && depleted > 0, qPrintable(heads.join(u',')));
        QVERIFY(heads.contains(u"受取額の合計"_s));
        QVERIFY(heads.contains(u"最後の残高"_s));
        QVERIFY(heads.contains(u"資産寿命"_s));
        QVERIFY(!heads.contains(u"税の合計"_s)); // no taxable account
        QCOMPARE(pins->item(0, reach)->text(), u"計算中"_s);
        QVERIFY(waitForRisk(window));

        GrowthConditions reader;
        reader.SetTexts(plan);
        const kc::RiskInput own = RiskInputOf(workedPlan(), reader.Read(workedPlan()).Settings);
        QCOMPARE(own.Model, kc::RiskModel::FatTails);
        reader.SetTexts(PanelTexts(window->Pins()[0].Conditions));
        const kc::RiskInput pinned = RiskInputOf(window->Pins()[0].Plan, reader.Read(workedPlan()).Settings);
        const kc::RiskComparison expected = kc::CompareRisk(own, {pinned});
        QCOMPARE(expected.Pins.size(), std::size_t(1));
        const kc::RiskResult& pin = expected.Results[1];
        const kc::RiskPinDifference& d = expected.Pins[0];
        QVERIFY(d.ReachTarget.Points != 0);
        const auto points = [](double p) {
            return (p > 0 ? u"+"_s : QString()) + QString::number(p, 'f', 1) + u" ポイント"_s;
        };
        const auto percent = [](double p) { return QString::number(p, 'f', 1) + u'%'; };
        QCOMPARE(pins->item(0, reach)->text(),
                 u"%1（%2）"_s.arg(percent(pin.ReachTarget.Percent), points(d.ReachTarget.Points)));
        const QString compared = u"比較: 目標額に届く確率 %1（±%2）"_s.arg(
            points(d.ReachTarget.Points), QString::number(d.ReachTarget.StandardError, 'f', 1));
        QVERIFY2(pins->item(0, reach)->data(Qt::AccessibleTextRole).toString().endsWith(compared),
                 qPrintable(pins->item(0, reach)->data(Qt::AccessibleTextRole).toString()));
        QVERIFY(pins->item(0, reach)->toolTip().contains(compared));
        // A reader hears the cell once, with its unit, under its named column.
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(pins);
        QVERIFY(table && table->tableInterface());
        QAccessibleInterface* cell = table->tableInterface()->cellAt(0, reach);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), pins->item(0, reach)->data(Qt::AccessibleTextRole).toString());
        QVERIFY(cell->text(QAccessible::Name).startsWith(percent(pin.ReachTarget.Percent) + u'、'));
        const QList<QAccessibleInterface*> columnHeads = cell->tableCellInterface()->columnHeaderCells();
        QCOMPARE(columnHeads.size(), 1);
        QCOMPARE(columnHeads[0]->text(QAccessible::Name), u"目標額に届く確率"_s);
        QCOMPARE(pins->item(0, depleted)->text(),
                 u"%1（%2）"_s.arg(percent(pin.Depleted.Percent), points(d.Depleted.Points)));
        // The plan's own chance is its own simulation's.
        QCOMPARE(window->Risk()->ReachTarget, expected.Results[0].ReachTarget);
        // The page's comparison carries the same, in full.
        const kc::report::GrowthPageInput page = window->PageInput();
        QCOMPARE(page.pins.size(), std::size_t(1));
        bool onPage = false;
        for (const auto& figure : page.pins[0].figures)
            onPage = onPage || (figure.head == u"目標額に届く確率"_s && figure.value.endsWith(compared));
        QVERIFY(onPage);
        bool ownOnPage = false;
        for (const auto& figure : page.ownFigures)
            ownOnPage = ownOnPage ||
                (figure.head == u"枯渇確率"_s &&
                 figure.value.startsWith(percent(expected.Results[0].Depleted.Percent)));
        QVERIFY(ownOnPage);
    }

    // A pin follows the money the view shows: in today's money it is
    // deflated by the view's inflation, never left nominal beside real figures.
    void pinsInTheViewsMoney()
    {
        frmGrowth* window = openView();
        QVERIFY(window);
        window->SetConditionTexts(GrowthConditionTexts{});
        window->cmdPin_Click();
        QCOMPARE(window->Pins().size(), 1);
        QAbstractItemModel* table = window->tblGrowth->model();
        const auto pinAt10 = [&] {
            const int column = table->columnCount() - 1;
            return table->index(9, column).data().toString().remove(u',').toLongLong();
        };
        QCOMPARE(pinAt10(), 1552823); // nominal, as the view
        GrowthConditionTexts today;
        today.On = true;
        today.Inflation = u"2"_s;
        today.TodaysMoney = true;
        window->SetConditionTexts(today);
        QVERIFY(std::abs(static_cast<double>(pinAt10()) - 1552823 / std::pow(1.02, 10)) <= 1);
        today.TodaysMoney = false;
        window->SetConditionTexts(today);
        QCOMPARE(pinAt10(), 1552823);
    }

    // Three pins, each a column of the year table and a line of the chart;
    // a fourth is refused with a message; one removed leaves the others.
    void pinThreeRefuseAFourthRemoveOne()
    {
        frmGrowth* window = openView();
        QVERIFY(window);
        const int columns = window->tblGrowth->model()->columnCount();
        for (const QString& fee : {u"0.1"_s, u"0.2"_s, u"0.3"_s}) {
            window->SetConditionTexts(conditions(QString(), fee));
            window->cmdPin_Click();
        }
        QCOMPARE(window->Pins().size(), 3);
        QCOMPARE(window->tblPins->rowCount(), 3);
        QCOMPARE(window->chartGrowth->chartData().Pins.size(), 3u);
        QAbstractItemModel* table = window->tblGrowth->model();
        QCOMPARE(table->columnCount(), columns + 3);
        QCOMPARE(table->headerData(columns, Qt::Horizontal).toString(), window->Pins()[0].Name);
        QVERIFY(fx.messages.isEmpty());

        // Every part a screen reader reaches has a name (the tables' cells
        // are read through their tables).
        QStringList nameless;
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
            if (node->state().invisible)
                return;
            if (node->text(QAccessible::Name).isEmpty())
                nameless << (node->object() ? node->object()->objectName() + u'/' +
                                     QString::fromLatin1(node->object()->metaObject()->className())
                                            : QString::number(node->role()));
            if (node->role() == QAccessible::Table)
                return;
            for (int i = 0; i < node->childCount(); ++i)
                if (QAccessibleInterface* child = node->child(i))
                    walk(child);
        };
        walk(QAccessible::queryAccessibleInterface(window));
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(u", "_s)));
        QCOMPARE(QAccessible::queryAccessibleInterface(window->cmdPin)->text(QAccessible::Name), u"比較に追加"_s);

        // The same plan and conditions again: told, not pinned twice.
        window->SetConditionTexts(conditions(QString(), u"0.9"_s));
        window->cmdPin_Click();
        QCOMPARE(fx.messages.size(), 1);
        QVERIFY(fx.messages[0].text.contains(u"3つまで"_s));
        QCOMPARE(window->Pins().size(), 3);

        // Each pin is named by what sets it apart; an emptied name goes back to it.
        QCOMPARE(window->Pins()[0].Name, u"信託報酬 0.1%"_s);
        window->tblPins->item(2, 0)->setText(u"  "_s);
        QCOMPARE(window->Pins()[2].Name, u"信託報酬 0.3%"_s);
        window->tblPins->item(2, 0)->setText(u"C案"_s);
        QCOMPARE(table->headerData(columns + 2, Qt::Horizontal).toString(), u"C案"_s);
        // A pin of another plan, from a file, says how its plan differs.
        {
            QList<kc::planfile::PinnedPlan> pins = window->Pins();
            kc::CalcDataType other = kc::testing::WorkedExample();
            other.Save = kc::Currency::fromYen(20000);
            other.Year = 15;
            pins[1].Plan = kc::GrowthPlanOf(other);
            window->LoadPlan(kc::forms::FileConditions(window->ConditionTexts()), pins);
            window->tblPins->item(1, 0)->setText(QString());
            QCOMPARE(window->Pins()[1].Name, u"積立額 毎月 20,000円・期間 15年・信託報酬 0.2%"_s);
        }

        window->tblPins->setCurrentCell(1, 0);
        window->cmdUnpin_Click();
        QCOMPARE(window->Pins().size(), 2);
        QCOMPARE(window->Pins()[0].Conditions.Fee, u"0.1"_s);
        QCOMPARE(window->Pins()[1].Name, u"C案"_s);
        QCOMPARE(table->columnCount(), columns + 2);
        QCOMPARE(window->chartGrowth->chartData().Pins.size(), 2u);
        // The input window's plan follows.
        QCOMPARE(main->Plan().Pins.size(), 2);
    }

    // A new pin has the focus: F2 renames it at once in a named box, and
    // after Enter the renamed cell is the focused one, with its new name.
    void newPinTakesTheFocusAndRenames()
    {
        frmGrowth* window = openView();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->cmdPin->setFocus();
        QTest::keyClick(window->cmdPin, Qt::Key_Space);
        QCOMPARE(window->Pins().size(), 1);
        QCOMPARE(QApplication::focusWidget(), window->tblPins);
        QCOMPARE(window->tblPins->currentRow(), 0);
        QTest::keyClick(window->tblPins, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(QAccessible::queryAccessibleInterface(editor)->text(QAccessible::Name), u"比較する計画の名前"_s);
        editor->setText(u"A案"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor commits on the next turn of the event loop.
        QTRY_COMPARE(window->Pins()[0].Name, u"A案"_s);
        QCOMPARE(QApplication::focusWidget(), window->tblPins);
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(window->tblPins);
        QAccessibleInterface* cell = table->tableInterface()->cellAt(0, 0);
        QVERIFY(cell->state().focused);
        QCOMPARE(cell->text(QAccessible::Name), u"A案"_s);
    }

    void samePinTwiceIsTold()
    {
        frmGrowth* window = openView();
        QVERIFY(window);
        window->cmdPin_Click();
        window->cmdPin_Click();
        QCOMPARE(window->Pins().size(), 1);
        QCOMPARE(fx.messages.size(), 1);
        QVERIFY(fx.messages[0].text.contains(u"追加済み"_s));
    }

    // The PDF holds as many pages as the print; the pictures open.
    void exports()
    {
        frmGrowth* window = openView();
        QVERIFY(window);
        GrowthConditionTexts texts = conditions(QString(), u"0.3"_s);
        texts.Withdrawal = kc::WithdrawalKind::Fixed;
        texts.WithdrawalYen = u"20000"_s;
        window->SetConditionTexts(texts);
        window->cmdPin_Click();

        const QString printed = file(u"printed.pdf"_s);
        kc::report::SetPrintDialogHook([&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            printer.setPageLayout(kc::report::DefaultPdfLayout());
            return true;
        });
        window->cmdPrint_Click();
        const QString pdf = file(u"exported"_s);
        answers << pdf;
        window->actPdf->trigger();
        QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.value(0).text));
        const PdfFacts a = ReadPdf(printed);
        const PdfFacts b = ReadPdf(pdf + u".pdf"_s);
        QVERIFY2(a.error.isEmpty() && b.error.isEmpty(), qPrintable(a.error + b.error));
        QVERIFY(b.pages >= 1);
        if (qEnvironmentVariableIsSet("KC_KEEP_PAGES")) // for a person to look at
            QFile::copy(pdf + u".pdf"_s, qEnvironmentVariable("KC_KEEP_PAGES") + u"/growth-pins.pdf"_s);
        QCOMPARE(b.pages, a.pages);
        QCOMPARE(b.text, a.text);

        answers << file(u"chart"_s) << file(u"chart.svg"_s);
        window->actImage->trigger();
        window->actImage->trigger();
        QVERIFY(fx.messages.isEmpty());
        QImage png(file(u"chart.png"_s));
        QCOMPARE(png.size(), kc::report::ChartPictureSize);
        QSvgRenderer svg(file(u"chart.svg"_s));
        QVERIFY(svg.isValid());
        QVERIFY(svg.defaultSize().width() > 0);
    }

    // A pin's name is a head of the file and of the copy: whatever it holds,
    // the file reads back (by a reader of its own) as records of one width,
    // the copy as a line of tab-split fields per row, the name as written.
    void csvWithAwkwardPinNames_data()
    {
        QTest::addColumn<QString>("name");   // typed over the pin's name; empty: the plan's words
        QTest::addColumn<QString>("read");   // the head the file reads back
        QTest::addColumn<QString>("copied"); // the head of the copy
        QTest::newRow("grouping commas") << u"定額 60,000円・課税口座"_s << u"定額 60,000円・課税口座"_s
                                         << u"定額 60,000円・課税口座"_s;
        QTest::newRow("its own words") << QString() << QString() << QString();
        QTest::newRow("comma") << u"A案,B案"_s << u"A案,B案"_s << u"A案,B案"_s;
        QTest::newRow("quotes") << u"\"安全\"な案"_s << u"\"安全\"な案"_s << u"\"安全\"な案"_s;
        QTest::newRow("line break") << u"一行目\n二行目"_s << u"一行目\n二行目"_s << u"一行目 二行目"_s;
        QTest::newRow("CRLF and a tab") << u"A\r\nB\tC"_s << u"A\r\nB\tC"_s << u"A B C"_s;
        QTest::newRow("=SUM(A1) -> text") << u"=SUM(A1)"_s << u"'=SUM(A1)"_s << u"'=SUM(A1)"_s;
        QTest::newRow("+1 -> text") << u"+1"_s << u"'+1"_s << u"'+1"_s;
        QTest::newRow("-x -> text") << u"-x"_s << u"'-x"_s << u"'-x"_s;
        QTest::newRow("@x -> text") << u"@x"_s << u"'@x"_s << u"'@x"_s;
        QTest::newRow("-123 -> a number") << u"-123"_s << u"-123"_s << u"-123"_s;
        QTest::newRow("Japanese") << u"老後の案（ＮＩＳＡ）"_s << u"老後の案（ＮＩＳＡ）"_s
                                  << u"老後の案（ＮＩＳＡ）"_s;
    }
    void csvWithAwkwardPinNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, read);
        QFETCH(QString, copied);
        frmGrowth* window = openView();
        QVERIFY(window);
        // A fee: lines of conditions, narrower than the table, before it.
        window->SetConditionTexts(conditions(QString(), u"0.3"_s));
        window->cmdPin_Click();
        window->SetConditionTexts(conditions(QString(), u"0.1"_s));
        QCOMPARE(window->Pins().size(), 1);
        if (!name.isEmpty())
            window->tblPins->item(0, 0)->setText(name);
        if (read.isEmpty()) {
            read = copied = window->Pins()[0].Name;
            QCOMPARE(read, u"信託報酬 0.3%"_s);
        }
        const QAbstractItemModel* table = window->tblGrowth->model();
        const int width = table->columnCount();
        QCOMPARE(table->headerData(width - 1, Qt::Horizontal).toString(), name.isEmpty() ? read : name);

        const QByteArray bytes = window->CsvBytes();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const kc::testing::CsvRead file = kc::testing::ReadCsv(QString::fromUtf8(bytes.mid(3)));
        QVERIFY2(file.error.isEmpty(), qPrintable(file.error));
        for (const QStringList& record : file.records)
            QVERIFY2(record.size() == width, qPrintable(record.join(u'|')));
        QCOMPARE(file.records.first().first(), window->lblPlan->text());
        const QList<QStringList> conditionLines = window->ConditionLines();
        QVERIFY(!conditionLines.isEmpty());
        const qsizetype heads = 1 + conditionLines.size();
        QCOMPARE(file.records.size(), heads + 1 + table->rowCount());
        QCOMPARE(file.records[1].mid(0, 3), conditionLines.first());
        QCOMPARE(file.records[heads].first(), u"年"_s);
        QCOMPARE(file.records[heads].last(), read);
        QCOMPARE(file.records[heads + 10].last(), table->index(9, width - 1).data().toString().remove(u','));

        // The copy: the conditions' three fields, then the table's width.
        QStringList lines = window->SelectedText().split(u'\n');
        QCOMPARE(lines.takeLast(), QString());
        QCOMPARE(lines.size(), file.records.size() - 1);
        for (qsizetype i = 0; i < lines.size(); ++i)
            QCOMPARE(lines[i].split(u'\t').size(), i < conditionLines.size() ? 3 : width);
        QCOMPARE(lines[heads - 1].split(u'\t').last(), copied);
    }

    // The what-if page from the table window's menu, after its entries.
    void tablesPdfFromTheTableWindow()
    {
        frmGraph* graph = frmGraph::Open(nullptr, kc::testing::WorkedExample());
        QVERIFY(graph);
        const QString path = file(u"tables.pdf"_s);
        answers << path;
        graph->mnuPdf->trigger();
        QVERIFY2(fx.messages.isEmpty(), qPrintable(fx.messages.value(0).text));
        const PdfFacts pdf = ReadPdf(path);
        QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
        QCOMPARE(pdf.pages, 1);
    }

    // The folder of the last file chosen is where every dialog opens next;
    // the view opens at the size it was closed at.
    void settingsRemembered()
    {
        QVERIFY(QDir(dir.path()).mkpath(u"sub"_s));
        frmGrowth* window = openView();
        QVERIFY(window);
        answers << file(u"sub/table.csv"_s);
        window->cmdCsv_Click();
        QVERIFY(QFile::exists(file(u"sub/table.csv"_s)));
        window->cmdSavePlan_Click(); // cancelled
        QCOMPARE(QFileInfo(suggestions.last()).absolutePath(), file(u"sub"_s));
        main->mnuOpen->trigger(); // cancelled; the open dialog is offered the folder itself
        QCOMPARE(suggestions.last(), file(u"sub"_s));

        window->resize(700, 500);
        window->close();
        FormsFixture::flushDeletes();
        window = openView();
        QVERIFY(window);
        QCOMPARE(window->size(), QSize(700, 500));
        // A size larger than the screen comes back inside it.
        window->resize(5000, 4000);
        window->close();
        FormsFixture::flushDeletes();
        window = openView();
        QVERIFY(window);
        const QRect screen = window->screen()->availableGeometry();
        QVERIFY(window->width() <= screen.width() && window->height() <= screen.height());
        QVERIFY(screen.contains(window->frameGeometry()));
    }
};

QTEST_MAIN(TestGrowthPlans)
#include "tst_growth_plans.moc"
