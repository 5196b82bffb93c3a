// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GrowthWords.h"

#include "Conditions.h"
#include "GrowthTexts.h"
#include "Numbers.h"
#include "TaxRules.h"

#include <QLocale>

#include <cstdlib>

namespace kc::forms::words {

namespace {

// Formats a double through DoubleText so that ranges, percents and defaults in tooltips and
// messages all share one way of writing decimals.
QString number(double value)
{
    return QString::fromStdString(DoubleText(value));
}

// Writes an integer as IntegerText and then groups its digits with GroupDigits; PathsText uses it
// for the count of simulation paths.
QString grouped(std::int64_t amount)
{
    return QString::fromStdString(GroupDigits(IntegerText(amount)));
}

// Builds a span from whole years and leftover months, dropping whichever part is zero. (2, 0)
// gives 「2年」, (0, 5) gives 「5か月」 and (1, 3) gives 「1年3か月」. Months are tested first, so (0, 0)
// gives 「0年」 and never an empty string.
QString timeText(std::int64_t years, std::int64_t months)
{
    if (months == 0)
        return QStringLiteral("%1年").arg(years);
    if (years == 0)
        return QStringLiteral("%1か月").arg(months);
    return QStringLiteral("%1年%2か月").arg(years).arg(months);
}

} // namespace

// The captions of the panel's labels. The letter after & is the Qt keyboard accelerator, so each
// must stay distinct across the view; captions without & (自由度, 下落率, 暴落の年 and the NISA and iDeCo
// fields) take none. The return after the switch covers a value outside the listed enumerators and
// yields an empty caption.
QString Caption(Field field)
{
    switch (field) {
    case Field::Risk: return QStringLiteral("リスク(&R)");
    case Field::Target: return QStringLiteral("目標額(&T)");
    case Field::Probability: return QStringLiteral("目標額に届く確率(&Q)");
    case Field::StartingSum: return QStringLiteral("初期投資額(&I)");
    case Field::HoldYears: return QStringLiteral("据え置き(&H)");
    case Field::Withdrawal: return QStringLiteral("取り崩し(&W)");
    case Field::WithdrawalYen: return QStringLiteral("取り崩し額(&A)");
    case Field::WithdrawalPercent: return QStringLiteral("定率(&B)");
    case Field::WithdrawalYears: return QStringLiteral("取り崩す年数(&Y)");
    case Field::SpendYears: return QStringLiteral("取り崩せる額の年数(&D)");
    case Field::Fee: return QStringLiteral("信託報酬(&F)");
    case Field::Account: return QStringLiteral("口座(&K)");
    case Field::Inflation: return QStringLiteral("物価上昇率(&N)");
    case Field::TodaysMoney: return QStringLiteral("今の価値で表示(&V)");
    case Field::RiskModel: return QStringLiteral("リスクの型(&U)");
    case Field::Degrees: return QStringLiteral("自由度");
    case Field::CrashPercent: return QStringLiteral("下落率");
    case Field::CrashYear: return QStringLiteral("暴落の年");
    // Every letter is taken by the view already: the digits are left.
    case Field::CurrentAge: return QStringLiteral("現在の年齢(&1)");
    case Field::TimesByAge: return QStringLiteral("時期の入力(&0)");
    case Field::Pension: return QStringLiteral("公的年金(&2)");
    case Field::PensionStartAge: return QStringLiteral("受給開始年齢(&3)");
    case Field::PensionFollowsPrices: return QStringLiteral("年金を物価に連動(&4)");
    case Field::Incomes: return QStringLiteral("その他の収入(&6)");
    case Field::Events: return QStringLiteral("一時的な収支(&7)");
    case Field::Steps: return QStringLiteral("積立額の変更(&8)");
    case Field::Bonus: return QStringLiteral("ボーナス月の積立(&9)");
    case Field::BonusMonth1: return QStringLiteral("ボーナス月");
    case Field::BonusMonth2: return QStringLiteral("2回目");
    case Field::KeepsValue: return QStringLiteral("取り崩し額を今の価値で保つ(&5)");
    case Field::StartYear: return QStringLiteral("開始年(&Z)");
    case Field::NisaFill: return QStringLiteral("NISA の積立先");
    case Field::NisaTake: return QStringLiteral("取り崩す順");
    case Field::IdecoCategory: return QStringLiteral("区分");
    case Field::IdecoMonthly: return QStringLiteral("掛金（月額）");
    case Field::IdecoBand: return QStringLiteral("所得税率");
    case Field::IdecoPayout: return QStringLiteral("受け取り方");
    case Field::IdecoYears: return QStringLiteral("加入年数");
    }
    return {};
}

// The longer name of a field, usually with its unit in parentheses. It heads table lines through
// LineName and is the fallback of shortName in error sentences, so a change here shows up in both
// places.
QString FieldName(Field field)
{
    switch (field) {
    case Field::Risk: return QStringLiteral("リスク（年率%）");
    case Field::Target: return QStringLiteral("目標額（円）");
    case Field::Probability: return QStringLiteral("目標額に届く確率");
    case Field::StartingSum: return QStringLiteral("初期投資額（円）");
    case Field::HoldYears: return QStringLiteral("据え置き年数");
    case Field::Withdrawal: return QStringLiteral("取り崩し");
    case Field::WithdrawalYen: return QStringLiteral("定額の取り崩し（1回あたり円）");
    case Field::WithdrawalPercent: return QStringLiteral("定率の取り崩し（年%）");
    case Field::WithdrawalYears: return QStringLiteral("取り崩す年数（空欄は尽きるまで）");
    case Field::SpendYears: return QStringLiteral("取り崩せる額の年数");
    case Field::Fee: return QStringLiteral("信託報酬（年%）");
    case Field::Account: return QStringLiteral("口座");
    case Field::Inflation: return QStringLiteral("物価上昇率（年%）");
    case Field::TodaysMoney: return QStringLiteral("今の価値で表示");
    case Field::RiskModel: return QStringLiteral("リスクの型");
    case Field::Degrees: return QStringLiteral("裾の厚い分布の自由度");
    case Field::CrashPercent: return QStringLiteral("暴落の下落率（%）");
    case Field::CrashYear: return QStringLiteral("暴落の年（空欄は取り崩し1年目）");
    case Field::CurrentAge: return QStringLiteral("現在の年齢（歳）");
    case Field::TimesByAge: return QStringLiteral("時期の入力");
    case Field::Pension: return QStringLiteral("公的年金（65歳時の月額、今の価値・円）");
    case Field::PensionStartAge: return QStringLiteral("年金の受給開始年齢（歳）");
    case Field::PensionFollowsPrices: return QStringLiteral("年金を物価に連動");
    case Field::Incomes: return QStringLiteral("その他の収入");
    case Field::Events: return QStringLiteral("一時的な収支");
    case Field::Steps: return QStringLiteral("積立額の変更");
    case Field::Bonus: return QStringLiteral("ボーナス月の積立（円）");
    case Field::BonusMonth1: return QStringLiteral("ボーナス月（1回目）");
    case Field::BonusMonth2: return QStringLiteral("ボーナス月（2回目）");
    case Field::KeepsValue: return QStringLiteral("取り崩し額を今の価値で保つ");
    case Field::StartYear: return QStringLiteral("開始年（西暦、空欄は今年）");
    case Field::NisaFill: return QStringLiteral("NISA の積立先（先に埋める枠）");
    case Field::NisaTake: return QStringLiteral("取り崩す口座の順");
    case Field::IdecoCategory: return QStringLiteral("iDeCo の区分");
    case Field::IdecoMonthly: return QStringLiteral("iDeCo の掛金（月額・円）");
    case Field::IdecoBand: return QStringLiteral("iDeCo の所得税率");
    case Field::IdecoPayout: return QStringLiteral("iDeCo の受け取り方");
    case Field::IdecoYears: return QStringLiteral("iDeCo の加入年数");
    }
    return {};
}

// The unit written beside an input. Fields with no unit of their own, such as 口座, 取り崩し or the NISA
// and iDeCo choices, reach the default and get an empty string. 暴落の年 counts plan years from the
// start, hence 「年目」 rather than 「年」.
QString Unit(Field field)
{
    switch (field) {
    case Field::Risk:
    case Field::WithdrawalPercent:
    case Field::Fee:
    case Field::CrashPercent:
    case Field::Inflation: return QStringLiteral("%");
    case Field::Target:
    case Field::StartingSum:
    case Field::WithdrawalYen: return QStringLiteral("円");
    case Field::HoldYears:
    case Field::WithdrawalYears:
    case Field::SpendYears: return QStringLiteral("年");
    case Field::CrashYear: return QStringLiteral("年目");
    case Field::CurrentAge:
    case Field::PensionStartAge: return QStringLiteral("歳");
    case Field::Pension: return QStringLiteral("円（月額）");
    case Field::Bonus: return QStringLiteral("円");
    case Field::StartYear:
    case Field::IdecoYears: return QStringLiteral("年");
    case Field::IdecoMonthly: return QStringLiteral("円");
    default: return {};
    }
}

namespace {

// Looks up a condition's row by a linear scan of ConditionTable. An id with no row falls back to
// the table's first row, so the caller always gets a reference, but with that first row's range.
// The fallback needs the table to hold at least one row.
const ConditionDefinition& definition(Condition id)
{
    for (const ConditionDefinition& d : ConditionTable)
        if (d.Id == id)
            return d;
    return ConditionTable.front();
}

// A condition's range as its tooltip says it, read from the one table.
QString rangeText(Condition id)
{
    // Picks the unit word from the row's kind. Kinds with no word here yield an empty unit, and
    // the numbers then stand alone.
    const ConditionDefinition& d = definition(id);
    const QString unit = d.Unit == ConditionUnit::Percent ? QStringLiteral("%")
        : d.Unit == ConditionUnit::Yen                    ? QStringLiteral("円")
        : d.Unit == ConditionUnit::Years                  ? QStringLiteral("年")
        : d.Unit == ConditionUnit::Age                    ? QStringLiteral("歳")
        : d.Unit == ConditionUnit::Month                  ? QStringLiteral("月")
                                                          : QString();
    // The branches are tried in order. An open upper end wins over the inclusion flags, and an
    // exclusive lower end is tested before an exclusive upper end, so a row with both ends
    // exclusive reads as 「more than Min and at most Max」. A row with Min 0, Max 100, both ends
    // included and unit Percent gives 「0〜100%」. A row with no upper limit and Min 0 in yen gives
    // 「0円以上」.
    if (d.Max == NoLimit)
        return QStringLiteral("%1%2以上").arg(number(d.Min), unit);
    if (!d.MinIncluded)
        return QStringLiteral("%1%3より大きく%2%3以下").arg(number(d.Min), number(d.Max), unit);
    if (!d.MaxIncluded)
        return QStringLiteral("%1%3以上%2%3未満").arg(number(d.Min), number(d.Max), unit);
    return QStringLiteral("%1〜%2%3").arg(number(d.Min), number(d.Max), unit);
}

} // namespace

// The tooltips of the inputs. Every stated range comes from rangeText and every stated default
// from DefinitionOf, so a tooltip cannot drift from the limits in the condition table. `perYear`
// only affects the withdrawal fields, whose wording names the saving interval through
// IntervalText.
QString FieldTip(Field field, int perYear)
{
    switch (field) {
    case Field::Risk:
        return QStringLiteral("年ごとの利回りのばらつき（年率の標準偏差）。%1。空欄ならリスクを考えません。")
            .arg(rangeText(Condition::Risk));
    case Field::Target:
        return QStringLiteral("届かせたい金額。%1。空欄なら積立終了時の最終金額を目標にします。")
            .arg(rangeText(Condition::Target));
    case Field::Probability: return QStringLiteral("目標額に届く確率。この確率で届くのに必要な積立額を示します。");
    case Field::StartingSum:
        return QStringLiteral("初めに一度に入れる金額。%1。").arg(rangeText(Condition::StartingSum));
    case Field::HoldYears:
        return QStringLiteral("積立を終えてから取り崩すまで、積み立てずに運用する年数。%1の整数。")
            .arg(rangeText(Condition::HoldYears));
    case Field::Withdrawal:
        return QStringLiteral("積立のあとに取り崩すかどうかと、その方法。定額は%1同じ金額、定率は残高の一定割合。")
            .arg(IntervalText(perYear));
    case Field::WithdrawalYen:
        return QStringLiteral("積立と同じ間隔（%1）で取り崩す1回あたりの金額。%2。")
            .arg(IntervalText(perYear), rangeText(Condition::WithdrawalYen));
    case Field::WithdrawalPercent:
        return QStringLiteral("1年に取り崩す残高の割合。%1。").arg(rangeText(Condition::WithdrawalPercent));
    case Field::WithdrawalYears:
        return QStringLiteral("取り崩す年数。%1の整数。空欄ならお金が尽きるまで。")
            .arg(rangeText(Condition::WithdrawalYears));
    case Field::SpendYears:
        return QStringLiteral("この年数で使い切るときに%1取り崩せる額を求めます。%2の整数。")
            .arg(IntervalText(perYear), rangeText(Condition::SpendYears));
    case Field::Fee:
        return QStringLiteral("投資信託の運用にかかる年率の費用。利回りから差し引きます。%1。")
            .arg(rangeText(Condition::Fee));
    case Field::Account:
        return QStringLiteral("税金を考えない、NISA（年間の投資枠と生涯の枠の範囲で非課税。入らない分は特定口座で"
                              "運用し、取り崩すときに利益に20.315%）、課税口座（取り崩すときに利益に20.315%）。");
    case Field::Inflation: return QStringLiteral("毎年の物価の上がり方。%1。").arg(rangeText(Condition::Inflation));
    case Field::TodaysMoney: return QStringLiteral("金額を物価上昇率で割り引き、今のお金の価値で示します。");
    case Field::RiskModel:
        return QStringLiteral("ばらつきの型。正規（対数正規）、同じリスクで大きな値動きが起きやすい裾の厚い分布、"
                              "または正規に加えて一度の暴落。");
    case Field::Degrees:
        return QStringLiteral("裾の厚い分布（t分布）の自由度。小さいほど大きな値動きが起きやすくなります。"
                              "%1。空欄なら%2。")
            .arg(rangeText(Condition::Degrees), number(DefinitionOf(Condition::Degrees).Default));
    case Field::CrashPercent:
        return QStringLiteral("暴落の年の初めに残高が下がる割合。%1。空欄なら%2%。")
            .arg(rangeText(Condition::CrashPercent), number(DefinitionOf(Condition::CrashPercent).Default));
    case Field::CrashYear:
        return QStringLiteral("暴落が起きる年（積立開始から数えて何年目か）。%1の整数。"
                              "空欄か0なら取り崩し1年目（取り崩しがなければ積立の最後の年）。")
            .arg(rangeText(Condition::CrashYear));
    case Field::CurrentAge:
        return QStringLiteral("計画を始めるときの年齢。%1。入れると各年を年齢でも示し、公的年金を計算します。")
            .arg(rangeText(Condition::CurrentAge));
    case Field::TimesByAge:
        return QStringLiteral("収入・収支・積立額の変更の時期を、計画の始まりからの年目で入れるか、年齢で入れるか。");
    case Field::Pension:
        return QStringLiteral(
                   "65歳で受け取り始めるときの公的年金の月額（今の価値）。%1。ねんきん定期便の見込額を入れます。"
                   "現在の年齢が必要です。")
            .arg(rangeText(Condition::Pension));
    case Field::PensionStartAge:
        // The rates are kept per mille per month, so dividing by 10.0 gives the percent the
        // sentence shows. PensionRules.From names when the rules begin.
        return QStringLiteral("年金を受け取り始める年齢。%1。65歳より前は1か月ごとに%2%減り、後は%3%増えます"
                              "（%4以降の制度）。")
            .arg(rangeText(Condition::PensionStartAge))
            .arg(number(PensionRules.EarlyPerMille / 10.0), number(PensionRules.LatePerMille / 10.0),
                 QString::fromLatin1(PensionRules.From));
    case Field::PensionFollowsPrices:
        return QStringLiteral("年金額が物価上昇率に合わせて毎年増えるとします。外すと、今の金額のまま変わりません。");
    case Field::Incomes:
        return QStringLiteral("仕事や家賃などの月々の収入。開始から終了の前年まで（終了が空欄なら続く）。金額は%1。")
            .arg(rangeText(Condition::Income));
    case Field::Events:
        return QStringLiteral(
                   "退職金や相続（受取）、住宅の頭金（支払）など一度きりの収支。その年の終わりに入出金します。"
                   "金額は%1。")
            .arg(rangeText(Condition::Event));
    case Field::Steps:
        return QStringLiteral("その年から積立額を変えます（0で積立をやめます）。金額は1回あたり%1。")
            .arg(rangeText(Condition::Step));
    case Field::Bonus:
        return QStringLiteral("ボーナス月に積立に加えて入れる金額。%1。").arg(rangeText(Condition::Bonus));
    case Field::BonusMonth1:
    case Field::BonusMonth2: return QStringLiteral("ボーナスを積み立てる月。なしなら入れません。");
    case Field::KeepsValue:
        return QStringLiteral("定額の取り崩し額を物価上昇率に合わせて毎年増やし、今の価値で一定に保ちます。");
    case Field::StartYear:
        return QStringLiteral("計画を始める年（1月から）。この年の NISA と iDeCo の制度で全期間を計算します。%1の整数。"
                              "空欄なら今年。")
            .arg(rangeText(Condition::StartYear));
    case Field::NisaFill:
        return QStringLiteral("毎回の積立を先に入れる枠。初期投資額と一時的な収入は成長投資枠にだけ入ります。");
    case Field::NisaTake:
        return QStringLiteral("取り崩すとき先に売る口座。特定口座の利益には20.315%の税がかかります。");
    case Field::IdecoCategory: return QStringLiteral("iDeCo の加入者の区分。区分ごとに掛金の上限が違います。");
    case Field::IdecoMonthly:
        return QStringLiteral(
            "iDeCo に毎月出す掛金。空欄なら iDeCo を考えません。上限は区分と開始年の制度によります。");
    case Field::IdecoBand:
        return QStringLiteral(
            "掛けている間の所得税の税率（課税所得の区分）。掛金はこの税率と住民税10%の分だけ税を減らします。");
    case Field::IdecoPayout:
        return QStringLiteral("60歳からの受け取り方。一時金は退職所得控除のあと半分に課税、年金は10年間、"
                              "受給中の所得税率5%として計算します。");
    case Field::IdecoYears:
        return QStringLiteral("掛金を払う年数。%1の整数。現在の年齢があれば今から数え、空欄なら60歳まで"
                              "（60歳以上なら掛けられる年齢まで）。年齢がなければ60歳までの年数で、空欄なら20年。")
            .arg(rangeText(Condition::IdecoYears));
    }
    return {};
}

// Months away from the normal start age decide the change: negative months take the early rate and
// positive ones the late rate, each per mille per month. A start two years before the normal age
// gives months = −24 and perMille = −24 × EarlyPerMille, shown as its absolute value ÷ 10 with
// 「−」. A start exactly at the normal age gives 0, and the parenthesis is left out. The amount
// itself comes from PensionAt with the same month count.
QString PensionAtText(int startAge, std::int64_t monthlyAt65)
{
    const std::int64_t months = static_cast<std::int64_t>(startAge - PensionRules.NormalAge) * 12;
    // The cast to int multiplies in int, which is enough for the age range the failure checks
    // allow.
    const int perMille = months < 0 ? static_cast<int>(months) * PensionRules.EarlyPerMille
                                    : static_cast<int>(months) * PensionRules.LatePerMille;
    const QString change = perMille == 0
        ? QString()
        : QStringLiteral("（%1%2%）")
              .arg(perMille > 0 ? QStringLiteral("+") : QStringLiteral("−"), number(std::abs(perMille) / 10.0));
    return QStringLiteral("%1歳から：%2%3").arg(startAge).arg(report::YenText(PensionAt(monthlyAt65, months)), change);
}

// The time unit of the line tables' first columns, chosen by whether times are entered as ages or
// as plan years.
QString TimesText(bool byAge)
{
    return byAge ? QStringLiteral("歳") : QStringLiteral("年目（計画の始まりから）");
}

// Month 0 stands for no bonus month and reads 「なし」. Any other value is written as that month.
QString BonusMonthText(int month)
{
    return month == 0 ? QStringLiteral("なし") : QStringLiteral("%1月").arg(month);
}

// Column heads for the three line tables. The time columns follow `byAge`, and any other field
// returns an empty list, so callers get no heads for a non-table field.
QStringList LineHeads(Field table, bool byAge)
{
    const QString time = byAge ? QStringLiteral("歳") : QStringLiteral("年目");
    switch (table) {
    case Field::Incomes:
        return {QStringLiteral("開始（%1）").arg(time), QStringLiteral("終了（%1）").arg(time),
                QStringLiteral("月額（円）"), QStringLiteral("物価に連動")};
    case Field::Events:
        return {QStringLiteral("時期（%1）").arg(time), QStringLiteral("金額（円）"), QStringLiteral("受取")};
    case Field::Steps: return {QStringLiteral("時期（%1）").arg(time), QStringLiteral("積立額（円・1回）")};
    default: return {};
    }
}

QString LineName(Field table, int line)
{
    return QStringLiteral("%1の%2行目").arg(FieldName(table)).arg(line + 1);
}

// Prefixes a line's message with the line's name so the reader knows which row of which table
// failed.
QString LineError(Field table, int line, const QString& what)
{
    return LineName(table, line) + QStringLiteral("：") + what;
}

// The unit of the fixed withdrawal, naming how often it is taken: with 12 per year it reads
// 「円（毎月）」.
QString WithdrawalYenUnit(int perYear)
{
    return QStringLiteral("円（%1）").arg(IntervalText(perYear));
}

// The caption of the conditions group, with its own accelerator letter J apart from the fields'
// letters.
QString ConditionsTitle()
{
    return QStringLiteral("条件(&J)");
}

// The return after each switch in these name functions covers a value outside the listed
// enumerators.
QString WithdrawalKindText(WithdrawalKind kind)
{
    switch (kind) {
    case WithdrawalKind::None: return QStringLiteral("なし");
    case WithdrawalKind::Fixed: return QStringLiteral("定額");
    case WithdrawalKind::Share: return QStringLiteral("定率");
    }
    return {};
}

QString AccountText(Account account)
{
    switch (account) {
    case Account::Untaxed: return QStringLiteral("税金を考えない");
    case Account::Nisa: return QStringLiteral("NISA");
    case Account::Taxable: return QStringLiteral("課税口座");
    }
    return {};
}

// Only TsumitateFirst reads as the つみたて box first. Any other order reads as the growth box first.
QString FillOrderText(FillOrder order)
{
    return order == FillOrder::TsumitateFirst ? QStringLiteral("つみたて投資枠から") : QStringLiteral("成長投資枠から");
}

// Only TaxableFirst reads as the taxable account first. Any other order reads as NISA first.
QString TakeOrderText(TakeOrder order)
{
    return order == TakeOrder::TaxableFirst ? QStringLiteral("特定口座から") : QStringLiteral("NISA から");
}

// Names NISA with the year of the rules in force at the plan's start, then how contributions fill
// the boxes and which account is sold first.
QString NisaAccountText(const LifeConditions& conditions)
{
    return QStringLiteral("NISA（%1・%2・%3）")
        .arg(QString::fromStdString(RulesYearText(RulesFor(PlanStartYear(conditions)))),
             FillOrderText(conditions.NisaFill), TakeOrderText(conditions.NisaTake));
}

QString IdecoCategoryText(IdecoCategory category)
{
    switch (category) {
    case IdecoCategory::SelfEmployed: return QStringLiteral("自営業者");
    case IdecoCategory::EmployeeNoCompanyPlan: return QStringLiteral("会社員（企業年金なし）");
    case IdecoCategory::EmployeeDcOnly: return QStringLiteral("会社員（企業型DCのみ）");
    case IdecoCategory::EmployeeDb: return QStringLiteral("会社員（DB等あり）・公務員");
    case IdecoCategory::DependentSpouse: return QStringLiteral("専業主婦（夫）");
    }
    return {};
}

// Anything other than LumpSum reads as a pension.
QString IdecoPayoutText(IdecoPayout payout)
{
    return payout == IdecoPayout::LumpSum ? QStringLiteral("一時金") : QStringLiteral("年金");
}

QString IdecoSavedHead()
{
    return QStringLiteral("iDeCo の節税額（年間）");
}

QString IdecoPayoutTaxHead()
{
    return QStringLiteral("iDeCo 受け取り時の税");
}

QString IdecoBenefitHead()
{
    return QStringLiteral("iDeCo と NISA の差");
}

namespace {

// The source of the row of `rule` in force in the rules' year, as the figures say it.
QString sourceText(Rule rule, int index, const TaxRules& rules)
{
    const RuleRow* found = nullptr;
    for (const RuleRow& row : RuleTable())
        if (row.Id == rule && row.Index == index && row.From <= RuleDate{rules.Year, 1, 1} &&
            (!found || found->From < row.From))
            found = &row;
    if (!found)
        return {};
    return QStringLiteral("出典：%1（%2）")
        .arg(QString::fromUtf8(found->Source->Title), QString::fromUtf8(found->Source->Dated));
}

} // namespace

// On a failed comparison only the failure and the rules' year are said. Otherwise the full
// sentence is built. The sign of Benefit picks 「多く」 or 「少なく」 while its absolute value is written,
// so a negative difference never shows a minus and a zero one reads as 0 more. The monthly limit's
// source comes from sourceText with the category as the row's index.
QString IdecoText(const IdecoPlan& plan, const IdecoComparison& c, const TaxRules& rules, bool todaysMoney)
{
    // iDeCo's amounts are the yen of their own years: the table's are not.
    const QString money =
        todaysMoney ? QStringLiteral("iDeCo の金額は今の価値に直さず、その年の円で示しています。") : QString();
    const QString rulesYear = QString::fromStdString(RulesYearText(rules));
    if (!c.ok())
        return QStringLiteral("iDeCo：%1（%2）。").arg(IdecoFailureText(c.Failure), rulesYear);
    const QString sign = c.Benefit >= 0 ? QStringLiteral("多く") : QStringLiteral("少なく");
    // The single-value arg calls must come first. The multi-argument arg fills the lowest markers
    // still left, so after %1 and %2 are filled, its eleven strings land on %3 through %13 in
    // order.
    return QStringLiteral("iDeCo（%1、%2年、%3で受け取り、%4）：掛金の合計 %5、節税額の合計 %6、受け取り %7（税 %8）。"
                          "同じお金を NISA で運用した受け取り %9 より %10%11なります。"
                          "節税額は運用せず、所得がこの税率の区分にとどまるものとして数えています。"
                          "掛金の上限 %12。%13。")
               .arg(IdecoCategoryText(plan.Category))
               .arg(c.YearsJoined)
               .arg(IdecoPayoutText(plan.Payout), rulesYear, report::YenText(c.Contributed),
                    report::YenText(c.TaxSavedTotal), report::YenText(c.IdecoReceived), report::YenText(c.PayoutTax),
                    report::YenText(c.NisaReceived), report::YenText(c.Benefit < 0 ? -c.Benefit : c.Benefit), sign,
                    report::YenText(c.MonthlyLimit),
                    sourceText(Rule::IdecoMonthly, static_cast<int>(plan.Category), rules)) +
        money;
}

// The error shown when the monthly contribution exceeds the category's limit, naming the category,
// the limit and the rules' year the limit belongs to.
QString IdecoAboveLimit(IdecoCategory category, std::int64_t limit, const TaxRules& rules)
{
    return QStringLiteral("掛金（月額）は区分「%1」の上限 %2（%3）以下で入力してください")
        .arg(IdecoCategoryText(category), report::YenText(limit), QString::fromStdString(RulesYearText(rules)));
}

// None gives an empty text, so callers can test for a failure with isEmpty. The five failures
// about ages, years and payout timing share one sentence.
QString IdecoFailureText(IdecoFailure failure)
{
    switch (failure) {
    case IdecoFailure::None: return {};
    case IdecoFailure::ContributionNegative: return QStringLiteral("掛金が0円未満です");
    case IdecoFailure::AboveLimit: return QStringLiteral("掛金が区分の上限を超えています");
    case IdecoFailure::AgesOutOfRange:
    case IdecoFailure::ContributionBeyondAge:
    case IdecoFailure::PayoutTooEarly:
    case IdecoFailure::PayoutBeforeContributionsEnd:
    case IdecoFailure::PensionYearsOutOfRange: return QStringLiteral("加入年数か受け取りの時期が範囲外です");
    case IdecoFailure::BandNotARate: return QStringLiteral("所得税率が税率の区分にありません");
    case IdecoFailure::RateOutOfRange: return QStringLiteral("利回りが計算できる範囲外です");
    case IdecoFailure::BeyondRange: return QStringLiteral("金額が計算できる範囲を超えました");
    }
    return {};
}

QString ProbabilityText(int percent)
{
    return QStringLiteral("%1%").arg(percent);
}

// The short subject of the input error sentences. Fields not listed fall back to FieldName, unit
// included.
static QString shortName(Field field)
{
    switch (field) {
    case Field::Risk: return QStringLiteral("リスク");
    case Field::Target: return QStringLiteral("目標額");
    case Field::StartingSum: return QStringLiteral("初期投資額");
    case Field::HoldYears: return QStringLiteral("据え置き年数");
    case Field::WithdrawalYen: return QStringLiteral("定額の取り崩し");
    case Field::WithdrawalPercent: return QStringLiteral("定率の取り崩し");
    case Field::WithdrawalYears: return QStringLiteral("取り崩す年数");
    case Field::SpendYears: return QStringLiteral("取り崩せる額の年数");
    case Field::Fee: return QStringLiteral("信託報酬");
    case Field::Inflation: return QStringLiteral("物価上昇率");
    case Field::Degrees: return QStringLiteral("自由度");
    case Field::CrashPercent: return QStringLiteral("下落率");
    case Field::CrashYear: return QStringLiteral("暴落の年");
    case Field::CurrentAge: return QStringLiteral("現在の年齢");
    case Field::Pension: return QStringLiteral("公的年金");
    case Field::PensionStartAge: return QStringLiteral("年金の受給開始年齢");
    case Field::Bonus: return QStringLiteral("ボーナス月の積立");
    default: return FieldName(field);
    }
}

QString NotANumber(Field field)
{
    return QStringLiteral("%1が数値として読めません").arg(shortName(field));
}

// `range` arrives already written by the caller and is put into the sentence unchanged.
QString OutOfRange(Field field, const QString& range)
{
    return QStringLiteral("%1は%2で入力してください").arg(shortName(field), range);
}

// Maps a failure of the life conditions to the input that should take the blame, for example for
// focus or highlighting. A pension that needs an age points at the age, and both the
// too-many-lines and the whole-periods failures point at the incomes table. None, or a value
// outside the listed ones, falls through to Risk.
Field FieldOf(LifeFailure failure)
{
    switch (failure) {
    case LifeFailure::StartingSumNegative: return Field::StartingSum;
    case LifeFailure::HoldYearsOutOfRange: return Field::HoldYears;
    case LifeFailure::WithdrawalNegative: return Field::WithdrawalYen;
    case LifeFailure::WithdrawalShareOutOfRange: return Field::WithdrawalPercent;
    case LifeFailure::WithdrawalYearsOutOfRange: return Field::WithdrawalYears;
    case LifeFailure::SpendYearsOutOfRange: return Field::SpendYears;
    case LifeFailure::TargetNegative: return Field::Target;
    case LifeFailure::FeeOutOfRange:
    case LifeFailure::FeeBeyondRate: return Field::Fee;
    case LifeFailure::InflationOutOfRange: return Field::Inflation;
    case LifeFailure::PeriodsNotWholeMonths: return Field::Withdrawal;
    case LifeFailure::AgeOutOfRange: return Field::CurrentAge;
    case LifeFailure::PensionNegative: return Field::Pension;
    case LifeFailure::PensionNeedsAge: return Field::CurrentAge;
    case LifeFailure::PensionStartOutOfRange: return Field::PensionStartAge;
    case LifeFailure::IncomeOutOfRange: return Field::Incomes;
    case LifeFailure::EventOutOfRange: return Field::Events;
    case LifeFailure::StepOutOfRange: return Field::Steps;
    case LifeFailure::BonusOutOfRange: return Field::Bonus;
    case LifeFailure::TooManyLines: return Field::Incomes;
    case LifeFailure::FlowsNeedWholePeriods: return Field::Incomes;
    case LifeFailure::StartYearOutOfRange: return Field::StartYear;
    case LifeFailure::None: break;
    }
    return Field::Risk;
}

// The ranges in these messages come from MaxConditionYears, PensionRules and MaxLifeLines where
// those constants exist, so the sentences follow the limits. The age and start-year ranges are
// written into the text.
QString LifeFailureText(LifeFailure failure)
{
    switch (failure) {
    case LifeFailure::None: return {};
    case LifeFailure::StartingSumNegative: return QStringLiteral("初期投資額が0円未満です");
    case LifeFailure::HoldYearsOutOfRange:
        return QStringLiteral("据え置き年数は0〜%1年で入力してください").arg(MaxConditionYears);
    case LifeFailure::WithdrawalNegative: return QStringLiteral("定額の取り崩しが0円未満です");
    case LifeFailure::WithdrawalShareOutOfRange:
        return QStringLiteral("定率の取り崩しは0%以上、1回あたり100%以下で入力してください");
    case LifeFailure::WithdrawalYearsOutOfRange:
        return QStringLiteral("取り崩す年数は0〜%1年で入力してください").arg(MaxConditionYears);
    case LifeFailure::SpendYearsOutOfRange:
        return QStringLiteral("取り崩せる額の年数は0〜%1年で入力してください").arg(MaxConditionYears);
    case LifeFailure::TargetNegative: return QStringLiteral("目標額が0円未満です");
    case LifeFailure::FeeOutOfRange: return QStringLiteral("信託報酬は0%以上で入力してください");
    case LifeFailure::FeeBeyondRate: return QStringLiteral("信託報酬を引くと年利が-100%を下回ります");
    case LifeFailure::InflationOutOfRange: return QStringLiteral("物価上昇率は-100%より大きく入力してください");
    case LifeFailure::PeriodsNotWholeMonths:
        return QStringLiteral("取り崩しには、積立の間隔が1か月単位の計画が必要です");
    case LifeFailure::AgeOutOfRange: return QStringLiteral("現在の年齢は15〜100歳で入力してください");
    case LifeFailure::StartYearOutOfRange: return QStringLiteral("開始年は2000〜2100年で入力してください");
    case LifeFailure::PensionNegative: return QStringLiteral("公的年金が0円未満です");
    case LifeFailure::PensionNeedsAge: return QStringLiteral("公的年金には現在の年齢が必要です");
    case LifeFailure::PensionStartOutOfRange:
        return QStringLiteral("年金の受給開始年齢は%1〜%2歳で入力してください")
            .arg(PensionRules.EarliestAge)
            .arg(PensionRules.LatestAge);
    case LifeFailure::IncomeOutOfRange: return QStringLiteral("その他の収入の金額か期間が範囲外です");
    case LifeFailure::EventOutOfRange: return QStringLiteral("一時的な収支の金額か時期が範囲外です");
    case LifeFailure::StepOutOfRange: return QStringLiteral("積立額の変更の金額か時期が範囲外です");
    case LifeFailure::BonusOutOfRange: return QStringLiteral("ボーナス月の金額か月が範囲外です");
    case LifeFailure::TooManyLines: return QStringLiteral("収入・収支・積立額の変更は%1行までです").arg(MaxLifeLines);
    case LifeFailure::FlowsNeedWholePeriods:
        return QStringLiteral("収入や一時的な収支には、積立の終わりが積立の間隔の区切りと重なる計画が必要です");
    }
    return {};
}

namespace {

// Principal, gains and balance borrow report::GrowthHead(1–3) so the table and the printed report
// use the same heads. The age column uses AgeHead, which the chart also uses.
QString columnName(Column column)
{
    switch (column) {
    case Column::Year: return QStringLiteral("年");
    case Column::Age: return AgeHead();
    case Column::Principal: return report::GrowthHead(1);
    case Column::Gains: return report::GrowthHead(2);
    case Column::Balance: return report::GrowthHead(3);
    case Column::Percentile5: return QStringLiteral("5%");
    case Column::Percentile25: return QStringLiteral("25%");
    case Column::Median: return QStringLiteral("中央値");
    case Column::Percentile75: return QStringLiteral("75%");
    case Column::Percentile95: return QStringLiteral("95%");
    case Column::Mean: return QStringLiteral("平均");
    case Column::Withdrawn: return QStringLiteral("取り崩し額");
    case Column::Tax: return QStringLiteral("税");
    case Column::Received: return QStringLiteral("受取額");
    case Column::AfterTax: return QStringLiteral("税引後");
    case Column::TodayValue: return QStringLiteral("今の価値");
    case Column::Income: return QStringLiteral("収入");
    case Column::Events: return QStringLiteral("イベント");
    case Column::Shortfall: return QStringLiteral("不足");
    case Column::NisaBalance: return QStringLiteral("NISA残高");
    case Column::TaxableBalance: return QStringLiteral("特定口座残高");
    case Column::NotFitted: return QStringLiteral("枠外の額");
    }
    return {};
}

} // namespace

// Heads with their unit for the table. Year and Age carry none, and the today's-value column is
// already in today's money, so it only ever gets 「（円）」. With `todaysMoney` set, the balance column
// reads GrowthHead(3) + 「（今の価値・円）」.
QString ColumnHead(Column column, bool todaysMoney)
{
    if (column == Column::Year || column == Column::Age)
        return columnName(column);
    if (column == Column::TodayValue || !todaysMoney)
        return columnName(column) + QStringLiteral("（円）");
    return columnName(column) + QStringLiteral("（今の価値・円）");
}

// The same heads without the yen unit and with ASCII parentheses, for places that want a shorter
// head.
QString PlainColumnHead(Column column, bool todaysMoney)
{
    if (column == Column::Year || column == Column::Age || column == Column::TodayValue || !todaysMoney)
        return columnName(column);
    return columnName(column) + QStringLiteral("(今の価値)");
}

QString ColumnChoiceName(Column column)
{
    return columnName(column);
}

// A count that is a whole number of half years goes through report::YearText, which takes halves,
// so 18 months passes 3. Any other count is split into years and months: 14 gives 「1年2か月」. A count
// of 0 also goes through YearText, as zero halves.
QString MonthsText(std::int64_t months)
{
    if (months % 6 == 0)
        return report::YearText(months / 6);
    return timeText(months / 12, months % 12);
}

QString MonthsAgeText(std::int64_t months, int age)
{
    return QStringLiteral("%1（%2）").arg(MonthsText(months), AgeText(age));
}

// Chooses the ordinal suffix by the same test as MonthsText. After a half-year text comes 「年目、」,
// and after a 「…か月」 text comes only 「目、」, giving 「1年2か月目、」 followed by the age.
QString MonthsAgeSaid(std::int64_t months, int age)
{
    return MonthsText(months) + (months % 6 == 0 ? QStringLiteral("年目、") : QStringLiteral("目、")) + AgeText(age);
}

QString AgeHead()
{
    return QStringLiteral("年齢");
}

QString AgeText(int age)
{
    return QStringLiteral("%1歳").arg(age);
}

QString BeyondText()
{
    return QStringLiteral("範囲外");
}

QString PendingText()
{
    return QStringLiteral("…");
}

QString FigureName(const QString& head, const QString& value)
{
    return head + QStringLiteral("：") + value;
}

QString ResultDescription(const QStringList& figures)
{
    return QStringLiteral("結果　") + figures.join(QStringLiteral("、"));
}

// Amounts below 10万 in size are exact. Larger ones are rounded to whole 万円 by adding or
// subtracting 5,000 before integer division, which truncates toward zero. 123,456 becomes 128,456
// / 10,000 = 12, so 「12万円」; 125,000 becomes 13; −125,000 becomes −13. The English locale groups
// the 万 count with commas.
QString RoundYenText(std::int64_t yen)
{
    if (yen > -100000 && yen < 100000)
        return report::YenText(yen);
    // Rounded half away from zero to whole 万円.
    const std::int64_t man = (yen >= 0 ? yen + 5000 : yen - 5000) / 10000;
    return QLocale(QLocale::English).toString(static_cast<qlonglong>(man)) + QStringLiteral("万円");
}

// 12 and 1 get their own words. Other divisors of 12 become a step in months, so 4 gives 「3か月ごとに」.
// Anything else, such as 5, gives 「年5回」. The positive test guards the modulo against zero, so 0 or
// a negative count takes the last form.
QString IntervalText(int perYear)
{
    switch (perYear) {
    case 12: return QStringLiteral("毎月");
    case 1: return QStringLiteral("毎年");
    default:
        if (perYear > 0 && 12 % perYear == 0)
            return QStringLiteral("%1か月ごとに").arg(12 / perYear);
        return QStringLiteral("年%1回").arg(perYear);
    }
}

// One decimal without the error, for the short label. ChanceText adds the standard error for the
// full form.
QString ChanceShortText(const RiskChance& chance)
{
    return QStringLiteral("%1%").arg(QString::number(chance.Percent, 'f', 1));
}

// The tooltip detail of a chance: the simulation's standard error with one decimal, the number of
// paths and the seed, so a figure can be reproduced.
QString ChanceDetailText(const RiskChance& chance, int paths, std::uint64_t seed)
{
    return QStringLiteral("シミュレーションの標準誤差 ±%1 ポイント（%2、乱数の種 %3）")
        .arg(QString::number(chance.StandardError, 'f', 1), PathsText(paths), QString::number(seed));
}

namespace {

// A chance in a sentence: whole percent, or one decimal below 1 % and above 99 %.
QString chanceWords(const RiskChance& chance)
{
    // Whole percents would show 0.4 as 「0%」 and 99.6 as 「100%」. In those bands one decimal is
    // kept: 0.4 gives 「0.4%」 and 99.5 gives 「99.5%」. Exactly 0 or 100 and everything in between
    // round to a whole percent, so 50.6 gives 「51%」.
    const double p = chance.Percent;
    const bool fine = (p > 0 && p < 1) || (p > 99 && p < 100);
    return QStringLiteral("%1%").arg(QString::number(p, 'f', fine ? 1 : 0));
}

// Whether the money runs out only after the planned years of withdrawals:
// its lifespan is then how long it would last if they went on.
bool outlastsPlannedYears(const LifeConditions& c, const Lifespan& lasts)
{
    // The lifespan is counted in months and compared with the planned years in months. With 20
    // planned years, running out after 25 years 3 months gives 303 ≥ 240, so the money outlasts
    // the plan. WithdrawalYears of 0 means withdraw until empty and always gives false.
    return c.WithdrawalYears > 0 && lasts.State == Lifespan::Empties &&
        lasts.Time.Years * 12 + lasts.Time.Months >= std::int64_t{c.WithdrawalYears} * 12;
}

// The sentence about fixed withdrawals. With an age and money that runs out, it names the age.
// With planned years, it says whether they are covered. Otherwise it follows the lifespan's state,
// and NotAsked leaves the sentence empty. A simulated chance of running out is appended whenever
// the risk run included withdrawals.
QString lifespanVerdict(const Lifecycle& life, const RiskResult* risk)
{
    const LifeConditions& c = life.Conditions;
    const Lifespan& lasts = life.Lasts;
    QString sentence;
    // With an age, the money runs out at an age: the withdrawals start where the rows before them end.
    std::int64_t start = 0;
    // Keeps the months of the last row in Rows that is not a withdrawal, which is where
    // withdrawals begin. Adding the lifespan to it gives the month the money is gone, and AgeAt
    // turns that into an age.
    for (const LifeRow& row : life.Rows)
        if (row.Phase != LifePhase::Withdrawal)
            start = row.Months;
    const int emptyAge = AgeAt(c, start + lasts.Time.Years * 12 + lasts.Time.Months);
    // The age form is used only when the money runs out. With an age but money that lasts, control
    // falls to the planned-years or open-ended wording.
    if (c.CurrentAge > 0 && lasts.State == Lifespan::Empties) {
        const QString time = timeText(lasts.Time.Years, lasts.Time.Months);
        sentence = outlastsPlannedYears(c, lasts)
            ? QStringLiteral("%1年の取り崩しの間、お金は尽きません（最後の残高 %2）")
                  .arg(c.WithdrawalYears)
                  .arg(RoundYenText(life.FinalBalance))
            : QStringLiteral("お金は%1歳で尽きます（取り崩しを始めてから%2）").arg(emptyAge).arg(time);
    } else if (c.WithdrawalYears > 0) {
        // Short only when the money empties before the planned years are over. Lasting, going
        // beyond the range or outliving the plan all read as 「尽きません」 with the final balance.
        const bool short_ = lasts.State == Lifespan::Empties && !outlastsPlannedYears(c, lasts);
        sentence = short_ ? QStringLiteral("%1年の予定のうち%2で尽きます")
                                .arg(c.WithdrawalYears)
                                .arg(timeText(lasts.Time.Years, lasts.Time.Months))
                          : QStringLiteral("%1年の取り崩しの間、お金は尽きません（最後の残高 %2）")
                                .arg(c.WithdrawalYears)
                                .arg(RoundYenText(life.FinalBalance));
    } else {
        switch (lasts.State) {
        case Lifespan::Empties:
            sentence =
                QStringLiteral("取り崩しを始めてから%1で尽きます").arg(timeText(lasts.Time.Years, lasts.Time.Months));
            break;
        case Lifespan::Lasting: sentence = QStringLiteral("運用益が取り崩しを上回り、お金は尽きません"); break;
        case Lifespan::Beyond:
            sentence = QStringLiteral("取り崩しは%1年を超えて続きます").arg(MaxConditionYears);
            break;
        case Lifespan::NotAsked: break;
        }
    }
    if (risk && risk->Withdrawals)
        sentence += QStringLiteral("（途中で尽きる確率 %1）").arg(chanceWords(risk->Depleted));
    return sentence;
}

} // namespace

// The answer's sentence. Without life conditions it reports the schedule's last row, and with no
// rows it returns empty, without even the pending note. Otherwise exactly one branch is chosen in
// this order: fixed withdrawal, withdrawal by share, target with risk, target alone, risk alone,
// plain end of saving. The computing note and the today's-money note always follow the sentence.
QString Verdict(const VerdictInput& input)
{
    const GrowthSchedule& schedule = *input.Schedule;
    const GrowthPlan& plan = schedule.Plan;
    const QString pending = input.RiskPending ? QStringLiteral("確率を計算しています。") : QString();
    if (!input.Life) {
        if (schedule.Rows.empty())
            return QString();
        const GrowthRow& last = schedule.Rows.back();
        // YearHalves counts half years, so YearText can say 10.5 years as well as whole ones.
        return QStringLiteral("%1年後に %2になります（うち運用収益 %3）。")
            .arg(report::YearText(last.YearHalves), RoundYenText(last.Balance), RoundYenText(last.Gains));
    }
    const Lifecycle& life = *input.Life;
    const LifeConditions& c = life.Conditions;
    const RiskResult* risk = input.Risk;
    const QString money = c.TodaysMoney ? QStringLiteral("金額は今の価値です。") : QString();
    // May be null, for example when there is no saving row. The branches below fall back to 0 yen
    // or skip the sentence when it is.
    const LifeRow* savingEnd = SavingEnd(life);

    QString sentence;
    if (c.Withdrawal == WithdrawalKind::Fixed) {
        sentence = lifespanVerdict(life, risk);
    } else if (c.Withdrawal == WithdrawalKind::Share) {
        sentence = QStringLiteral("受け取る額の合計は %1、最後の残高は %2です")
                       .arg(RoundYenText(life.TotalReceived), RoundYenText(life.FinalBalance));
        if (risk && risk->Withdrawals)
            sentence += QStringLiteral("（途中で尽きる確率 %1）").arg(chanceWords(risk->Depleted));
    } else if (input.Target && risk) {
        const QString target = RoundYenText(*input.Target);
        sentence = QStringLiteral("目標額 %1に届く確率は %2").arg(target, chanceWords(risk->ReachTarget));
        // Appends the needed installment for the probability chosen in the panel. Each entry with
        // that probability appends its clause, so the sentence carries one clause per matching
        // entry and none when no entry matches.
        for (const NeededInstallment& n : risk->Needed)
            if (n.ProbabilityPercent == input.ProbabilityPercent) {
                sentence += n.Reachable
                    ? QStringLiteral("、%1%の確率で届くには%2 %3")
                          .arg(n.ProbabilityPercent)
                          .arg(IntervalText(plan.PerYear), report::YenText(n.Yen))
                    : QStringLiteral("、%1%の確率で届く積立額はありません").arg(n.ProbabilityPercent);
            }
    } else if (input.Target) {
        const QString target = RoundYenText(*input.Target);
        sentence = life.Reach.State == TargetReach::Reached
            ? QStringLiteral("目標額 %1に%2で届きます")
                  .arg(target, timeText(life.Reach.Time.Years, life.Reach.Time.Months))
            : QStringLiteral("目標額 %1には届きません（積立終了時 %2）")
                  .arg(target, RoundYenText(savingEnd ? savingEnd->Balance : 0));
    } else if (risk) {
        // Without a typed target the simulation's own target is used, and 0 when it has none.
        sentence = QStringLiteral("積立終了時に予定の %1に届く確率は %2、元本割れの確率は %3")
                       .arg(RoundYenText(risk->Target.value_or(0)), chanceWords(risk->ReachTarget),
                            chanceWords(risk->BelowPaidIn));
    } else if (savingEnd) {
        // With an age, the end of saving is an age too: 「積立終了時（55歳）に」.
        const QString end = c.CurrentAge > 0
            ? QStringLiteral("積立終了時（%1）").arg(AgeText(AgeAt(c, savingEnd->Months)))
            : QStringLiteral("積立終了時");
        sentence = QStringLiteral("%1に %2になります（うち運用収益 %3）")
                       .arg(end, RoundYenText(savingEnd->Balance), RoundYenText(savingEnd->Gains));
        // A holding period adds the balance after it, since the end of saving is then not the last
        // figure.
        if (c.HoldYears > 0)
            sentence += QStringLiteral("、据え置き後は %1").arg(RoundYenText(life.FinalBalance));
    }
    // When no branch wrote a sentence, only the notes remain, with no full stop of their own.
    if (sentence.isEmpty())
        return pending + money;
    return sentence + QStringLiteral("。") + pending + money;
}

// The three large figures under the sentence, chosen by the same order of branches as Verdict so
// the two never disagree. Every branch here returns three figures or none, matching the three
// headline slots. Each figure carries a head, the rounded text and the exact text. Chance figures
// wait with 「計算中」 while the simulation runs, and show 「―」 when there is none.
QList<AnswerFigure> AnswerFigures(const VerdictInput& input)
{
    if (!input.Life)
        return {};
    const Lifecycle& life = *input.Life;
    const LifeConditions& c = life.Conditions;
    const RiskResult* risk = input.Risk;
    const QString pending = input.RiskPending ? Computing() : NoFigure();
    // Only amount heads are marked as today's money. Chances are percentages and keep their plain
    // heads.
    const auto head = [&c](const QString& h) { return c.TodaysMoney ? TodaysMoneyHead(h) : h; };
    const auto amount = [&](const QString& h, std::int64_t yen) {
        return AnswerFigure{head(h), RoundYenText(yen), report::YenText(yen)};
    };
    // The pointer to member picks which chance of the result to show, so one lambda serves
    // reaching the target, falling below the amount paid in, and running out.
    const auto chance = [&](const QString& h, const RiskChance RiskResult::*which) {
        if (!risk)
            return AnswerFigure{h, pending, pending};
        return AnswerFigure{h, ChanceShortText(risk->*which), ChanceText(risk->*which)};
    };
    const LifeRow* savingEnd = SavingEnd(life);
    const std::int64_t endBalance = savingEnd ? savingEnd->Balance : 0;
    const QString endHead = QStringLiteral("積立終了時の残高");
    // A pending run counts as asked, so the slots keep their places while it computes instead of
    // showing other figures and then jumping.
    const bool riskAsked = risk || input.RiskPending;

    if (c.Withdrawal == WithdrawalKind::Fixed) {
        const QString lasts = LifespanText(life.Lasts);
        QList<AnswerFigure> figures{
            {outlastsPlannedYears(c, life.Lasts) ? QStringLiteral("取り崩しを続けた場合の資産寿命") : LifespanHead(),
             lasts, lasts}};
        figures << (riskAsked ? chance(DepletedHead(), &RiskResult::Depleted)
                              : amount(ReceivedTotalHead(), life.TotalReceived));
        figures << amount(FinalBalanceHead(), life.FinalBalance);
        return figures;
    }
    if (c.Withdrawal == WithdrawalKind::Share) {
        QList<AnswerFigure> figures{amount(ReceivedTotalHead(), life.TotalReceived),
                                    amount(FinalBalanceHead(), life.FinalBalance)};
        figures << (riskAsked ? chance(DepletedHead(), &RiskResult::Depleted) : amount(endHead, endBalance));
        return figures;
    }
    if (input.Target && riskAsked) {
        QList<AnswerFigure> figures{chance(ReachChanceHead(*input.Target), &RiskResult::ReachTarget)};
        // Starts as the pending text and is replaced by the entry for the chosen probability. If
        // the result holds no such entry, it keeps the pending text.
        AnswerFigure needed{NeededHead(input.ProbabilityPercent), pending, pending};
        if (risk)
            for (const NeededInstallment& n : risk->Needed)
                if (n.ProbabilityPercent == input.ProbabilityPercent)
                    needed.text = needed.exact = NeededText(n, life.Plan.PerYear);
        figures << needed << amount(endHead, endBalance);
        return figures;
    }
    if (input.Target) {
        const QString reach = ReachTimeText(life.Reach);
        return {{ReachTimeHead(*input.Target), reach, reach},
                amount(endHead, endBalance),
                amount(report::GrowthHead(2), savingEnd ? savingEnd->Gains : 0)};
    }
    if (riskAsked)
        return {chance(QStringLiteral("予定額に届く確率"), &RiskResult::ReachTarget),
                chance(LossChanceHead(), &RiskResult::BelowPaidIn), amount(endHead, endBalance)};
    if (c.HoldYears > 0)
        return {amount(endHead, endBalance), amount(report::GrowthHead(2), savingEnd ? savingEnd->Gains : 0),
                amount(QStringLiteral("据え置き後の残高"), life.FinalBalance)};
    return {};
}

QString NoFigure()
{
    return QStringLiteral("―");
}

QString ReachChanceHead(std::int64_t target)
{
    return QStringLiteral("目標額 %1 に届く確率").arg(report::YenText(target));
}

QString LossChanceHead()
{
    return QStringLiteral("元本割れの確率");
}

QString DepletedHead()
{
    return QStringLiteral("取り崩し中に尽きる確率（枯渇確率）");
}

// The full form of a chance, with one decimal and its standard error, used as the exact text of a
// figure.
QString ChanceText(const RiskChance& chance)
{
    return QStringLiteral("%1%（±%2）")
        .arg(QString::number(chance.Percent, 'f', 1), QString::number(chance.StandardError, 'f', 1));
}

QString NeededHead(int probabilityPercent)
{
    return QStringLiteral("%1%の確率で届く積立額").arg(probabilityPercent);
}

// An unreachable target gets words instead of an amount. A reachable one names the interval and
// the exact yen per installment.
QString NeededText(const NeededInstallment& needed, int perYear)
{
    if (!needed.Reachable)
        return QStringLiteral("届く積立額がありません");
    return IntervalText(perYear) + QStringLiteral(" ") + report::YenText(needed.Yen);
}

QString LifespanHead()
{
    return QStringLiteral("資産寿命");
}

// Each state of the lifespan has its own words. NotAsked shows 「―」 like any missing figure.
QString LifespanText(const Lifespan& lasts)
{
    switch (lasts.State) {
    case Lifespan::NotAsked: return NoFigure();
    case Lifespan::Empties: return timeText(lasts.Time.Years, lasts.Time.Months);
    case Lifespan::Lasting: return QStringLiteral("尽きない");
    case Lifespan::Beyond: return QStringLiteral("%1年を超えて続く").arg(MaxConditionYears);
    }
    return {};
}

QString SpendableHead(int years)
{
    return QStringLiteral("%1年で取り崩せる額").arg(years);
}

// An amount past what can be computed is shown as 「範囲外」 rather than a number.
QString SpendableText(const Lifecycle& life)
{
    if (life.SpendableBeyondRange)
        return BeyondText();
    return IntervalText(life.Plan.PerYear) + QStringLiteral(" ") + report::YenText(life.Spendable);
}

QString ReachTimeHead(std::int64_t target)
{
    return QStringLiteral("%1に届くまで").arg(report::YenText(target));
}

// NotAsked gives 「―」, a reached target gives the time to reach it, and Never gives 「届かない」.
QString ReachTimeText(const TargetReach& reach)
{
    switch (reach.State) {
    case TargetReach::NotAsked: return NoFigure();
    case TargetReach::Reached: return timeText(reach.Time.Years, reach.Time.Months);
    case TargetReach::Never: return QStringLiteral("届かない");
    }
    return {};
}

QString TaxTotalHead()
{
    return QStringLiteral("税の合計");
}

QString ReceivedTotalHead()
{
    return QStringLiteral("受取額の合計");
}

QString FinalBalanceHead()
{
    return QStringLiteral("最後の残高");
}

QString AfterTaxHead()
{
    return QStringLiteral("最後の残高（税引後）");
}

QString PathsHead()
{
    return QStringLiteral("試行回数");
}

// The count of paths with its digits grouped, followed by 「通り」.
QString PathsText(int paths)
{
    return QStringLiteral("%1通り").arg(grouped(paths));
}

QString Computing()
{
    return QStringLiteral("計算中");
}

// A complete or cancelled run has nothing to explain and gives an empty text. Each other end names
// why no spread could be computed, and the volatility range comes from MaxVolatilityPercent.
QString RiskEndText(RiskEnd end)
{
    switch (end) {
    case RiskEnd::Complete:
    case RiskEnd::Cancelled: return {};
    case RiskEnd::NoYears: return QStringLiteral("年数が0年以下のため、ばらつきを計算できません。");
    case RiskEnd::NoPeriods: return QStringLiteral("年間の積立回数が0回のため、ばらつきを計算できません。");
    case RiskEnd::BadVolatility:
        return QStringLiteral("リスクは0〜%1%で入力してください").arg(number(MaxVolatilityPercent));
    case RiskEnd::NoModel: return QStringLiteral("1期の利率が-100%以下のため、ばらつきを計算できません。");
    case RiskEnd::NoResult: return QStringLiteral("この年利では金額が求まらないため、ばらつきを計算できません。");
    case RiskEnd::BadConditions: return QStringLiteral("条件が成り立たないため、ばらつきを計算できません。");
    }
    return {};
}

// Empty unless the account is NISA. Otherwise it covers three cases: amounts past the ledger's
// range, a part that did not fit the boxes, or everything fitting. A simulated run adds that its
// spread ignores accounts and taxes.
QString NisaText(const Lifecycle& life, bool risk)
{
    if (life.Conditions.AccountKind != Account::Nisa)
        return {};
    const QString rules = QString::fromStdString(RulesYearText(RulesFor(life.RulesYear)));
    QString text;
    if (!life.NisaLedgered)
        // The ledger holds less than the rows: past its range, all is shown in NISA.
        text = QStringLiteral("金額が計算できる範囲を超える年は NISA の枠を計算できないため、"
                              "その年からはすべて NISA に入るものとして示します（%1）。")
                   .arg(rules);
    else if (life.NotFittedTotal > 0)
        // The amounts are in the money of the rows, each at its year.
        text = QStringLiteral("NISA に入らない %1%2は特定口座で運用（%3）。特定口座の利益には取り崩すときに20.315%"
                              "の税がかかります。")
                   .arg(report::YenText(life.NotFittedTotal),
                        life.Conditions.TodaysMoney ? QStringLiteral("（今の価値）") : QString(), rules);
    else
        text = QStringLiteral("すべて NISA の枠に入ります（%1）。").arg(rules);
    if (risk)
        text += QStringLiteral("ばらつきの数字は口座を分けず、税を引く前の残高です。");
    return text;
}

// The NISA limits of `year`'s rules with a source. The source is the last row in RuleTable for the
// つみたて yearly limit, whatever that row's start, and it is left out when no such row exists.
QString NisaRulesText(int year)
{
    const TaxRules rules = RulesFor(year);
    const RuleSource* source = nullptr;
    for (const RuleRow& row : RuleTable())
        if (row.Id == Rule::NisaTsumitateYear)
            source = row.Source;
    QString text =
        QStringLiteral("%1の NISA：つみたて投資枠 年%2・成長投資枠 年%3（初期投資額と一時的な収入は成長投資枠"
                       "のみ）、生涯 %4（簿価。うち成長投資枠 %5。売った分の簿価は翌年から再び使えます）")
            .arg(QString::fromStdString(RulesYearText(rules)), report::YenText(rules.NisaTsumitateYear),
                 report::YenText(rules.NisaGrowthYear), report::YenText(rules.NisaLifetime),
                 report::YenText(rules.NisaGrowthLifetime));
    if (source)
        text +=
            QStringLiteral("。出典：%1（%2）").arg(QString::fromUtf8(source->Title), QString::fromUtf8(source->Dated));
    return text + QStringLiteral("。");
}

QString TodaysMoneyHead(const QString& head)
{
    return head + QStringLiteral("（今の価値）");
}

QString ModelText(double volatilityPercent)
{
    return QStringLiteral(
               "運用利回りが年率リスク（標準偏差）%1%で想定利回りの前後にばらつくと仮定したモデルの結果です。"
               "特定の商品の過去や将来を示すものではありません。")
        .arg(number(volatilityPercent));
}

QString FixedRateCaveat()
{
    return QStringLiteral("毎回同じ利回りで増えると仮定した計算です。特定の商品の過去や将来を示すものではありません。");
}

QString RiskKindText(RiskKind kind)
{
    switch (kind) {
    case RiskKind::Normal: return QStringLiteral("正規（対数正規）");
    case RiskKind::FatTails: return QStringLiteral("裾の厚い分布");
    case RiskKind::Crash: return QStringLiteral("暴落");
    }
    return {};
}

// Describes the market a finished run used. Fat tails name their degrees. A crash is added after
// the fat-tail name, or replaces the normal name, with its year and fall. For a normal market with
// a fall of 30 in year 5, this gives 「暴落（5年目に30%下落）」.
QString MarketText(const RiskResult& risk)
{
    QString market = risk.Model == RiskModel::FatTails
        ? QStringLiteral("%1（自由度 %2）").arg(RiskKindText(RiskKind::FatTails)).arg(risk.Degrees)
        : RiskKindText(RiskKind::Normal);
    if (risk.CrashPercent > 0) {
        const QString crash = QStringLiteral("%1年目に%2%下落").arg(risk.CrashYear).arg(number(risk.CrashPercent));
        market = risk.Model == RiskModel::FatTails
            ? QStringLiteral("%1・%2（%3）").arg(market, RiskKindText(RiskKind::Crash), crash)
            : QStringLiteral("%1（%2）").arg(RiskKindText(RiskKind::Crash), crash);
    }
    return market;
}

// Describes the market of an input about to run, including the model version. A crash year of 0 is
// resolved the way the tooltip states: the first year of withdrawals when there are withdrawals,
// else the last year of saving. When there is a crash, the crash wording takes the place of the
// market name.
QString MarketText(const RiskInput& input)
{
    QString market = input.Model == RiskModel::FatTails
        ? QStringLiteral("%1（自由度 %2）").arg(RiskKindText(RiskKind::FatTails)).arg(input.Degrees)
        : RiskKindText(RiskKind::Normal);
    if (input.CrashPercent > 0) {
        const bool withdrawals = input.Life && input.Life->Withdrawal != WithdrawalKind::None;
        const QString year = input.CrashYear > 0 ? QStringLiteral("%1年目").arg(input.CrashYear)
            : withdrawals                        ? QStringLiteral("取り崩し1年目")
                                                 : QStringLiteral("積立の最後の年");
        market =
            QStringLiteral("%1（%2に%3%下落）").arg(RiskKindText(RiskKind::Crash), year, number(input.CrashPercent));
    }
    return QStringLiteral("%1・版 %2").arg(market).arg(input.ModelVersion);
}

QString ModelName()
{
    return QStringLiteral("モデル");
}

// One line naming the model, market, version, seed and paths used, so a figure can be traced to
// the run that made it.
QString ModelStatement(const RiskResult& risk)
{
    return QStringLiteral("%1: %2・版 %3・乱数の種 %4・試行 %5")
        .arg(ModelName(), MarketText(risk))
        .arg(risk.ModelVersion)
        .arg(risk.Seed)
        .arg(QString::fromStdString(GroupDigits(IntegerText(risk.PathsUsed))));
}

// Said when the opened plan file's figures were made with a model version other than
// RiskModelVersion.
QString OtherVersionText(int savedVersion)
{
    return QStringLiteral("この計画ファイルの数字はモデルの版 %1 で計算されたものです。"
                          "今の数字は版 %2 によるもので、保存したときの数字と異なることがあります。")
        .arg(savedVersion)
        .arg(RiskModelVersion);
}

// A model failure has its own sentence. OtherVersion and None defer to the reason the run ended.
QString RiskFailureText(const RiskResult& risk)
{
    switch (risk.ModelFailure) {
    case RiskModelFailure::CrashYearBeyond:
        return QStringLiteral("暴落の年が計画の年数を超えるため、ばらつきを計算できません。");
    case RiskModelFailure::BadCrash: return QStringLiteral("下落率が成り立たないため、ばらつきを計算できません。");
    case RiskModelFailure::BadDegrees: return QStringLiteral("自由度が成り立たないため、ばらつきを計算できません。");
    case RiskModelFailure::OtherVersion:
    case RiskModelFailure::None: break;
    }
    return RiskEndText(risk.End);
}

QString ComparedReachHead()
{
    return QStringLiteral("目標額に届く確率");
}

QString ComparedDepletedHead()
{
    return QStringLiteral("枯渇確率");
}

QString NotComparedText()
{
    return QStringLiteral("この計画の条件が読めないため、比べていません。");
}

QString NoRiskText()
{
    return QStringLiteral("この計画にはリスクの条件がないため、確率はありません。");
}

QString DifferenceShortText(const RiskDifference& difference)
{
    // A difference that rounds to nothing has no sign.
    const QString points = QString::number(difference.Points, 'f', 1);
    const bool zero = points == QStringLiteral("0.0") || points == QStringLiteral("-0.0");
    return QStringLiteral("%1%2 ポイント")
        .arg(zero || difference.Points < 0 ? QString() : QStringLiteral("+"), zero ? QStringLiteral("0.0") : points);
}

QString DifferenceText(const QString& head, const RiskDifference& difference)
{
    return QStringLiteral("比較: %1 %2（±%3）")
        .arg(head, DifferenceShortText(difference), QString::number(difference.StandardError, 'f', 1));
}

// `ratePerPeriod` is a fraction, so it is multiplied by 100 and written with up to six significant
// digits: 0.0025 shows as 「0.25」.
QString FeeRateText(double yearlyPercent, double feePercent, int perYear, double ratePerPeriod)
{
    return QStringLiteral("1回の利率は（年利 %1% − 信託報酬 %2%）÷ 年%3回 = %4% としています。")
        .arg(number(yearlyPercent), number(feePercent))
        .arg(perYear)
        .arg(QString::number(ratePerPeriod * 100, 'g', 6));
}

// BeyondRange has its own sentence. Any other end that is not Complete is said as an amount that
// cannot be found. Both name the time of the end through MonthsText.
QString LifeEndText(const Lifecycle& life)
{
    switch (life.End) {
    case GrowthEnd::Complete: return {};
    case GrowthEnd::BeyondRange:
        return QStringLiteral("%1年目の金額が扱える範囲を超えるため、そこまでを示します。")
            .arg(MonthsText(life.EndMonths));
    default:
        return QStringLiteral("%1年目は金額が求まらないため、そこまでを示します。").arg(MonthsText(life.EndMonths));
    }
}

// Joins each condition as name, space, value, separated by 「・」. With no items it leaves only the
// 「条件：」 prefix.
QString ConditionsLine(const QList<ConditionItem>& items)
{
    QStringList parts;
    for (const ConditionItem& item : items)
        parts << item.name + QLatin1Char(' ') + item.value;
    return QStringLiteral("条件：") + parts.join(QStringLiteral("・"));
}

QString ConditionsHead()
{
    return QStringLiteral("条件");
}

QString VolatilityName()
{
    return QStringLiteral("リスク（年率）");
}

QString PathsName()
{
    return PathsHead();
}

QString SeedName()
{
    return QStringLiteral("乱数の種");
}

QString TargetName()
{
    return QStringLiteral("目標額");
}

QString ProbabilityName()
{
    return QStringLiteral("積立額を求める確率");
}

QString StartingSumName()
{
    return QStringLiteral("初期投資額");
}

QString HoldName()
{
    return QStringLiteral("据え置き");
}

QString WithdrawalName()
{
    return QStringLiteral("取り崩し");
}

QString WithdrawalYearsName()
{
    return QStringLiteral("取り崩す期間");
}

QString UntilEmptyText()
{
    return QStringLiteral("尽きるまで");
}

QString SpendYearsName()
{
    return QStringLiteral("取り崩せる額の期間");
}

QString FeeName()
{
    return QStringLiteral("信託報酬");
}

QString AccountName()
{
    return QStringLiteral("口座");
}

QString InflationName()
{
    return QStringLiteral("物価上昇率");
}

QString MoneyName()
{
    return QStringLiteral("金額");
}

QString TodaysMoneyText()
{
    return QStringLiteral("今の価値");
}

QString NominalText()
{
    return QStringLiteral("名目");
}

// The percent is written through DoubleText followed by %, as in the range texts.
QString PercentText(double percent)
{
    return number(percent) + QStringLiteral("%");
}

QString YenPerPeriodText(std::int64_t yen, int perYear)
{
    return IntervalText(perYear) + QStringLiteral(" ") + report::YenText(yen);
}

QString YearsCountText(int years)
{
    return QStringLiteral("%1年").arg(years);
}

QString ProgressName()
{
    return QStringLiteral("ばらつきの計算の進み具合");
}

} // namespace kc::forms::words

namespace kc::forms::words {

QString AgeName()
{
    return QStringLiteral("現在の年齢");
}

QString WithdrawalAmountName()
{
    return QStringLiteral("取り崩し額");
}

QString PensionName()
{
    return QStringLiteral("公的年金");
}

QString IncomeName()
{
    return QStringLiteral("その他の収入");
}

QString EventName()
{
    return QStringLiteral("一時的な収支");
}

QString StepName()
{
    return QStringLiteral("積立額の変更");
}

QString BonusName()
{
    return QStringLiteral("ボーナス月");
}

// A fixed withdrawal either rises with prices to keep its present value, naming the inflation
// rate, or stays the same in nominal yen.
QString SpendingKindText(bool keepsValue, double inflationPercent)
{
    if (keepsValue)
        return QStringLiteral("今の価値で一定（物価上昇率 %1で毎年増額）").arg(PercentText(inflationPercent));
    return QStringLiteral("名目で一定");
}

namespace {

// A line's plan year as the conditions line says it: with an age, the age too.
QString yearText(const LifeConditions& c, int year)
{
    // The age comes from AgeOfYear for the given plan year. Without an age, only the plan year is
    // said.
    if (c.CurrentAge > 0)
        return QStringLiteral("%1年目（%2）").arg(year).arg(AgeText(AgeOfYear(c, year)));
    return QStringLiteral("%1年目").arg(year);
}

} // namespace

// The pension at its start age, with the change against the normal age, and whether it follows
// prices.
QString PensionText(const LifeConditions& c)
{
    return PensionAtText(c.PensionStartAge, c.PensionYen) +
        (c.PensionFollowsPrices ? QStringLiteral("・物価に連動") : QStringLiteral("・名目で一定"));
}

// An end year of 0 means the income goes on, so nothing follows 「〜」. Each line says its amount per
// month and whether it follows prices.
QString IncomesText(const LifeConditions& c)
{
    QStringList parts;
    for (const IncomeLine& line : c.Incomes)
        parts << QStringLiteral("%1〜%2 月%3%4")
                     .arg(yearText(c, line.FromYear), line.ToYear == 0 ? QString() : yearText(c, line.ToYear),
                          report::YenText(line.MonthlyYen),
                          line.FollowsPrices ? QStringLiteral("（物価に連動）") : QString());
    return parts.join(QStringLiteral("、"));
}

// Each one-off flow is signed by its direction: a receipt gets 「+」 and a payment 「−」, before the
// yen amount.
QString EventsText(const LifeConditions& c)
{
    QStringList parts;
    for (const EventLine& line : c.Events)
        parts << QStringLiteral("%1 %2%3").arg(
            yearText(c, line.Year), line.In ? QStringLiteral("+") : QStringLiteral("−"), report::YenText(line.Yen));
    return parts.join(QStringLiteral("、"));
}

QString StepsText(const LifeConditions& c)
{
    QStringList parts;
    for (const InstallmentStep& step : c.Steps)
        parts << QStringLiteral("%1から %2").arg(yearText(c, step.Year), report::YenText(step.Yen));
    return parts.join(QStringLiteral("、"));
}

// Month 0 means no bonus month and is skipped, so only the chosen months are listed. With none
// chosen, the text starts with the space before the amount.
QString BonusText(const LifeConditions& c)
{
    QStringList months;
    for (int month : c.BonusMonths)
        if (month > 0)
            months << BonusMonthText(month);
    return QStringLiteral("%1 %2").arg(months.join(QStringLiteral("・")), report::YenText(c.BonusYen));
}

} // namespace kc::forms::words
