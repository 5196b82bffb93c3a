// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the growth view says of a plan, without a window: the answer, its
// headline figures and the figures below them agree with each other and
// with what paper, copies and files carry.

#include "GrowthScenario.h"
#include "GrowthTexts.h"
#include "GrowthWords.h"
#include "Module1.h"

#include <QtTest>

using namespace kc;
using namespace kc::forms;

namespace {

GrowthPlan planOf(std::int64_t yenPerMonth, double yearlyRate, int years)
{
    CalcDataType data;
    data.Save = Currency::fromYen(yenPerMonth);
    data.PerYear = 12;
    data.Month = 1;
    data.Spread = yearlyRate;
    data.Year = static_cast<Int16>(years);
    return GrowthPlanOf(data);
}

// The settings as the panel reads them with its switch on, and their life.
struct Scenario {
    GrowthSchedule schedule;
    GrowthSettings settings;
    std::optional<Lifecycle> life;
};

Scenario withConditions(const GrowthPlan& plan, const GrowthSettings& settings)
{
    Scenario s{BuildGrowth(plan), settings, std::nullopt};
    s.settings.On = true;
    LifecycleResult built = BuildLifecycle(plan, s.settings.Life);
    if (built.ok())
        s.life = std::move(built.Life);
    return s;
}

GrowthScenario viewOf(const Scenario& s, const std::optional<RiskResult>& risk = std::nullopt)
{
    return ScenarioOf(s.schedule, s.settings, s.life, risk);
}

// What holds in every scenario: a headline figure that is also one of the
// figures below says the same exact text there; paper carries the headline
// exact first and every other shown figure once, in full.
void checkAgrees(const GrowthScenario& view)
{
    std::vector<report::GrowthPageFigure> expected;
    for (const HeadlineFigure& h : view.headline) {
        for (const ScenarioFigure& f : view.figures)
            if (f.shown && f.head == h.head)
                QCOMPARE(h.exact, f.full);
        expected.push_back({h.head, h.exact});
    }
    for (const ScenarioFigure& f : view.figures) {
        if (!f.shown) {
            QVERIFY(f.head.isEmpty() && f.text.isEmpty() && f.full.isEmpty() && f.detail.isEmpty());
            continue;
        }
        if (std::none_of(view.headline.begin(), view.headline.end(), [&f](const auto& h) { return h.head == f.head; }))
            expected.push_back({f.head, f.full});
    }
    const std::vector<report::GrowthPageFigure> paper = view.PaperFigures();
    QCOMPARE(paper.size(), expected.size());
    for (std::size_t i = 0; i < paper.size(); ++i) {
        QCOMPARE(paper[i].head, expected[i].head);
        QCOMPARE(paper[i].value, expected[i].value);
    }
    if (!view.answer.isEmpty())
        QVERIFY(view.Description().contains(view.answer));
}

QStringList heads(const std::vector<report::GrowthPageFigure>& figures)
{
    QStringList list;
    for (const auto& f : figures)
        list << f.head;
    return list;
}

} // namespace

class tst_growth_scenario : public QObject {
    Q_OBJECT

private slots:
    void planWithoutConditions();
    void withdrawalsThatRunOut();
    void targetUnderRisk_data();
    void targetUnderRisk();
    void nisaWithMoneyThatDidNotFit_data();
    void nisaWithMoneyThatDidNotFit();
};

// Off, and on with nothing set, the view says the schedule's end: the same
// three exact figures, which the pins are set beside.
void tst_growth_scenario::planWithoutConditions()
{
    const GrowthPlan plan = planOf(10000, 0.05, 10);
    const GrowthSchedule schedule = BuildGrowth(plan);
    const report::GrowthFigures figures = report::FiguresOf(schedule);
    const GrowthScenario off = ScenarioOf(schedule, GrowthSettings{}, std::nullopt, std::nullopt);
    const GrowthScenario empty = viewOf(withConditions(plan, GrowthSettings{}));
    for (const GrowthScenario* view : {&off, &empty}) {
        checkAgrees(*view);
        for (std::size_t i = 0; i < 3; ++i) {
            QCOMPARE(view->headline[i].head, figures.heads[i]);
            QCOMPARE(view->headline[i].text, figures.values[i]);
            QCOMPARE(view->headline[i].Tip(), QString());
            QCOMPARE(view->saving[i].head, figures.heads[i]);
            QCOMPARE(view->saving[i].value, figures.values[i]);
        }
        QVERIFY(std::none_of(view->figures.begin(), view->figures.end(), [](const auto& f) { return f.shown; }));
        QVERIFY(view->items.isEmpty());
        QVERIFY(view->ConditionLines().isEmpty());
        QVERIFY(!view->conditions.shown && !view->nisa.shown && !view->ideco.shown);
        QCOMPARE(view->OwnOutcome(words::FinalBalanceHead()), words::NoFigure());
        QCOMPARE(view->caveat, words::FixedRateCaveat());
        // The sentence rounds the balance the figure shows exactly.
        QVERIFY2(view->answer.contains(words::RoundYenText(schedule.Rows.back().Balance)), qPrintable(view->answer));
    }
    QCOMPARE(off.plan, QStringLiteral("積立額 10,000円（年12回）・年利 5%・10年"));
    QCOMPARE(off.PictureTexts().lines, (QStringList{off.plan, off.answer}));
    QCOMPARE(off.model.text, QString());
}

// A fixed withdrawal larger than the returns: the money's lifespan heads the
// figures, the final balance is nothing, and the pins' heads find the
// plan's own figures.
void tst_growth_scenario::withdrawalsThatRunOut()
{
    GrowthSettings settings;
    settings.Life.Withdrawal = WithdrawalKind::Fixed;
    settings.Life.WithdrawalYen = 50000;
    const Scenario s = withConditions(planOf(10000, 0.05, 10), settings);
    QVERIFY(s.life);
    QCOMPARE(s.life->Lasts.State, Lifespan::Empties);
    const GrowthScenario view = viewOf(s);
    checkAgrees(view);

    const QString lasts = words::LifespanText(s.life->Lasts);
    QCOMPARE(view.headline[0].head, words::LifespanHead());
    QCOMPARE(view.headline[0].text, lasts);
    QCOMPARE(view.Figure("lblLifespan")->text, lasts);
    QCOMPARE(view.headline[2].head, words::FinalBalanceHead());
    QCOMPARE(view.headline[2].exact, report::YenText(0));
    QCOMPARE(view.headline[1].exact, report::YenText(s.life->TotalReceived));
    QVERIFY(view.Figure("lblReceivedTotal")->shown);
    QVERIFY(!view.Figure("lblDepleted")->shown); // no risk, no chance
    QVERIFY2(view.answer.contains(QStringLiteral("尽きます")), qPrintable(view.answer));
    // Paper names the lifespan once, under the headline's head.
    QCOMPARE(heads(view.PaperFigures()).count(words::LifespanHead()), 1);
    QCOMPARE(view.OwnOutcome(words::LifespanHead()), lasts);
    QCOMPARE(view.OwnOutcome(words::FinalBalanceHead()), report::YenText(0));
    QCOMPARE(view.OwnOutcome(words::ComparedDepletedHead()), words::NoFigure());
    // The saving figures the pins are set beside stay the end of saving's.
    const LifeRow* savingEnd = nullptr;
    for (const LifeRow& row : s.life->Rows)
        if (row.Phase == LifePhase::Saving)
            savingEnd = &row;
    QVERIFY(savingEnd);
    QCOMPARE(view.saving[2].value, report::YenText(savingEnd->Balance));
    QVERIFY(view.conditions.shown);
    QVERIFY(view.conditions.text.contains(words::UntilEmptyText()));
}

void tst_growth_scenario::targetUnderRisk_data()
{
    QTest::addColumn<int>("state"); // 0 complete, 1 on its way, 2 failed

    QTest::newRow("complete -> chances with their details") << 0;
    QTest::newRow("on its way -> computing, no statement") << 1;
    QTest::newRow("failed -> its failure, no chance") << 2;
}

// A target with risk: a simulation filled by hand, as the runner would give it.
void tst_growth_scenario::targetUnderRisk()
{
    QFETCH(int, state);
    const std::int64_t target = 2000000;
    GrowthSettings settings;
    settings.VolatilityPercent = 15;
    settings.Target = target;
    settings.Life.Target = target;
    settings.ProbabilityPercent = 90;
    const Scenario s = withConditions(planOf(10000, 0.05, 10), settings);
    QVERIFY(s.life);

    RiskResult risk;
    risk.PathsUsed = DefaultRiskPaths;
    risk.VolatilityPercent = 15;
    risk.Seed = 20260401;
    risk.Target = target;
    risk.ReachTarget = {37.5, 0.48};
    risk.BelowPaidIn = {3.1, 0.17};
    risk.Needed[0] = {90, 15000, true};
    if (state == 2) {
        risk = RiskResult{};
        risk.End = RiskEnd::Cancelled;
    }
    const GrowthScenario view = viewOf(s, state == 1 ? std::nullopt : std::optional<RiskResult>(risk));
    checkAgrees(view);

    const ScenarioFigure* reach = view.Figure("lblReachChance");
    const ScenarioFigure* needed = view.Figure("lblNeeded");
    QVERIFY(reach->shown && needed->shown);
    QCOMPARE(reach->head, words::ReachChanceHead(target));
    QVERIFY(view.conditions.text.contains(QString::number(RiskInputOf(s.schedule.Plan, s.settings).Seed)));
    switch (state) {
    case 0:
        QCOMPARE(view.headline[0].head, reach->head);
        QCOMPARE(view.headline[0].text, words::ChanceShortText(risk.ReachTarget));
        QCOMPARE(reach->full, words::ChanceText(risk.ReachTarget));
        QVERIFY(reach->detail.contains(words::ModelStatement(risk)));
        QCOMPARE(view.headline[1].text, needed->text);
        QCOMPARE(needed->text, words::NeededText(risk.Needed[0], 12));
        QVERIFY2(view.answer.contains(report::YenText(15000)), qPrintable(view.answer));
        QVERIFY(view.model.text.contains(words::ModelStatement(risk)));
        QVERIFY(!view.Figure("lblPaths")->shown); // every path was used
        QCOMPARE(view.OwnOutcome(words::ComparedReachHead()), reach->full);
        break;
    case 1:
        QCOMPARE(view.headline[0].text, words::Computing());
        QCOMPARE(reach->text, words::Computing());
        QCOMPARE(needed->text, words::Computing());
        QVERIFY(view.answer.contains(QStringLiteral("確率を計算しています")));
        QVERIFY(!view.model.text.contains(QStringLiteral("乱数の種")));
        break;
    case 2:
        QCOMPARE(reach->text, words::RiskFailureText(risk));
        QVERIFY(view.headline[0].head != reach->head); // no chance answers the plan
        QVERIFY(!view.model.text.contains(QStringLiteral("乱数の種")));
        break;
    }
    QCOMPARE(view.caveat, words::ModelText(15));
}

void tst_growth_scenario::nisaWithMoneyThatDidNotFit_data()
{
    QTest::addColumn<qint64>("monthly");
    QTest::addColumn<bool>("overflows");

    QTest::newRow("10,000 a month -> all in NISA") << qint64{10000} << false;
    QTest::newRow("500,000 a month -> over the yearly cap") << qint64{500000} << true;
}

// NISA: what did not fit is taxed, said in its line, and travels with the
// rules into copies, files and paper.
void tst_growth_scenario::nisaWithMoneyThatDidNotFit()
{
    QFETCH(qint64, monthly);
    QFETCH(bool, overflows);
    GrowthSettings settings;
    settings.Life.AccountKind = Account::Nisa;
    const Scenario s = withConditions(planOf(monthly, 0.05, 10), settings);
    QVERIFY(s.life);
    QCOMPARE(s.life->NotFittedTotal > 0, overflows);
    const GrowthScenario view = viewOf(s);
    checkAgrees(view);

    const QString rules = words::NisaRulesText(s.life->RulesYear);
    QCOMPARE(view.nisaRules, rules);
    QCOMPARE(view.nisa.tip, rules);
    QCOMPARE(view.Figure("lblAfterTax")->shown, overflows);
    if (overflows)
        QCOMPARE(view.Figure("lblAfterTax")->full, report::YenText(s.life->FinalAfterTax));
    QCOMPARE(view.nisa.shown, !view.nisa.text.isEmpty());
    const QList<QStringList> lines = view.ConditionLines();
    const QString head = words::ConditionsHead();
    QVERIFY(lines.contains(QStringList({head, words::AccountName(), words::NisaAccountText(s.settings.Life)})));
    QVERIFY(lines.contains(QStringList({head, words::AccountName(), rules})));
    QVERIFY(lines.contains(QStringList({head, words::AccountName(), view.nisa.text})));
    QVERIFY(view.PaperModel().contains(rules));
    if (view.nisa.shown)
        QVERIFY(view.PaperModel().contains(view.nisa.text));
    if (overflows)
        QVERIFY2(view.nisa.shown, "the money that did not fit is told");
}

QTEST_APPLESS_MAIN(tst_growth_scenario)
#include "tst_growth_scenario.moc"
