// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The words of the growth view's conditions, ranges and spending figures:
// every caption, head, message and sentence the window shows for them, in
// one place. The words the window shares with its printed pages stay in
// report/GrowthTexts.

#include "Ideco.h"
#include "Lifecycle.h"
#include "Risk.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kc::forms {

// リスクの型: the market the paths draw from, as the panel offers it.
enum class RiskKind { Normal, FatTails, Crash };

} // namespace kc::forms

namespace kc::forms::words {

// The fields of the conditions panel, in the order of the panel.
enum class Field {
    Risk,
    Target,
    Probability,
    StartingSum,
    HoldYears,
    Withdrawal,
    WithdrawalYen,
    WithdrawalPercent,
    WithdrawalYears,
    SpendYears,
    Fee,
    Account,
    Inflation,
    TodaysMoney,
    RiskModel,
    Degrees,
    CrashPercent,
    CrashYear,
    // A life's cash flows.
    CurrentAge,
    TimesByAge,
    Pension,
    PensionStartAge,
    PensionFollowsPrices,
    Incomes,
    Events,
    Steps,
    Bonus,
    BonusMonth1,
    BonusMonth2,
    KeepsValue,
    StartYear, // 開始年: whose NISA rules hold
    NisaFill,  // which NISA frame installments fill first
    NisaTake,  // which account withdrawals take from first
    IdecoCategory,
    IdecoMonthly,
    IdecoBand, // 所得税率 while contributing
    IdecoPayout,
    IdecoYears,
};

// The caption beside a field, with its access key (「リスク(&R)」).
QString Caption(Field field);
// The field's name as a message and a screen reader say it (「リスク（年率%）」).
QString FieldName(Field field);
// The unit after a field (「%」「円」「年」); empty where it has none.
QString Unit(Field field);
// What a field means, its unit and its range, for its tooltip; the
// withdrawal's interval is the plan's (`perYear` installments a year).
QString FieldTip(Field field, int perYear);
// The unit of the fixed withdrawal: per withdrawal, as often as the plan's installments.
QString WithdrawalYenUnit(int perYear);

QString ConditionsTitle(); // the panel's group title
QString WithdrawalKindText(WithdrawalKind kind);
QString AccountText(Account account);
QString ProbabilityText(int percent);
// 公的年金 at a start age: 「70歳から：213,000円（+42%）」.
QString PensionAtText(int startAge, std::int64_t monthlyAt65);
// The choice of how the lines' times are typed, and a bonus month's choice.
QString TimesText(bool byAge);
QString BonusMonthText(int month);
// The heads of the lines' tables, and how a table says one of its lines.
QStringList LineHeads(Field table, bool byAge);
QString LineName(Field table, int line);
// A line of a table that does not hold: 「その他の収入の2行目：…」.
QString LineError(Field table, int line, const QString& what);
QString FillOrderText(FillOrder order);
QString TakeOrderText(TakeOrder order);
// NISA as a condition says it: 「NISA（2026年の制度・つみたて投資枠から・特定口座から）」.
QString NisaAccountText(const LifeConditions& conditions);
QString IdecoCategoryText(IdecoCategory category);
QString IdecoPayoutText(IdecoPayout payout);
// iDeCo's figures beside the same money in NISA, and what they assume.
QString IdecoSavedHead();
QString IdecoPayoutTaxHead();
QString IdecoBenefitHead();
// With the view in today's money, the text says iDeCo's amounts are not.
QString IdecoText(const IdecoPlan& plan, const IdecoComparison& comparison, const TaxRules& rules,
                  bool todaysMoney = false);
// A contribution above its category's limit, naming the field and the limit.
QString IdecoAboveLimit(IdecoCategory category, std::int64_t limit, const TaxRules& rules);
QString IdecoFailureText(IdecoFailure failure);

// Messages of a field that does not hold: one line that names the field.
QString NotANumber(Field field);
QString OutOfRange(Field field, const QString& range);
QString LifeFailureText(LifeFailure failure);
// The field a core failure comes from.
Field FieldOf(LifeFailure failure);

// The year table's added columns.
enum class Column {
    Year,
    Age, // with 現在の年齢: copies and files carry it; the view shows it in the row's head
    Principal,
    Gains,
    Balance,
    Percentile5,
    Percentile25,
    Median,
    Percentile75,
    Percentile95,
    Mean,
    Withdrawn,
    Tax,
    Received,
    AfterTax,
    TodayValue,
    Income,
    Events,
    Shortfall,
    NisaBalance,    // NISA残高
    TaxableBalance, // 特定口座残高: what did not fit NISA, grown
    NotFitted,      // 枠外の額: this year's money that did not fit NISA
};
// A column's head on one line with its unit: 「残高（円）」「残高（今の価値・円）」.
QString ColumnHead(Column column, bool todaysMoney);
// A column's name as a choice of the columns shown says it.
QString ColumnChoiceName(Column column);
// The head on one line, for copies and files.
QString PlainColumnHead(Column column, bool todaysMoney);
// A time of the table: 「10」, 「2.5」, 「13年4か月」.
QString MonthsText(std::int64_t months);
// A row's time with the age beside it: 「10（45歳）」, and as a reader says it: 「10年目、45歳」.
QString MonthsAgeText(std::int64_t months, int age);
QString MonthsAgeSaid(std::int64_t months, int age);
QString AgeHead();        // 年齢
QString AgeText(int age); // 45歳
// A risk amount that left the 64-bit range, and a cell of no value yet.
QString BeyondText();
QString PendingText();

// Headline figures: heads and values; a figure as a screen reader says it.
QString FigureName(const QString& head, const QString& value);
// The figures a reader hears when they change: 「結果　」 and their names.
QString ResultDescription(const QStringList& figures);
QString NoFigure();
QString ReachChanceHead(std::int64_t target);
QString LossChanceHead();
QString DepletedHead();
QString ChanceText(const RiskChance& chance);
QString NeededHead(int probabilityPercent);
QString NeededText(const NeededInstallment& needed, int perYear);
QString LifespanHead();
QString LifespanText(const Lifespan& lasts);
QString SpendableHead(int years);
QString SpendableText(const Lifecycle& life);
QString ReachTimeHead(std::int64_t target);
QString ReachTimeText(const TargetReach& reach);
QString TaxTotalHead();
QString ReceivedTotalHead();
QString FinalBalanceHead();
QString AfterTaxHead();
QString PathsHead();
QString PathsText(int paths);
QString Computing();
QString RiskEndText(RiskEnd end);
// NISA: what did not fit and where it went, under which year's rules, and
// what the risk figures leave out; empty without NISA.
QString NisaText(const Lifecycle& life, bool risk);
// The NISA rules of a year as the figures use them, with their source and date.
QString NisaRulesText(int year);
// Heads of the saving figures in today's money.
QString TodaysMoneyHead(const QString& head);

// The sentence that states the model of the risk figures, and the one of
// the rate after the fee.
QString ModelText(double volatilityPercent);
// What figures without risk assume, for a picture that travels alone.
QString FixedRateCaveat();
// The market of a simulation in a few words: 「裾の厚い分布（自由度 5）」
// 「暴落（3年目に30%下落）」; and the whole statement that reproduces its
// figures: 「モデル: 裾の厚い分布（自由度 5）・版 2・乱数の種 20260401・試行 10,000」.
QString RiskKindText(RiskKind kind);
QString MarketText(const RiskResult& risk);
// The same of a simulation asked for, with its version: 「暴落（取り崩し1年目に30%下落）・版 2」.
QString MarketText(const RiskInput& input);
QString ModelStatement(const RiskResult& risk);
QString ModelName(); // 「モデル」
// A plan file saved with figures of another version of the model: which
// version made them then and which makes them now.
QString OtherVersionText(int savedVersion);
// Why a simulation has no figures, with the market's failure where it has one.
QString RiskFailureText(const RiskResult& risk);
// A pin's chance beside the plan's: 「+12.3 ポイント」 on screen, and in full
// 「比較: 目標額に届く確率 +12.3 ポイント（±0.4）」.
// The heads of the pins' chances, and why a pin has none.
QString ComparedReachHead();
QString ComparedDepletedHead();
QString NotComparedText();
QString NoRiskText();
QString DifferenceShortText(const RiskDifference& difference);
QString DifferenceText(const QString& head, const RiskDifference& difference);
QString FeeRateText(double yearlyPercent, double feePercent, int perYear, double ratePerPeriod);
// Why the rows of a life end early; empty when they are complete.
QString LifeEndText(const Lifecycle& life);

// The conditions in force, as (name, value) pairs for the line under the
// figures and the first lines of a file.
struct ConditionItem {
    QString name;
    QString value;
};
QString ConditionsLine(const QList<ConditionItem>& items);
QString ConditionsHead(); // first field of each condition line in a file
QString VolatilityName();
QString PathsName();
QString SeedName();
QString TargetName();
QString ProbabilityName();
QString StartingSumName();
QString HoldName();
QString WithdrawalName();
QString WithdrawalYearsName();
QString UntilEmptyText();
QString SpendYearsName();
QString FeeName();
QString AccountName();
QString InflationName();
QString MoneyName();
QString TodaysMoneyText();
QString NominalText();
QString PercentText(double percent);
QString YenPerPeriodText(std::int64_t yen, int perYear);
QString YearsCountText(int years);
QString AgeName();
QString WithdrawalAmountName(); // 取り崩し額
QString PensionName();
QString IncomeName();
QString EventName();
QString StepName();
QString BonusName();
// The spending's kind: 「今の価値で一定（物価上昇率 1.5%で毎年増額）」 or 「名目で一定」.
QString SpendingKindText(bool keepsValue, double inflationPercent);
// The lines of a life's cash flows as the conditions line says them.
QString IncomesText(const LifeConditions& c);
QString EventsText(const LifeConditions& c);
QString StepsText(const LifeConditions& c);
QString BonusText(const LifeConditions& c);
QString PensionText(const LifeConditions& c);

// The answer to the plan as set, in one sentence a saver reads first.
struct VerdictInput {
    const GrowthSchedule* Schedule = nullptr; // always given
    const Lifecycle* Life = nullptr;          // with conditions
    const RiskResult* Risk = nullptr;         // a complete simulation of these conditions
    bool RiskPending = false;                 // one is on its way
    std::optional<std::int64_t> Target;       // typed, in the money shown
    int ProbabilityPercent = 90;
};
QString Verdict(const VerdictInput& input);
// The few large figures that belong to that answer: what the sentence
// answers with, amounts rounded as it says them and exact in `exact`.
// Empty where the answer is the end of saving itself: those figures are
// the schedule's own, exact.
struct AnswerFigure {
    QString head;
    QString text;
    QString exact;
};
QList<AnswerFigure> AnswerFigures(const VerdictInput& input);
// An amount as a sentence says it: in 万円 from 100,000 yen, else in yen.
QString RoundYenText(std::int64_t yen);
// How often an installment or a withdrawal comes: 毎月, 3か月ごと …
QString IntervalText(int perYear);
// A chance as the figures show it, and its details (standard error, paths,
// seed) for its tooltip; copies, files and print keep ChanceText.
QString ChanceShortText(const RiskChance& chance);
QString ChanceDetailText(const RiskChance& chance, int paths, std::uint64_t seed);

// The progress of the simulation, for its bar's accessible name.
QString ProgressName();

} // namespace kc::forms::words
