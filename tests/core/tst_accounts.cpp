// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// NISA, the taxable account beside it and iDeCo, against the figures as the
// cited pages print them and against computations written apart: the frames
// of each year in plain arithmetic, taxes worked by hand.

#include "Ideco.h"
#include "Lifecycle.h"
#include "NisaLedger.h"
#include "Plans.h"
#include "TaxRules.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

using namespace kc;

Q_DECLARE_METATYPE(kc::Rule)
Q_DECLARE_METATYPE(kc::IdecoCategory)
Q_DECLARE_METATYPE(kc::IdecoFailure)
Q_DECLARE_METATYPE(kc::IdecoPayout)
Q_DECLARE_METATYPE(kc::FillOrder)
Q_DECLARE_METATYPE(kc::TakeOrder)
Q_DECLARE_METATYPE(kc::GrowthPlan)
Q_DECLARE_METATYPE(kc::LifeConditions)

namespace {

// One year's money as a year's figures: paid into つみたて, 成長 and the taxable account.
struct Frames {
    qint64 Tsumitate = 0;
    qint64 Growth = 0;
    qint64 Taxable = 0;
    friend bool operator==(const Frames&, const Frames&) = default;
};

struct KnownYear {
    int Year = 0;
    Frames Paid;
};

QString text(const Frames& f)
{
    return QStringLiteral("つみたて %1, 成長 %2, 課税 %3").arg(f.Tsumitate).arg(f.Growth).arg(f.Taxable);
}

// The frames of each year at no growth and no sales, year by year as the law
// reads: one-off sums first and only into 成長投資枠; then the year's
// installments into the frame chosen first, the rest into the other; each
// frame within its yearly limit, 成長 within its lifetime part, both within
// the lifetime limit; what is left to the taxable account.
std::vector<Frames> framesByHand(const std::vector<qint64>& monthly, const std::vector<qint64>& oneOffs, FillOrder fill,
                                 int years)
{
    const qint64 tsumitateYear = 1200000, growthYear = 2400000, lifetime = 18000000, growthLifetime = 12000000;
    qint64 used = 0, growthUsed = 0;
    std::vector<Frames> out;
    for (int y = 0; y < years; ++y) {
        const qint64 lumps = y < static_cast<int>(oneOffs.size()) ? oneOffs[static_cast<std::size_t>(y)] : 0;
        const qint64 paid = y < static_cast<int>(monthly.size()) ? 12 * monthly[static_cast<std::size_t>(y)] : 0;
        Frames f;
        f.Growth = std::min({lumps, growthYear, growthLifetime - growthUsed, lifetime - used});
        const qint64 growthFromLumps = f.Growth;
        const auto tsumitate = [&](qint64 money) {
            return std::min({money, tsumitateYear, lifetime - used - f.Growth - f.Tsumitate});
        };
        const auto growth = [&](qint64 money) {
            return std::min({money, growthYear - f.Growth, growthLifetime - growthUsed - f.Growth,
                             lifetime - used - f.Growth - f.Tsumitate});
        };
        if (fill == FillOrder::TsumitateFirst) {
            f.Tsumitate = tsumitate(paid);
            f.Growth += growth(paid - f.Tsumitate);
        } else {
            f.Growth += growth(paid);
            f.Tsumitate = tsumitate(paid - (f.Growth - growthFromLumps));
        }
        f.Taxable = lumps + paid - f.Tsumitate - f.Growth;
        used += f.Tsumitate + f.Growth;
        growthUsed += f.Growth;
        out.push_back(f);
    }
    return out;
}

Frames paidIn(const NisaYear& row)
{
    return {row.PaidTsumitate, row.PaidGrowth, row.PaidTaxable};
}

NisaPlan planOf(const std::vector<qint64>& monthly, const std::vector<qint64>& oneOffs, FillOrder fill, int years)
{
    NisaPlan plan;
    plan.MonthlyInstallments.assign(monthly.begin(), monthly.end());
    for (std::size_t y = 0; y < oneOffs.size(); ++y)
        if (oneOffs[y] > 0)
            plan.OneOffs.push_back({static_cast<int>(y) + 1, oneOffs[y]});
    plan.Fill = fill;
    plan.Years = years;
    return plan;
}

const TaxRules rules2026 = RulesFor(2026);
const TaxRules rules2027 = RulesFor(2027);

} // namespace

Q_DECLARE_METATYPE(std::vector<qint64>)
Q_DECLARE_METATYPE(std::vector<KnownYear>)

class TestAccounts : public QObject {
    Q_OBJECT

private slots:
    void rulesAsPrinted_data();
    void rulesAsPrinted();
    void everyRuleDatedAndSourced();
    void rulesOfAStartYear_data();
    void rulesOfAStartYear();
    void incomeTaxBands_data();
    void incomeTaxBands();

    void framesYearByYear_data();
    void framesYearByYear();
    void growthDoesNotMoveTheFrames();
    void soldBookValueFreeFromTheNextYear();
    void withdrawalOrderAndTax_data();
    void withdrawalOrderAndTax();
    void amountsBeyondRange();
    void ledgerOfAPlansPhases();
    void ledgerOfAPartPeriod_data();
    void ledgerOfAPartPeriod();

    void idecoLimits_data();
    void idecoLimits();
    void idecoTaxSavedByBand_data();
    void idecoTaxSavedByBand();
    void retirementDeduction_data();
    void retirementDeduction();
    void lumpSumTax_data();
    void lumpSumTax();
    void idecoPlanRefused_data();
    void idecoPlanRefused();
    void idecoBesideNisa_data();
    void idecoBesideNisa();
    void nisaOverflowIsTaxed();
};

// A row per rule: the figure as the page named in the comment prints it, and
// the date it applies from.
void TestAccounts::rulesAsPrinted_data()
{
    QTest::addColumn<Rule>("rule");
    QTest::addColumn<int>("index");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");

    // 金融庁「NISA特設ウェブサイト」; 財務省中国財務局「賢く使おう「NISA」制度」(2024-06-17):
    // 「つみたて投資枠」120万円・「成長投資枠」240万円, 1,800万円（うち「成長投資枠」は1,200万円まで）.
    QTest::newRow("つみたて投資枠 120万円 a year") << Rule::NisaTsumitateYear << 0 << 1200000LL << 2024 << 1;
    QTest::newRow("成長投資枠 240万円 a year") << Rule::NisaGrowthYear << 0 << 2400000LL << 2024 << 1;
    QTest::newRow("非課税保有限度額 1,800万円") << Rule::NisaLifetime << 0 << 18000000LL << 2024 << 1;
    QTest::newRow("うち成長投資枠 1,200万円") << Rule::NisaGrowthLifetime << 0 << 12000000LL << 2024 << 1;
    // 国税庁 No.1463; 20.315%（=所得税15%+復興特別所得税0.315%+住民税5%）.
    QTest::newRow("譲渡所得 20.315%") << Rule::GainsTax << 0 << 20315LL << 2024 << 1;
    // 国税庁 No.2260「所得税の速算表（平成27年分以降）」.
    const qint64 tops[] = {1950000, 3300000, 6950000, 9000000, 18000000, 40000000};
    const qint64 rates[] = {5, 10, 20, 23, 33, 40, 45};
    const qint64 deductions[] = {0, 97500, 427500, 636000, 1536000, 2796000, 4796000};
    for (int i = 0; i < 7; ++i) {
        if (i < 6)
            QTest::addRow("速算表 band %d up to %lld", i + 1, tops[i])
                << Rule::IncomeTaxBandTop << i << tops[i] << 2015 << 1;
        QTest::addRow("速算表 band %d %lld%%", i + 1, rates[i])
            << Rule::IncomeTaxBandRate << i << rates[i] << 2015 << 1;
        QTest::addRow("速算表 band %d 控除額 %lld", i + 1, deductions[i])
            << Rule::IncomeTaxBandQuickDeduction << i << deductions[i] << 2015 << 1;
    }
    // 国税庁 No.2260: 平成25年から令和19年まで 復興特別所得税（基準所得税額の2.1%）.
    QTest::newRow("復興特別所得税 2.1%") << Rule::ReconstructionSurtax << 0 << 21LL << 2013 << 1;
    // 総務省「個人住民税」: 所得割 10 %.
    QTest::newRow("住民税 10%") << Rule::ResidentTax << 0 << 10LL << 2024 << 1;
    // iDeCo公式サイト; 中国銀行「拠出限度額」(2024-12-06): 68,000 / 23,000 / 20,000 / 20,000 / 23,000円/月, 合算
    // 55,000円.
    const auto c = [](IdecoCategory category) { return static_cast<int>(category); };
    QTest::newRow("2024-12 自営業者 68,000")
        << Rule::IdecoMonthly << c(IdecoCategory::SelfEmployed) << 68000LL << 2024 << 12;
    QTest::newRow("2024-12 会社員 企業年金なし 23,000")
        << Rule::IdecoMonthly << c(IdecoCategory::EmployeeNoCompanyPlan) << 23000LL << 2024 << 12;
    QTest::newRow("2024-12 会社員 企業型DCのみ 20,000")
        << Rule::IdecoMonthly << c(IdecoCategory::EmployeeDcOnly) << 20000LL << 2024 << 12;
    QTest::newRow("2024-12 DB等あり・公務員 20,000")
        << Rule::IdecoMonthly << c(IdecoCategory::EmployeeDb) << 20000LL << 2024 << 12;
    QTest::newRow("2024-12 専業主婦（夫） 23,000")
        << Rule::IdecoMonthly << c(IdecoCategory::DependentSpouse) << 23000LL << 2024 << 12;
    QTest::newRow("2024-12 企業型DCと合わせて 55,000")
        << Rule::IdecoSharedMonthly << c(IdecoCategory::EmployeeDcOnly) << 55000LL << 2024 << 12;
    QTest::newRow("2024-12 DB等と合わせて 55,000")
        << Rule::IdecoSharedMonthly << c(IdecoCategory::EmployeeDb) << 55000LL << 2024 << 12;
    // 厚生労働省「2025年の制度改正」and its notice of 2025-12-19: 第1号 75,000円, 第2号 62,000円
    // (企業型DC等と合わせて), 70歳まで; 第3号 unchanged at 23,000円.
    QTest::newRow("2027 第1号 75,000") << Rule::IdecoMonthly << c(IdecoCategory::SelfEmployed) << 75000LL << 2027 << 1;
    QTest::newRow("2027 第2号 企業年金なし 62,000")
        << Rule::IdecoMonthly << c(IdecoCategory::EmployeeNoCompanyPlan) << 62000LL << 2027 << 1;
    QTest::newRow("2027 第2号 企業年金あり 合算 62,000")
        << Rule::IdecoSharedMonthly << c(IdecoCategory::EmployeeDb) << 62000LL << 2027 << 1;
    QTest::newRow("2027 第3号 23,000") << Rule::IdecoMonthly << c(IdecoCategory::DependentSpouse) << 23000LL << 2027
                                       << 1;
    QTest::newRow("2027 70歳まで拠出") << Rule::IdecoContributionEndAge << 0 << 70LL << 2027 << 1;
    // iDeCo公式サイト: 65歳未満まで加入 (2022-05), 受け取りは60歳から.
    QTest::newRow("2022-05 65歳まで拠出") << Rule::IdecoContributionEndAge << 0 << 65LL << 2022 << 5;
    QTest::newRow("60歳から受け取り") << Rule::IdecoPayoutAge << 0 << 60LL << 2024 << 1;
    // 国税庁 No.1420: 20年以下 40万円×年数（80万円未満は80万円）, 20年超 800万円+70万円×（年数−20年）.
    QTest::newRow("退職所得控除 40万円 a year") << Rule::RetirementDeductionPerYear << 0 << 400000LL << 2024 << 1;
    QTest::newRow("退職所得控除 70万円 a year beyond 20")
        << Rule::RetirementDeductionPerYearBeyond20 << 0 << 700000LL << 2024 << 1;
    QTest::newRow("退職所得控除 at least 80万円") << Rule::RetirementDeductionMinimum << 0 << 800000LL << 2024 << 1;
}

void TestAccounts::rulesAsPrinted()
{
    QFETCH(Rule, rule);
    QFETCH(int, index);
    QFETCH(qint64, value);
    QFETCH(int, year);
    QFETCH(int, month);

    const auto table = RuleTable();
    const auto row = std::find_if(table.begin(), table.end(), [&](const RuleRow& r) {
        return r.Id == rule && r.Index == index && r.From.Year == year && r.From.Month == month;
    });
    QVERIFY2(row != table.end(), "no row of that rule from that date");
    QCOMPARE(row->Value, value);
    QVERIFY(row->Source != nullptr);
}

void TestAccounts::everyRuleDatedAndSourced()
{
    const auto table = RuleTable();
    for (const RuleRow& row : table) {
        const QString where = QStringLiteral("rule %1, index %2").arg(static_cast<int>(row.Id)).arg(row.Index);
        QVERIFY2(row.Source && row.Source->Title && *row.Source->Title, qPrintable(where));
        QVERIFY2(QByteArray(row.Source->Url).startsWith("https://"), qPrintable(where));
        QVERIFY2(row.Source->Dated && *row.Source->Dated, qPrintable(where));
        QVERIFY2(row.From.Year >= 2013 && row.From.Month >= 1 && row.From.Month <= 12 && row.From.Day >= 1,
                 qPrintable(where));
        // One figure per rule and date: a second row would make the choice arbitrary.
        const auto same = [&](const RuleRow& r) {
            return r.Id == row.Id && r.Index == row.Index && r.From == row.From;
        };
        QCOMPARE(static_cast<int>(std::count_if(table.begin(), table.end(), same)), 1);
    }
    // Every rule has a figure on the first day of the first year RulesFor
    // gives: no start year reads a rule the table lacks.
    const RuleDate first{FirstRulesYear, 1, 1};
    for (const RuleRow& row : table)
        QVERIFY2(
            std::any_of(table.begin(), table.end(),
                        [&](const RuleRow& r) { return r.Id == row.Id && r.Index == row.Index && r.From <= first; }),
            qPrintable(QStringLiteral("rule %1, index %2").arg(static_cast<int>(row.Id)).arg(row.Index)));
    // The taxable account's tax in the plan's phases is the table's rate.
    QCOMPARE(rules2026.GainsTaxHundredThousandths, TaxRateNumerator);
    QCOMPARE(TaxRateDenominator, qint64{100000});
}

void TestAccounts::rulesOfAStartYear_data()
{
    QTest::addColumn<IdecoCategory>("category");
    QTest::addColumn<qint64>("in2026");
    QTest::addColumn<qint64>("in2027");

    QTest::newRow("自営業者") << IdecoCategory::SelfEmployed << 68000LL << 75000LL;
    QTest::newRow("会社員 企業年金なし") << IdecoCategory::EmployeeNoCompanyPlan << 23000LL << 62000LL;
    QTest::newRow("会社員 企業型DCのみ") << IdecoCategory::EmployeeDcOnly << 20000LL << 62000LL;
    QTest::newRow("DB等あり・公務員") << IdecoCategory::EmployeeDb << 20000LL << 62000LL;
    QTest::newRow("専業主婦（夫）: unchanged") << IdecoCategory::DependentSpouse << 23000LL << 23000LL;
}

void TestAccounts::rulesOfAStartYear()
{
    QFETCH(IdecoCategory, category);
    QFETCH(qint64, in2026);
    QFETCH(qint64, in2027);

    QCOMPARE(IdecoMonthlyLimit(category, 0, rules2026), in2026);
    QCOMPARE(IdecoMonthlyLimit(category, 0, rules2027), in2027);
    QCOMPARE(rules2026.IdecoContributionEndAge, 65);
    QCOMPARE(rules2027.IdecoContributionEndAge, 70);
    // NISA and the taxes did not change.
    QCOMPARE(rules2027.NisaTsumitateYear, rules2026.NisaTsumitateYear);
    QCOMPARE(rules2027.NisaLifetime, rules2026.NisaLifetime);
    QCOMPARE(rules2027.GainsTaxHundredThousandths, rules2026.GainsTaxHundredThousandths);

    QCOMPARE(QString::fromStdString(RulesYearText(rules2027)), QStringLiteral("2027年の制度"));
    QCOMPARE(QString::fromStdString(RulesYearText(rules2026)), QStringLiteral("2026年の制度"));
    // A later start year keeps the latest rules and names its own year.
    const TaxRules later = RulesFor(2040);
    QCOMPARE(later.Year, 2040);
    QCOMPARE(later.IdecoMonthly, rules2027.IdecoMonthly);
    // Before the table's first full year: that year's rules, and it says so.
    const TaxRules early = RulesFor(2019);
    QCOMPARE(early.Year, FirstRulesYear);
    QCOMPARE(QString::fromStdString(RulesYearText(early)), QStringLiteral("2025年の制度"));
    QCOMPARE(early.IdecoMonthly, rules2026.IdecoMonthly);
}

void TestAccounts::incomeTaxBands_data()
{
    QTest::addColumn<qint64>("income");
    QTest::addColumn<qint64>("tax"); // the 速算表, then × 1.021 cut to the yen
    QTest::addColumn<int>("rate");

    QTest::newRow("nothing") << 0LL << 0LL << 5;
    QTest::newRow("top of the 5% band: 97,500 × 1.021") << 1950000LL << 99547LL << 5;
    QTest::newRow("999 yen more: cut to the thousand") << 1950999LL << 99547LL << 5;
    QTest::newRow("first thousand of the 10% band") << 1951000LL << 99649LL << 10;
    QTest::newRow("No.2260's example: 5,000,000 → 572,500") << 5000000LL << 584522LL << 20;
    QTest::newRow("7,000,000 → 974,000") << 7000000LL << 994454LL << 23;
    QTest::newRow("above 40,000,000 at 45%") << 50000000LL << 18075784LL << 45;
}

void TestAccounts::incomeTaxBands()
{
    QFETCH(qint64, income);
    QFETCH(qint64, tax);
    QFETCH(int, rate);

    QCOMPARE(IncomeTaxWithSurtax(income, rules2026), tax);
    QCOMPARE(MarginalRatePercent(income, rules2026), rate);
    // The quick deductions are those of the bands' own rates: at every top
    // both bands' formulas give the same tax.
    const auto& bands = rules2026.IncomeTaxBands;
    for (std::size_t i = 0; i + 1 < bands.size(); ++i)
        QCOMPARE(bands[i].Top * bands[i].RatePercent / 100 - bands[i].QuickDeduction,
                 bands[i].Top * bands[i + 1].RatePercent / 100 - bands[i + 1].QuickDeduction);
}

void TestAccounts::framesYearByYear_data()
{
    QTest::addColumn<std::vector<qint64>>("monthly");
    QTest::addColumn<std::vector<qint64>>("oneOffs"); // at the start of each year
    QTest::addColumn<FillOrder>("fill");
    QTest::addColumn<int>("years");
    QTest::addColumn<std::vector<KnownYear>>("known");

    const auto same = [](int years, qint64 value) {
        return std::vector<qint64>(static_cast<std::size_t>(years), value);
    };
    const auto T = FillOrder::TsumitateFirst;
    QTest::newRow("31万 a month: both frames full, 12万 to the taxable account")
        << same(1, 310000) << std::vector<qint64>{} << T << 1
        << std::vector<KnownYear>{{1, {1200000, 2400000, 120000}}};
    QTest::newRow("300万 at once in year 1: 成長 only, 60万 over")
        << std::vector<qint64>{} << std::vector<qint64>{3000000} << T << 2
        << std::vector<KnownYear>{{1, {0, 2400000, 600000}}, {2, {0, 0, 0}}};
    QTest::newRow("30万 a month for 10 years: the lifetime limit reached in year 5")
        << same(10, 300000) << std::vector<qint64>{} << T << 10
        << std::vector<KnownYear>{{5, {1200000, 2400000, 0}}, {6, {0, 0, 3600000}}, {10, {0, 0, 3600000}}};
    QTest::newRow("30万 a month, 成長 first: the same years")
        << same(10, 300000) << std::vector<qint64>{} << FillOrder::GrowthFirst << 10
        << std::vector<KnownYear>{{1, {1200000, 2400000, 0}}, {6, {0, 0, 3600000}}};
    QTest::newRow("10万 a month, 成長 first: all in 成長")
        << same(2, 100000) << std::vector<qint64>{} << FillOrder::GrowthFirst << 2
        << std::vector<KnownYear>{{1, {0, 1200000, 0}}, {2, {0, 1200000, 0}}};
    QTest::newRow("20万 a month: the lifetime limit half way through year 8")
        << same(9, 200000) << std::vector<qint64>{} << T << 9
        << std::vector<KnownYear>{{7, {1200000, 1200000, 0}}, {8, {1200000, 0, 1200000}}, {9, {0, 0, 2400000}}};
    QTest::newRow("240万 at once each year: 成長's own limit after 5 years")
        << std::vector<qint64>{} << same(6, 2400000) << T << 6
        << std::vector<KnownYear>{{5, {0, 2400000, 0}}, {6, {0, 0, 2400000}}};
    QTest::newRow("100万 at once and 31万 a month: the sum first in 成長")
        << same(1, 310000) << std::vector<qint64>{1000000} << T << 1
        << std::vector<KnownYear>{{1, {1200000, 2400000, 1120000}}};
    QTest::newRow("100万 at once and 31万 a month, 成長 first")
        << same(1, 310000) << std::vector<qint64>{1000000} << FillOrder::GrowthFirst << 1
        << std::vector<KnownYear>{{1, {1200000, 2400000, 1120000}}};
    QTest::newRow("5万 a month and 240万 at once: 成長's part full, つみたて goes on")
        << same(8, 50000) << same(8, 2400000) << T << 8
        << std::vector<KnownYear>{{5, {600000, 2400000, 0}}, {6, {600000, 0, 2400000}}};
    QTest::newRow("nothing paid") << std::vector<qint64>{} << std::vector<qint64>{} << T << 3
                                  << std::vector<KnownYear>{{3, {0, 0, 0}}};
}

void TestAccounts::framesYearByYear()
{
    QFETCH(std::vector<qint64>, monthly);
    QFETCH(std::vector<qint64>, oneOffs);
    QFETCH(FillOrder, fill);
    QFETCH(int, years);
    QFETCH(std::vector<KnownYear>, known);

    const NisaLedgerResult result = BuildNisaLedger(planOf(monthly, oneOffs, fill, years), rules2026);
    QVERIFY(!result.BeyondRange);
    QCOMPARE(result.Rows.size(), static_cast<std::size_t>(years));
    const std::vector<Frames> expected = framesByHand(monthly, oneOffs, fill, years);
    qint64 tsumitate = 0, growth = 0, taxable = 0;
    for (int y = 0; y < years; ++y) {
        const NisaYear& row = result.Rows[static_cast<std::size_t>(y)];
        const Frames& want = expected[static_cast<std::size_t>(y)];
        QCOMPARE(row.Year, y + 1);
        QVERIFY2(paidIn(row) == want,
                 qPrintable(QStringLiteral("year %1: %2 against %3").arg(y + 1).arg(text(paidIn(row)), text(want))));
        // At no growth each balance is its book value: what was paid in.
        tsumitate += want.Tsumitate;
        growth += want.Growth;
        taxable += want.Taxable;
        QCOMPARE(row.Tsumitate, (Holding{tsumitate, tsumitate}));
        QCOMPARE(row.Growth, (Holding{growth, growth}));
        QCOMPARE(row.Taxable, (Holding{taxable, taxable}));
        QCOMPARE(row.LifetimeRoomNext, 18000000 - tsumitate - growth);
        QCOMPARE(row.Tax, 0);
    }
    // The figures the law gives for these plans.
    for (const KnownYear& k : known)
        QVERIFY2(paidIn(result.Rows[static_cast<std::size_t>(k.Year - 1)]) == k.Paid,
                 qPrintable(QStringLiteral("year %1: %2").arg(k.Year).arg(text(k.Paid))));
}

// The frames count book value: growth changes the balances, never where the
// money goes; the three balances together grow as one.
void TestAccounts::growthDoesNotMoveTheFrames()
{
    NisaPlan plan = planOf(std::vector<qint64>(7, 310000), {500000}, FillOrder::TsumitateFirst, 7);
    const NisaLedgerResult flat = BuildNisaLedger(plan, rules2026);
    plan.RatePerMonth = 0.004;
    const NisaLedgerResult grown = BuildNisaLedger(plan, rules2026);
    QCOMPARE(grown.Rows.size(), flat.Rows.size());
    long double total = 0;
    int months = 0;
    for (std::size_t y = 0; y < grown.Rows.size(); ++y) {
        const NisaYear& row = grown.Rows[y];
        QVERIFY(paidIn(row) == paidIn(flat.Rows[y]));
        QCOMPARE(row.NisaBook(), flat.Rows[y].NisaBook());
        QCOMPARE(row.Taxable.Book, flat.Rows[y].Taxable.Book);
        if (y == 0)
            total = 500000;
        for (int m = 0; m < 12; ++m, ++months)
            total = total * 1.004L + 310000;
        // Three balances, each rounded once a month.
        const qint64 sum = row.NisaBalance() + row.Taxable.Balance;
        QVERIFY2(
            std::fabs(static_cast<double>(sum - total)) <= 2.0 * months,
            qPrintable(QStringLiteral("year %1: %2 against %3").arg(y + 1).arg(sum).arg(double(total), 0, 'f', 2)));
        QVERIFY(row.Tsumitate.Balance > row.Tsumitate.Book);
    }
}

// Sold in year 12, the book value of what was sold is free from year 13,
// not in year 12: the book value, not the amount taken out.
void TestAccounts::soldBookValueFreeFromTheNextYear()
{
    NisaLedger ledger(rules2026, FillOrder::TsumitateFirst, TakeOrder::NisaFirst);
    for (int year = 1; year <= 11; ++year) {
        for (int m = 0; m < 12; ++m)
            QVERIFY(ledger.Contribute(year <= 5 ? 300000 : 0, MoneyKind::Installment).Done);
        if (year == 5)
            QVERIFY(ledger.Grow(1.5)); // 18,000,000 of book value worth 27,000,000
        ledger.EndYear();
    }
    QCOMPARE(ledger.LifetimeRoom(), 0);
    QCOMPARE(ledger.Year(), 12);

    const NisaTakeOut out = ledger.Withdraw(3000000);
    QCOMPARE(out.FromNisa, 3000000);
    QCOMPARE(out.Tax, 0);
    // 3,000,000 of 27,000,000 carries 3,000,000 × 18 ÷ 27 of the book value.
    const qint64 soldBook = 3000000LL * 18 / 27;
    QCOMPARE(ledger.Tsumitate().Book + ledger.Growth().Book, 18000000 - soldBook);
    QCOMPARE(ledger.LifetimeRoom(), 0); // not in the year of the sale
    const NisaSplit sameYear = ledger.Contribute(100000, MoneyKind::Installment);
    QCOMPARE(sameYear.Taxable, 100000);
    const NisaYear year12 = ledger.EndYear();
    QCOMPARE(year12.SoldBook, soldBook);
    QCOMPARE(year12.WithdrawnNisa, 3000000);
    QCOMPARE(year12.PaidTaxable, 100000);
    QCOMPARE(year12.LifetimeRoomNext, soldBook);

    // Year 13: the freed 2,000,000 within the yearly limits: つみたて its
    // 1,200,000, 成長 the 800,000 left; the rest of 3,600,000 to the taxable account.
    QCOMPARE(ledger.LifetimeRoom(), soldBook);
    Frames paid;
    for (int m = 0; m < 12; ++m) {
        const NisaSplit split = ledger.Contribute(300000, MoneyKind::Installment);
        paid.Tsumitate += split.Tsumitate;
        paid.Growth += split.Growth;
        paid.Taxable += split.Taxable;
    }
    QVERIFY2(paid == (Frames{1200000, soldBook - 1200000, 3600000 - soldBook}), qPrintable(text(paid)));
    QCOMPARE(ledger.LifetimeRoom(), 0);
}

void TestAccounts::withdrawalOrderAndTax_data()
{
    QTest::addColumn<TakeOrder>("take");
    QTest::addColumn<qint64>("wanted");
    QTest::addColumn<qint64>("fromNisa");
    QTest::addColumn<qint64>("fromTaxable");
    QTest::addColumn<qint64>("tax");

    // Worked by hand. After one year of 31万 a month and a doubling: つみたて
    // 2,400,000, 成長 4,800,000; taxable 240,000 of which 120,000 is cost.
    // Half of what the taxable account gives is gain; the gain pays 20.315 %.
    QTest::newRow("taxable first: 200,000 of it, half gain")
        << TakeOrder::TaxableFirst << 200000LL << 0LL << 200000LL << 20315LL; // 100,000 × 20.315 %
    QTest::newRow("taxable first, then NISA for the rest")
        << TakeOrder::TaxableFirst << 1000000LL << 760000LL << 240000LL << 24378LL; // 120,000 × 20.315 %
    QTest::newRow("NISA first: no tax") << TakeOrder::NisaFirst << 200000LL << 200000LL << 0LL << 0LL;
    QTest::newRow("NISA first, all of it and the taxable account")
        << TakeOrder::NisaFirst << 7500000LL << 7200000LL << 240000LL << 24378LL;
}

void TestAccounts::withdrawalOrderAndTax()
{
    QFETCH(TakeOrder, take);
    QFETCH(qint64, wanted);
    QFETCH(qint64, fromNisa);
    QFETCH(qint64, fromTaxable);
    QFETCH(qint64, tax);

    NisaLedger ledger(rules2026, FillOrder::TsumitateFirst, take);
    for (int m = 0; m < 12; ++m)
        ledger.Contribute(310000, MoneyKind::Installment);
    QVERIFY(ledger.Grow(2.0));
    const NisaTakeOut out = ledger.Withdraw(wanted);
    QCOMPARE(out.FromNisa, fromNisa);
    QCOMPARE(out.FromTaxable, fromTaxable);
    QCOMPARE(out.Tax, tax);
    QCOMPARE(out.Received, fromNisa + fromTaxable - tax);
    // The plan's own average-cost rule gives the same tax.
    QCOMPARE(TaxOnWithdrawal(240000, 120000, fromTaxable).Tax, tax);
    // NISA sells book value in proportion: a doubled holding gives half in book.
    QCOMPARE(ledger.Tsumitate().Book + ledger.Growth().Book, 3600000 - fromNisa / 2);
    const NisaYear row = ledger.EndYear();
    QCOMPARE(row.Tax, tax);
    QCOMPARE(row.WithdrawnNisa, fromNisa);
    QCOMPARE(row.WithdrawnTaxable, fromTaxable);
    QCOMPARE(row.SoldBook, fromNisa / 2);
}

void TestAccounts::amountsBeyondRange()
{
    NisaLedger ledger(rules2026);
    QVERIFY(ledger.Contribute(1000000, MoneyKind::Installment).Done);
    const NisaLedger before = ledger;
    QVERIFY(!ledger.Grow(std::numeric_limits<double>::quiet_NaN()));
    QVERIFY(!ledger.Grow(-0.5));
    QVERIFY(!ledger.Grow(1e12)); // 10^18 yen
    QVERIFY(!ledger.Contribute(MaxLedgerYen, MoneyKind::OneOff).Done);
    QCOMPARE(ledger.Tsumitate(), before.Tsumitate());
    QCOMPARE(ledger.Taxable(), before.Taxable());
    QVERIFY(ledger.Grow(0)); // everything lost: allowed
    QCOMPARE(ledger.Tsumitate().Balance, 0);
    QCOMPARE(ledger.Withdraw(1000).Received, 0);
    // Nothing or less than nothing paid or taken does nothing.
    QCOMPARE(ledger.Contribute(-5, MoneyKind::Installment).Taxable, 0);
    QCOMPARE(ledger.Withdraw(-5).Received, 0);

    NisaPlan plan = planOf({310000}, {}, FillOrder::TsumitateFirst, 40);
    plan.RatePerMonth = 1.0; // doubling every month leaves the range in a few years
    const NisaLedgerResult result = BuildNisaLedger(plan, rules2026);
    QVERIFY(result.BeyondRange);
    QVERIFY(!result.Rows.empty() && result.Rows.size() < 40);
}

// A plan of the growth view run through the ledger: the starting sum goes
// to 成長 only, and the money the phases hold is the plan's.
void TestAccounts::ledgerOfAPlansPhases()
{
    LifeConditions conditions;
    conditions.StartingSum = 5000000;
    conditions.HoldYears = 2;
    conditions.Withdrawal = WithdrawalKind::Fixed;
    conditions.WithdrawalYen = 100000;
    conditions.WithdrawalYears = 5;
    const GrowthPlan flatPlan = testing::growthOf(10000, 0, 10, 12);
    const NisaLedgerResult flat = LedgerOfLife(flatPlan, conditions, rules2026);
    QVERIFY(!flat.BeyondRange && !flat.NoPeriods);
    QCOMPARE(flat.Rows.size(), std::size_t(17));
    const std::vector<Frames> expected =
        framesByHand(std::vector<qint64>(10, 10000), {5000000}, FillOrder::TsumitateFirst, 17);
    for (std::size_t y = 0; y < flat.Rows.size(); ++y)
        QVERIFY2(paidIn(flat.Rows[y]) == expected[y], qPrintable(QStringLiteral("year %1").arg(y + 1)));
    QVERIFY(paidIn(flat.Rows[0]) == (Frames{120000, 2400000, 2600000}));
    // At no growth, withdrawals of 100,000 a month for 5 years from 6,200,000.
    const Lifecycle life = BuildLifecycle(flatPlan, conditions).Life;
    QCOMPARE(life.Rows.size(), flat.Rows.size());
    qint64 withdrawn = 0;
    for (std::size_t y = 0; y < flat.Rows.size(); ++y) {
        const NisaYear& row = flat.Rows[y];
        QCOMPARE(row.NisaBalance() + row.Taxable.Balance, life.Rows[y].Balance);
        withdrawn += row.WithdrawnNisa + row.WithdrawnTaxable;
        QCOMPARE(row.Tax, 0);
    }
    QCOMPARE(withdrawn, 6000000);
    QCOMPARE(flat.Rows.back().Taxable.Balance, 0); // the taxable account gave first
    QCOMPARE(flat.Rows.back().NisaBalance(), 200000);

    // With growth the balances follow the plan's to within the yen each
    // account rounds a month; gains in the taxable account are taxed.
    const GrowthPlan plan = testing::growthOf(10000, 0.05, 10, 12);
    const NisaLedgerResult grown = LedgerOfLife(plan, conditions, rules2026);
    const Lifecycle grownLife = BuildLifecycle(plan, conditions).Life;
    QCOMPARE(grown.Rows.size(), grownLife.Rows.size());
    for (std::size_t y = 0; y < 10; ++y) {
        const qint64 sum = grown.Rows[y].NisaBalance() + grown.Rows[y].Taxable.Balance;
        QVERIFY2(
            std::llabs(sum - grownLife.Rows[y].Balance) <= 3 * 12 * static_cast<qint64>(y + 1),
            qPrintable(QStringLiteral("year %1: %2 against %3").arg(y + 1).arg(sum).arg(grownLife.Rows[y].Balance)));
    }
    QVERIFY(grown.Rows[12].Tax > 0);

    // Until the money runs out: 62 withdrawals, the last year ends with them.
    conditions.WithdrawalYears = 0;
    const NisaLedgerResult untilEmpty = LedgerOfLife(flatPlan, conditions, rules2026);
    QCOMPARE(untilEmpty.Rows.size(), std::size_t(18));
    QCOMPARE(untilEmpty.Rows.back().NisaBalance() + untilEmpty.Rows.back().Taxable.Balance, 0);

    // A plan of no installments a year has no ledger.
    QVERIFY(LedgerOfLife(testing::growthOf(10000, 0.05, 10, 0), LifeConditions{}, rules2026).NoPeriods);
}

void TestAccounts::ledgerOfAPartPeriod_data()
{
    QTest::addColumn<GrowthPlan>("plan");
    QTest::addColumn<LifeConditions>("conditions");
    QTest::addColumn<std::vector<KnownYear>>("paid");  // by row
    QTest::addColumn<std::vector<qint64>>("balances"); // つみたて, 成長, taxable at the end (none: not worked)

    const auto halves = [](double save, double spread, int perYear, std::int64_t yearHalves) {
        GrowthPlan plan = testing::growthOf(save, spread, 1, perYear);
        plan.YearHalves = yearHalves;
        return plan;
    };
    // 31万 a year at 5 % for 10.5 years: all of it つみたて. After 10 years
    // FV = 310,000 × (1.05^10 − 1) ÷ 0.05 = 3,899,146.7, and the ledger's
    // yearly roundings give 3,899,147. The half year grows that by
    // 1.05^½ = 1.0246951 to 3,995,436.73 → 3,995,437 and pays
    // 310,000 × (1.05^½ − 1) ÷ 0.05 = 153,109.47 → 153,109 in: 4,148,546
    // (FV over 10.5 years: 4,148,545.89). Its book value is half the
    // installment, 155,000: 3,255,000 in all, as 元本 counts it.
    QTest::newRow("31万 a year for 10.5 years")
        << halves(310000, 0.05, 1, 21) << LifeConditions{}
        << std::vector<KnownYear>{{1, {310000, 0, 0}}, {11, {155000, 0, 0}}} << std::vector<qint64>{4148546, 0, 0};
    // 800万 a year at 5 % for 1.5 years. Year 1: つみたて 1,200,000, 成長
    // 2,400,000, taxable 4,400,000. The half year grows them by 1.05^½ to
    // 1,229,634.09, 2,459,268.18 and 4,508,658.34 → 1,229,634, 2,459,268,
    // 4,508,658, and pays 4,000,000 of book value, above both yearly frames:
    // 1,200,000 + 2,400,000 + 400,000 over. Its worth,
    // 8,000,000 × 0.49390153 = 3,951,212.26 → 3,951,212, goes the same
    // ways: つみたて 3,951,212 × 0.3 = 1,185,363.6 → 1,185,364, both frames
    // 3,951,212 × 0.9 = 3,556,090.8 → 3,556,091, so 成長 2,370,727 and
    // taxable 395,121. At the end 2,414,998, 4,829,995 and 4,903,779:
    // 12,148,772 against FV 12,148,772.87.
    QTest::newRow("800万 a year for 1.5 years: both frames full in the half year")
        << halves(8000000, 0.05, 1, 3) << LifeConditions{}
        << std::vector<KnownYear>{{1, {1200000, 2400000, 4400000}}, {2, {1200000, 2400000, 400000}}}
        << std::vector<qint64>{2414998, 4829995, 4903779};
    // 300万 every 4 months at 6 % a year (2 % a period) for 1.5 years.
    // Year 1: つみたて 1,200,000 then 成長 1,800,000; 成長 600,000 and
    // taxable 2,400,000; taxable 3,000,000. Each period grows each account
    // by 1.02, rounded: つみたて 1,200,000 → 1,224,000 → 1,248,480 →
    // 1,273,450 + 1,200,000 = 2,473,450; 成長 1,800,000 → 2,436,000 →
    // 2,484,720 → 2,534,414 + 1,800,000 = 4,334,414; taxable 2,400,000 →
    // 5,448,000 → 5,556,960 (period 4 pays つみたて 1,200,000 and 成長
    // 1,800,000 of the new year). The last 2 months grow them by 1.02^½ =
    // 1.00995049 to 2,498,062.05, 4,377,543.56, 5,612,254.50 → 2,498,062,
    // 4,377,544, 5,612,254 and pay 1,500,000 of book value: つみたて is
    // full, 成長 has 600,000 left, 900,000 over. Its worth,
    // 3,000,000 × 0.49752469 = 1,492,574.08 → 1,492,574: 成長
    // 1,492,574 × 0.4 = 597,029.6 → 597,030, taxable 895,544.
    QTest::newRow("300万 every 4 months for 1.5 years: 成長 full in the last 2 months")
        << halves(3000000, 0.06, 3, 3) << LifeConditions{}
        << std::vector<KnownYear>{{1, {1200000, 2400000, 5400000}}, {2, {1200000, 2400000, 900000}}}
        << std::vector<qint64>{2498062, 4974574, 6507798};
    // Whole months, but saving ends in June: the rows run June to June after
    // it, the frames January to December. 10万 a month for half a year, and
    // 30万 a month of income paid in from the start to the end of year 2,
    // held 2 years. Year 1 pays 40万 × 6 + 30万 × 6 = 420万: つみたて 120万,
    // 成長 240万, 60万 over; year 2 pays 360万: 120万 and 240万. By row:
    // January–June 240万 (120万, 120万); July–June 180万 of year 1 (成長
    // 120万, 60万 over) and 180万 of year 2 (つみたて 120万, 成長 60万);
    // July–June 180万 of year 2 (成長 180万).
    LifeConditions income;
    income.HoldYears = 2;
    income.Incomes = {{300000, 0, 2, false}};
    QTest::newRow("the rows half a year off the calendar")
        << halves(100000, 0.05, 12, 1) << income
        << std::vector<KnownYear>{{1, {1200000, 1200000, 0}}, {2, {1200000, 1800000, 600000}}, {3, {0, 1800000, 0}}}
        << std::vector<qint64>{};
}

// The ledger of a saving that ends part way through a period: rows where
// the plan's rows are, the frames by calendar year, book value as 元本
// counts it, and balances that add up to the plan's.
void TestAccounts::ledgerOfAPartPeriod()
{
    QFETCH(GrowthPlan, plan);
    QFETCH(LifeConditions, conditions);
    QFETCH(std::vector<KnownYear>, paid);
    QFETCH(std::vector<qint64>, balances);

    conditions.AccountKind = Account::Nisa;
    conditions.StartYear = 2026;
    const NisaLedgerResult ledger = LedgerOfLife(plan, conditions, rules2026);
    const LifecycleResult life = BuildLifecycle(plan, conditions);
    QVERIFY2(life.ok(), LifeFailureName(life.Failure));
    QVERIFY(!ledger.BeyondRange);
    QVERIFY(life.Life.NisaLedgered);
    QCOMPARE(ledger.Rows.size(), life.Life.Rows.size());
    for (const KnownYear& known : paid) {
        const NisaYear& row = ledger.Rows[static_cast<std::size_t>(known.Year - 1)];
        QVERIFY2(paidIn(row) == known.Paid,
                 qPrintable(QStringLiteral("row %1: %2").arg(known.Year).arg(text(paidIn(row)))));
    }
    for (std::size_t i = 0; i < ledger.Rows.size(); ++i) {
        const NisaYear& row = ledger.Rows[i];
        const LifeRow& lifeRow = life.Life.Rows[i];
        QCOMPARE(row.NisaBook() + row.Taxable.Book, lifeRow.Principal);
        // Each account rounds once a period; the plan's balance once a row.
        const qint64 periods = lifeRow.Months * plan.PerYear / 12 + 1;
        const qint64 sum = row.NisaBalance() + row.Taxable.Balance;
        QVERIFY2(std::llabs(sum - lifeRow.Balance) <= 3 * periods,
                 qPrintable(QStringLiteral("row %1: %2 against %3").arg(i + 1).arg(sum).arg(lifeRow.Balance)));
        QCOMPARE(lifeRow.TaxableBalance, row.Taxable.Balance);
        QCOMPARE(lifeRow.NotFitted, row.PaidTaxable);
    }
    if (!balances.empty()) {
        const NisaYear& end = ledger.Rows.back();
        QCOMPARE(end.Tsumitate.Balance, balances[0]);
        QCOMPARE(end.Growth.Balance, balances[1]);
        QCOMPARE(end.Taxable.Balance, balances[2]);
    }
}

void TestAccounts::idecoLimits_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<IdecoCategory>("category");
    QTest::addColumn<qint64>("shared");
    QTest::addColumn<qint64>("limit");

    QTest::newRow("2026 自営業者 with 国民年金基金 10,000")
        << 2026 << IdecoCategory::SelfEmployed << 10000LL << 58000LL;
    QTest::newRow("2027 自営業者 with 国民年金基金 10,000")
        << 2027 << IdecoCategory::SelfEmployed << 10000LL << 65000LL;
    QTest::newRow("2026 企業型DC 40,000: 55,000 in all") << 2026 << IdecoCategory::EmployeeDcOnly << 40000LL << 15000LL;
    QTest::newRow("2026 企業型DC 20,000: 20,000 at most")
        << 2026 << IdecoCategory::EmployeeDcOnly << 20000LL << 20000LL;
    QTest::newRow("2027 企業型DC 40,000: 62,000 in all") << 2027 << IdecoCategory::EmployeeDcOnly << 40000LL << 22000LL;
    QTest::newRow("2027 DB等 30,000") << 2027 << IdecoCategory::EmployeeDb << 30000LL << 32000LL;
    QTest::newRow("2026 DB等 above the total: nothing") << 2026 << IdecoCategory::EmployeeDb << 60000LL << 0LL;
    QTest::newRow("専業主婦（夫）: nothing shared") << 2027 << IdecoCategory::DependentSpouse << 50000LL << 23000LL;
}

void TestAccounts::idecoLimits()
{
    QFETCH(int, year);
    QFETCH(IdecoCategory, category);
    QFETCH(qint64, shared);
    QFETCH(qint64, limit);

    const TaxRules rules = RulesFor(year);
    QCOMPARE(IdecoMonthlyLimit(category, shared, rules), limit);
    // A plan at the limit is taken, one yen more is refused.
    IdecoPlan plan;
    plan.Category = category;
    plan.SharedMonthly = shared;
    plan.Monthly = limit;
    QCOMPARE(CompareIdecoWithNisa(plan, rules).Failure, IdecoFailure::None);
    plan.Monthly = limit + 1;
    const IdecoComparison over = CompareIdecoWithNisa(plan, rules);
    QCOMPARE(over.Failure, IdecoFailure::AboveLimit);
    QCOMPARE(over.MonthlyLimit, limit);
}

void TestAccounts::idecoTaxSavedByBand_data()
{
    QTest::addColumn<qint64>("monthly");
    QTest::addColumn<int>("band");
    QTest::addColumn<qint64>("saved");

    // 276,000 a year × (rate × 1.021 + 10 %), to the nearest yen.
    QTest::newRow("5%: 41,689.8") << 23000LL << 5 << 41690LL;
    QTest::newRow("10%: 55,779.6") << 23000LL << 10 << 55780LL;
    QTest::newRow("20%: 83,959.2") << 23000LL << 20 << 83959LL;
    QTest::newRow("23%: 92,413.08") << 23000LL << 23 << 92413LL;
    QTest::newRow("33%: 120,592.68") << 23000LL << 33 << 120593LL;
    QTest::newRow("40%: 140,318.4") << 23000LL << 40 << 140318LL;
    QTest::newRow("45%: 154,408.2") << 23000LL << 45 << 154408LL;
    QTest::newRow("68,000 at 20%: 248,227.2") << 68000LL << 20 << 248227LL;
    QTest::newRow("nothing paid") << 0LL << 20 << 0LL;
}

void TestAccounts::idecoTaxSavedByBand()
{
    QFETCH(qint64, monthly);
    QFETCH(int, band);
    QFETCH(qint64, saved);

    QCOMPARE(IdecoTaxSaved(monthly, 12, band, rules2026), saved);
    QVERIFY(IsBandRate(band, rules2026));
}

void TestAccounts::retirementDeduction_data()
{
    QTest::addColumn<int>("years");
    QTest::addColumn<qint64>("deduction");

    QTest::newRow("1 year: the minimum") << 1 << 800000LL;
    QTest::newRow("2 years: 40万 × 2") << 2 << 800000LL;
    QTest::newRow("3 years") << 3 << 1200000LL;
    QTest::newRow("19 years: 40万 × 19") << 19 << 7600000LL;
    QTest::newRow("20 years: 40万 × 20") << 20 << 8000000LL;
    QTest::newRow("21 years: 800万 + 70万") << 21 << 8700000LL;
    QTest::newRow("30 years: 800万 + 70万 × 10") << 30 << 15000000LL;
}

void TestAccounts::retirementDeduction()
{
    QFETCH(int, years);
    QFETCH(qint64, deduction);
    QCOMPARE(RetirementDeduction(years, rules2026), deduction);
}

void TestAccounts::lumpSumTax_data()
{
    QTest::addColumn<qint64>("lump");
    QTest::addColumn<int>("years");
    QTest::addColumn<qint64>("taxable");
    QTest::addColumn<qint64>("incomeTax");
    QTest::addColumn<qint64>("residentTax");

    QTest::newRow("inside the deduction: no tax") << 5520000LL << 20 << 0LL << 0LL << 0LL;
    QTest::newRow("exactly the deduction: no tax") << 8000000LL << 20 << 0LL << 0LL << 0LL;
    // (20,000,000 − 15,000,000) ÷ 2 = 2,500,000: 10 % − 97,500 = 152,500; × 1.021 = 155,702.5.
    QTest::newRow("2,000万 after 30 years") << 20000000LL << 30 << 2500000LL << 155702LL << 250000LL;
    // (10,000,001 − 7,600,000) ÷ 2 = 1,200,000.5, cut to 1,200,000: 5 % = 60,000; × 1.021.
    QTest::newRow("1,000万 and a yen after 19 years") << 10000001LL << 19 << 1200000LL << 61260LL << 120000LL;
    // (3,000,000 − 800,000) ÷ 2 = 1,100,000: 55,000 × 1.021 = 56,155.
    QTest::newRow("300万 after 1 year") << 3000000LL << 1 << 1100000LL << 56155LL << 110000LL;
    // (10,000,000 − 8,700,000) ÷ 2 = 650,000, 21 years; (10,000,000 − 8,000,000) ÷ 2 = 1,000,000, 20 years.
    QTest::newRow("1,000万 after 21 years") << 10000000LL << 21 << 650000LL << 33182LL << 65000LL;
    QTest::newRow("1,000万 after 20 years") << 10000000LL << 20 << 1000000LL << 51050LL << 100000LL;
}

void TestAccounts::lumpSumTax()
{
    QFETCH(qint64, lump);
    QFETCH(int, years);
    QFETCH(qint64, taxable);
    QFETCH(qint64, incomeTax);
    QFETCH(qint64, residentTax);

    const RetirementTax tax = TaxOnRetirementLump(lump, years, rules2026);
    QCOMPARE(tax.Deduction, RetirementDeduction(years, rules2026));
    QCOMPARE(tax.Taxable, taxable);
    QCOMPARE(tax.IncomeTax, incomeTax);
    QCOMPARE(tax.ResidentTax, residentTax);
    QCOMPARE(tax.Total, incomeTax + residentTax);
}

void TestAccounts::idecoPlanRefused_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<qint64>("monthly");
    QTest::addColumn<int>("startAge");
    QTest::addColumn<int>("endAge");
    QTest::addColumn<int>("payoutAge");
    QTest::addColumn<int>("band");
    QTest::addColumn<double>("rate");
    QTest::addColumn<IdecoFailure>("failure");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("a plan that holds") << 2026 << 23000LL << 40 << 60 << 60 << 20 << 0.0 << IdecoFailure::None;
    QTest::newRow("above 23,000 in 2026") << 2026 << 23001LL << 40 << 60 << 60 << 20 << 0.0 << IdecoFailure::AboveLimit;
    QTest::newRow("62,000 in 2027") << 2027 << 62000LL << 40 << 60 << 60 << 20 << 0.0 << IdecoFailure::None;
    QTest::newRow("contributions to 65 in 2026")
        << 2026 << 23000LL << 40 << 65 << 65 << 20 << 0.0 << IdecoFailure::None;
    QTest::newRow("to 66 in 2026: past the end age")
        << 2026 << 23000LL << 40 << 66 << 66 << 20 << 0.0 << IdecoFailure::ContributionBeyondAge;
    QTest::newRow("to 70 in 2027") << 2027 << 23000LL << 40 << 70 << 70 << 20 << 0.0 << IdecoFailure::None;
    QTest::newRow("to 71 in 2027") << 2027 << 23000LL << 40 << 71 << 71 << 20 << 0.0
                                   << IdecoFailure::ContributionBeyondAge;
    QTest::newRow("money out at 59") << 2026 << 23000LL << 30 << 59 << 59 << 20 << 0.0 << IdecoFailure::PayoutTooEarly;
    QTest::newRow("money out while still paying in")
        << 2026 << 23000LL << 30 << 65 << 60 << 20 << 0.0 << IdecoFailure::PayoutBeforeContributionsEnd;
    QTest::newRow("no year of contributions")
        << 2026 << 23000LL << 60 << 60 << 60 << 20 << 0.0 << IdecoFailure::AgesOutOfRange;
    QTest::newRow("a band that is not a rate")
        << 2026 << 23000LL << 40 << 60 << 60 << 15 << 0.0 << IdecoFailure::BandNotARate;
    QTest::newRow("negative contribution")
        << 2026 << -1LL << 40 << 60 << 60 << 20 << 0.0 << IdecoFailure::ContributionNegative;
    QTest::newRow("rate not a number") << 2026 << 23000LL << 40 << 60 << 60 << 20 << nan
                                       << IdecoFailure::RateOutOfRange;
    QTest::newRow("rate −100 % a month") << 2026 << 23000LL << 40 << 60 << 60 << 20 << -1.0
                                         << IdecoFailure::RateOutOfRange;
    QTest::newRow("growth beyond any figure")
        << 2026 << 23000LL << 20 << 60 << 100 << 20 << 0.5 << IdecoFailure::BeyondRange;
}

void TestAccounts::idecoPlanRefused()
{
    QFETCH(int, year);
    QFETCH(qint64, monthly);
    QFETCH(int, startAge);
    QFETCH(int, endAge);
    QFETCH(int, payoutAge);
    QFETCH(int, band);
    QFETCH(double, rate);
    QFETCH(IdecoFailure, failure);

    IdecoPlan plan;
    plan.Monthly = monthly;
    plan.StartAge = startAge;
    plan.EndAge = endAge;
    plan.PayoutAge = payoutAge;
    plan.BandRatePercent = band;
    plan.RatePerMonth = rate;
    const IdecoComparison result = CompareIdecoWithNisa(plan, RulesFor(year));
    QCOMPARE(result.Failure, failure);
    if (failure != IdecoFailure::None)
        QCOMPARE(result.Benefit, 0);
}

void TestAccounts::idecoBesideNisa_data()
{
    QTest::addColumn<IdecoCategory>("category");
    QTest::addColumn<qint64>("monthly");
    QTest::addColumn<int>("startAge");
    QTest::addColumn<IdecoPayout>("payout");
    QTest::addColumn<qint64>("payoutTax");
    QTest::addColumn<qint64>("benefit");

    // No growth, 20 % band, money out at 60. 23,000 for 20 years: 5,520,000
    // inside the deduction of 8,000,000; 83,959 saved a year.
    QTest::newRow("lump sum inside the deduction: the tax saved")
        << IdecoCategory::EmployeeNoCompanyPlan << 23000LL << 40 << IdecoPayout::LumpSum << 0LL << 1679180LL;
    // Ten payments of 552,000 at 5 %: 83,380 each (552,000 × 15.105 %).
    QTest::newRow("pension over 10 years at 5%") << IdecoCategory::EmployeeNoCompanyPlan << 23000LL << 40
                                                 << IdecoPayout::Pension << 833800LL << 1679180LL - 833800LL;
    // 68,000 for 10 years: 8,160,000 against 4,000,000; taxable 2,080,000:
    // 10 % − 97,500 = 110,500, × 1.021 = 112,820; 住民税 208,000. Saved 248,227 a year.
    QTest::newRow("自営業者, lump sum above the deduction")
        << IdecoCategory::SelfEmployed << 68000LL << 50 << IdecoPayout::LumpSum << 320820LL << 2482270LL - 320820LL;
}

void TestAccounts::idecoBesideNisa()
{
    QFETCH(IdecoCategory, category);
    QFETCH(qint64, monthly);
    QFETCH(int, startAge);
    QFETCH(IdecoPayout, payout);
    QFETCH(qint64, payoutTax);
    QFETCH(qint64, benefit);

    IdecoPlan plan;
    plan.Category = category;
    plan.Monthly = monthly;
    plan.StartAge = startAge;
    plan.EndAge = 60;
    plan.PayoutAge = 60;
    plan.BandRatePercent = 20;
    plan.RetiredBandRatePercent = 5;
    plan.Payout = payout;
    plan.PensionYears = 10;
    const IdecoComparison result = CompareIdecoWithNisa(plan, rules2026);
    QVERIFY(result.ok());
    const qint64 paid = monthly * 12 * (60 - startAge);
    QCOMPARE(result.Contributed, paid);
    QCOMPARE(result.BalanceAtPayout, paid);
    QCOMPARE(result.NisaReceived, paid); // all of it fits つみたて: no tax
    QCOMPARE(result.PayoutTax, payoutTax);
    QCOMPARE(result.IdecoReceived, paid - payoutTax);
    QCOMPARE(result.TaxSavedTotal, result.TaxSavedPerYear * (60 - startAge));
    QCOMPARE(result.Benefit, benefit);

    // With growth both grow alike: what NISA gives is iDeCo's balance.
    plan.RatePerMonth = 0.003;
    const IdecoComparison grown = CompareIdecoWithNisa(plan, rules2026);
    QVERIFY(grown.ok());
    QVERIFY(grown.BalanceAtPayout > paid);
    if (payout == IdecoPayout::LumpSum)
        QCOMPARE(grown.NisaReceived, grown.BalanceAtPayout);
    else
        QVERIFY(grown.NisaReceived > grown.BalanceAtPayout); // it grows on while paid out
}

// 75,000 a month for 25 years under the 2027 rules is 22,500,000: beyond the
// lifetime limit the NISA side pays into the taxable account, whose gain is
// taxed when it comes out.
void TestAccounts::nisaOverflowIsTaxed()
{
    IdecoPlan plan;
    plan.Category = IdecoCategory::SelfEmployed;
    plan.Monthly = 75000;
    plan.StartAge = 45;
    plan.EndAge = 70;
    plan.PayoutAge = 70;
    const IdecoComparison flat = CompareIdecoWithNisa(plan, rules2027);
    QVERIFY(flat.ok());
    QCOMPARE(flat.NisaReceived, 22500000); // no gain, no tax
    QCOMPARE(CompareIdecoWithNisa(plan, rules2026).Failure, IdecoFailure::AboveLimit);

    plan.RatePerMonth = 0.003;
    const IdecoComparison grown = CompareIdecoWithNisa(plan, rules2027);
    QVERIFY(grown.ok());
    QVERIFY(grown.NisaReceived < grown.BalanceAtPayout);
    // The same money through the ledger: its tax is what NISA falls short by.
    NisaLedger ledger(rules2027);
    for (int month = 1; month <= 25 * 12; ++month) {
        QVERIFY(ledger.Grow(1.003));
        ledger.Contribute(75000, MoneyKind::Installment);
        if (month % 12 == 0)
            ledger.EndYear();
    }
    QCOMPARE(ledger.Taxable().Book, 4500000);
    const qint64 all = ledger.Tsumitate().Balance + ledger.Growth().Balance + ledger.Taxable().Balance;
    const NisaTakeOut out = ledger.Withdraw(all);
    QVERIFY(out.Tax > 0);
    QCOMPARE(out.FromNisa + out.FromTaxable, all);
    QCOMPARE(grown.NisaReceived, all - out.Tax);
}

QTEST_APPLESS_MAIN(TestAccounts)
#include "tst_accounts.moc"
