// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The growth view's conditions: off they change nothing; withdrawals, risk
// and today's money add their figures and columns, equal to the core's; a
// field that does not hold says so and changes nothing; a running
// simulation is replaced by the next change; copy and CSV state the
// conditions.

#include "FormsFixture.h"
#include "Plans.h"
#include "Wcag.h"
#include "WorkedExample.h"

#include "GrowthChart.h"
#include "GrowthChartView.h"
#include "GrowthConditions.h"
#include "GrowthHistogramView.h"
#include "GrowthModel.h"
#include "GrowthRiskRunner.h"
#include "GrowthTexts.h"
#include "Lifecycle.h"
#include "Risk.h"
#include "frmGrowth.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QToolButton>

#include <QRegularExpression>
#include <QTableWidget>

#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <thread>

using namespace kc::forms;
using namespace Qt::StringLiterals;

namespace {

// The plan that most tests open and also hand to the core, so the view and the expected figures
// start from the same inputs. Going by the tests' own comments, it saves 10,000 yen a month at 5 %
// for 10 years, which ends at 1,552,823 yen.
kc::GrowthPlan workedPlan()
{
    return kc::GrowthPlanOf(kc::testing::WorkedExample());
}

// Gathers the accessible text of every horizontal header, not the display text, so the tests find
// columns by the words a reader hears; column and cell both rely on this list.
QStringList heads(const QAbstractItemModel* model)
{
    QStringList texts;
    // Asks each column for Qt::AccessibleTextRole, so a head that shows a shortened label is still
    // found under its full name.
    for (int c = 0; c < model->columnCount(); ++c)
        texts << model->headerData(c, Qt::Horizontal, Qt::AccessibleTextRole).toString();
    return texts;
}

// Returns -1 when no header carries this name, which the tests use to prove that a column is
// absent; the cast narrows QStringList's qsizetype index to int for model calls.
int column(const QAbstractItemModel* model, const QString& head)
{
    return static_cast<int>(heads(model).indexOf(head));
}

// Reads the display text of row r under the named head. If the head is missing, the column is -1,
// the index is invalid and the data is an empty QVariant, so the text comes back empty rather than
// from some other column.
QString cell(const QAbstractItemModel* model, int r, const QString& head)
{
    return model->index(r, column(model, head)).data().toString();
}

// Formats yen with comma grouping, the way the table shows amounts: 1552823 becomes "1,552,823".
// The English locale fixes the separator whatever locale the machine runs in.
QString grouped(std::int64_t yen)
{
    return QLocale(QLocale::English).toString(static_cast<qlonglong>(yen));
}

// The simplest withdrawal the tests start from: conditions on and a fixed 50,000 yen each time,
// with every other field left empty, so its other conditions keep their defaults.
GrowthConditionTexts withdrawals()
{
    GrowthConditionTexts texts;
    texts.On = true;
    texts.Withdrawal = kc::WithdrawalKind::Fixed;
    texts.WithdrawalYen = u"50000"_s;
    return texts;
}

// Everything the view shows that a condition can change: each figure with
// its accessible name, every cell of the table, the bands of the chart, the
// sentences under the figures and what a reader hears of the result.
QStringList shownFigures(frmGrowth* window)
{
    // Each entry is name=text|accessible name, so two views count as equal only if a reader would
    // also hear the same words.
    QStringList shown;
    // isVisibleTo asks whether the label would show inside this window, so a label of a folded
    // section is left out. Labels without an object name are skipped, so only figures that can be
    // named are compared.
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->isVisibleTo(window) && !label->objectName().isEmpty())
            shown << label->objectName() + u'=' + label->text() + u'|' + label->accessibleName();
    // findChildren returns children in creation order, which a view rebuilt by other conditions
    // may not share; sorting makes the lists of two windows comparable entry by entry.
    shown.sort();
    // The cells follow, unsorted, in row-then-column order, so rows moving or swapping columns
    // also make two views differ.
    const QAbstractItemModel* model = window->tblGrowth->model();
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            shown << model->index(r, c).data().toString() + u'|' +
                    model->index(r, c).data(Qt::AccessibleTextRole).toString();
    // One entry per chart band: its month, then its percentiles joined by commas. A view with no
    // simulation adds nothing here.
    for (const auto& band : window->chartGrowth->chartData().Bands) {
        QStringList values{QString::number(band.Months)};
        for (std::int64_t p : band.Percentiles)
            values << QString::number(p);
        shown << values.join(u',');
    }
    // Last comes what the whole window tells a reader, so a stale spoken summary also counts as a
    // difference.
    shown << window->accessibleDescription();
    return shown;
}

// A life's cash flows as the panel takes them and as the core is given them.
struct LifeCase {
    // Row name of the data table and the label QTest prints when a case fails.
    const char* name;
    // The fields as a user would type them into the panel, all as text.
    GrowthConditionTexts texts;
    // The same conditions as numbers, in the form BuildLifecycle takes them; the test expects the
    // view to read texts into exactly this.
    kc::LifeConditions life;
    QStringList columns;       // of 収入, イベント, 不足: those the table adds
    QStringList conditionsSay; // parts of the conditions line
};

// The cases are built once, in a function-local static, on first use. The data function reads the
// list for its size and names, and the test reads it by index, so both see the same list in the
// same order.
const std::vector<LifeCase>& lifeCases()
{
    static const std::vector<LifeCase> cases = [] {
        std::vector<LifeCase> list;
        // Every case starts from fixed withdrawals of 50,000 yen on both the text side and the
        // core side. The set lambda then changes the two together, so texts and core input stay in
        // step and each case also spends its money.
        const auto add = [&list](const char* name,
                                 const std::function<void(GrowthConditionTexts&, kc::LifeConditions&)>& set,
                                 QStringList columns, QStringList says) {
            GrowthConditionTexts texts = withdrawals();
            kc::LifeConditions life;
            life.Withdrawal = kc::WithdrawalKind::Fixed;
            life.WithdrawalYen = 50000;
            set(texts, life);
            list.push_back({name, texts, life, columns, says});
        };
        // PensionStartAge is left empty on both sides, so the expected line shows which defaults
        // an empty start age and the untouched follows-prices flag stand for: 65 and following
        // prices.
        add("pension at 65, age 55",
            [](GrowthConditionTexts& t, kc::LifeConditions& l) {
                t.Age = u"55"_s;
                t.Pension = u"100000"_s;
                l.CurrentAge = 55;
                l.PensionYen = 100000;
            },
            {u"収入"_s}, {u"公的年金 65歳から：100,000円・物価に連動"_s});
        // The pension starts at 70 instead of 65, so its amount is raised by the adjustment:
        // 100,000 × 1.42 = 142,000 yen. Because it stays fixed in nominal terms, the 1 % inflation
        // does not raise it.
        add("pension from 70, fixed, prices 1 %",
            [](GrowthConditionTexts& t, kc::LifeConditions& l) {
                t.Age = u"55"_s;
                t.Pension = u"100000"_s;
                t.PensionStartAge = u"70"_s;
                t.PensionFollowsPrices = false;
                t.Inflation = u"1"_s;
                l.CurrentAge = 55;
                l.PensionYen = 100000;
                l.PensionStartAge = 70;
                l.PensionFollowsPrices = false;
                l.InflationPercent = 1;
            },
            {u"収入"_s}, {u"70歳から：142,000円（+42%）・名目で一定"_s});
        // The text line is (from, to, amount, follows prices) while the core's is (amount, from,
        // to, follows prices); the expected sentence shows years 0 to 5 at 30,000 yen a month.
        add("income for 5 years, following prices",
            [](GrowthConditionTexts& t, kc::LifeConditions& l) {
                // The brace order here and on the core side must match field for field, or the
                // case would test a different income than it names.
                t.Incomes = {{u"0"_s, u"5"_s, u"30000"_s, true}};
                t.Inflation = u"2"_s;
                l.Incomes = {{30000, 0, 5, true}};
                l.InflationPercent = 2;
            },
            {u"収入"_s}, {u"その他の収入 0年目〜5年目 月30,000円（物価に連動）"_s});
        // The bool marks money coming in: false shows as −300,000 in year 5 and true as +2,000,000
        // in year 11.
        add("events in and out",
            [](GrowthConditionTexts& t, kc::LifeConditions& l) {
                t.Events = {{u"5"_s, u"300000"_s, false}, {u"11"_s, u"2000000"_s, true}};
                l.Events = {{5, 300000, false}, {11, 2000000, true}};
            },
            {u"イベント"_s}, {u"一時的な収支 5年目 −300,000円、11年目 +2,000,000円"_s});
        // A 5,000,000 yen outgoing in year 11 is more than the 1,552,823 yen reached at the end of
        // saving, so part of it cannot be paid and the table must add a 不足 column. No line of the
        // conditions is checked here.
        add("an event beyond the balance",
            [](GrowthConditionTexts& t, kc::LifeConditions& l) {
                t.Events = {{u"11"_s, u"5000000"_s, false}};
                l.Events = {{11, 5000000, false}};
            },
            {u"イベント"_s, u"不足"_s}, {});
        // With TimesByAge the typed times are ages. The test expects them read against the age of
        // 40: the event at 45 becomes year 5 and the step at 43 becomes year 3, which is what the
        // core is given.
        add("events by age",
            [](GrowthConditionTexts& t, kc::LifeConditions& l) {
                t.Age = u"40"_s;
                t.TimesByAge = true;
                t.Events = {{u"45"_s, u"1000000"_s, true}};
                t.Steps = {{u"43"_s, u"20000"_s}};
                l.CurrentAge = 40;
                l.Events = {{5, 1000000, true}};
                l.Steps = {{3, 20000}};
            },
            {u"イベント"_s}, {u"5年目（45歳） +1,000,000円"_s, u"3年目（43歳）から 20,000円"_s});
        // A second step to 0 yen from year 8 ends the saving; neither step adds a column.
        add("steps up and a stop",
            [](GrowthConditionTexts& t, kc::LifeConditions& l) {
                t.Steps = {{u"3"_s, u"20000"_s}, {u"8"_s, u"0"_s}};
                l.Steps = {{3, 20000}, {8, 0}};
            },
            {}, {u"積立額の変更 3年目から 20,000円、8年目から 0円"_s});
        // The bonus months are ints on both sides; the expected line names June and December.
        add("bonus in June and December",
            [](GrowthConditionTexts& t, kc::LifeConditions& l) {
                t.Bonus = u"100000"_s;
                t.BonusMonths = {6, 12};
                l.BonusYen = 100000;
                l.BonusMonths = {6, 12};
            },
            {}, {u"ボーナス月 6月・12月 100,000円"_s});
        // With KeepsValue the withdrawal rises each year with 1.5 % inflation, as the conditions
        // line must say; it adds no column.
        add("spending that keeps its value",
            [](GrowthConditionTexts& t, kc::LifeConditions& l) {
                t.KeepsValue = true;
                t.Inflation = u"1.5"_s;
                l.WithdrawalKeepsValue = true;
                l.InflationPercent = 1.5;
            },
            {}, {u"取り崩し額 今の価値で一定（物価上昇率 1.5%で毎年増額）"_s});
        return list;
    }();
    return cases;
}

} // namespace

// QTest runs the private slots in order of declaration. init and cleanup wrap each one, and the
// one fixture keeps the application and the message-box log across them.
class TestGrowthConditions : public QObject {
    Q_OBJECT

private:
    FormsFixture fx;

    // Returns null when frmGrowth::Open gives no window or it is never exposed on screen; every
    // test checks the result with QVERIFY before using it.
    frmGrowth* open(const kc::GrowthPlan& plan)
    {
        frmGrowth* window = frmGrowth::Open(nullptr, plan);
        // The window must be exposed before keyboard, focus and visibility checks make sense; a
        // window that never shows counts as a failed open.
        if (window && !QTest::qWaitForWindowExposed(window))
            return nullptr;
        return window;
    }

    // Sets the conditions and waits for the simulation they start.
    static bool apply(frmGrowth* window, const GrowthConditionTexts& texts)
    {
        // The spy is made before the texts change, so a RiskShown emitted by the run they start is
        // not missed.
        QSignalSpy shown(window, &frmGrowth::RiskShown);
        window->SetConditionTexts(texts);
        // When no simulation was started, this returns true at once; otherwise it waits up to 10
        // seconds for the result and returns false if none comes.
        return !window->RiskRunning() || shown.wait(10000);
    }

private slots:
    // Done once: sets up the application all the windows share.
    void initTestCase() { fx.setUpApplication(); }
    void init() { fx.begin(); }
    void cleanup()
    {
        // Clears any worker hook a test installed, so a hook that makes a run wait for
        // cancellation cannot stall the next test's simulation.
        GrowthRiskRunner::SetWorkerHook({});
        // Ends the fixture after the hook is gone, so the next test opens its windows afresh.
        fx.end();
    }

    // Folded and off by default; on with every field empty, the same figures.
    void offChangesNothing()
    {
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        // The file of the plan alone, taken before any condition is touched, as the reference for
        // the checks below.
        const QByteArray csv = window->CsvBytes();
        // The plan's words, then the heads: no line of conditions.
        QVERIFY(QString::fromUtf8(csv.mid(3)).split(u"\r\n"_s).value(1).startsWith(u"年,"_s));
        QVERIFY(!window->grpConditions->isChecked());
        QVERIFY(!window->grpConditions->txtRisk->isVisible());
        QVERIFY(!window->lblModel->isVisible());
        QVERIFY(!window->lblConditions->isVisible());

        GrowthConditionTexts on;
        on.On = true;
        // Conditions on, but every field left as it comes; no risk is set, so no simulation starts
        // and no wait is needed.
        window->SetConditionTexts(on);
        // Nothing set: every section shows folded under its head.
        QVERIFY(window->grpConditions->findChild<QWidget*>(u"cmdSectionRisk"_s)->isVisible());
        QVERIFY(!window->grpConditions->txtRisk->isVisible());
        // A lifecycle exists as soon as the conditions are on, even with nothing set in them.
        QVERIFY(window->Life());
        // The file must match byte for byte: on with nothing set adds no condition line and no
        // column.
        QCOMPARE(window->CsvBytes(), csv);
        QCOMPARE(window->lblBalance->text(), u"1,552,823円"_s);
        QCOMPARE(heads(window->tblGrowth->model()), (QStringList{u"年"_s, u"積立元本"_s, u"運用収益"_s, u"残高"_s}));
        QVERIFY(!window->lblConditions->isVisible());

        // Default texts have On false, so the view drops its lifecycle again and the file is still
        // the plan's own.
        window->SetConditionTexts({});
        QVERIFY(!window->Life());
        QCOMPARE(window->CsvBytes(), csv);
    }

    // 50000 yen a month from 1,552,823 yen at 5 %: the core's rows and answers.
    void fixedWithdrawals()
    {
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        QVERIFY(apply(window, withdrawals()));
        kc::LifeConditions conditions;
        conditions.Withdrawal = kc::WithdrawalKind::Fixed;
        conditions.WithdrawalYen = 50000;
        // The expected result is the core's, built from the same plan and the same two values that
        // withdrawals() types.
        const kc::LifecycleResult expected = kc::BuildLifecycle(workedPlan(), conditions);
        QVERIFY(expected.ok());
        const kc::Lifecycle& life = expected.Life;
        // Empties means the money runs out; lblLifespan then has a time to show.
        QCOMPARE(life.Lasts.State, kc::Lifespan::Empties);

        // The text is built from the core's years and months, then pinned as a literal so that a
        // change on both sides still shows up.
        QCOMPARE(window->lblLifespan->text(), u"%1年%2か月"_s.arg(life.Lasts.Time.Years).arg(life.Lasts.Time.Months));
        QCOMPARE(window->lblLifespan->text(), u"2年10か月"_s);
        QCOMPARE(window->lblLifespan->accessibleName(), u"資産寿命：2年10か月"_s);
        QCOMPARE(window->lblReceivedTotal->text(), grouped(life.TotalReceived) + u"円"_s);

        const QAbstractItemModel* model = window->tblGrowth->model();
        QCOMPARE(heads(model),
                 (QStringList{u"年"_s, u"積立元本"_s, u"運用収益"_s, u"残高"_s, u"取り崩し額"_s, u"受取額"_s}));
        QCOMPARE(model->rowCount(), static_cast<int>(life.Rows.size()));
        // 13 rows: rows 0 to 9 are the 10 years of saving, then rows 10 and 11, and row 12 is the
        // part year in which the money runs out at 10 years + 2 years 10 months = 12 years 10
        // months.
        QCOMPARE(model->rowCount(), 13);
        QCOMPARE(cell(model, 9, u"残高"_s), u"1,552,823"_s); // saving rows as they were
        QCOMPARE(cell(model, 9, u"取り崩し額"_s), u"0"_s);
        // In the first full year of withdrawals: 50,000 × 12 = 600,000 yen.
        QCOMPARE(cell(model, 10, u"取り崩し額"_s), u"600,000"_s);
        QCOMPARE(cell(model, 12, u"年"_s), u"12年10か月"_s);
        QCOMPARE(cell(model, 12, u"残高"_s), u"0"_s);
        // Every balance, saving and spending alike, must be the core's row for row.
        for (int r = 0; r < model->rowCount(); ++r)
            QCOMPARE(cell(model, r, u"残高"_s), grouped(life.Rows[static_cast<std::size_t>(r)].Balance));
        QVERIFY(window->lblConditions->text().contains(u"取り崩し 定額 毎月 50,000円"_s));
        QVERIFY(window->lblConditions->text().contains(u"尽きるまで"_s));

        // The chart is given both phases and where the withdrawals begin.
        const kc::report::GrowthChartData& chart = window->chartGrowth->chartData();
        QVERIFY(chart.Conditions);
        QCOMPARE(chart.Rows.size(), life.Rows.size());
        // Withdrawals start after 10 years of 12 months: 10 × 12 = 120.
        QCOMPARE(chart.WithdrawalStartMonths, std::optional<std::int64_t>(120));
        // No risk was set, so the chart has no percentile bands, and prices were not made today's
        // money.
        QVERIFY(chart.Bands.empty());
        QVERIFY(!chart.TodaysMoney);
    }

    // NISA as the law has it: what did not fit, where it went and under
    // which year's rules, the two accounts and the tax in the table; the
    // words and cells are the core's figures, and a fresh view of the same
    // input shows the same.
    void nisaWordsAndColumns_data()
    {
        // The one-off sum the lifecycle starts with, as typed.
        QTest::addColumn<QString>("startingSum");
        QTest::addColumn<bool>("todaysMoney");
        QTest::addColumn<QString>("takeFirst"); // "taxable" or "nisa"
        // 20,000,000 is more than the 2,400,000 the growth allowance takes in a year, so
        // 17,600,000 must go taxable.
        QTest::newRow("20,000,000 at the start: 成長 takes 2,400,000") << u"20000000"_s << false << u"taxable"_s;
        QTest::newRow("today's money, NISA taken first") << u"20000000"_s << true << u"nisa"_s;
        // 1,000,000 is within the 2,400,000 limit, so nothing is left over and the other wording
        // applies.
        QTest::newRow("all of it fits") << u"1000000"_s << false << u"taxable"_s;
    }

    void nisaWordsAndColumns()
    {
        QFETCH(QString, startingSum);
        QFETCH(bool, todaysMoney);
        QFETCH(QString, takeFirst);

        GrowthConditionTexts texts;
        texts.On = true;
        texts.StartingSum = startingSum;
        texts.AccountKind = kc::Account::Nisa;
        texts.StartYear = u"2026"_s;
        // The data row's word picks the order in which the two accounts are drawn from.
        texts.NisaTake = takeFirst == u"nisa"_s ? kc::TakeOrder::NisaFirst : kc::TakeOrder::TaxableFirst;
        texts.HoldYears = u"5"_s;
        texts.Withdrawal = kc::WithdrawalKind::Fixed;
        texts.WithdrawalYen = u"100000"_s;
        texts.WithdrawalYears = u"10"_s;
        // Only the today's-money row sets inflation, because the deflated figures need a rate to
        // deflate by.
        if (todaysMoney) {
            texts.Inflation = u"2"_s;
            texts.TodaysMoney = true;
        }
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        QVERIFY(apply(window, texts));

        // The core is given the same conditions as numbers, one field after another;
        // InflationPercent is 0 whenever the row leaves inflation out.
        kc::LifeConditions c;
        c.StartingSum = startingSum.toLongLong();
        c.AccountKind = kc::Account::Nisa;
        c.StartYear = 2026;
        c.NisaTake = texts.NisaTake;
        c.HoldYears = 5;
        c.Withdrawal = kc::WithdrawalKind::Fixed;
        c.WithdrawalYen = 100000;
        c.WithdrawalYears = 10;
        c.InflationPercent = todaysMoney ? 2 : 0;
        c.TodaysMoney = todaysMoney;
        const kc::LifecycleResult core = kc::BuildLifecycle(workedPlan(), c);
        QVERIFY(core.ok());
        const kc::Lifecycle& life = core.Life;
        // The view's lifecycle must hold exactly the amount the core finds does not fit.
        QCOMPARE(window->Life()->NotFittedTotal, life.NotFittedTotal);

        QVERIFY(window->lblNisa->isVisible());
        const QString nisa = window->lblNisa->text();
        // The branch follows the core's answer, not the row's name, so each row checks the wording
        // that its own figures call for.
        if (life.NotFittedTotal > 0) {
            // 20,000,000 of one-off money: 2,400,000 in 成長投資枠, the rest taxable.
            QCOMPARE(life.Rows.front().NotFitted, todaysMoney ? *kc::InTodaysMoney(17600000, 12, 2) : 17600000);
            // The words use full-width brackets for today's money, while the table heads further
            // down use half-width ones.
            const QString money = todaysMoney ? u"（今の価値）"_s : QString();
            QVERIFY2(nisa.contains(u"NISA に入らない "_s + grouped(life.NotFittedTotal) + u"円"_s + money +
                                   u"は特定口座で運用（2026年の制度）"_s),
                     qPrintable(nisa));
            // Money held taxable pays tax, so the after-tax figure has to show and must equal the
            // core's final after-tax yen.
            QVERIFY(life.TotalTax > 0);
            QVERIFY(window->lblAfterTax->isVisible());
            QCOMPARE(window->lblAfterTax->text(), kc::report::YenText(life.FinalAfterTax));
        } else {
            // When all of it fits, one fixed sentence replaces the amount, still naming the year
            // whose rules apply.
            QCOMPARE(nisa, u"すべて NISA の枠に入ります（2026年の制度）。"_s);
        }
        // The tooltip gives the allowance's yearly limit and names the agency whose rules are
        // quoted.
        QVERIFY(window->lblNisa->toolTip().contains(u"成長投資枠 年2,400,000円"_s));
        QVERIFY(window->lblNisa->toolTip().contains(u"金融庁"_s));
        QVERIFY(window->lblConditions->text().contains(u"NISA（2026年の制度・つみたて投資枠から・"_s));

        const QAbstractItemModel* model = window->tblGrowth->model();
        QCOMPARE(model->rowCount(), static_cast<int>(life.Rows.size()));
        // Heads in today's money carry a half-width (今の価値) suffix, so every lookup below appends
        // it.
        const QString unit = todaysMoney ? u"(今の価値)"_s : QString();
        for (const QString& head : {u"NISA残高"_s, u"特定口座残高"_s, u"枠外の額"_s, u"税"_s})
            QVERIFY2(column(model, head + unit) >= 0, qPrintable(head));
        // The tax column is in the model and also shown, not hidden among the optional columns.
        QVERIFY(!window->tblGrowth->isColumnHidden(column(model, u"税"_s + unit)));
        // Each NISA, taxable, left-over and tax cell must equal the core's row, grouped as the
        // table groups it.
        for (int r = 0; r < model->rowCount(); ++r) {
            const kc::LifeRow& row = life.Rows[static_cast<std::size_t>(r)];
            QCOMPARE(cell(model, r, u"NISA残高"_s + unit), grouped(row.NisaBalance));
            QCOMPARE(cell(model, r, u"特定口座残高"_s + unit), grouped(row.TaxableBalance));
            QCOMPARE(cell(model, r, u"枠外の額"_s + unit), grouped(row.NotFitted));
            QCOMPARE(cell(model, r, u"税"_s + unit), grouped(row.Tax));
        }
        // Copies carry the rules with their source, and what did not fit.
        const QString copied = window->SelectedText();
        QVERIFY(copied.contains(u"特定口座残高"_s));
        QVERIFY(copied.contains(u"出典：金融庁"_s));
        QVERIFY(copied.contains(nisa));

        // Closing and flushing deletes ends the first window before a second one opens with the
        // same texts; the two must show the same, so nothing depends on what the first view did
        // before.
        const QStringList shown = shownFigures(window);
        window->close();
        FormsFixture::flushDeletes();
        frmGrowth* fresh = open(workedPlan());
        QVERIFY(fresh);
        QVERIFY(apply(fresh, texts));
        QCOMPARE(shownFigures(fresh), shown);

        // Another account: no NISA words, no NISA columns.
        texts.AccountKind = kc::Account::Taxable;
        QVERIFY(apply(fresh, texts));
        QVERIFY(!fresh->lblNisa->isVisible());
        QCOMPARE(column(fresh->tblGrowth->model(), u"NISA残高"_s + unit), -1);
    }

    // The start year picks the rules; one outside its range names the field.
    void nisaStartYearField()
    {
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        GrowthConditionTexts texts;
        texts.On = true;
        texts.AccountKind = kc::Account::Nisa;
        texts.StartYear = u"1999"_s;
        // SetTexts fills the panel alone and Read checks it against the plan without applying
        // anything to the view, so only the reading is tested here.
        window->grpConditions->SetTexts(texts);
        const GrowthSettingsRead bad = window->grpConditions->Read(workedPlan());
        QVERIFY(!bad.ok());
        // 1999 is outside the rules' range; the error names the start-year field and mentions
        // 2000, which the test expects as the earliest year.
        QCOMPARE(bad.BadField, words::Field::StartYear);
        QVERIFY2(bad.Error.contains(u"開始年"_s) && bad.Error.contains(u"2000"_s), qPrintable(bad.Error));
        // With the year emptied, the field stays enabled and its placeholder shows the core's
        // start year for default conditions, the year an empty field stands for.
        texts.StartYear.clear();
        window->grpConditions->SetTexts(texts);
        QVERIFY(window->grpConditions->txtStartYear->isEnabled());
        QCOMPARE(window->grpConditions->txtStartYear->placeholderText(),
                 QString::number(kc::PlanStartYear(kc::LifeConditions{})));
        // The start year picks iDeCo's rules too; the orders are NISA's alone.
        texts.AccountKind = kc::Account::Taxable;
        window->grpConditions->SetTexts(texts);
        QVERIFY(window->grpConditions->txtStartYear->isEnabled());
        QVERIFY(!window->grpConditions->cboNisaFill->isEnabled());
        QVERIFY(!window->grpConditions->cboNisaTake->isEnabled());
    }

    // iDeCo's figures are CompareIdecoWithNisa's for the plan's rate less the
    // fee and the start year's rules, each with its accessible name, in
    // copies too; a fresh view shows the same.
    void idecoFiguresAreTheCores_data()
    {
        // An int that the test casts to kc::IdecoCategory; the row names give the category each
        // number stands for here.
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("monthly");
        QTest::addColumn<int>("band");
        QTest::addColumn<bool>("pension");
        QTest::addColumn<QString>("years");
        QTest::addColumn<QString>("startYear");
        // With an age, the saver joins now; the ages it is in from, until
        // and is paid out at.
        QTest::addColumn<QString>("age");
        // The ages the core is expected to be given: joining, last contribution and payout.
        // Without an age they follow from the years: 60 − 30 = 30, and empty years give 60 − 20 =
        // 40.
        QTest::addColumn<QList<int>>("ages");
        QTest::newRow("会社員 23,000円, 20 %, 一時金, 20 years (empty)")
            << 1 << u"23000"_s << 20 << false << QString() << u"2026"_s << QString() << QList<int>{40, 60, 60};
        QTest::newRow("自営業者 68,000円, 33 %, 年金, 30 years")
            << 0 << u"68000"_s << 33 << true << u"30"_s << u"2026"_s << QString() << QList<int>{30, 60, 60};
        QTest::newRow("2027: 会社員 62,000円, 45 %, 一時金, 35 years")
            << 2 << u"62000"_s << 45 << false << u"35"_s << u"2027"_s << QString() << QList<int>{25, 60, 60};
        QTest::newRow("専業主婦（夫） 5,000円, 5 %, 10 years")
            << 4 << u"5000"_s << 5 << false << u"10"_s << u"2026"_s << QString() << QList<int>{50, 60, 60};
        QTest::newRow("aged 45, until 60 (empty)")
            << 1 << u"23000"_s << 20 << false << QString() << u"2026"_s << u"45"_s << QList<int>{45, 60, 60};
        // With an age of 45 and 10 years, contributions end at 45 + 10 = 55, but the payout still
        // waits until 60.
        QTest::newRow("aged 45, 10 years: paid out at 60")
            << 1 << u"23000"_s << 20 << false << u"10"_s << u"2026"_s << u"45"_s << QList<int>{45, 55, 60};
        // At 62 in 2027 the saver contributes until 70 and is paid out then, since 62 is already
        // past 60.
        QTest::newRow("aged 62 in 2027: until 70, paid out then")
            << 0 << u"20000"_s << 10 << false << QString() << u"2027"_s << u"62"_s << QList<int>{62, 70, 70};
    }

    void idecoFiguresAreTheCores()
    {
        QFETCH(int, category);
        QFETCH(QString, monthly);
        QFETCH(int, band);
        QFETCH(bool, pension);
        QFETCH(QString, years);
        QFETCH(QString, startYear);
        QFETCH(QString, age);
        QFETCH(QList<int>, ages);

        GrowthConditionTexts texts;
        texts.On = true;
        // A 0.5 % fee is set so that the rate passed to the core is the plan's rate less the fee.
        texts.Fee = u"0.5"_s;
        texts.StartYear = startYear;
        texts.Age = age;
        texts.Ideco = static_cast<kc::IdecoCategory>(category);
        texts.IdecoMonthly = monthly;
        texts.IdecoBandPercent = band;
        texts.IdecoPayoutKind = pension ? kc::IdecoPayout::Pension : kc::IdecoPayout::LumpSum;
        texts.IdecoYears = years;
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        QVERIFY(apply(window, texts));
        // The message is printed only when the read fails, so a rejected row shows why.
        QVERIFY2(window->grpConditions->Read(workedPlan()).ok(),
                 qPrintable(window->grpConditions->Read(workedPlan()).Error));

        kc::IdecoPlan plan;
        plan.Category = texts.Ideco;
        plan.Monthly = monthly.toLongLong();
        plan.StartAge = ages[0];
        plan.EndAge = ages[1];
        plan.PayoutAge = ages[2];
        // The yearly rate less the fee, as a monthly fraction: with the plan's 5 % that is (5 −
        // 0.5) / 100 / 12 = 0.00375.
        plan.RatePerMonth = (workedPlan().YearlyPercent - 0.5) / 100 / 12;
        plan.BandRatePercent = band;
        plan.Payout = texts.IdecoPayoutKind;
        // The rules of the row's start year, the same year the view is given as text.
        const kc::TaxRules rules = kc::RulesFor(startYear.toInt());
        const kc::IdecoComparison want = kc::CompareIdecoWithNisa(plan, rules);
        QVERIFY(want.ok());
        // Every row saves some tax; a zero saving would make the figures checked below say
        // nothing.
        QVERIFY(want.TaxSavedPerYear > 0);
        // Each headline label is paired with its head and the core's yen, so one loop checks text,
        // accessible name and the copy for all three.
        const struct {
            QLabel* label;
            QString head;
            std::int64_t yen;
        } figures[] = {
            {window->lblIdecoSaved, words::IdecoSavedHead(), want.TaxSavedPerYear},
            {window->lblIdecoTax, words::IdecoPayoutTaxHead(), want.PayoutTax},
            {window->lblIdecoBenefit, words::IdecoBenefitHead(), want.Benefit},
        };
        // The copy is taken once; each head must appear in it.
        const QString copied = window->SelectedText();
        for (const auto& f : figures) {
            QVERIFY(f.label->isVisible());
            QCOMPARE(f.label->text(), kc::report::YenText(f.yen));
            QCOMPARE(f.label->accessibleName(), words::FigureName(f.head, kc::report::YenText(f.yen)));
            QVERIFY2(copied.contains(f.head), qPrintable(f.head));
        }
        QVERIFY(window->lblIdeco->isVisible());
        const QString words = window->lblIdeco->text();
        // The words must quote the rules' year in the core's own text, then the NISA amount, the
        // total saved and the monthly limit with its source.
        QVERIFY2(words.contains(QString::fromStdString(kc::RulesYearText(rules))), qPrintable(words));
        QVERIFY(words.contains(kc::report::YenText(want.NisaReceived)));
        QVERIFY(words.contains(kc::report::YenText(want.TaxSavedTotal)));
        QVERIFY(words.contains(u"掛金の上限 "_s + kc::report::YenText(want.MonthlyLimit) + u"。出典："_s));
        QVERIFY(copied.contains(words));
        QVERIFY(window->lblConditions->text().contains(words::IdecoCategoryText(texts.Ideco)));
        // With no inflation set, the words must not yet speak of today's money.
        QVERIFY(!words.contains(u"今の価値"_s));

        const QStringList shown = shownFigures(window);
        window->close();
        FormsFixture::flushDeletes();
        frmGrowth* fresh = open(workedPlan());
        QVERIFY(fresh);
        QVERIFY(apply(fresh, texts));
        QCOMPARE(shownFigures(fresh), shown);
        // The texts must come back exactly as typed, so a plan file keeps what the user wrote.
        QCOMPARE(fresh->ConditionTexts(), texts);

        // In today's money the table is deflated, iDeCo's yen are not: the words say so.
        texts.Inflation = u"2"_s;
        texts.TodaysMoney = true;
        QVERIFY(apply(fresh, texts));
        QCOMPARE(fresh->lblIdecoBenefit->text(), kc::report::YenText(want.Benefit));
        QVERIFY(fresh->lblIdeco->text().endsWith(u"iDeCo の金額は今の価値に直さず、その年の円で示しています。"_s));
    }

    // A contribution above its category's limit names the field and the
    // limit of the start year's rules, and changes nothing.
    void idecoAboveTheLimit_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("monthly");
        QTest::addColumn<QString>("startYear");
        QTest::addColumn<QString>("limit");
        // One yen over the 23,000 limit.
        QTest::newRow("会社員（企業年金なし） 2026: 23,000円") << 1 << u"23001"_s << u"2026"_s << u"23,000円"_s;
        QTest::newRow("自営業者 2026: 68,000円") << 0 << u"75000"_s << u"2026"_s << u"68,000円"_s;
        // 75,001 is one over the self-employed limit that the 2027 rules give, so the rules of the
        // start year are the ones used.
        QTest::newRow("自営業者 2027: 75,000円") << 0 << u"75001"_s << u"2027"_s << u"75,000円"_s;
        // 24,000 is over 23,000 in 2027 as well, so this category's limit does not change with
        // that year.
        QTest::newRow("専業主婦（夫） 2027: still 23,000円") << 4 << u"24000"_s << u"2027"_s << u"23,000円"_s;
    }

    void idecoAboveTheLimit()
    {
        QFETCH(int, category);
        QFETCH(QString, monthly);
        QFETCH(QString, startYear);
        QFETCH(QString, limit);

        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        GrowthConditionTexts texts;
        texts.On = true;
        texts.StartYear = startYear;
        texts.Ideco = static_cast<kc::IdecoCategory>(category);
        texts.IdecoMonthly = monthly;
        // The panel is filled but nothing is applied to the view, so Read reports the failure and
        // the iDeCo words stay hidden.
        window->grpConditions->SetTexts(texts);
        const GrowthSettingsRead read = window->grpConditions->Read(workedPlan());
        QVERIFY(!read.ok());
        QCOMPARE(read.BadField, words::Field::IdecoMonthly);
        QVERIFY2(read.Error.contains(u"掛金（月額）"_s) && read.Error.contains(limit) &&
                     read.Error.contains(words::IdecoCategoryText(texts.Ideco)) &&
                     read.Error.contains(startYear + u"年の制度"_s),
                 qPrintable(read.Error));
        QVERIFY(!window->lblIdeco->isVisible());
    }

    // σ = 15 % from the fixed seed: the figures are SimulateRisk's.
    void riskFiguresAreTheSimulations()
    {
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        GrowthConditionTexts texts;
        texts.On = true;
        texts.Risk = u"15"_s;
        // 80 % is the probability whose needed monthly sum the test checks; with it, the figure
        // expected is Needed[2].
        texts.ProbabilityPercent = 80;
        QVERIFY(apply(window, texts));
        QVERIFY(window->Risk());

        kc::RiskInput input;
        input.Plan = workedPlan();
        input.VolatilityPercent = 15;
        // SimulateRisk with its defaults for seed and paths; the view must use the same defaults
        // to get the same rows.
        const kc::RiskResult expected = kc::SimulateRisk(input);
        QCOMPARE(expected.End, kc::RiskEnd::Complete);
        QCOMPARE(window->Risk()->Rows, expected.Rows);
        QCOMPARE(window->Risk()->ReachTarget, expected.ReachTarget);
        QCOMPARE(window->Risk()->Needed, expected.Needed);

        // The form the pages use: the percent and its standard error to one decimal, so a Percent
        // of 73.4 with an error of 0.4 reads 73.4%（±0.4）.
        const auto chance = [](const kc::RiskChance& c) {
            return u"%1%（±%2）"_s.arg(QString::number(c.Percent, 'f', 1), QString::number(c.StandardError, 'f', 1));
        };
        // The screen shows the percent, its tooltip the standard error, paths
        // and seed; the pages carry the figure with its standard error.
        const auto percent = [](const kc::RiskChance& c) { return u"%1%"_s.arg(QString::number(c.Percent, 'f', 1)); };
        QCOMPARE(window->lblReachChance->text(), percent(expected.ReachTarget));
        QCOMPARE(window->lblLossChance->text(), percent(expected.BelowPaidIn));
        QVERIFY(window->lblReachChance->toolTip().contains(
            u"±%1 ポイント"_s.arg(QString::number(expected.ReachTarget.StandardError, 'f', 1))));
        QVERIFY(window->lblReachChance->toolTip().contains(QString::number(kc::DefaultRiskSeed)));
        // Some figure on the printed page must carry the reach chance in that form.
        bool onPage = false;
        for (const auto& figure : window->PageInput().figures)
            onPage = onPage || figure.value == chance(expected.ReachTarget);
        QVERIFY(onPage);
        // The answer first, in whole percent.
        QVERIFY2(window->lblAnswer->text().startsWith(u"積立終了時に予定の 155万円に届く確率は %1%"_s.arg(
                     QString::number(expected.ReachTarget.Percent, 'f', 0))),
                 qPrintable(window->lblAnswer->text()));
        QVERIFY(window->findChild<QLabel*>(u"lblReachChanceHead"_s)->text().contains(u"1,552,823円"_s));
        QCOMPARE(window->findChild<QLabel*>(u"lblNeededHead"_s)->text(), u"80%の確率で届く積立額"_s);
        QCOMPARE(window->lblNeeded->text(), u"毎月 %1円"_s.arg(grouped(expected.Needed[2].Yen)));
        // The paths label stays hidden when the run used the full number of paths.
        QVERIFY(window->lblPaths->isHidden()); // every one of the 10,000 paths
        QVERIFY(window->lblModel->text().contains(u"年率リスク（標準偏差）15%"_s));
        QVERIFY(window->lblConditions->text().contains(u"試行回数 10,000通り"_s));
        QVERIFY(window->lblConditions->text().contains(u"乱数の種 %1"_s.arg(kc::DefaultRiskSeed)));
        const kc::report::GrowthChartData& chart = window->chartGrowth->chartData();
        QCOMPARE(chart.Bands.size(), expected.Rows.size());
        QCOMPARE(chart.Bands.back().Percentiles[2], expected.Rows.back().Percentiles[2].Yen);

        // Another probability needs no new paths: the figures come at once.
        auto* probability = window->grpConditions->cboProbability;
        // The probability list holds its percent as item data, so findData picks 95 by value, not
        // by position.
        probability->setCurrentIndex(probability->findData(95));
        // Changing the probability must not start a new run: the needed sum is read from the paths
        // already drawn, now Needed[4].
        QVERIFY(!window->RiskRunning());
        QCOMPARE(window->lblNeeded->text(), u"毎月 %1円"_s.arg(grouped(expected.Needed[4].Yen)));

        const QAbstractItemModel* model = window->tblGrowth->model();
        // The five percentile heads in the order of the core's Percentiles array, so index k of
        // one is index k of the other.
        const QStringList percentiles{u"5%"_s, u"25%"_s, u"中央値"_s, u"75%"_s, u"95%"_s};
        for (const QString& head : percentiles)
            QVERIFY2(column(model, head) > 0, qPrintable(head));
        for (int r = 0; r < model->rowCount(); ++r) {
            const kc::RiskRow& row = expected.Rows[static_cast<std::size_t>(r)];
            for (int k = 0; k < 5; ++k)
                QCOMPARE(cell(model, r, percentiles[k]), grouped(row.Percentiles[static_cast<std::size_t>(k)].Yen));
            QCOMPARE(cell(model, r, u"平均"_s), grouped(row.Mean.Yen));
            // The median column is right-aligned, as numbers are in the table.
            QCOMPARE(model->index(r, column(model, u"中央値"_s)).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
                     Qt::AlignRight | Qt::AlignVCenter);
        }
    }

    // The longest plan draws fewer paths, and says how many.
    void longestPlanSaysItsPaths()
    {
        kc::CalcDataType longest = kc::testing::WorkedExample();
        // A tiny spread and 32,767 years with one installment each make the longest plan the data
        // can hold.
        longest.Spread = 0.0001;
        longest.Year = 32767;
        longest.PerYear = 1;
        longest.Month = 12;
        frmGrowth* window = open(kc::GrowthPlanOf(longest));
        QVERIFY(window);
        GrowthConditionTexts texts;
        texts.On = true;
        texts.Risk = u"15"_s;
        QVERIFY(apply(window, texts));
        // The core lowers the number of paths for a plan this long; the view must use that count
        // and show it.
        const int paths = kc::RiskPathsFor(32767, kc::DefaultRiskPaths);
        QVERIFY(paths < kc::DefaultRiskPaths);
        QCOMPARE(window->Risk()->PathsUsed, paths);
        QVERIFY(window->lblPaths->isVisible());
        QCOMPARE(window->lblPaths->text(), u"%1通り"_s.arg(paths));
        QVERIFY(window->lblConditions->text().contains(u"試行回数 %1通り"_s.arg(paths)));
        const QAbstractItemModel* model = window->tblGrowth->model();
        // One row per year: 32,767 rows, of which the last still has a median.
        QCOMPARE(model->rowCount(), 32767);
        QVERIFY(!cell(model, 32766, u"中央値"_s).isEmpty());
    }

    // Plans whose schedule ends early or never starts take every condition
    // without a message box, a crash or a figure beyond its range.
    void shortPlansTakeEveryCondition_data()
    {
        QTest::addColumn<kc::GrowthPlan>("plan");
        using kc::testing::planOf;
        // Zero years of saving.
        QTest::newRow("0 years") << kc::GrowthPlanOf(planOf(10000, 0.05, 0, 12));
        // No installments a year, so nothing is ever saved.
        QTest::newRow("no installments a year") << kc::GrowthPlanOf(planOf(10000, 0.05, 10, 0));
        // 32,767 years at one installment each, which the row's name says goes beyond 64 bits.
        QTest::newRow("beyond 64 bits") << kc::GrowthPlanOf(planOf(10000, 0.05, 32767, 1));
        // A what-if plan with a negative rate, as the row's name says, leaves no value for the
        // half year.
        QTest::newRow("no value for the half year")
            << kc::WhatIfPlan(planOf(10000, -15, 5, 1), kc::WhatIfTable::SaveFixed, 1, 2);
        // Five installments a year, which does not divide the 12 months evenly.
        QTest::newRow("5 installments a year") << kc::GrowthPlanOf(planOf(10000, 0.05, 10, 5));
    }

    void shortPlansTakeEveryCondition()
    {
        QFETCH(kc::GrowthPlan, plan);
        frmGrowth* window = open(plan);
        QVERIFY(window);
        // Every kind of condition at once: withdrawals, risk, a starting sum, a fee, inflation, a
        // taxable account, spending years and a target.
        GrowthConditionTexts texts = withdrawals();
        texts.Risk = u"15"_s;
        texts.StartingSum = u"1000"_s;
        texts.Fee = u"0.5"_s;
        texts.Inflation = u"2"_s;
        texts.AccountKind = kc::Account::Taxable;
        texts.SpendYears = u"5"_s;
        texts.Target = u"100000"_s;
        QVERIFY(apply(window, texts));
        // No message box may come up at any point; the fixture logs each one.
        QVERIFY(fx.messages.isEmpty());
        // The view either builds a lifecycle or names the field it could not read.
        QVERIFY(window->Life() || !window->lblConditionError->text().isEmpty());
        const QStringList csv = QString::fromUtf8(window->CsvBytes()).split(u"\r\n"_s);
        QVERIFY(!csv.isEmpty());
        // The same conditions once more in today's money, again without a message box.
        texts.TodaysMoney = true;
        QVERIFY(apply(window, texts));
        QVERIFY(fx.messages.isEmpty());
    }

    // Full-width digits read as the input window reads them.
    void fullWidthDigits()
    {
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        GrowthConditionTexts texts = withdrawals();
        // Full-width digits for 50,000 must give the same lifespan as the half-width ones.
        texts.WithdrawalYen = u"５００００"_s;
        QVERIFY(apply(window, texts));
        QVERIFY(window->lblConditionError->isHidden());
        QCOMPARE(window->lblLifespan->text(), u"2年10か月"_s);
    }

    void badFieldNamesItself_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Each row names the field's object name, the text to type and the one-line message that
        // must appear.
        QTest::newRow("risk not a number") << u"txtRisk"_s << u"abc"_s << u"リスクが数値として読めません"_s;
        QTest::newRow("risk beyond 100 %") << u"txtRisk"_s << u"100.01"_s << u"リスクは0〜100%で入力してください"_s;
        QTest::newRow("negative risk") << u"txtRisk"_s << u"-1"_s << u"リスクは0〜100%で入力してください"_s;
        QTest::newRow("negative fee") << u"txtFee"_s << u"-0.1"_s << u"信託報酬は0〜100%で入力してください"_s;
        QTest::newRow("fee beyond 100 %") << u"txtFee"_s << u"100.5"_s << u"信託報酬は0〜100%で入力してください"_s;
        QTest::newRow("starting sum not a number")
            << u"txtStartingSum"_s << u"1万"_s << u"初期投資額が数値として読めません"_s;
        // Holding years must be whole years, so 1.5 is refused.
        QTest::newRow("half a year of holding")
            << u"txtHoldYears"_s << u"1.5"_s << u"据え置き年数は0〜32767年の整数で入力してください"_s;
        QTest::newRow("withdrawal below zero")
            << u"txtWithdrawalYen"_s << u"-5"_s << u"定額の取り崩しは0円以上で入力してください"_s;
        // -100 % is refused while anything above it is allowed, since prices cannot fall by all of
        // their value.
        QTest::newRow("inflation of -100 %")
            << u"txtInflation"_s << u"-100"_s << u"物価上昇率は-100%より大きく100%以下で入力してください"_s;
        QTest::newRow("inflation beyond 100 %")
            << u"txtInflation"_s << u"100.01"_s << u"物価上昇率は-100%より大きく100%以下で入力してください"_s;
        QTest::newRow("age of 14") << u"txtAge"_s << u"14"_s << u"現在の年齢は15〜100歳の整数で入力してください"_s;
        // withdrawals() sets no age, so a pension alone cannot be placed in time.
        QTest::newRow("pension without an age")
            << u"txtPension"_s << u"100000"_s << u"公的年金には現在の年齢が必要です"_s;
        QTest::newRow("pension from 59") << u"txtPensionStartAge"_s << u"59"_s
                                         << u"年金の受給開始年齢は60〜75歳の整数で入力してください"_s;
        QTest::newRow("bonus below zero")
            << u"txtBonus"_s << u"-1"_s << u"ボーナス月の積立は0円以上で入力してください"_s;
    }

    // One line beside the panel, no message box, every figure as it was.
    void badFieldNamesItself()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        // A working set of conditions first, so there are figures that a bad field must leave
        // standing.
        QVERIFY(apply(window, withdrawals()));
        const QByteArray csv = window->CsvBytes();
        const QString lifespan = window->lblLifespan->text();

        // Each field is found by the object name in the data row, so a renamed field fails here
        // rather than being skipped.
        auto* box = window->findChild<QLineEdit*>(field);
        QVERIFY(box);
        QVERIFY(box->isEnabled());
        // The text is typed into the focused field, as a user would type it, and the view reacts
        // at once.
        box->setFocus();
        box->setText(text);
        QCOMPARE(window->lblConditionError->text(), message);
        QVERIFY(window->lblConditionError->isVisible());
        QVERIFY(fx.messages.isEmpty());
        // A field that does not hold must not start a simulation.
        QVERIFY(!window->RiskRunning());
        // The file and the lifespan are what they were before the bad text was typed.
        QCOMPARE(window->CsvBytes(), csv);
        QCOMPARE(window->lblLifespan->text(), lifespan);

        // Emptying the field takes its error away.
        box->clear();
        QVERIFY(window->lblConditionError->isHidden());
    }

    // A life's cash flows: each as the core forms it, row by row, in the
    // columns it adds; and a view that had other conditions first shows
    // exactly what a fresh view shows with these.
    void lifeFlowsAreTheCores_data()
    {
        QTest::addColumn<int>("which");
        // One data row per case, named after it, carrying only its index into the shared list.
        for (std::size_t i = 0; i < lifeCases().size(); ++i)
            QTest::newRow(lifeCases()[i].name) << static_cast<int>(i);
    }

    void lifeFlowsAreTheCores()
    {
        QFETCH(int, which);
        const LifeCase& c = lifeCases()[static_cast<std::size_t>(which)];
        const kc::LifecycleResult expected = kc::BuildLifecycle(workedPlan(), c.life);
        // On failure the message names the core's reason.
        QVERIFY2(expected.ok(), kc::LifeFailureName(expected.Failure));
        const kc::Lifecycle& life = expected.Life;

        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        GrowthConditionTexts first = withdrawals();
        // Risk of 10 % first, so this view has bands and chances of a run that the case's texts,
        // which set no risk, must clear away.
        first.Risk = u"10"_s;
        QVERIFY(apply(window, first));
        QVERIFY(apply(window, c.texts));
        QVERIFY2(window->lblConditionError->isHidden(), qPrintable(window->lblConditionError->text()));
        const QAbstractItemModel* model = window->tblGrowth->model();
        QCOMPARE(model->rowCount(), static_cast<int>(life.Rows.size()));
        const QStringList columns = heads(model);
        // The income and event columns must be there exactly when the case says they should be.
        QCOMPARE(columns.contains(u"収入"_s), c.columns.contains(u"収入"_s));
        QCOMPARE(columns.contains(u"イベント"_s), c.columns.contains(u"イベント"_s));
        // 不足 wherever the balance could not pay: every plan here whose money runs out.
        const bool short_ =
            std::any_of(life.Rows.begin(), life.Rows.end(), [](const kc::LifeRow& row) { return row.Shortfall != 0; });
        QCOMPARE(columns.contains(u"不足"_s), short_);
        // A case that names 不足 must also have a shortfall in the core's rows, so the case list
        // cannot drift from the core.
        if (c.columns.contains(u"不足"_s))
            QVERIFY(short_);
        // The age column exists whenever an age is given, even though it may be hidden from view.
        QCOMPARE(columns.contains(u"年齢"_s), c.life.CurrentAge > 0);
        for (int r = 0; r < model->rowCount(); ++r) {
            const kc::LifeRow& row = life.Rows[static_cast<std::size_t>(r)];
            QCOMPARE(cell(model, r, u"残高"_s), grouped(row.Balance));
            QCOMPARE(cell(model, r, u"積立元本"_s), grouped(row.Principal));
            // Optional columns are compared only when they exist; the balance and principal are
            // compared in every row.
            if (columns.contains(u"収入"_s))
                QCOMPARE(cell(model, r, u"収入"_s), grouped(row.Income));
            if (columns.contains(u"イベント"_s))
                QCOMPARE(cell(model, r, u"イベント"_s), grouped(row.Events));
            if (columns.contains(u"不足"_s))
                QCOMPARE(cell(model, r, u"不足"_s), grouped(row.Shortfall));
        }
        for (const QString& said : c.conditionsSay)
            QVERIFY2(window->lblConditions->text().contains(said), qPrintable(window->lblConditions->text()));
        // The chart has a mark for every row with an event.
        const auto& chart = window->chartGrowth->chartData();
        // The chart is told the current age, 0 when none is given, so its years can read as ages.
        QCOMPARE(chart.CurrentAge, c.life.CurrentAge);
        const QStringList later = shownFigures(window);
        window->close();
        FormsFixture::flushDeletes();

        frmGrowth* fresh = open(workedPlan());
        QVERIFY(fresh);
        QVERIFY(apply(fresh, c.texts));
        const QStringList direct = shownFigures(fresh);
        // The sizes are compared first and then each line, so a failure shows the first line that
        // differs rather than one long list.
        QCOMPARE(later.size(), direct.size());
        for (qsizetype i = 0; i < direct.size(); ++i)
            QCOMPARE(later[i], direct[i]);
    }

    // The simulation follows the same life as the rows: with almost no
    // spread its median is the rows' balance, events and pension included;
    // a reader hears the events the chart marks.
    void riskCarriesTheFlows()
    {
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        GrowthConditionTexts texts = withdrawals();
        texts.Age = u"50"_s;
        texts.Pension = u"40000"_s;
        texts.Events = {{u"5"_s, u"300000"_s, false}, {u"11"_s, u"2000000"_s, true}};
        texts.Steps = {{u"3"_s, u"20000"_s}};
        // A spread of 0.01 % makes every path nearly the deterministic one, so no run stays
        // pending and the median of each band should sit on the rows' balance.
        texts.Risk = u"0.01"_s;
        QVERIFY(apply(window, texts));
        QVERIFY(!window->RiskRunning());
        kc::LifeConditions c;
        c.Withdrawal = kc::WithdrawalKind::Fixed;
        c.WithdrawalYen = 50000;
        c.CurrentAge = 50;
        c.PensionYen = 40000;
        c.Events = {{5, 300000, false}, {11, 2000000, true}};
        c.Steps = {{3, 20000}};
        const kc::LifecycleResult expected = kc::BuildLifecycle(workedPlan(), c);
        QVERIFY(expected.ok());
        // Balances of the core's rows keyed by month, so each band can find its row.
        std::map<std::int64_t, std::int64_t> balances;
        for (const kc::LifeRow& row : expected.Life.Rows)
            balances[row.Months] = row.Balance;
        const auto& chart = window->chartGrowth->chartData();
        QVERIFY(!chart.Bands.empty());
        for (const kc::report::GrowthChartBand& band : chart.Bands) {
            // Every band must fall on a month that the rows also have.
            QVERIFY(balances.count(band.Months));
            const double balance = static_cast<double>(balances[band.Months]);
            const double median = static_cast<double>(band.Percentiles[2]);
            // The allowed gap is the larger of 2,000 yen and half a percent: for 1,552,823 yen it
            // is 7,764, and below 400,000 yen the 2,000 floor applies.
            QVERIFY2(std::abs(median - balance) <= std::max(2000.0, balance * 0.005),
                     qPrintable(u"%1: %2 against %3"_s.arg(band.Months).arg(median).arg(balance)));
        }
        // What a reader hears of the chart must name both events with their years and say that
        // years read as ages from 50.
        const QString described = window->chartGrowth->accessibleDescription();
        QVERIFY2(described.contains(u"一時的な収支：5年目に支出 300,000円、11年目に収入 2,000,000円。"_s),
                 qPrintable(described));
        QVERIFY(described.contains(u"年の下に年齢（始まりで50歳）"_s));
    }

    // With an age, every year reads also as an age: the rows' heads, what a
    // reader hears, copies and files; the answer says the age the money runs out.
    void agesBesideTheYears()
    {
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        GrowthConditionTexts texts = withdrawals();
        texts.Age = u"55"_s;
        QVERIFY(apply(window, texts));
        // Saving ends at 65; 2 years 10 months of withdrawals later the money is gone.
        QCOMPARE(window->lblAnswer->text(), u"お金は67歳で尽きます（取り崩しを始めてから2年10か月）。"_s);
        const QAbstractItemModel* model = window->tblGrowth->model();
        // Row 9 is the tenth year, so its head reads 65, and a reader hears year and age.
        QCOMPARE(model->headerData(9, Qt::Vertical).toString(), u"10（65歳）"_s);
        QCOMPARE(model->headerData(9, Qt::Vertical, Qt::AccessibleTextRole).toString(), u"10年目、65歳"_s);
        // The last row, at 12 years 10 months, reads 67.
        QCOMPARE(model->headerData(12, Qt::Vertical).toString(), u"12年10か月（67歳）"_s);
        // The age stands in the rows' heads, not again as a column.
        QVERIFY(window->tblGrowth->isColumnHidden(column(model, u"年齢"_s)));
        const QStringList csv = QString::fromUtf8(window->CsvBytes().mid(3)).split(u"\r\n"_s);
        // QStringList::indexOf with a regular expression needs the whole line to match, so this
        // finds the first line that starts with 年,.
        const qsizetype headLine = csv.indexOf(QRegularExpression(u"年,.*"_s));
        QVERIFY(headLine > 0);
        QVERIFY2(csv[headLine].startsWith(u"年,年齢,"_s), qPrintable(csv[headLine]));
        // Ten lines below the heads is the tenth year's row: year 10, age 65.
        QVERIFY(csv.value(headLine + 10).startsWith(u"10,65,"_s));
        QVERIFY(window->lblConditions->text().contains(u"現在の年齢 55歳"_s));
        // The chart's years read as ages too.
        QCOMPARE(window->chartGrowth->chartData().CurrentAge, 55);

        // Saving alone: its end at an age.
        GrowthConditionTexts saving;
        saving.On = true;
        saving.Age = u"55"_s;
        QVERIFY(apply(window, saving));
        QCOMPARE(window->lblAnswer->text(), u"積立終了時（65歳）に 155万円になります（うち運用収益 35万円）。"_s);
        // The withdrawals with the age come back before the age is taken away, so the last check
        // starts from them.
        QVERIFY(apply(window, texts));

        // Without an age, the answer is the time from the start of withdrawals.
        texts.Age.clear();
        QVERIFY(apply(window, texts));
        QCOMPARE(window->lblAnswer->text(), u"取り崩しを始めてから2年10か月で尽きます。"_s);
        QCOMPARE(model->headerData(9, Qt::Vertical).toString(), u"10"_s);
        QCOMPARE(column(model, u"年齢"_s), -1);
    }

    // The pension's amount at the start age chosen shows beside it, by the
    // legal adjustment; the lines' heads say whether their times are ages.
    void pensionAtItsStartAge_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("shown");
        // An empty start age means 65, shown with no adjustment.
        QTest::newRow("65") << QString() << u"65歳から：150,000円"_s;
        // 150,000 × (1 − 0.24) = 114,000 yen.
        QTest::newRow("60: −24 %") << u"60"_s << u"60歳から：114,000円（−24%）"_s;
        // 150,000 × 1.42 = 213,000 yen.
        QTest::newRow("70: +42 %") << u"70"_s << u"70歳から：213,000円（+42%）"_s;
        // 150,000 × 1.84 = 276,000 yen.
        QTest::newRow("75: +84 %") << u"75"_s << u"75歳から：276,000円（+84%）"_s;
        // 76 is beyond the range, so the label is left empty.
        QTest::newRow("76: none") << u"76"_s << QString();
    }

    void pensionAtItsStartAge()
    {
        QFETCH(QString, start);
        QFETCH(QString, shown);
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        GrowthConditionTexts texts;
        texts.On = true;
        texts.Age = u"50"_s;
        texts.Pension = u"150000"_s;
        texts.PensionStartAge = start;
        QVERIFY(apply(window, texts));
        GrowthConditions* panel = window->grpConditions;
        QCOMPARE(panel->lblPensionAt->text(), shown);
        // The accessible name is the text itself, so a reader hears the amount.
        QCOMPARE(panel->lblPensionAt->accessibleName(), shown);
        QVERIFY(panel->lblPensionAt->isVisible());
        // The choice between years and ages is enabled only once an age is set.
        QVERIFY(panel->cboTimes->isEnabled());
        QCOMPARE(panel->tblEvents->horizontalHeaderItem(0)->text(), u"時期（年目）"_s);
        // The list holds true for times read as ages, so findData picks that entry; the events
        // table's first head then follows.
        panel->cboTimes->setCurrentIndex(panel->cboTimes->findData(true));
        QCOMPARE(panel->tblEvents->horizontalHeaderItem(0)->text(), u"時期（歳）"_s);
        // Clearing the age turns the choice off and sets the head back to years.
        panel->txtAge->clear();
        QVERIFY(!panel->cboTimes->isEnabled());
        QCOMPARE(panel->tblEvents->horizontalHeaderItem(0)->text(), u"時期（年目）"_s);
    }

    // The tables of lines by keyboard alone: Tab reaches each table and its
    // buttons, Alt++ adds a line to the table in focus, Delete removes the
    // current one; a line out of range names its table and line.
    void lineTablesByKeyboard()
    {
        frmGrowth* window = open(workedPlan());
        // Keyboard shortcuts go only to the active window, so the test waits for activation as
        // well as exposure.
        QVERIFY(window && QTest::qWaitForWindowActive(window));
        GrowthConditions* panel = window->grpConditions;
        GrowthConditionTexts texts;
        texts.On = true;
        QVERIFY(apply(window, texts));
        const auto head = [panel](const char* name) {
            return panel->findChild<QToolButton*>(u"cmdSection"_s + QLatin1String(name));
        };
        // With nothing set, both sections start folded.
        QVERIFY(!head("Flows")->isChecked() && !head("Life")->isChecked());
        // This access key must reach the events table, opening its folded section on the way.
        QTest::keyClick(window, Qt::Key_7, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), panel->tblEvents);
        QVERIFY(head("Flows")->isChecked());
        QVERIFY(panel->tblEvents->isVisible());
        QCOMPARE(panel->tblEvents->rowCount(), 0);
        // Alt and + on the focused table adds one line; focus stays on it with the new line
        // current.
        QTest::keyClick(panel->tblEvents, Qt::Key_Plus, Qt::AltModifier);
        QCOMPARE(panel->tblEvents->rowCount(), 1);
        // Only the table in focus takes the line.
        QCOMPARE(panel->tblIncomes->rowCount(), 0);
        QCOMPARE(panel->tblSteps->rowCount(), 0);
        QCOMPARE(QApplication::focusWidget(), panel->tblEvents);
        QCOMPARE(panel->tblEvents->currentRow(), 0);
        QTest::keyClick(panel->tblEvents, Qt::Key_Plus, Qt::AltModifier);
        QCOMPARE(panel->tblEvents->rowCount(), 2);
        // Each cell says its line and head to a reader.
        QCOMPARE(panel->tblEvents->item(1, 1)->data(Qt::AccessibleDescriptionRole).toString(),
                 u"一時的な収支の2行目、金額（円）"_s);
        panel->tblEvents->item(0, 0)->setText(u"5"_s);
        panel->tblEvents->item(0, 1)->setText(u"500000"_s);
        // The texts keep both lines, the empty one too, as typed.
        QCOMPARE(window->ConditionTexts().Events.size(), 2);
        QCOMPARE(window->ConditionTexts().Events[0].At, u"5"_s);
        // A line left empty is no line: the conditions hold.
        QVERIFY(window->lblConditionError->isHidden());
        QVERIFY(heads(window->tblGrowth->model()).contains(u"イベント"_s));
        // 40,000 is beyond 32,767 years, so the message names the table, the line and the rule.
        panel->tblEvents->item(1, 0)->setText(u"40000"_s);
        QCOMPARE(window->lblConditionError->text(), u"一時的な収支の2行目：時期は0〜32767年の整数で入力してください"_s);
        panel->tblEvents->setFocus();
        panel->tblEvents->setCurrentCell(1, 0);
        // Delete removes the current line, the bad one, and its error goes with it.
        QTest::keyClick(panel->tblEvents, Qt::Key_Delete);
        QCOMPARE(panel->tblEvents->rowCount(), 1);
        QVERIFY(window->lblConditionError->isHidden());
        // Tab leaves the table for its buttons, then the next table.
        panel->tblEvents->setFocus();
        // Tab from the table goes to its add button, then its remove button, then the steps table.
        QTest::keyClick(panel->tblEvents, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), u"cmdAddEvents"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), u"cmdRemoveEvents"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), panel->tblSteps);
        // The buttons by Space.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->objectName(), u"cmdAddEvents"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(panel->tblEvents->rowCount(), 2);

        // A section that holds something set opens; emptied, it folds with the next plan.
        GrowthConditionTexts aged;
        aged.On = true;
        aged.Age = u"40"_s;
        QVERIFY(apply(window, aged));
        QVERIFY(head("Life")->isChecked() && panel->txtAge->isVisible());
        QVERIFY(!head("Flows")->isChecked());
        aged.Age.clear();
        // The age gone and a bonus set: Life folds and Flows opens again.
        aged.Bonus = u"10000"_s;
        QVERIFY(apply(window, aged));
        QVERIFY(!head("Life")->isChecked() && head("Flows")->isChecked());
    }

    // Every figure is a function of every condition: a condition set after
    // リスク gives exactly what a fresh view opened with the same conditions
    // gives, and while the new run is on its way no old band or chance stands.
    void laterConditionGivesFreshFigures_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("定額 50000") << u"WithdrawalYen"_s << u"50000"_s;
        QTest::newRow("定率 4") << u"WithdrawalPercent"_s << u"4"_s;
        QTest::newRow("取り崩す年数 10") << u"WithdrawalYears"_s << u"10"_s;
        QTest::newRow("初期投資額 1000000") << u"StartingSum"_s << u"1000000"_s;
        QTest::newRow("信託報酬 1") << u"Fee"_s << u"1"_s;
        QTest::newRow("据え置き 5") << u"HoldYears"_s << u"5"_s;
        QTest::newRow("目標額 2000000") << u"Target"_s << u"2000000"_s;
        QTest::newRow("確率 50") << u"Probability"_s << u"50"_s;
        QTest::newRow("取り崩せる額 20") << u"SpendYears"_s << u"20"_s;
        QTest::newRow("口座 課税") << u"Account"_s << u"taxable"_s;
        QTest::newRow("物価上昇率 2") << u"Inflation"_s << u"2"_s;
        QTest::newRow("今の価値 on") << u"TodaysMoney"_s << u"on"_s;
        QTest::newRow("今の価値 off again") << u"TodaysMoney"_s << u"off"_s;
        // An empty ν leaves the degrees of freedom to their default.
        QTest::newRow("裾の厚い分布, ν as it comes") << u"FatTails"_s << QString();
        QTest::newRow("裾の厚い分布 ν 3") << u"FatTails"_s << u"3"_s;
        // An empty crash leaves its percent and year to their defaults.
        QTest::newRow("暴落 as it comes") << u"Crash"_s << QString();
        QTest::newRow("暴落 50% in year 5") << u"Crash"_s << u"50"_s;
    }

    void laterConditionGivesFreshFigures()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        // Withdrawals of 50,000 a month from the worked plan: the money runs
        // out on some paths, so the chances and the bands of every phase count.
        GrowthConditionTexts risk;
        risk.On = true;
        risk.Risk = u"15"_s;
        risk.Inflation = u"2"_s;
        // For the row that turns today's money off, the first run must already have it on.
        if (field == u"TodaysMoney"_s && value == u"off"_s)
            risk.TodaysMoney = true;
        // later is the risk texts plus 30,000 yen of fixed withdrawals, and each data row then
        // changes one field on top of that.
        GrowthConditionTexts later = risk;
        later.Withdrawal = kc::WithdrawalKind::Fixed;
        later.WithdrawalYen = u"30000"_s;
        if (field == u"WithdrawalYen"_s)
            later.WithdrawalYen = value;
        else if (field == u"WithdrawalPercent"_s) {
            // Share is the kind that takes a percent instead of yen.
            later.Withdrawal = kc::WithdrawalKind::Share;
            later.WithdrawalPercent = value;
        } else if (field == u"WithdrawalYears"_s)
            later.WithdrawalYears = value;
        else if (field == u"StartingSum"_s)
            later.StartingSum = value;
        else if (field == u"Fee"_s)
            later.Fee = value;
        else if (field == u"HoldYears"_s)
            later.HoldYears = value;
        else if (field == u"Target"_s)
            later.Target = value;
        else if (field == u"Probability"_s)
            later.ProbabilityPercent = value.toInt();
        else if (field == u"SpendYears"_s)
            later.SpendYears = value;
        else if (field == u"Account"_s)
            later.AccountKind = kc::Account::Taxable;
        else if (field == u"Inflation"_s)
            later.Inflation = value;
        else if (field == u"TodaysMoney"_s)
            later.TodaysMoney = value == u"on"_s;
        else if (field == u"FatTails"_s) {
            later.Model = RiskKind::FatTails;
            later.Degrees = value;
        } else if (field == u"Crash"_s) {
            later.Model = RiskKind::Crash;
            later.CrashPercent = value;
            // A year is set only when a percent is, so the empty row leaves both to their
            // defaults.
            later.CrashYear = value.isEmpty() ? QString() : u"5"_s;
        }

        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        QVERIFY(apply(window, risk));
        // The first run is done and has bands, so there is something old that must not linger.
        QVERIFY(!window->chartGrowth->chartData().Bands.empty());
        // The spy is made before the change, so the new run's signal is caught.
        QSignalSpy shown(window, &frmGrowth::RiskShown);
        window->SetConditionTexts(later);
        // Not every change starts a run; when one is on its way, the old bands are gone and the
        // chance reads 計算中 until it ends.
        if (window->RiskRunning()) {
            // The run on its way: nothing of the earlier one stands.
            QVERIFY(window->chartGrowth->chartData().Bands.empty());
            QCOMPARE(window->lblReachChance->text(), u"計算中"_s);
            QVERIFY(shown.wait(10000));
        }
        const QStringList afterRisk = shownFigures(window);
        window->close();
        FormsFixture::flushDeletes();

        frmGrowth* fresh = open(workedPlan());
        QVERIFY(fresh);
        QVERIFY(apply(fresh, later));
        const QStringList direct = shownFigures(fresh);
        // The view that had risk first must show exactly what a fresh view opened with the later
        // texts shows.
        QCOMPARE(afterRisk.size(), direct.size());
        for (qsizetype i = 0; i < direct.size(); ++i)
            QCOMPARE(afterRisk[i], direct[i]);
    }

    // The market in force is stated with the figures: on screen, in their
    // tooltips, in copies, files and on paper; the simulation is the
    // core's of that market.
    void modelStatedEverywhere_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("market");
        // The int stands for a RiskKind and is cast back in the test; market is the name the
        // statement must give.
        QTest::newRow("normal") << int(RiskKind::Normal) << u"正規（対数正規）"_s;
        QTest::newRow("fat tails") << int(RiskKind::FatTails) << u"裾の厚い分布（自由度 5）"_s;
        // The crash falls in year 11, the first year of withdrawals after 10 years of saving.
        QTest::newRow("crash in the first year of withdrawals") << int(RiskKind::Crash) << u"暴落（11年目に30%下落）"_s;
    }

    void modelStatedEverywhere()
    {
        QFETCH(int, kind);
        QFETCH(QString, market);
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        GrowthConditionTexts texts = withdrawals();
        texts.Risk = u"15"_s;
        texts.Model = static_cast<RiskKind>(kind);
        QVERIFY(apply(window, texts));
        QVERIFY(window->Risk());

        kc::RiskInput input;
        input.Plan = workedPlan();
        input.VolatilityPercent = 15;
        // The simulation is given the life conditions the view read, so both run the same
        // withdrawals.
        input.Life = window->Life()->Conditions;
        if (kind == int(RiskKind::FatTails)) {
            input.Model = kc::RiskModel::FatTails;
            // 5 degrees of freedom, as the fat-tails name says when the degrees are left empty.
            input.Degrees = 5;
        }
        if (kind == int(RiskKind::Crash))
            input.CrashPercent = 30;
        const kc::RiskResult expected = kc::SimulateRisk(input);
        QCOMPARE(window->Risk()->Rows, expected.Rows);
        QCOMPARE(window->Risk()->Depleted, expected.Depleted);

        // The statement names the market, the model's version, the seed and the number of paths;
        // it must appear in the model line, in both tooltips, in the page and in the file's
        // conditions.
        const QString statement =
            u"モデル: %1・版 %2・乱数の種 20260401・試行 10,000"_s.arg(market).arg(kc::RiskModelVersion);
        QVERIFY2(window->lblModel->text().contains(statement), qPrintable(window->lblModel->text()));
        QVERIFY(window->lblReachChance->toolTip().contains(statement));
        QVERIFY(window->lblDepleted->toolTip().contains(statement));
        const QString file = QString::fromUtf8(window->CsvBytes());
        QVERIFY2(file.contains(u"条件,モデル,"_s), qPrintable(file.left(600)));
        // A copy carries the model as a tab-separated line.
        QVERIFY(window->SelectedText().contains(u"モデル\t"_s));
        QVERIFY(window->PageInput().model.contains(statement));
    }

    // The distributions on screen are the core's, and say their shape.
    void distributionsAreTheCores()
    {
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        GrowthConditionTexts texts = withdrawals();
        texts.Risk = u"15"_s;
        QVERIFY(apply(window, texts));
        kc::RiskInput input;
        input.Plan = workedPlan();
        input.VolatilityPercent = 15;
        // Again the view's own life conditions, so the histograms come from the same paths as the
        // view's.
        input.Life = window->Life()->Conditions;
        const kc::RiskResult expected = kc::SimulateRisk(input);
        QVERIFY(window->chartFinal->isVisible());
        QVERIFY(window->chartRunOut->isVisible());
        // The final balances' counts and the share below the first bar are the core's.
        QCOMPARE(window->chartFinal->histogram()->Counts, expected.FinalBalances.Counts);
        QCOMPARE(window->chartFinal->histogram()->Under, expected.FinalBalances.Under);
        // The run-out histogram counts paths by the year they empty, and its overflow counts the
        // paths that last.
        QCOMPARE(window->chartRunOut->histogram()->Counts, expected.RunOut.ByYear);
        QCOMPARE(window->chartRunOut->histogram()->Over, expected.RunOut.Lasting);
        QVERIFY(window->chartFinal->accessibleDescription().contains(
            u"中央値 %1円"_s.arg(grouped(expected.Rows.back().Percentiles[2].Yen))));
        QVERIFY2(window->chartRunOut->accessibleDescription().contains(
                     u"尽きるのは %1%"_s.arg(QString::number(expected.Depleted.Percent, 'f', 1))),
                 qPrintable(window->chartRunOut->accessibleDescription()));
        // The printed page carries both histograms.
        QCOMPARE(window->PageInput().histograms.size(), std::size_t(2));

        // Saving alone: the target is marked, and the share below it is the core's.
        GrowthConditionTexts saving;
        saving.On = true;
        saving.Risk = u"15"_s;
        saving.Target = u"1500000"_s;
        QVERIFY(apply(window, saving));
        // With no withdrawals, money cannot run out, so that chart is hidden.
        QVERIFY(window->chartRunOut->isHidden());
        QCOMPARE(window->chartFinal->histogram()->Target, std::optional<std::int64_t>(1500000));
        // The share below the target is 100 less the chance to reach it, to one decimal.
        QVERIFY(window->chartFinal->accessibleDescription().contains(u"目標額 1,500,000円 を下回るのは %1%"_s.arg(
            QString::number(100 - window->Risk()->ReachTarget.Percent, 'f', 1))));
        // Off again: nothing of them stands.
        window->SetConditionTexts(GrowthConditionTexts{});
        QVERIFY(window->chartFinal->isHidden());
    }

    // The first paths' bands come first, the chances still 計算中; the
    // whole run replaces them with exactly its own figures.
    void firstEstimateThenTheWholeRun()
    {
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        GrowthConditionTexts texts;
        texts.On = true;
        texts.Risk = u"15"_s;
        std::vector<kc::report::GrowthChartBand> estimated;
        QString chanceMeanwhile;
        QString barMeanwhile;
        // The slot captures the chart, the chance and the bar as they stand when the estimate
        // shows, before the whole run replaces them.
        connect(window, &frmGrowth::EstimateShown, window, [&] {
            estimated = window->chartGrowth->chartData().Bands;
            chanceMeanwhile = window->lblReachChance->text();
            barMeanwhile = window->barRisk->accessibleDescription();
        });
        QSignalSpy estimates(window, &frmGrowth::EstimateShown);
        QVERIFY(apply(window, texts));
        // Exactly one estimate precedes the whole run.
        QCOMPARE(estimates.size(), 1);
        kc::RiskInput input;
        input.Plan = workedPlan();
        input.VolatilityPercent = 15;
        input.Life = window->Life()->Conditions;
        // The core's estimate and its whole run on the same input, to compare against both
        // moments.
        const kc::RiskResult first = kc::EstimateRisk(input);
        const kc::RiskResult whole = kc::SimulateRisk(input);
        QCOMPARE(chanceMeanwhile, u"計算中"_s);
        // While only the estimate stands, the progress bar tells a reader how many paths it rests
        // on.
        QVERIFY2(barMeanwhile.contains(u"最初の1,000通りによる概算"_s), qPrintable(barMeanwhile));
        QVERIFY(window->barRisk->accessibleDescription().isEmpty());
        QCOMPARE(estimated.size(), first.Rows.size());
        QCOMPARE(estimated.back().Percentiles[2], first.Rows.back().Percentiles[2].Yen);
        // The estimate's median and the whole run's median differ, so the checks can tell which
        // one is on screen.
        QVERIFY(first.Rows.back().Percentiles[2] != whole.Rows.back().Percentiles[2]);
        // Once the whole run shows, no estimate is kept and the chart's median is the whole run's.
        QVERIFY(!window->Estimate());
        QCOMPARE(window->chartGrowth->chartData().Bands.back().Percentiles[2], whole.Rows.back().Percentiles[2].Yen);
        QCOMPARE(window->Risk()->Rows, whole.Rows);
    }

    // The headline figures' names follow the figures a condition changes.
    void headlineNamesFollowTheFigures()
    {
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        GrowthConditionTexts texts;
        texts.On = true;
        texts.Inflation = u"2"_s;
        texts.TodaysMoney = true;
        texts.StartingSum = u"100000"_s;
        // No risk is set, so no run starts and the figures are ready at once.
        window->SetConditionTexts(texts);
        for (QLabel* value : {window->lblPrincipal, window->lblGains, window->lblBalance}) {
            QVERIFY(!value->text().isEmpty());
            // Each figure's name ends with its text and says it is in today's money.
            QVERIFY2(value->accessibleName().endsWith(value->text()), qPrintable(value->accessibleName()));
            QVERIFY(value->accessibleName().contains(u"今の価値"_s));
        }
        // A reader typing in a field hears the new answer.
        QVERIFY(window->grpConditions->txtInflation->accessibleDescription().contains(window->lblBalance->text()));
        window->grpConditions->txtInflation->setText(u"3"_s);
        QVERIFY(window->grpConditions->txtInflation->accessibleDescription().contains(window->lblBalance->text()));
        window->SetConditionTexts({});
        // Off again, the name goes back to the nominal balance.
        QCOMPARE(window->lblBalance->accessibleName(), u"最終金額：1,552,823円"_s);
    }

    // A reader hears each field by its name with its unit, each list by its
    // label with its value, and a change of a list's value.
    void readerHearsNamesUnitsAndValues()
    {
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        // Checking the group turns the conditions on straight from the panel.
        window->grpConditions->setChecked(true);
        GrowthConditions* panel = window->grpConditions;
        auto* caption = panel->findChild<QLabel*>(u"lblWithdrawalYen"_s);
        QVERIFY(caption);
        // The caption and its field are heard by the same name.
        QCOMPARE(QAccessible::queryAccessibleInterface(caption)->text(QAccessible::Name),
                 QAccessible::queryAccessibleInterface(panel->txtWithdrawalYen)->text(QAccessible::Name));
        QVERIFY(QAccessible::queryAccessibleInterface(caption)->text(QAccessible::Name).contains(u"1回あたり"_s));
        // Withdrawals come as often as the installments: each month here.
        QVERIFY(QAccessible::queryAccessibleInterface(caption)->text(QAccessible::Name).contains(u"毎月"_s));
        QCOMPARE(panel->findChild<QLabel*>(u"lblWithdrawalYenUnit"_s)->text(), u"円（毎月）"_s);
        // Every field tells what it means, its unit and its range.
        for (const auto& [box, range] : {std::pair<QWidget*, QString>{panel->txtRisk, u"0〜100%"_s},
                                         {panel->txtFee, u"0〜100%"_s},
                                         {panel->txtWithdrawalPercent, u"0〜100%"_s},
                                         {panel->txtHoldYears, u"0〜32767年"_s},
                                         {panel->txtStartingSum, u"0円以上"_s},
                                         {panel->txtInflation, u"-100%より大きく100%以下"_s}})
            QVERIFY2(box->toolTip().contains(range), qPrintable(box->toolTip()));
        // Every focusable visible widget of the panel, other than the on/off box, has a tooltip.
        for (QWidget* field : panel->findChildren<QWidget*>())
            if (field->focusPolicy() != Qt::NoFocus && field != panel->chkConditions && field->isVisibleTo(panel))
                QVERIFY2(!field->toolTip().isEmpty(), qPrintable(field->objectName()));
        QVERIFY(QAccessible::queryAccessibleInterface(panel->findChild<QLabel*>(u"lblRisk"_s))
                    ->text(QAccessible::Name)
                    .contains(u"%"_s));

        // Each list is heard as its label followed by its value, and its accessible value is the
        // text shown.
        for (QComboBox* box : {panel->cboProbability, panel->cboWithdrawal, panel->cboAccount}) {
            QAccessibleInterface* list = QAccessible::queryAccessibleInterface(box);
            QCOMPARE(list->role(), QAccessible::ComboBox);
            QVERIFY2(list->text(QAccessible::Name).startsWith(box->accessibleName()),
                     qPrintable(list->text(QAccessible::Name)));
            QVERIFY(list->text(QAccessible::Name).endsWith(box->currentText()));
            QCOMPARE(list->text(QAccessible::Value), box->currentText());
        }
        // A change with the arrow keys changes the name a reader hears.
        panel->cboAccount->setFocus();
        // The down arrow moves the focused list to its second entry; the name a reader hears
        // follows.
        QTest::keyClick(panel->cboAccount, Qt::Key_Down);
        QCOMPARE(panel->cboAccount->currentIndex(), 1);
        QVERIFY(QAccessible::queryAccessibleInterface(panel->cboAccount)
                    ->text(QAccessible::Name)
                    .endsWith(panel->cboAccount->currentText()));
    }

    // The answer first: one sentence for each kind of answer, with and
    // without risk, in the words of a saver.
    void verdictAnswersThePlan_data()
    {
        QTest::addColumn<QString>("risk");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("withdrawalYen");
        QTest::addColumn<QString>("withdrawalYears");
        QTest::addColumn<QString>("says");
        // The large figures under the sentence, head and value; a value left
        // empty is a chance, checked against the figure below.
        QTest::addColumn<QStringList>("heads");
        QTest::addColumn<QStringList>("values");
        // An empty value that stands for a chance, compared against the figure below rather than a
        // literal.
        const QString chance;
        // 1,552,823 yen at 5 % less 50,000 a month: 33.3 months, so the 34th
        // withdrawal is the last (2 years 10 months).
        QTest::newRow("grows") << QString() << QString() << QString() << QString()
                               << u"積立終了時に 155万円になります（うち運用収益 35万円）。"_s
                               << QStringList{u"積立元本"_s, u"運用収益"_s, u"最終金額"_s}
                               << QStringList{u"1,200,000円"_s, u"352,823円"_s, u"1,552,823円"_s};
        const QStringList lifespan{u"資産寿命"_s, u"受取額の合計"_s, u"最後の残高"_s};
        QTest::newRow("runs out") << QString() << QString() << u"50000"_s << QString()
                                  << u"取り崩しを始めてから2年10か月で尽きます。"_s << lifespan
                                  << QStringList{u"2年10か月"_s, u"167万円"_s, u"0円"_s};
        QTest::newRow("runs out before the plan")
            << QString() << QString() << u"50000"_s << u"30"_s << u"30年の予定のうち2年10か月で尽きます。"_s << lifespan
            << QStringList{u"2年10か月"_s, u"167万円"_s, u"0円"_s};
        // 1,000 yen × 12 × 5 years = 60,000 yen received, and the money lasts.
        QTest::newRow("lasts") << QString() << QString() << u"1000"_s << u"5"_s
                               << u"5年の取り崩しの間、お金は尽きません（最後の残高 "_s << lifespan
                               << QStringList{QString(), u"60,000円"_s, QString()};
        // 50,000 a month lasts 2 years 10 months: beyond 2 planned years.
        QTest::newRow("outlasts the plan")
            << QString() << QString() << u"50000"_s << u"2"_s << u"2年の取り崩しの間、お金は尽きません（最後の残高 "_s
            << QStringList{u"取り崩しを続けた場合の資産寿命"_s, u"受取額の合計"_s, u"最後の残高"_s}
            << QStringList{u"2年10か月"_s, u"120万円"_s, QString()};
        // The core's reach time for 1,000,000 yen is 84 months, as the answers test checks.
        QTest::newRow("reaches") << QString() << u"1000000"_s << QString() << QString() << u"目標額 100万円に7年"_s
                                 << QStringList{u"1,000,000円に届くまで"_s, u"積立終了時の残高"_s, u"運用収益"_s}
                                 << QStringList{QString(), u"155万円"_s, u"35万円"_s};
        QTest::newRow("misses") << QString() << u"3000000"_s << QString() << QString()
                                << u"目標額 300万円には届きません（積立終了時 155万円）。"_s
                                << QStringList{u"3,000,000円に届くまで"_s, u"積立終了時の残高"_s, u"運用収益"_s}
                                << QStringList{u"届かない"_s, u"155万円"_s, u"35万円"_s};
        QTest::newRow("runs out, with risk")
            << u"15"_s << QString() << u"50000"_s << u"30"_s
            << u"30年の予定のうち2年10か月で尽きます（途中で尽きる確率 100%）。"_s
            << QStringList{u"資産寿命"_s, u"取り崩し中に尽きる確率（枯渇確率）"_s, u"最後の残高"_s}
            << QStringList{u"2年10か月"_s, chance, u"0円"_s};
        // The probability is left as it comes and the head names 90 %, so that is the probability
        // in use.
        QTest::newRow("reaches, with risk")
            << u"15"_s << u"2000000"_s << QString() << QString() << u"目標額 200万円に届く確率は "_s
            << QStringList{u"目標額 2,000,000円 に届く確率"_s, u"90%の確率で届く積立額"_s, u"積立終了時の残高"_s}
            << QStringList{chance, QString(), u"155万円"_s};
    }

    void verdictAnswersThePlan()
    {
        QFETCH(QString, risk);
        QFETCH(QString, target);
        QFETCH(QString, withdrawalYen);
        QFETCH(QString, withdrawalYears);
        QFETCH(QString, says);
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        // Before any condition, the answer speaks of the plan's 10 years.
        QCOMPARE(window->lblAnswer->text(), u"10年後に 155万円になります（うち運用収益 35万円）。"_s);
        GrowthConditionTexts texts;
        texts.On = true;
        texts.Risk = risk;
        texts.Target = target;
        if (!withdrawalYen.isEmpty()) {
            texts.Withdrawal = kc::WithdrawalKind::Fixed;
            texts.WithdrawalYen = withdrawalYen;
            texts.WithdrawalYears = withdrawalYears;
        }
        QVERIFY(apply(window, texts));
        QVERIFY2(window->lblAnswer->text().startsWith(says), qPrintable(window->lblAnswer->text()));
        if (!target.isEmpty() && !risk.isEmpty())
            QVERIFY(window->lblAnswer->text().contains(u"、90%の確率で届くには毎月 "_s));
        // The large figures are the answer's. Amounts read as the sentence
        // says them, exact in their tooltips; each agrees with its exact
        // figure below, where the view shows one.
        QFETCH(QStringList, heads);
        QFETCH(QStringList, values);
        const QLabel* shown[] = {window->lblPrincipal, window->lblGains, window->lblBalance};
        const char* headNames[] = {"lblPrincipalHead", "lblGainsHead", "lblBalanceHead"};
        // Each head that a large figure can carry is paired with the exact label below it; both
        // reach-time heads point to the same label.
        const std::pair<QString, QLabel*> below[] = {{u"資産寿命"_s, window->lblLifespan},
                                                     {u"取り崩し中に尽きる確率（枯渇確率）"_s, window->lblDepleted},
                                                     {u"受取額の合計"_s, window->lblReceivedTotal},
                                                     {u"最後の残高"_s, window->lblFinalBalance},
                                                     {u"90%の確率で届く積立額"_s, window->lblNeeded},
                                                     {u"目標額 2,000,000円 に届く確率"_s, window->lblReachChance},
                                                     {u"1,000,000円に届くまで"_s, window->lblReachTime},
                                                     {u"3,000,000円に届くまで"_s, window->lblReachTime}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(window->findChild<QLabel*>(QString::fromLatin1(headNames[i]))->text(), heads[i]);
            if (!values[i].isEmpty())
                QCOMPARE(shown[i]->text(), values[i]);
            QVERIFY(shown[i]->accessibleName().endsWith(shown[i]->text()));
            for (const auto& [head, figure] : below)
                if (head == heads[i]) {
                    // An amount's tooltip starts with 正確には and a space; the rest is the exact
                    // figure. Without a tooltip, the text is taken as exact.
                    const QString exact = shown[i]->toolTip().isEmpty()
                        ? shown[i]->text()
                        : shown[i]->toolTip().mid(QStringLiteral("正確には ").size());
                    // A chance shows as the figure below does; an amount
                    // is exact in its tooltip.
                    QVERIFY2(shown[i]->text() == figure->text() || exact == figure->text(),
                             qPrintable(shown[i]->text() + u" / "_s + exact + u" / "_s + figure->text()));
                }
        }
        // A reader hears the answer with the figures.
        QVERIFY(window->grpConditions->txtRisk->accessibleDescription().contains(window->lblAnswer->text()));
    }

    // A change while a simulation runs cancels it; only the last one is shown.
    void replacesARunningComputation()
    {
        std::atomic<int> runs{0};
        std::atomic<bool> firstCancelled{false};
        // The hook runs in the worker for each run. The first run spins until it is told to
        // cancel; runs++ returns the old count, so every later run goes on at once.
        GrowthRiskRunner::SetWorkerHook([&](kc::RiskProgress& progress) {
            if (runs++ > 0)
                return;
            // The first run waits for its replacement.
            while (!progress.Cancel)
                std::this_thread::yield();
            firstCancelled = true;
        });
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        QSignalSpy shown(window, &frmGrowth::RiskShown);
        GrowthConditionTexts texts;
        texts.On = true;
        texts.Risk = u"10"_s;
        window->SetConditionTexts(texts);
        // The run is pending: the chance reads 計算中 and the median cells hold an ellipsis.
        QVERIFY(window->RiskRunning());
        QCOMPARE(window->lblReachChance->text(), u"計算中"_s);
        QCOMPARE(cell(window->tblGrowth->model(), 0, u"中央値"_s), u"…"_s);
        // Longer than a moment: its progress shows.
        QTRY_VERIFY(window->barRisk->isVisible());

        // A new risk replaces the pending run: the first one must see Cancel set, and only the
        // second is shown.
        window->grpConditions->txtRisk->setText(u"15"_s);
        QVERIFY(shown.wait(10000));
        QVERIFY(firstCancelled);
        QVERIFY(window->barRisk->isHidden());
        QCOMPARE(window->Risk()->VolatilityPercent, 15.0);
        // Pending events are processed, so a late signal of the cancelled run would also be
        // counted.
        QCoreApplication::processEvents();
        QCOMPARE(shown.count(), 1);
        // Exactly two runs reached the hook, the cancelled one and its replacement.
        QCOMPARE(runs.load(), 2);
    }

    // Closing the view while a simulation runs ends it.
    void closingCancels()
    {
        std::atomic<bool> cancelled{false};
        // This hook never returns by itself: the run ends only when it is cancelled.
        GrowthRiskRunner::SetWorkerHook([&](kc::RiskProgress& progress) {
            while (!progress.Cancel)
                std::this_thread::yield();
            cancelled = true;
        });
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        GrowthConditionTexts texts;
        texts.On = true;
        texts.Risk = u"15"_s;
        window->SetConditionTexts(texts);
        QVERIFY(window->RiskRunning());
        window->close();
        // Closing and flushing deletes must have cancelled the run by the time the flag is read.
        FormsFixture::flushDeletes();
        QVERIFY(cancelled);
    }

    void copyAndCsvCarryColumnsAndConditions()
    {
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        GrowthConditionTexts texts = withdrawals();
        texts.Risk = u"15"_s;
        texts.AccountKind = kc::Account::Taxable;
        QVERIFY(apply(window, texts));

        const QStringList lines = QString::fromUtf8(window->CsvBytes().mid(3)).split(u"\r\n"_s);
        // The plan's words open the file, starting with a quote.
        QVERIFY(lines.first().startsWith(u"\"積立額"_s)); // the plan's words first
        // Every line as wide as the table's 14 columns.
        const QString fill(11, u',');
        QCOMPARE(lines.value(1), u"条件,リスク（年率）,15%"_s + fill);
        // 10,000通り holds a comma, so it is quoted.
        QVERIFY(lines.contains(u"条件,試行回数,\"10,000通り\""_s + fill));
        QVERIFY(lines.contains(u"条件,口座,課税口座"_s + fill));
        const qsizetype head =
            lines.indexOf(u"年,積立元本,運用収益,残高,5%,25%,中央値,75%,95%,平均,取り崩し額,税,受取額,税引後"_s);
        QVERIFY(head > 0);
        // Every line between the plan's words and the heads is a line of conditions.
        for (qsizetype i = 1; i < head; ++i)
            QVERIFY2(lines[i].startsWith(u"条件,"_s), qPrintable(lines[i]));
        // Eleven lines below the heads is row 10, year 11, whose 11th field is the withdrawal,
        // 600000 without grouping.
        QCOMPARE(lines[head + 11].section(u',', 0, 0), u"11"_s);
        QCOMPARE(lines[head + 11].section(u',', 10, 10), u"600000"_s);
        // After the heads come 13 rows and, after the last CRLF, one empty piece.
        QCOMPARE(lines.size(), head + 1 + 13 + 1); // a last empty field after the last CRLF

        QTableView* table = window->tblGrowth;
        // Copying row 10 with the focused table takes the conditions, the heads and that row.
        table->selectRow(10);
        table->setFocus();
        QTest::keySequence(table, QKeySequence::Copy);
        const QStringList copied = QGuiApplication::clipboard()->text().split(u'\n');
        // The conditions come first in the copy, tab-separated.
        QCOMPARE(copied.first(), u"条件\tリスク（年率）\t15%"_s);
        QVERIFY(copied.contains(u"条件\t試行回数\t10,000通り"_s));
        QVERIFY(copied.contains(QString(lines[head]).replace(u',', u'\t')));
        // The last line ends in a newline, so the piece before the empty one is the selected row.
        QCOMPARE(copied.at(copied.size() - 2).section(u'\t', 10, 10), u"600000"_s);
    }

    // Today's money: every amount deflated, and the heads say so.
    void todaysMoney()
    {
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        GrowthConditionTexts texts;
        texts.On = true;
        texts.Inflation = u"2"_s;
        QVERIFY(apply(window, texts));
        // Inflation alone adds a today's-money column at the end.
        QCOMPARE(heads(window->tblGrowth->model()).last(), u"今の価値"_s);
        // With today's money on, that column goes, and every amount head carries the suffix.
        texts.TodaysMoney = true;
        QVERIFY(apply(window, texts));
        kc::LifeConditions conditions;
        conditions.InflationPercent = 2;
        conditions.TodaysMoney = true;
        const kc::LifecycleResult expected = kc::BuildLifecycle(workedPlan(), conditions);
        const QAbstractItemModel* model = window->tblGrowth->model();
        QCOMPARE(heads(model),
                 (QStringList{u"年"_s, u"積立元本(今の価値)"_s, u"運用収益(今の価値)"_s, u"残高(今の価値)"_s}));
        // Row 9, the tenth year, in column 3, the balance, must be the core's deflated balance.
        QCOMPARE(model->index(9, 3).data().toString(), grouped(expected.Life.Rows[9].Balance));
        QCOMPARE(window->lblBalance->text(), grouped(expected.Life.Rows[9].Balance) + u"円"_s);
        QCOMPARE(window->findChild<QLabel*>(u"lblBalanceHead"_s)->text(), u"最終金額（今の価値）"_s);
        QVERIFY(window->CsvBytes().contains("残高(今の価値)"));
    }

    // The answers beside the figures are the core's, in years and months
    // (the balance after k months is 10000 × ((1 + r)^k − 1) ÷ r: 1,003,287
    // yen at 84 months, 1,503,821 at 117, 1,487,623 at 116).
    void answers_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("spendYears");
        QTest::addColumn<QString>("reachHead");
        QTest::addColumn<QString>("reach");
        // 84 months give exactly 7 years.
        QTest::newRow("1,000,000 yen in 7 years") << u"1000000"_s << u""_s << u"1,000,000円に届くまで"_s << u"7年"_s;
        // 117 months are 9 years 9 months.
        QTest::newRow("1,500,000 yen in 9 years 9 months")
            << u"1500000"_s << u""_s << u"1,500,000円に届くまで"_s << u"9年9か月"_s;
        QTest::newRow("5,000,000 yen never") << u"5000000"_s << u""_s << u"5,000,000円に届くまで"_s << u"届かない"_s;
        // No target: the reach figure is hidden and its head is empty.
        QTest::newRow("spend over 10 years") << u""_s << u"10"_s << QString() << QString();
    }

    void answers()
    {
        QFETCH(QString, target);
        QFETCH(QString, spendYears);
        QFETCH(QString, reachHead);
        QFETCH(QString, reach);
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        GrowthConditionTexts texts;
        texts.On = true;
        texts.Target = target;
        texts.SpendYears = spendYears;
        QVERIFY(apply(window, texts));
        kc::LifeConditions conditions;
        conditions.Target = target.toLongLong();
        conditions.SpendYears = spendYears.toInt();
        const kc::LifecycleResult expected = kc::BuildLifecycle(workedPlan(), conditions);
        QVERIFY(expected.ok());
        QCOMPARE(window->lblReachTime->isVisible(), !target.isEmpty());
        QCOMPARE(window->findChild<QLabel*>(u"lblReachTimeHead"_s)->text(), reachHead);
        QCOMPARE(window->lblReachTime->text(), reach);
        // Reached times are checked in months against the numbers the comment above gives.
        if (!target.isEmpty() && expected.Life.Reach.State == kc::TargetReach::Reached)
            QCOMPARE(expected.Life.Reach.Time.Years * 12 + expected.Life.Reach.Time.Months,
                     reach == u"7年"_s ? 84 : 117);
        // The spendable sum shows only when spending years are set, and its head names them.
        QCOMPARE(window->lblSpendable->isVisible(), !spendYears.isEmpty());
        if (!spendYears.isEmpty()) {
            QCOMPARE(window->lblSpendable->text(), u"毎月 %1円"_s.arg(grouped(expected.Life.Spendable)));
            QCOMPARE(window->findChild<QLabel*>(u"lblSpendableHead"_s)->text(), u"10年で取り崩せる額"_s);
        }
    }

    // Under risk in today's money the percentiles are deflated as the rows are.
    void riskInTodaysMoney()
    {
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        GrowthConditionTexts texts;
        texts.On = true;
        texts.Risk = u"15"_s;
        texts.Inflation = u"2"_s;
        texts.TodaysMoney = true;
        QVERIFY(apply(window, texts));
        QVERIFY(window->Risk());
        // The paths are simulated in today's money: the same as the nominal
        // paths' figure deflated by 1.02^10, to the rounding of a yen.
        QVERIFY(window->Risk()->TodaysMoney);
        const kc::RiskRow& last = window->Risk()->Rows.back();
        kc::RiskInput nominal;
        nominal.Plan = workedPlan();
        nominal.VolatilityPercent = 15;
        // The nominal run has the same 2 % inflation but not today's money, so its figures are in
        // the money of each year.
        nominal.Life = kc::LifeConditions{};
        nominal.Life->InflationPercent = 2;
        const kc::RiskResult nominalRisk = kc::SimulateRisk(nominal);
        // Ten years at 2 %: the nominal median times 1.02^-10, about 0.820, should equal the
        // median in today's money.
        const double deflated = static_cast<double>(nominalRisk.Rows.back().Percentiles[2].Yen) * std::pow(1.02, -10.0);
        // Within one yen, the rounding of each.
        QVERIFY2(std::fabs(static_cast<double>(last.Percentiles[2].Yen) - deflated) <= 1,
                 qPrintable(QString::number(last.Percentiles[2].Yen)));
        const QAbstractItemModel* model = window->tblGrowth->model();
        QCOMPARE(cell(model, 9, u"中央値(今の価値)"_s), grouped(last.Percentiles[2].Yen));
        QVERIFY(window->chartGrowth->chartData().TodaysMoney);
    }

    // Prices falling 89.3 % a year put the last balance at about 8·10^15
    // yen of today's money, just under 2^53: the upper percentiles leave the
    // whole yen a double holds and read 範囲外, nothing wraps.
    void fallingPricesLeaveTheRange()
    {
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        GrowthConditionTexts texts;
        texts.On = true;
        texts.Risk = u"50"_s;
        texts.Inflation = u"-89.3"_s;
        texts.TodaysMoney = true;
        QVERIFY(apply(window, texts));
        QVERIFY(window->Life());
        // The lifecycle still runs to its end without stopping early.
        QCOMPARE(window->Life()->End, kc::GrowthEnd::Complete);
        const QAbstractItemModel* model = window->tblGrowth->model();
        QVERIFY(model->rowCount() > 0);
        // Balances of paths never fall below zero: a negative one would have wrapped.
        const QStringList percentiles{u"5%"_s, u"25%"_s, u"中央値"_s, u"75%"_s, u"95%"_s, u"平均"_s};
        int beyond = 0;
        for (const QString& head : percentiles)
            for (int r = 0; r < model->rowCount(); ++r) {
                const QString text = cell(model, r, head + u"(今の価値)"_s);
                // Out-of-range cells are counted and left; every other cell must read as a whole
                // number of yen that is not negative.
                if (text == u"範囲外"_s) {
                    ++beyond;
                    continue;
                }
                bool number = false;
                // The commas are removed so that toLongLong can read the number; a cell it cannot
                // read fails as well.
                QVERIFY2(QString(text).remove(u',').toLongLong(&number) >= 0 && number, qPrintable(text));
            }
        // Some cell must be out of range, or the test has not reached the edge that it is about.
        QVERIFY(beyond > 0);
    }

    // What a plan file keeps: the texts as typed, and a signal when they change.
    void textsAsTyped()
    {
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        QSignalSpy changed(window, &frmGrowth::ConditionsChanged);
        GrowthConditionTexts texts = withdrawals();
        // Full-width digits, kept as typed in the texts and read as 15.
        texts.Risk = u"１５"_s;
        texts.Fee = u"0.5"_s;
        texts.Target = u"2000000"_s;
        texts.ProbabilityPercent = 95;
        texts.AccountKind = kc::Account::Nisa;
        texts.StartYear = u"2031"_s;
        texts.NisaFill = kc::FillOrder::GrowthFirst;
        texts.NisaTake = kc::TakeOrder::NisaFirst;
        QVERIFY(apply(window, texts));
        // One ConditionsChanged for the whole set of texts, not one per field.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(window->ConditionTexts(), texts);
        // Typing in a single field changes the texts again, and the model line follows at once.
        window->grpConditions->txtFee->setText(u"0.6"_s);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(window->ConditionTexts().Fee, u"0.6"_s);
        QVERIFY(window->lblModel->text().contains(u"信託報酬 0.6%"_s));
    }

    // Return in a field presses no button of the view (no save, no print,
    // no closing): it only ends the typing.
    void returnInAFieldPressesNothing()
    {
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        bool asked = false;
        // Records whether a save path was asked for; the empty string it returns stands in for the
        // path.
        frmGrowth::SetSavePathHook([&](const QString&) {
            asked = true;
            return QString();
        });
        GrowthConditionTexts texts;
        texts.On = true;
        window->SetConditionTexts(texts);
        QLineEdit* risk = window->grpConditions->txtRisk;
        risk->setFocus();
        QTest::keyClicks(risk, u"5"_s);
        // Both the main Return key and the keypad's Enter are tried.
        QTest::keyClick(risk, Qt::Key_Return);
        QTest::keyClick(risk, Qt::Key_Enter);
        QVERIFY(!asked);
        // The window stays open and no message comes up.
        QVERIFY(window->isVisible());
        QVERIFY(fx.messages.isEmpty());
        // Enter on a focused button presses it, as Space does.
        window->cmdCsv->setFocus();
        // Return on a focused button presses it, so the CSV button asks for a path.
        QTest::keyClick(window->cmdCsv, Qt::Key_Return);
        QVERIFY(asked);
        // The hook is cleared here, since cleanup clears only the worker hook.
        frmGrowth::SetSavePathHook({});
    }

    // Placeholders read as text, 4.5:1 against their field, on the light
    // palette and on a dark one set while the view is open.
    void placeholdersReadAsText()
    {
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        const QPalette light = QApplication::palette();
        // The light palette comes back when the test leaves, even when a QVERIFY fails and returns
        // early.
        const auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
        QPalette dark = light;
        // The dark colours are set for both active and inactive groups, the ones checked below.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            dark.setColor(group, QPalette::Window, QColor(0x35, 0x35, 0x35));
            dark.setColor(group, QPalette::WindowText, Qt::white);
            dark.setColor(group, QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
            dark.setColor(group, QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
        }
        const QList<QLineEdit*> boxes = window->grpConditions->findChildren<QLineEdit*>();
        QVERIFY(
            std::any_of(boxes.begin(), boxes.end(), [](QLineEdit* box) { return !box->placeholderText().isEmpty(); }));
        // Whole in their field: a placeholder cut short would read as another word.
        GrowthConditionTexts on;
        on.On = true;
        // Setting these fields opens their sections, so more boxes with placeholders become
        // visible for the width check.
        on.StartingSum = on.Risk = on.Fee = u"1"_s;
        on.Withdrawal = kc::WithdrawalKind::Fixed;
        on.Pension = on.Age = u"40"_s;
        window->SetConditionTexts(on);
        QCoreApplication::processEvents();
        int measured = 0;
        for (QLineEdit* box : boxes)
            if (!box->placeholderText().isEmpty() && box->isVisible()) {
                ++measured;
                QStyleOptionFrame option;
                option.initFrom(box);
                // The placeholder must fit the content area of its box with 4 pixels to spare.
                const QRect inside = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
                QVERIFY2(box->fontMetrics().horizontalAdvance(box->placeholderText()) <= inside.width() - 4,
                         qPrintable(box->objectName()));
            }
        // At least four boxes were measured, so an empty loop cannot pass.
        QVERIFY(measured >= 4);
        const auto readable = [&](const QString& palette) {
            QStringList faint;
            for (QLineEdit* box : boxes)
                for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
                    const QColor base = box->palette().color(group, QPalette::Base);
                    // The placeholder colour is laid over the base before the ratio is taken, so a
                    // translucent colour counts as it looks.
                    const QColor shown =
                        kc::testing::Over(box->palette().color(group, QPalette::PlaceholderText), base);
                    const double ratio = kc::testing::Contrast(shown, base);
                    if (ratio < 4.5)
                        faint << u"%1 (%2) %3 on %4: %5:1"_s
                                     .arg(box->objectName(), group == QPalette::Active ? u"active"_s : u"inactive"_s,
                                          shown.name(), base.name())
                                     .arg(ratio, 0, 'f', 2);
                }
            // An empty string when every box passes; otherwise one line that names each faint box,
            // its group, its colours and its ratio.
            return faint.isEmpty() ? QString() : palette + u": "_s + faint.join(u", "_s);
        };
        QCOMPARE(readable(u"light"_s), QString());
        QApplication::setPalette(dark);
        // The dark base must reach the boxes before the ratio is measured again.
        QCoreApplication::processEvents(); // the change reaches the widgets by posted events
        QCOMPARE(window->grpConditions->txtTarget->palette().color(QPalette::Base), QColor(0x2A, 0x2A, 0x2A));
        QCOMPARE(readable(u"dark"_s), QString());
    }

    // Tab walks the panel, then the comparison and the table; the buttons
    // follow the table.
    void tabWalksPanelTableButtons()
    {
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        GrowthConditionTexts texts = withdrawals();
        // No risk is set, so nothing is pending while the keys are pressed.
        window->SetConditionTexts(texts);
        window->grpConditions->chkConditions->setFocus();
        QStringList walked;
        // With no plan pinned, 比較から外す and the pins' table are skipped.
        for (int i = 0; i < 19; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        // Folded sections offer their heads only.
        const QStringList expected{u"cmdSectionSaving"_s,
                                   u"cmdSectionLife"_s,
                                   u"cmdSectionFlows"_s,
                                   u"cmdSectionWithdrawal"_s,
                                   u"cboWithdrawal"_s,
                                   u"txtWithdrawalYen"_s,
                                   u"txtWithdrawalYears"_s,
                                   u"txtSpendYears"_s,
                                   u"chkKeepsValue"_s,
                                   u"cmdSectionCosts"_s,
                                   u"cmdSectionIdeco"_s,
                                   u"cmdSectionRisk"_s,
                                   u"cmdPin"_s,
                                   u"tblGrowth"_s,
                                   u"cmdColumns"_s,
                                   u"cmdSavePlan"_s,
                                   u"cmdExport"_s,
                                   u"cmdCsv"_s,
                                   u"cmdPrint"_s};
        QCOMPARE(walked, expected);
    }
    // Each section of the conditions opens when something in it is set and
    // folds when nothing is; folded, its head says what it holds and its
    // conditions still hold; a folded field's access key opens its section.
    void sectionsFoldWhenUnused()
    {
        frmGrowth* window = open(workedPlan());
        QVERIFY(window && QTest::qWaitForWindowActive(window));
        GrowthConditions* conditions = window->grpConditions;
        const auto head = [conditions](const char* name) {
            return conditions->findChild<QToolButton*>(u"cmdSection"_s + QLatin1String(name));
        };
        GrowthConditionTexts texts;
        texts.On = true;
        QVERIFY(apply(window, texts));
        // Each of these four heads shows folded and takes Tab focus.
        for (const char* name : {"Saving", "Withdrawal", "Costs", "Risk"}) {
            QVERIFY2(head(name) && head(name)->isVisible() && !head(name)->isChecked(), name);
            QCOMPARE(head(name)->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        }
        QVERIFY(!conditions->txtRisk->isVisible());

        texts = withdrawals();
        texts.Fee = u"0.5"_s;
        QVERIFY(apply(window, texts));
        QVERIFY(head("Withdrawal")->isChecked() && conditions->txtWithdrawalYen->isVisible());
        QVERIFY(head("Costs")->isChecked() && conditions->txtFee->isVisible());
        QVERIFY(!head("Saving")->isChecked() && !head("Risk")->isChecked());

        // Alt+R takes focus to the risk field and opens its section.
        QTest::keyClick(window, Qt::Key_R, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), conditions->txtRisk);
        QVERIFY(head("Risk")->isChecked() && conditions->txtRisk->isVisible());

        const QString answer = window->lblAnswer->text();
        // Folding by hand hides the field, marks the head as holding something and leaves the
        // answer as it was.
        head("Withdrawal")->click();
        QVERIFY(!conditions->txtWithdrawalYen->isVisible());
        QCOMPARE(head("Withdrawal")->text(), u"取り崩し（設定あり）"_s);
        QCOMPARE(head("Withdrawal")->accessibleName(), u"取り崩し（設定あり）"_s);
        QCOMPARE(window->lblAnswer->text(), answer);
        head("Withdrawal")->setFocus();
        // Space on the head opens the section again, and the head drops its mark.
        QTest::keyClick(head("Withdrawal"), Qt::Key_Space);
        QVERIFY(conditions->txtWithdrawalYen->isVisible());
        QCOMPARE(head("Withdrawal")->text(), u"取り崩し"_s);

        // A plan that uses nothing folds every section again.
        texts = GrowthConditionTexts{};
        texts.On = true;
        QVERIFY(apply(window, texts));
        for (const char* name : {"Saving", "Withdrawal", "Costs", "Risk"})
            QVERIFY2(!head(name)->isChecked(), name);
    }

    // The table shows the columns that matter; the rest are a click away
    // and stay chosen while the conditions change; copies and files keep
    // every column.
    void columnsChosen()
    {
        frmGrowth* window = open(workedPlan());
        QVERIFY(window);
        GrowthConditionTexts texts = withdrawals();
        texts.Risk = u"15"_s;
        texts.AccountKind = kc::Account::Taxable;
        QVERIFY(apply(window, texts));
        QTableView* table = window->tblGrowth;
        const QAbstractItemModel* model = table->model();
        // The columns shown from the start: principal, balance, median, the outer percentiles, the
        // withdrawal and the amount received.
        for (const QString& shown :
             {u"積立元本"_s, u"残高"_s, u"中央値"_s, u"5%"_s, u"95%"_s, u"取り崩し額"_s, u"受取額"_s})
            QVERIFY2(!table->isColumnHidden(column(model, shown)), qPrintable(shown));
        // 年 is also hidden, next to the inner percentiles, the mean and both tax columns.
        for (const QString& hidden : {u"年"_s, u"25%"_s, u"75%"_s, u"平均"_s, u"税"_s, u"税引後"_s})
            QVERIFY2(table->isColumnHidden(column(model, hidden)), qPrintable(hidden));
        // Every head on one line, with its unit.
        for (int c = 1; c < model->columnCount(); ++c) {
            const QString h = model->headerData(c, Qt::Horizontal).toString();
            QVERIFY2(!h.contains(u'\n') && h.endsWith(u"円）"_s), qPrintable(h));
        }

        QStringList offered;
        // The hook sees the columns menu before it opens: it lists every action, turns on 平均 and
        // turns off 5%.
        window->SetColumnsMenuHook([&offered](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                offered << action->text();
                if (action->text() == u"平均"_s)
                    action->setChecked(true);
                if (action->text() == u"5%"_s)
                    action->setChecked(false);
            }
        });
        QVERIFY(window->cmdColumns->isEnabled());
        window->cmdColumns->click();
        // The menu offers the hidden columns, but not 年.
        QVERIFY(offered.contains(u"平均"_s) && offered.contains(u"税引後"_s) && !offered.contains(u"年"_s));
        QVERIFY(!table->isColumnHidden(column(model, u"平均"_s)));
        QVERIFY(table->isColumnHidden(column(model, u"5%"_s)));
        // A new withdrawal leaves the chosen columns as they were chosen.
        texts.WithdrawalYen = u"60000"_s;
        QVERIFY(apply(window, texts));
        QVERIFY(!table->isColumnHidden(column(model, u"平均"_s)));
        QVERIFY(table->isColumnHidden(column(model, u"5%"_s)));
        // The file keeps every column, the hidden ones too.
        const QString csv = QString::fromUtf8(window->CsvBytes());
        for (const QString& head : {u"5%"_s, u"25%"_s, u"税引後"_s, u"年"_s})
            QVERIFY2(csv.contains(head), qPrintable(head));
    }
};

// QTEST_MAIN creates the application and runs the slots; the .moc include builds the meta-object
// code for the Q_OBJECT class declared in this .cpp.
QTEST_MAIN(TestGrowthConditions)
#include "tst_growth_conditions.moc"
