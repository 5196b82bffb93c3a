// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// iDeCo at both ends: the monthly contribution against its category's limit,
// the income tax and 住民税 it saves each year, and the money out from the
// payout age, as a lump sum (退職所得: 退職所得控除 by the years joined, half
// of the rest taxed) or as a pension; beside the same money in NISA.
//
// What is simplified, and said where the figures are read:
// - the tax saved counts the whole contribution at the user's band
//   (所得税率 × 1.021 + 住民税 10 %), as if the income stayed in that band;
//   it is added at face value, neither invested nor discounted;
// - a pension's payments are taxed at the band given for retirement, every
//   yen of them: 公的年金等控除 is taken to be used up by the public pension
//   (雑所得), and nothing else of the pension route's tax is modelled;
// - every category may contribute up to the rules' end age (第1号 and 第3号
//   members past 60 only as 任意加入被保険者, which is not checked);
// - 住民税 on a lump sum is 10 % of the taxable amount, cut to 100 yen, in
//   one sum (not 市町村民税 and 道府県民税 apart).

#include "NisaLedger.h"
#include "TaxRules.h"

#include <cstdint>

namespace kc {

// The most a member of `category` may pay a month under `rules`, when
// `sharedMonthly` is already paid into what shares its limit (the employer's
// 企業型DC and 他制度掛金相当額 for employees; 国民年金基金 and 付加保険料 for the
// self-employed). Never below zero.
std::int64_t IdecoMonthlyLimit(IdecoCategory category, std::int64_t sharedMonthly, const TaxRules& rules);

// Tax saved in a year by `months` contributions of `monthly` yen, for a user
// whose income tax band has the rate `bandRatePercent`:
// monthly × months × (rate × 1.021 + 住民税), rounded once to the yen.
std::int64_t IdecoTaxSaved(std::int64_t monthly, int months, int bandRatePercent, const TaxRules& rules);

// 退職所得控除 for `yearsJoined` years (a part year counts whole).
std::int64_t RetirementDeduction(int yearsJoined, const TaxRules& rules);

// The tax on a lump sum received as 退職所得.
struct RetirementTax {
    std::int64_t Deduction = 0;
    std::int64_t Taxable = 0;     // (lump − deduction) ÷ 2, cut to 1,000 yen
    std::int64_t IncomeTax = 0;   // with 復興特別所得税
    std::int64_t ResidentTax = 0; // 10 %, cut to 100 yen
    std::int64_t Total = 0;
};
RetirementTax TaxOnRetirementLump(std::int64_t lump, int yearsJoined, const TaxRules& rules);

enum class IdecoPayout {
    LumpSum, // 一時金: 退職所得
    Pension, // 年金: equal shares of what is left, once a year
};

enum class IdecoFailure {
    None,
    ContributionNegative,         // the monthly contribution or the shared one below zero
    AboveLimit,                   // above the category's limit for the rules' year
    AgesOutOfRange,               // start before 0 or ages beyond 100, or no year of contributions
    ContributionBeyondAge,        // contributions at or past the rules' end age (65; 70 from 2027)
    PayoutTooEarly,               // money out before the payout age (60)
    PayoutBeforeContributionsEnd, // contributions end when money starts to come out
    PensionYearsOutOfRange,       // a pension of fewer than 1 or more than 50 years
    BandNotARate,                 // a band rate that is not one of the income tax bands'
    RateOutOfRange,               // growth at or below −100 % a month, or not a number
    BeyondRange,                  // a balance grew beyond MaxLedgerYen
};

struct IdecoPlan {
    IdecoCategory Category = IdecoCategory::EmployeeNoCompanyPlan;
    std::int64_t Monthly = 0;       // the iDeCo contribution, yen a month
    std::int64_t SharedMonthly = 0; // what shares its limit, yen a month
    int StartAge = 30;              // contributions from this age
    int EndAge = 60;                // up to this age (not included)
    int PayoutAge = 60;             // money out from this age
    double RatePerMonth = 0;
    int BandRatePercent = 20;       // while contributing
    int RetiredBandRatePercent = 5; // on a pension's payments
    IdecoPayout Payout = IdecoPayout::LumpSum;
    int PensionYears = 10;
};

// iDeCo beside the same money in NISA (つみたて first, what does not fit in a
// taxable account), grown alike and taken out alike.
struct IdecoComparison {
    IdecoFailure Failure = IdecoFailure::None;
    std::int64_t MonthlyLimit = 0;
    int YearsJoined = 0;
    std::int64_t Contributed = 0;
    std::int64_t TaxSavedPerYear = 0;
    std::int64_t TaxSavedTotal = 0;
    std::int64_t BalanceAtPayout = 0;
    std::int64_t PayoutTax = 0;
    std::int64_t IdecoReceived = 0; // after the payout's tax
    std::int64_t IdecoNet = 0;      // received + tax saved
    std::int64_t NisaReceived = 0;  // after the taxable account's tax, if any
    std::int64_t Benefit = 0;       // IdecoNet − NisaReceived
    bool ok() const { return Failure == IdecoFailure::None; }
};

IdecoComparison CompareIdecoWithNisa(const IdecoPlan& plan, const TaxRules& rules);

} // namespace kc
