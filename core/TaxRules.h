// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Every legal limit and rate the plans use, in one table: each figure with the
// date it applies from and the public page it is printed on. A plan uses the
// rules in force in the year it starts, for all of its years: RulesFor(year).

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace kc {

struct RuleDate {
    int Year = 0;
    int Month = 1;
    int Day = 1;
    friend constexpr auto operator<=>(const RuleDate&, const RuleDate&) = default;
};

// Where a figure is printed. Checked names the stored copy whose text was
// read against the figure; nullptr where no copy was read (the official page
// is named from its known address only).
struct RuleSource {
    const char* Title;
    const char* Url;
    const char* Dated; // the date or legal state the page gives for its content
    const char* Checked;
};

// The rules, with the unit each row's Value is in.
enum class Rule {
    NisaTsumitateYear,  // つみたて投資枠, yen a year
    NisaGrowthYear,     // 成長投資枠, yen a year
    NisaLifetime,       // 非課税保有限度額, yen of book value (簿価)
    NisaGrowthLifetime, // of it at most in 成長投資枠, yen of book value
    GainsTax, // 上場株式等の譲渡所得等, hundred-thousandths (所得税 15 % + 復興特別所得税 0.315 % + 住民税 5 %)
    IncomeTaxBandTop,  // 所得税の速算表: the band's upper end in yen (Index 0 to 5; the last band has none)
    IncomeTaxBandRate, // the band's rate, % (Index 0 to 6)
    IncomeTaxBandQuickDeduction, // the band's 控除額 in the 速算表, yen (Index 0 to 6)
    ReconstructionSurtax,        // 復興特別所得税, thousandths of the income tax
    ResidentTax,                 // 住民税 所得割, %
    IdecoMonthly,                // iDeCo 拠出限度額, yen a month (Index: IdecoCategory)
    IdecoSharedMonthly, // the limit the iDeCo shares with the employer's plans, yen a month (Index: IdecoCategory; 0:
                        // none)
    IdecoContributionEndAge,            // contributions while younger than this age
    IdecoPayoutAge,                     // no money out before this age
    RetirementDeductionPerYear,         // 退職所得控除, yen a year joined, up to 20 years
    RetirementDeductionPerYearBeyond20, // yen a year joined beyond 20
    RetirementDeductionMinimum,         // yen
};

// iDeCo's categories of members; their limits differ.
enum class IdecoCategory {
    SelfEmployed,          // 第1号: 自営業者など
    EmployeeNoCompanyPlan, // 第2号: 会社員, 企業年金なし
    EmployeeDcOnly,        // 第2号: 会社員, 企業型DCのみ
    EmployeeDb,            // 第2号: 会社員 (DB等あり), 公務員
    DependentSpouse,       // 第3号: 専業主婦（夫）
};
inline constexpr int IdecoCategoryCount = 5;

struct RuleRow {
    Rule Id;
    int Index; // the band or category; 0 where the rule has one value
    std::int64_t Value;
    RuleDate From;
    const RuleSource* Source;
};

// The whole table, in no particular order.
std::span<const RuleRow> RuleTable();

inline constexpr int IncomeTaxBandCount = 7;

struct IncomeTaxBand {
    std::int64_t Top = 0; // yen of taxable income; 0 for the last band (no top)
    int RatePercent = 0;
    std::int64_t QuickDeduction = 0; // tax = income × rate − QuickDeduction
};

// The rules in force on 1 January of a year, as plain figures.
struct TaxRules {
    int Year = 0; // the year whose rules these are

    std::int64_t NisaTsumitateYear = 0;
    std::int64_t NisaGrowthYear = 0;
    std::int64_t NisaLifetime = 0;
    std::int64_t NisaGrowthLifetime = 0;

    std::int64_t GainsTaxHundredThousandths = 0; // 20315: 20.315 %
    std::array<IncomeTaxBand, IncomeTaxBandCount> IncomeTaxBands{};
    std::int64_t SurtaxThousandths = 0; // 21: 2.1 % of the income tax
    std::int64_t ResidentTaxPercent = 0;

    std::array<std::int64_t, IdecoCategoryCount> IdecoMonthly{};
    std::array<std::int64_t, IdecoCategoryCount> IdecoSharedMonthly{};
    int IdecoContributionEndAge = 0;
    int IdecoPayoutAge = 0;

    std::int64_t RetirementDeductionPerYear = 0;
    std::int64_t RetirementDeductionPerYearBeyond20 = 0;
    std::int64_t RetirementDeductionMinimum = 0;
};

// The first year in which every row of the table is in force (the iDeCo
// limits of December 2024); an earlier year gets that year's rules.
inline constexpr int FirstRulesYear = 2025;

// The rules in force on 1 January of `year` (a plan's start year), each the
// row with the latest date on or before it. Year says which year's rules
// they are: FirstRulesYear for a year before it.
TaxRules RulesFor(int year);

// Which year's rules the figures use: "2027年の制度".
std::string RulesYearText(const TaxRules& rules);

// The income tax with 復興特別所得税 on a taxable income in yen (the 速算表,
// then × 1.021, below one yen dropped). The income is first cut to whole
// thousands, as the tables are read. Zero for an income at or below zero.
std::int64_t IncomeTaxWithSurtax(std::int64_t taxableIncome, const TaxRules& rules);

// The rate of the band a taxable income falls in, %.
int MarginalRatePercent(std::int64_t taxableIncome, const TaxRules& rules);

// Whether `percent` is one of the bands' rates.
bool IsBandRate(int percent, const TaxRules& rules);

} // namespace kc
