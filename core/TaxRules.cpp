// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TaxRules.h"

#include <algorithm>
#include <optional>

namespace kc {

namespace {

// The pages the figures come from. Where the official page was not read from
// a stored copy, Checked names the copy whose text was compared with the
// figures (another public page quoting them).

constexpr RuleSource NisaSource{
    "金融庁「NISA特設ウェブサイト」新しいNISA",
    "https://www.fsa.go.jp/policy/nisa2/",
    "2024-01-01 施行",
    "財務省中国財務局「賢く使おう「NISA」制度」最終更新日 2024-06-17, "
    "https://lfb.mof.go.jp/chugoku/kinyusyouken/kin3/nisaseido.html: 年間投資枠 120万円・240万円, "
    "非課税保有限度額 1,800万円（うち成長投資枠 1,200万円）, 簿価残高で管理, 売却分は翌年以降に再利用",
};

constexpr RuleSource GainsTaxSource{
    "国税庁 タックスアンサー No.1463「株式等を譲渡したときの課税（申告分離課税）」",
    "https://www.nta.go.jp/taxes/shiraberu/taxanswer/shotoku/1463.htm",
    "令和6年4月1日現在法令等",
    "https://diamond.jp/articles/-/342373?page=3: 20.315%（=所得税15%+復興特別所得税0.315%+住民税5%）",
};

constexpr RuleSource IncomeTaxSource{
    "国税庁 タックスアンサー No.2260「所得税の税率」",
    "https://www.nta.go.jp/taxes/shiraberu/taxanswer/shotoku/2260.htm",
    "平成27年分以降",
    "https://www.keisan.nta.go.jp/r7yokuaru/cat2/cat24/cat240/cid057.html (所得税の速算表, 令和7年分) and "
    "https://www.nta.go.jp/m/taxanswer/2260.htm: 5%〜45% の7段階, 控除額, 復興特別所得税 2.1%",
};

constexpr RuleSource ResidentTaxSource{
    "総務省「個人住民税」",
    "https://www.soumu.go.jp/main_sosiki/jichi_zeisei/czaisei/czaisei_seido/150790_06.html",
    "所得割 10 %（市町村民税 6 % + 道府県民税 4 %）",
    nullptr,
};

constexpr RuleSource Ideco2024Source{
    "iDeCo公式サイト（国民年金基金連合会）「iDeCoの概要」掛金の上限",
    "https://www.ideco-koushiki.jp/guide/structure.html",
    "2024-12-01 施行",
    "中国銀行「拠出限度額」2024年12月6日現在, https://www.chugin.co.jp/personal/service/insurance/ideco/gendo/: "
    "68,000 / 23,000 / 20,000 / 20,000（DB等・公務員）/ 23,000円, 企業年金との合算 55,000円",
};

constexpr RuleSource Ideco2027Source{
    "厚生労働省「2025年の制度改正」（確定拠出年金制度）",
    "https://www.mhlw.go.jp/stf/seisakunitsuite/bunya/nenkin/nenkin/kyoshutsu/2025kaisei.html",
    "令和7年政令第442号, 令和8年12月1日施行（2027年の控除分から）",
    "厚生労働省の告知 2025-12-19 (https://www.mapion.co.jp/smp/news/release/dgpr124500-all): "
    "第1号 68,000→75,000円, 企業年金なしの第2号 23,000→62,000円, 70歳まで拠出; "
    "https://www.kaiketsu-j.com/evaluation/20099: 第2号は企業型DC等と合わせて 6.2万円",
};

constexpr RuleSource IdecoAgeSource{
    "iDeCo公式サイト（国民年金基金連合会）「加入資格」「受け取り方」",
    "https://www.ideco-koushiki.jp/guide/",
    "2022-05-01 施行（65歳未満まで加入）; 受給開始 60歳から75歳まで",
    "https://imakara.traders.co.jp/articles/1287: 60歳〜75歳の間に受け取り開始",
};

constexpr RuleSource RetirementSource{
    "国税庁 タックスアンサー No.1420「退職金を受け取ったとき（退職所得）」",
    "https://www.nta.go.jp/taxes/shiraberu/taxanswer/shotoku/1420.htm",
    "所得税法 第30条",
    "https://www.setuzei.biz/archives/7741 (所法30③, 所令69): 20年以下 40万円×年数（80万円に満たない場合は80万円）, "
    "20年超 800万円+70万円×（年数−20年）, 残りの2分の1",
};

// Rules older than the table's first year are dated on the first day the
// table needs them: they were in force then (and earlier).
constexpr RuleDate Nisa2024{2024, 1, 1};
constexpr RuleDate InForce2024{2024, 1, 1};
constexpr RuleDate Bands2015{2015, 1, 1};
constexpr RuleDate Surtax2013{2013, 1, 1};
constexpr RuleDate Ideco202412{2024, 12, 1};
constexpr RuleDate IdecoAges2022{2022, 5, 1};
// 施行 on 1 December 2026: the December 2026 contribution, drawn in January
// 2027, is the first at the new limits; the tax year of the change is 2027.
constexpr RuleDate Ideco2027{2027, 1, 1};

constexpr int cat(IdecoCategory c)
{
    return static_cast<int>(c);
}

constexpr RuleRow Table[] = {
    {Rule::NisaTsumitateYear, 0, 1200000, Nisa2024, &NisaSource},
    {Rule::NisaGrowthYear, 0, 2400000, Nisa2024, &NisaSource},
    {Rule::NisaLifetime, 0, 18000000, Nisa2024, &NisaSource},
    {Rule::NisaGrowthLifetime, 0, 12000000, Nisa2024, &NisaSource},

    {Rule::GainsTax, 0, 20315, InForce2024, &GainsTaxSource},

    {Rule::IncomeTaxBandTop, 0, 1950000, Bands2015, &IncomeTaxSource},
    {Rule::IncomeTaxBandTop, 1, 3300000, Bands2015, &IncomeTaxSource},
    {Rule::IncomeTaxBandTop, 2, 6950000, Bands2015, &IncomeTaxSource},
    {Rule::IncomeTaxBandTop, 3, 9000000, Bands2015, &IncomeTaxSource},
    {Rule::IncomeTaxBandTop, 4, 18000000, Bands2015, &IncomeTaxSource},
    {Rule::IncomeTaxBandTop, 5, 40000000, Bands2015, &IncomeTaxSource},
    {Rule::IncomeTaxBandRate, 0, 5, Bands2015, &IncomeTaxSource},
    {Rule::IncomeTaxBandRate, 1, 10, Bands2015, &IncomeTaxSource},
    {Rule::IncomeTaxBandRate, 2, 20, Bands2015, &IncomeTaxSource},
    {Rule::IncomeTaxBandRate, 3, 23, Bands2015, &IncomeTaxSource},
    {Rule::IncomeTaxBandRate, 4, 33, Bands2015, &IncomeTaxSource},
    {Rule::IncomeTaxBandRate, 5, 40, Bands2015, &IncomeTaxSource},
    {Rule::IncomeTaxBandRate, 6, 45, Bands2015, &IncomeTaxSource},
    {Rule::IncomeTaxBandQuickDeduction, 0, 0, Bands2015, &IncomeTaxSource},
    {Rule::IncomeTaxBandQuickDeduction, 1, 97500, Bands2015, &IncomeTaxSource},
    {Rule::IncomeTaxBandQuickDeduction, 2, 427500, Bands2015, &IncomeTaxSource},
    {Rule::IncomeTaxBandQuickDeduction, 3, 636000, Bands2015, &IncomeTaxSource},
    {Rule::IncomeTaxBandQuickDeduction, 4, 1536000, Bands2015, &IncomeTaxSource},
    {Rule::IncomeTaxBandQuickDeduction, 5, 2796000, Bands2015, &IncomeTaxSource},
    {Rule::IncomeTaxBandQuickDeduction, 6, 4796000, Bands2015, &IncomeTaxSource},
    // Legislated for the years 2013 to 2037; its end is not in the table.
    {Rule::ReconstructionSurtax, 0, 21, Surtax2013, &IncomeTaxSource},
    {Rule::ResidentTax, 0, 10, InForce2024, &ResidentTaxSource},

    {Rule::IdecoMonthly, cat(IdecoCategory::SelfEmployed), 68000, Ideco202412, &Ideco2024Source},
    {Rule::IdecoMonthly, cat(IdecoCategory::EmployeeNoCompanyPlan), 23000, Ideco202412, &Ideco2024Source},
    {Rule::IdecoMonthly, cat(IdecoCategory::EmployeeDcOnly), 20000, Ideco202412, &Ideco2024Source},
    {Rule::IdecoMonthly, cat(IdecoCategory::EmployeeDb), 20000, Ideco202412, &Ideco2024Source},
    {Rule::IdecoMonthly, cat(IdecoCategory::DependentSpouse), 23000, Ideco202412, &Ideco2024Source},
    // Self-employed: shared with 国民年金基金 and 付加保険料, at the same figure.
    {Rule::IdecoSharedMonthly, cat(IdecoCategory::SelfEmployed), 68000, Ideco202412, &Ideco2024Source},
    {Rule::IdecoSharedMonthly, cat(IdecoCategory::EmployeeNoCompanyPlan), 0, Ideco202412, &Ideco2024Source},
    {Rule::IdecoSharedMonthly, cat(IdecoCategory::EmployeeDcOnly), 55000, Ideco202412, &Ideco2024Source},
    {Rule::IdecoSharedMonthly, cat(IdecoCategory::EmployeeDb), 55000, Ideco202412, &Ideco2024Source},
    {Rule::IdecoSharedMonthly, cat(IdecoCategory::DependentSpouse), 0, Ideco202412, &Ideco2024Source},

    {Rule::IdecoMonthly, cat(IdecoCategory::SelfEmployed), 75000, Ideco2027, &Ideco2027Source},
    {Rule::IdecoMonthly, cat(IdecoCategory::EmployeeNoCompanyPlan), 62000, Ideco2027, &Ideco2027Source},
    {Rule::IdecoMonthly, cat(IdecoCategory::EmployeeDcOnly), 62000, Ideco2027, &Ideco2027Source},
    {Rule::IdecoMonthly, cat(IdecoCategory::EmployeeDb), 62000, Ideco2027, &Ideco2027Source},
    {Rule::IdecoMonthly, cat(IdecoCategory::DependentSpouse), 23000, Ideco2027, &Ideco2027Source},
    {Rule::IdecoSharedMonthly, cat(IdecoCategory::SelfEmployed), 75000, Ideco2027, &Ideco2027Source},
    {Rule::IdecoSharedMonthly, cat(IdecoCategory::EmployeeNoCompanyPlan), 62000, Ideco2027, &Ideco2027Source},
    {Rule::IdecoSharedMonthly, cat(IdecoCategory::EmployeeDcOnly), 62000, Ideco2027, &Ideco2027Source},
    {Rule::IdecoSharedMonthly, cat(IdecoCategory::EmployeeDb), 62000, Ideco2027, &Ideco2027Source},
    {Rule::IdecoSharedMonthly, cat(IdecoCategory::DependentSpouse), 0, Ideco2027, &Ideco2027Source},

    {Rule::IdecoContributionEndAge, 0, 65, IdecoAges2022, &IdecoAgeSource},
    {Rule::IdecoContributionEndAge, 0, 70, Ideco2027, &Ideco2027Source},
    {Rule::IdecoPayoutAge, 0, 60, InForce2024, &IdecoAgeSource},

    {Rule::RetirementDeductionPerYear, 0, 400000, InForce2024, &RetirementSource},
    {Rule::RetirementDeductionPerYearBeyond20, 0, 700000, InForce2024, &RetirementSource},
    {Rule::RetirementDeductionMinimum, 0, 800000, InForce2024, &RetirementSource},
};

// The value of the row in force on `day`, the latest dated on or before it.
std::optional<std::int64_t> valueOn(Rule id, int index, RuleDate day)
{
    const RuleRow* best = nullptr;
    for (const RuleRow& row : Table)
        if (row.Id == id && row.Index == index && row.From <= day && (!best || best->From < row.From))
            best = &row;
    if (!best)
        return std::nullopt;
    return best->Value;
}

std::int64_t floorTo(std::int64_t value, std::int64_t unit)
{
    return value / unit * unit;
}

const IncomeTaxBand& bandOf(std::int64_t income, const TaxRules& rules)
{
    for (const IncomeTaxBand& band : rules.IncomeTaxBands)
        if (band.Top == 0 || income <= band.Top)
            return band;
    return rules.IncomeTaxBands.back();
}

} // namespace

std::span<const RuleRow> RuleTable()
{
    return Table;
}

TaxRules RulesFor(int year)
{
    TaxRules r;
    r.Year = std::max(year, FirstRulesYear);
    const RuleDate day{r.Year, 1, 1};
    // Every rule has a row in force from FirstRulesYear on (the tests check the table).
    const auto at = [&](Rule id, int index = 0) { return valueOn(id, index, day).value_or(0); };
    r.NisaTsumitateYear = at(Rule::NisaTsumitateYear);
    r.NisaGrowthYear = at(Rule::NisaGrowthYear);
    r.NisaLifetime = at(Rule::NisaLifetime);
    r.NisaGrowthLifetime = at(Rule::NisaGrowthLifetime);
    r.GainsTaxHundredThousandths = at(Rule::GainsTax);
    for (int i = 0; i < IncomeTaxBandCount; ++i) {
        IncomeTaxBand& band = r.IncomeTaxBands[static_cast<std::size_t>(i)];
        band.Top = i + 1 < IncomeTaxBandCount ? at(Rule::IncomeTaxBandTop, i) : 0;
        band.RatePercent = static_cast<int>(at(Rule::IncomeTaxBandRate, i));
        band.QuickDeduction = at(Rule::IncomeTaxBandQuickDeduction, i);
    }
    r.SurtaxThousandths = at(Rule::ReconstructionSurtax);
    r.ResidentTaxPercent = at(Rule::ResidentTax);
    for (int c = 0; c < IdecoCategoryCount; ++c) {
        r.IdecoMonthly[static_cast<std::size_t>(c)] = at(Rule::IdecoMonthly, c);
        r.IdecoSharedMonthly[static_cast<std::size_t>(c)] = at(Rule::IdecoSharedMonthly, c);
    }
    r.IdecoContributionEndAge = static_cast<int>(at(Rule::IdecoContributionEndAge));
    r.IdecoPayoutAge = static_cast<int>(at(Rule::IdecoPayoutAge));
    r.RetirementDeductionPerYear = at(Rule::RetirementDeductionPerYear);
    r.RetirementDeductionPerYearBeyond20 = at(Rule::RetirementDeductionPerYearBeyond20);
    r.RetirementDeductionMinimum = at(Rule::RetirementDeductionMinimum);
    return r;
}

std::string RulesYearText(const TaxRules& rules)
{
    return std::to_string(rules.Year) + "年の制度";
}

std::int64_t IncomeTaxWithSurtax(std::int64_t taxableIncome, const TaxRules& rules)
{
    const std::int64_t income = floorTo(taxableIncome, 1000);
    if (income <= 0)
        return 0;
    const IncomeTaxBand& band = bandOf(income, rules);
    // Whole thousands of yen at a whole percent: the tax is whole yen. The
    // surtax is added and the sum cut to the yen, as withholding does.
    const __int128 tax = __int128{income} * band.RatePercent / 100 - band.QuickDeduction;
    return static_cast<std::int64_t>(tax * (1000 + rules.SurtaxThousandths) / 1000);
}

int MarginalRatePercent(std::int64_t taxableIncome, const TaxRules& rules)
{
    return bandOf(floorTo(std::max<std::int64_t>(taxableIncome, 0), 1000), rules).RatePercent;
}

bool IsBandRate(int percent, const TaxRules& rules)
{
    return std::any_of(rules.IncomeTaxBands.begin(), rules.IncomeTaxBands.end(),
                       [percent](const IncomeTaxBand& band) { return band.RatePercent == percent; });
}

} // namespace kc
