// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GrowthPins.h"

#include "GrowthScenario.h"
#include "GrowthTexts.h"
#include "GrowthWords.h"
#include "Numbers.h"

#include <algorithm>
#include <cmath>

namespace kc::forms {

namespace {

QString years(std::int64_t halves)
{
    return report::YearText(halves);
}

} // namespace

QString PinNameOf(const planfile::PinnedPlan& pin, const GrowthSettingsRead& read, const GrowthPlan& own)
{
    const GrowthPlan& plan = pin.Plan;
    QStringList parts;
    if (plan.Installment() != own.Installment() || plan.PerYear != own.PerYear)
        parts
            << QStringLiteral("積立額 %1").arg(words::YenPerPeriodText(std::llround(plan.Installment()), plan.PerYear));
    if (plan.YearlyPercent != own.YearlyPercent)
        parts << QStringLiteral("年利 %1").arg(words::PercentText(plan.YearlyPercent));
    if (plan.YearHalves != own.YearHalves)
        parts << QStringLiteral("期間 %1年").arg(years(plan.YearHalves));
    if (read.ok() && read.Settings.On) {
        const GrowthSettings& s = read.Settings;
        const LifeConditions& c = s.Life;
        if (s.VolatilityPercent > 0)
            parts << QStringLiteral("リスク %1").arg(words::PercentText(s.VolatilityPercent));
        if (s.Target)
            parts << QStringLiteral("目標額 %1").arg(report::YenText(*s.Target));
        if (c.StartingSum > 0)
            parts << QStringLiteral("初期投資額 %1").arg(report::YenText(c.StartingSum));
        if (c.HoldYears > 0)
            parts << QStringLiteral("据え置き %1").arg(words::YearsCountText(c.HoldYears));
        if (c.Withdrawal == WithdrawalKind::Fixed)
            parts << QStringLiteral("定額 %1").arg(report::YenText(c.WithdrawalYen));
        if (c.Withdrawal == WithdrawalKind::Share)
            parts << QStringLiteral("定率 %1").arg(words::PercentText(c.WithdrawalPercent));
        if (c.Withdrawal != WithdrawalKind::None && c.WithdrawalYears > 0)
            parts << QStringLiteral("取り崩し %1").arg(words::YearsCountText(c.WithdrawalYears));
        if (c.FeePercent > 0)
            parts << QStringLiteral("信託報酬 %1").arg(words::PercentText(c.FeePercent));
        if (c.AccountKind != Account::Untaxed)
            parts << words::AccountText(c.AccountKind);
        if (c.InflationPercent != 0)
            parts << QStringLiteral("物価 %1").arg(words::PercentText(c.InflationPercent));
    }
    if (!parts.isEmpty())
        return parts.join(QStringLiteral("・"));
    return QStringLiteral("%1円・年%2回・%3%・%4年")
        .arg(QString::fromStdString(GroupDigits(DoubleText(plan.Installment()))))
        .arg(plan.PerYear)
        .arg(QString::fromStdString(DoubleText(plan.YearlyPercent)))
        .arg(years(plan.YearHalves));
}

PinsComparison PinsComparisonOf(const QList<planfile::PinnedPlan>& pins, const std::vector<GrowthSettingsRead>& reads,
                                const GrowthSettings& settings, const std::optional<Lifecycle>& viewLife,
                                const std::optional<RiskComparison>& comparison, const std::vector<int>& comparedPins,
                                bool comparing)
{
    PinsComparison comparedRows;
    // The outcomes the plan's own conditions make count.
    const LifeConditions& view = settings.Life;
    const bool risk = viewLife && settings.VolatilityPercent > 0;
    const bool withdrawals = viewLife && view.Withdrawal != WithdrawalKind::None;
    enum class Outcome { Lifespan, Depleted, Reach, Received, Tax, Final };
    std::vector<Outcome> outcomes;
    if (viewLife && view.Withdrawal == WithdrawalKind::Fixed)
        outcomes.push_back(Outcome::Lifespan);
    if (risk && withdrawals)
        outcomes.push_back(Outcome::Depleted);
    if (risk)
        outcomes.push_back(Outcome::Reach);
    if (withdrawals)
        outcomes.push_back(Outcome::Received);
    if (withdrawals && view.AccountKind == Account::Taxable)
        outcomes.push_back(Outcome::Tax);
    if (viewLife && (withdrawals || view.HoldYears > 0))
        outcomes.push_back(Outcome::Final);
    const auto headOf = [](Outcome o) {
        switch (o) {
        case Outcome::Lifespan: return words::LifespanHead();
        case Outcome::Depleted: return words::ComparedDepletedHead();
        case Outcome::Reach: return words::ComparedReachHead();
        case Outcome::Received: return words::ReceivedTotalHead();
        case Outcome::Tax: return words::TaxTotalHead();
        case Outcome::Final: return words::FinalBalanceHead();
        }
        return QString();
    };
    QStringList headers{QStringLiteral("名前"), QStringLiteral("積立元本"), QStringLiteral("運用収益"),
                        QStringLiteral("最終金額")};
    for (Outcome o : outcomes)
        headers << headOf(o);
    headers << QStringLiteral("計画");
    comparedRows.heads = headers;
    for (qsizetype i = 0; i < pins.size(); ++i) {
        const planfile::PinnedPlan& pin = pins[i];
        const GrowthSchedule schedule = BuildGrowth(pin.Plan);
        GrowthModel::PinColumn column;
        column.Head = pin.Name;
        QStringList figures;
        QString conditions;
        std::optional<Lifecycle> life;
        const GrowthSettingsRead& read = reads[static_cast<std::size_t>(i)];
        // A pin is shown in the money the view shows, deflated by the view's
        // inflation: real and nominal amounts never share the table or chart.
        const bool todaysMoney = settings.On && view.TodaysMoney && view.InflationPercent != 0;
        const bool own = read.ok() && read.Settings.On;
        if (own || todaysMoney) {
            LifeConditions money = own ? read.Settings.Life : LifeConditions{};
            money.TodaysMoney = todaysMoney;
            if (todaysMoney)
                money.InflationPercent = view.InflationPercent;
            LifecycleResult built = BuildLifecycle(pin.Plan, money);
            if (built.ok())
                life = std::move(built.Life);
        }
        if (own)
            conditions = QStringLiteral("（条件あり）");
        if (life) {
            for (const LifeRow& row : life->Rows)
                column.BalanceByMonths.emplace(row.Months, row.Balance);
            const LifeRow* savingEnd = SavingEnd(*life);
            const QString none = words::NoFigure();
            figures << (savingEnd ? report::YenText(savingEnd->Principal) : none)
                    << (savingEnd ? report::YenText(savingEnd->Gains) : none)
                    << (savingEnd ? report::YenText(savingEnd->Balance) : none);
        } else {
            for (const GrowthRow& row : schedule.Rows)
                column.BalanceByMonths.emplace(row.YearHalves * 6, row.Balance);
            const report::GrowthFigures shown = report::FiguresOf(schedule);
            figures << shown.values[0] << shown.values[1] << shown.values[2];
        }
        report::GrowthChartPin line;
        line.Name = column.Head;
        for (const auto& [months, balance] : column.BalanceByMonths)
            line.Balances.push_back(report::GrowthChartPoint{months, balance});
        std::sort(line.Balances.begin(), line.Balances.end(),
                  [](const auto& a, const auto& b) { return a.Months < b.Months; });
        comparedRows.lines.push_back(std::move(line));
        comparedRows.columns.append(column);
        const int r = static_cast<int>(i);
        PinRow row;
        row.name = pin.Name;
        // A cell: its text, what a reader hears (the value with its unit,
        // once), and the full text copies and pages carry.
        const auto put = [&row](const QString& text, const QString& said, const QString& full, const QString& tip) {
            row.cells.push_back(PinCell{text, said.isEmpty() ? text : said, full.isEmpty() ? text : full, tip});
        };
        const QString none = words::NoFigure();
        for (int k = 0; k < 3; ++k)
            put(figures.value(k), {}, {}, {});
        // The deterministic outcomes from the pin's own life; without
        // conditions, its schedule's life.
        std::optional<Lifecycle> outcomeLife = life;
        if (!outcomeLife) {
            LifecycleResult built = BuildLifecycle(pin.Plan, LifeConditions{});
            if (built.ok())
                outcomeLife = std::move(built.Life);
        }
        // The pin's simulation beside the plan's, where it was compared.
        const RiskResult* result = nullptr;
        const RiskPinDifference* difference = nullptr;
        if (comparison && comparison->End == RiskEnd::Complete)
            for (std::size_t k = 0; k < comparedPins.size(); ++k)
                if (comparedPins[k] == r && k + 1 < comparison->Results.size() && k < comparison->Pins.size()) {
                    result = &comparison->Results[k + 1];
                    difference = &comparison->Pins[k];
                }
        const auto chance = [&](const QString& head, const RiskChance& chance, const RiskDifference& diff,
                                bool applies) {
            if (comparing) {
                put(words::Computing(), {}, {}, {});
                return;
            }
            // A pin of no risk has no chances: its own schedule is certain.
            if (!result || !applies || result->VolatilityPercent <= 0) {
                put(none, {}, {}, !result ? words::NotComparedText() : applies ? words::NoRiskText() : QString());
                return;
            }
            if (result->End != RiskEnd::Complete) {
                put(none, {}, words::RiskFailureText(*result), words::RiskFailureText(*result));
                return;
            }
            const QString compared = words::DifferenceText(head, diff);
            put(QStringLiteral("%1（%2）").arg(words::ChanceShortText(chance), words::DifferenceShortText(diff)),
                QStringLiteral("%1、%2").arg(words::ChanceShortText(chance), compared),
                QStringLiteral("%1、%2").arg(words::ChanceText(chance), compared),
                QStringLiteral("%1\n%2\n%3")
                    .arg(words::ChanceDetailText(chance, result->PathsUsed, result->Seed), compared,
                         words::ModelStatement(*result)));
        };
        const LifeConditions* pc = outcomeLife ? &outcomeLife->Conditions : nullptr;
        const bool pinWithdraws = pc && pc->Withdrawal != WithdrawalKind::None;
        for (Outcome o : outcomes) {
            switch (o) {
            case Outcome::Lifespan:
                if (pc && pc->Withdrawal == WithdrawalKind::Fixed)
                    put(words::LifespanText(outcomeLife->Lasts), {}, {}, {});
                else
                    put(none, {}, {}, {});
                break;
            case Outcome::Depleted:
                chance(words::ComparedDepletedHead(), result ? result->Depleted : RiskChance{},
                       difference ? difference->Depleted : RiskDifference{}, pinWithdraws);
                break;
            case Outcome::Reach:
                chance(words::ComparedReachHead(), result ? result->ReachTarget : RiskChance{},
                       difference ? difference->ReachTarget : RiskDifference{}, true);
                break;
            case Outcome::Received:
                if (pinWithdraws)
                    put(report::YenText(outcomeLife->TotalReceived), {}, {}, {});
                else
                    put(none, {}, {}, {});
                break;
            case Outcome::Tax:
                if (pinWithdraws && pc->AccountKind == Account::Taxable)
                    put(report::YenText(outcomeLife->TotalTax), {}, {}, {});
                else
                    put(none, {}, {}, {});
                break;
            case Outcome::Final:
                if (outcomeLife)
                    put(report::YenText(outcomeLife->FinalBalance), {}, {}, {});
                else
                    put(none, {}, {}, {});
                break;
            }
        }
        row.plan = GrowthPlanText(pin.Plan) + conditions;
        comparedRows.rows.push_back(std::move(row));
    }
    return comparedRows;
}

} // namespace kc::forms
