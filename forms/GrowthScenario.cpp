// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GrowthScenario.h"

#include "GrowthTexts.h"
#include "Ideco.h"
#include "Numbers.h"
#include "TaxRules.h"

#include <cstring>

namespace kc::forms {

namespace {

QString years(std::int64_t halves)
{
    return report::YearText(halves);
}

// A figure not shown says nothing, also to a screen reader; copies, files
// and print carry a shown one with its details.
ScenarioFigure figureOf(const char* label, const QString& head, const QString& text, bool shown,
                        const QString& full = {}, const QString& detail = {})
{
    if (!shown)
        return ScenarioFigure{label, {}, {}, {}, {}, false};
    return ScenarioFigure{label, head, text, full.isEmpty() ? text : full, detail, true};
}

ScenarioLine lineOf(const QString& text, const QString& tip = {})
{
    return ScenarioLine{text, tip, !text.isEmpty()};
}

QList<words::ConditionItem> conditionItems(const GrowthSchedule& schedule, const GrowthSettings& settings,
                                           const std::optional<Lifecycle>& life, const std::optional<RiskResult>& risk)
{
    QList<words::ConditionItem> items;
    if (!life)
        return items;
    const LifeConditions& c = settings.Life;
    const RiskInput asked = RiskInputOf(schedule.Plan, settings);
    if (settings.VolatilityPercent > 0) {
        items.append(words::ConditionItem{words::VolatilityName(), words::PercentText(settings.VolatilityPercent)});
        items.append(words::ConditionItem{words::ModelName(), words::MarketText(asked)});
        items.append(words::ConditionItem{words::PathsName(), words::PathsText(risk ? risk->PathsUsed : asked.Paths)});
        items.append(words::ConditionItem{words::SeedName(), QString::number(asked.Seed)});
        items.append(
            words::ConditionItem{words::ProbabilityName(), words::ProbabilityText(settings.ProbabilityPercent)});
    }
    if (settings.Target)
        items.append(words::ConditionItem{words::TargetName(), report::YenText(*settings.Target)});
    if (c.StartingSum > 0)
        items.append(words::ConditionItem{words::StartingSumName(), report::YenText(c.StartingSum)});
    if (c.HoldYears > 0)
        items.append(words::ConditionItem{words::HoldName(), words::YearsCountText(c.HoldYears)});
    if (c.Withdrawal != WithdrawalKind::None) {
        const QString amount = c.Withdrawal == WithdrawalKind::Fixed
            ? words::YenPerPeriodText(c.WithdrawalYen, schedule.Plan.PerYear)
            : words::PercentText(c.WithdrawalPercent);
        items.append(words::ConditionItem{words::WithdrawalName(),
                                          words::WithdrawalKindText(c.Withdrawal) + QLatin1Char(' ') + amount});
        items.append(words::ConditionItem{words::WithdrawalYearsName(),
                                          c.WithdrawalYears > 0 ? words::YearsCountText(c.WithdrawalYears)
                                                                : words::UntilEmptyText()});
    }
    if (c.Withdrawal == WithdrawalKind::Fixed && (c.WithdrawalKeepsValue || c.InflationPercent != 0))
        items.append(words::ConditionItem{words::WithdrawalAmountName(),
                                          words::SpendingKindText(c.WithdrawalKeepsValue, c.InflationPercent)});
    if (c.SpendYears > 0)
        items.append(words::ConditionItem{words::SpendYearsName(), words::YearsCountText(c.SpendYears)});
    if (c.CurrentAge > 0)
        items.append(words::ConditionItem{words::AgeName(), words::AgeText(c.CurrentAge)});
    if (c.PensionYen > 0)
        items.append(words::ConditionItem{words::PensionName(), words::PensionText(c)});
    if (!c.Incomes.empty())
        items.append(words::ConditionItem{words::IncomeName(), words::IncomesText(c)});
    if (!c.Events.empty())
        items.append(words::ConditionItem{words::EventName(), words::EventsText(c)});
    if (!c.Steps.empty())
        items.append(words::ConditionItem{words::StepName(), words::StepsText(c)});
    if (c.BonusYen > 0)
        items.append(words::ConditionItem{words::BonusName(), words::BonusText(c)});
    if (c.FeePercent > 0)
        items.append(words::ConditionItem{words::FeeName(), words::PercentText(c.FeePercent)});
    if (c.AccountKind == Account::Nisa)
        items.append(words::ConditionItem{words::AccountName(), words::NisaAccountText(c)});
    else if (c.AccountKind != Account::Untaxed)
        items.append(words::ConditionItem{words::AccountName(), words::AccountText(c.AccountKind)});
    if (c.InflationPercent != 0)
        items.append(words::ConditionItem{words::InflationName(), words::PercentText(c.InflationPercent)});
    if (c.TodaysMoney || c.InflationPercent != 0)
        items.append(
            words::ConditionItem{words::MoneyName(), c.TodaysMoney ? words::TodaysMoneyText() : words::NominalText()});
    if (settings.Ideco) {
        const IdecoPlan& p = *settings.Ideco;
        items.append(words::ConditionItem{QStringLiteral("iDeCo"),
                                          QStringLiteral("%1・月%2・%3年・所得税率 %4%・%5")
                                              .arg(words::IdecoCategoryText(p.Category), report::YenText(p.Monthly))
                                              .arg(p.EndAge - p.StartAge)
                                              .arg(p.BandRatePercent)
                                              .arg(words::IdecoPayoutText(p.Payout))});
    }
    return items;
}

} // namespace

RiskInput RiskInputOf(const GrowthPlan& plan, const GrowthSettings& settings)
{
    RiskInput input;
    input.Plan = plan;
    if (!settings.On)
        return input;
    input.VolatilityPercent = settings.VolatilityPercent;
    // The paths follow the same life as the rows: starting sum, fee,
    // holding and withdrawals, in the money the rows are shown in; the
    // target is in that money too.
    input.Life = settings.Life;
    input.Target = settings.Target;
    switch (settings.Model) {
    case RiskKind::Normal: break;
    case RiskKind::FatTails:
        input.Model = RiskModel::FatTails;
        input.Degrees = settings.Degrees;
        break;
    case RiskKind::Crash:
        input.CrashPercent = settings.CrashPercent;
        input.CrashYear = settings.CrashYear;
        break;
    }
    return input;
}

QString GrowthPlanText(const GrowthPlan& plan)
{
    const QString installment = QString::fromStdString(GroupDigits(DoubleText(plan.Installment())));
    return QStringLiteral("積立額 %1円（年%2回）・年利 %3%・%4年")
        .arg(installment)
        .arg(plan.PerYear)
        .arg(QString::fromStdString(DoubleText(plan.YearlyPercent)))
        .arg(years(plan.YearHalves));
}

QString GrowthEndText(const GrowthSchedule& schedule)
{
    const std::size_t shown = schedule.Rows.size();
    const QString upTo =
        shown == 0 ? QString() : QStringLiteral("%1年目までを示します。").arg(years(schedule.Rows.back().YearHalves));
    switch (schedule.End) {
    case GrowthEnd::Complete: return {};
    case GrowthEnd::NoYears: return QStringLiteral("年数が0年以下のため、年ごとの推移はありません。");
    case GrowthEnd::NoPeriods: return QStringLiteral("年間の積立回数が0回のため、推移を計算できません。");
    case GrowthEnd::BeyondRange:
        if (shown == 0)
            return QStringLiteral("1年目から金額が扱える範囲を超えるため、推移を示せません。");
        return QStringLiteral("%1年目の金額が扱える範囲を超えるため、%2").arg(years(schedule.EndYearHalves), upTo);
    case GrowthEnd::NoResult:
        if (shown == 0)
            return QStringLiteral("この年利では金額が求まらないため、推移を示せません。");
        return QStringLiteral("%1年目はこの年利では金額が求まらないため、%2").arg(years(schedule.EndYearHalves), upTo);
    }
    return {};
}

QString HeadlineFigure::Tip() const
{
    return exact.isEmpty() || exact == text ? QString() : QStringLiteral("正確には %1").arg(exact);
}

const ScenarioFigure* GrowthScenario::Figure(const char* label) const
{
    for (const ScenarioFigure& f : figures)
        if (std::strcmp(f.label, label) == 0)
            return &f;
    return nullptr;
}

QString GrowthScenario::OwnOutcome(const QString& pinHead) const
{
    const std::pair<QString, const char*> outcomes[] = {
        {words::LifespanHead(), "lblLifespan"},         {words::ComparedDepletedHead(), "lblDepleted"},
        {words::ComparedReachHead(), "lblReachChance"}, {words::ReceivedTotalHead(), "lblReceivedTotal"},
        {words::TaxTotalHead(), "lblTaxTotal"},         {words::FinalBalanceHead(), "lblFinalBalance"},
    };
    for (const auto& [head, label] : outcomes)
        if (head == pinHead)
            if (const ScenarioFigure* f = Figure(label); f && f->shown)
                return f->full;
    return words::NoFigure();
}

std::vector<report::GrowthPageFigure> GrowthScenario::PaperFigures() const
{
    std::vector<report::GrowthPageFigure> paper;
    QStringList heads;
    for (const HeadlineFigure& h : headline) {
        heads << h.head;
        paper.push_back({h.head, h.exact.isEmpty() ? h.text : h.exact});
    }
    for (const ScenarioFigure& f : figures)
        if (f.shown && !heads.contains(f.head))
            paper.push_back({f.head, f.full});
    return paper;
}

QString GrowthScenario::PaperModel() const
{
    QStringList lines;
    for (const ScenarioLine* line : {&model, &nisa, &ideco})
        if (line->shown && !line->text.isEmpty())
            lines << line->text;
    if (!nisaRules.isEmpty())
        lines << nisaRules;
    return lines.join(QString());
}

QStringList GrowthScenario::PaperConditions() const
{
    QStringList lines;
    for (const words::ConditionItem& item : items)
        lines << item.name + u' ' + item.value;
    return lines;
}

// One function for the conditions' lines of a copy and a file, so that the
// lines other features add stay apart from them.
QList<QStringList> GrowthScenario::ConditionLines() const
{
    QList<QStringList> lines;
    for (const words::ConditionItem& item : items)
        lines << QStringList{words::ConditionsHead(), item.name, item.value};
    // NISA's rules with their source, and what did not fit, travel with the figures.
    if (!nisaRules.isEmpty()) {
        lines << QStringList{words::ConditionsHead(), words::AccountName(), nisaRules};
        lines << QStringList{words::ConditionsHead(), words::AccountName(), nisa.text};
    }
    // iDeCo's figures and what they assume.
    if (ideco.shown) {
        for (const char* label : {"lblIdecoSaved", "lblIdecoTax", "lblIdecoBenefit"})
            if (const ScenarioFigure* f = Figure(label); f && f->shown)
                lines << QStringList{words::ConditionsHead(), f->head, f->text};
        lines << QStringList{words::ConditionsHead(), QStringLiteral("iDeCo"), ideco.text};
    }
    return lines;
}

report::GrowthPictureTexts GrowthScenario::PictureTexts() const
{
    report::GrowthPictureTexts texts;
    texts.title = QStringLiteral("積立の推移");
    texts.lines << plan;
    if (!items.isEmpty())
        texts.lines << words::ConditionsLine(items);
    if (!answer.isEmpty())
        texts.lines << answer;
    texts.caveat = caveat;
    return texts;
}

QString GrowthScenario::Description() const
{
    QStringList said;
    if (!answer.isEmpty())
        said << answer;
    for (const ScenarioFigure& f : figures)
        if (f.shown && said.size() < 3)
            said << words::FigureName(f.head, f.text);
    said << words::FigureName(headline[2].head, headline[2].text);
    return words::ResultDescription(said);
}

GrowthScenario ScenarioOf(const GrowthSchedule& schedule, const GrowthSettings& settings,
                          const std::optional<Lifecycle>& life, const std::optional<RiskResult>& risk,
                          int savedModelVersion)
{
    GrowthScenario s;
    s.plan = GrowthPlanText(schedule.Plan);
    s.convention = QStringLiteral("積立ごとに「年利 ÷ 年間の積立回数」の利率で複利、積立は各期の末。"
                                  "金額は1円未満を最も近い円に丸めています。");
    s.end = GrowthEndText(schedule);

    const bool withRisk = settings.VolatilityPercent > 0;
    words::VerdictInput verdict;
    verdict.Schedule = &schedule;
    if (life) {
        verdict.Life = &*life;
        verdict.RiskPending = withRisk && !risk;
        if (withRisk && risk && risk->End == RiskEnd::Complete)
            verdict.Risk = &*risk;
        verdict.Target = settings.Target;
        verdict.ProbabilityPercent = settings.ProbabilityPercent;
    }
    s.answer = words::Verdict(verdict);
    s.caveat = withRisk && life ? words::ModelText(settings.VolatilityPercent) : words::FixedRateCaveat();

    const report::GrowthFigures today = report::FiguresOf(schedule);
    const char* const labels[] = {"lblReachChance",  "lblLossChance", "lblDepleted",    "lblNeeded",
                                  "lblPaths",        "lblLifespan",   "lblSpendable",   "lblReachTime",
                                  "lblFinalBalance", "lblAfterTax",   "lblTaxTotal",    "lblReceivedTotal",
                                  "lblIdecoSaved",   "lblIdecoTax",   "lblIdecoBenefit"};
    if (!life) {
        for (std::size_t i = 0; i < 3; ++i) {
            s.headline[i] = {today.heads[i], today.values[i], today.values[i]};
            s.saving.push_back({today.heads[i], today.values[i]});
        }
        for (const char* label : labels)
            s.figures.push_back(figureOf(label, {}, {}, false));
        return s;
    }

    const Lifecycle& l = *life;
    const LifeConditions& c = settings.Life;
    const auto shownHead = [&c](const QString& head) { return c.TodaysMoney ? words::TodaysMoneyHead(head) : head; };
    const LifeRow* savingEnd = SavingEnd(l);
    // The large figures are the answer's: the money's lifespan, a chance, the
    // installment needed, rounded as the sentence says them; exact in their
    // tooltips and in the figures below. Where the answer is the end of
    // saving, they are its three figures, exact, in the money of the rows.
    const QList<words::AnswerFigure> answer = words::AnswerFigures(verdict);
    const std::int64_t ends[] = {savingEnd ? savingEnd->Principal : 0, savingEnd ? savingEnd->Gains : 0,
                                 savingEnd ? savingEnd->Balance : 0};
    for (std::size_t i = 0; i < 3; ++i) {
        const QString end = savingEnd ? report::YenText(ends[i]) : words::NoFigure();
        s.saving.push_back({shownHead(today.heads[i]), end});
        if (static_cast<qsizetype>(i) < answer.size()) {
            const words::AnswerFigure& a = answer[static_cast<qsizetype>(i)];
            s.headline[i] = {a.head, a.text, a.exact};
        } else {
            s.headline[i] = {shownHead(today.heads[i]), end, end};
        }
    }

    const bool riskDone = withRisk && risk && risk->End == RiskEnd::Complete;
    const QString pending = withRisk && !risk ? words::Computing() : QString();
    const QString riskEnd = risk ? words::RiskFailureText(*risk) : QString();
    const auto riskValue = [&](const QString& done) { return riskDone ? done : pending.isEmpty() ? riskEnd : pending; };
    const std::int64_t target = settings.Target.value_or(savingEnd ? savingEnd->Balance : 0);
    // A chance shows its percent; its standard error, paths and seed are
    // details, in its tooltip and in what is copied, saved and printed,
    // with the model: the market, its version, the seed and the paths.
    const auto chance = [&](const char* label, const QString& head, const RiskChance RiskResult::*which, bool shown) {
        if (!riskDone)
            return figureOf(label, head, riskValue(QString()), shown);
        const RiskChance& p = (*risk).*which;
        return figureOf(label, head, words::ChanceShortText(p), shown, words::ChanceText(p),
                        words::ChanceDetailText(p, risk->PathsUsed, risk->Seed) + u'\n' + words::ModelStatement(*risk));
    };
    NeededInstallment needed;
    if (risk)
        for (const NeededInstallment& n : risk->Needed)
            if (n.ProbabilityPercent == settings.ProbabilityPercent)
                needed = n;
    const bool withdrawals = c.Withdrawal != WithdrawalKind::None;
    const bool laterPhases = withdrawals || c.HoldYears > 0;
    // NISA has a taxable part once something did not fit.
    const bool taxed = c.AccountKind == Account::Taxable || (c.AccountKind == Account::Nisa && l.NotFittedTotal > 0);
    // iDeCo beside the same money in NISA, under the start year's rules; nominal yen.
    const TaxRules idecoRules = RulesFor(PlanStartYear(c));
    std::optional<IdecoComparison> ideco;
    if (settings.Ideco)
        ideco = CompareIdecoWithNisa(*settings.Ideco, idecoRules);
    const bool idecoShown = ideco && ideco->ok();
    const auto idecoYen = [&](std::int64_t IdecoComparison::*which) {
        return idecoShown ? report::YenText((*ideco).*which) : QString();
    };

    s.figures = {
        chance("lblReachChance", words::ReachChanceHead(target), &RiskResult::ReachTarget, withRisk),
        chance("lblLossChance", words::LossChanceHead(), &RiskResult::BelowPaidIn, withRisk),
        chance("lblDepleted", words::DepletedHead(), &RiskResult::Depleted, withRisk && withdrawals),
        figureOf(
            "lblNeeded", words::NeededHead(settings.ProbabilityPercent),
            riskValue(needed.ProbabilityPercent ? words::NeededText(needed, schedule.Plan.PerYear) : words::NoFigure()),
            withRisk),
        figureOf("lblPaths", words::PathsHead(), riskValue(risk ? words::PathsText(risk->PathsUsed) : QString()),
                 riskDone && risk->PathsUsed < DefaultRiskPaths),
        figureOf("lblLifespan", words::LifespanHead(), words::LifespanText(l.Lasts),
                 c.Withdrawal == WithdrawalKind::Fixed),
        figureOf("lblSpendable", shownHead(words::SpendableHead(c.SpendYears)), words::SpendableText(l),
                 c.SpendYears > 0),
        figureOf("lblReachTime", words::ReachTimeHead(c.Target), words::ReachTimeText(l.Reach), c.Target > 0),
        figureOf("lblFinalBalance", shownHead(words::FinalBalanceHead()), report::YenText(l.FinalBalance), laterPhases),
        figureOf("lblAfterTax", shownHead(words::AfterTaxHead()), report::YenText(l.FinalAfterTax), taxed),
        figureOf("lblTaxTotal", shownHead(words::TaxTotalHead()), report::YenText(l.TotalTax), taxed && withdrawals),
        figureOf("lblReceivedTotal", shownHead(words::ReceivedTotalHead()), report::YenText(l.TotalReceived),
                 withdrawals),
        figureOf("lblIdecoSaved", words::IdecoSavedHead(), idecoYen(&IdecoComparison::TaxSavedPerYear), idecoShown),
        figureOf("lblIdecoTax", words::IdecoPayoutTaxHead(), idecoYen(&IdecoComparison::PayoutTax), idecoShown),
        figureOf("lblIdecoBenefit", words::IdecoBenefitHead(), idecoYen(&IdecoComparison::Benefit), idecoShown),
    };
    s.ideco = ScenarioLine{
        ideco ? words::IdecoText(*settings.Ideco, *ideco, idecoRules, c.TodaysMoney && c.InflationPercent != 0)
              : QString(),
        QString(), ideco.has_value()};

    if (l.Conditions.AccountKind == Account::Nisa)
        s.nisaRules = words::NisaRulesText(l.RulesYear);
    s.nisa = lineOf(words::NisaText(l, withRisk),
                    c.AccountKind == Account::Nisa ? words::NisaRulesText(l.RulesYear) : QString());
    QStringList model;
    if (withRisk)
        model << words::ModelText(settings.VolatilityPercent);
    if (riskDone)
        model << words::ModelStatement(*risk) + QStringLiteral("。");
    // Figures saved by another version of the model are not these.
    if (withRisk && savedModelVersion != 0 && savedModelVersion != RiskModelVersion)
        model << words::OtherVersionText(savedModelVersion);
    model << words::LifeEndText(l);
    if (c.FeePercent > 0)
        model << words::FeeRateText(schedule.Plan.YearlyPercent, c.FeePercent, schedule.Plan.PerYear, l.RatePerPeriod);
    s.model = lineOf(model.join(QString()));
    s.items = conditionItems(schedule, settings, life, risk);
    s.conditions = ScenarioLine{words::ConditionsLine(s.items), QString(), !s.items.isEmpty()};
    return s;
}

} // namespace kc::forms
