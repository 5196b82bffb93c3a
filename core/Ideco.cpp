// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Ideco.h"

#include "HalfEven.h"

#include <algorithm>
#include <cmath>

namespace kc {

namespace {

// Income tax with the surtax and 住民税 on a yen of income in the band, in
// hundred-thousandths: 20 % gives 20 × 1,021 + 10,000 = 30,420.
std::int64_t marginalHundredThousandths(int bandRatePercent, const TaxRules& rules)
{
    return bandRatePercent * (1000 + rules.SurtaxThousandths) + rules.ResidentTaxPercent * 1000;
}

constexpr int MaxAge = 100;
constexpr int MaxPensionYears = 50;

// A balance grown one month, rounded as the ledger rounds; false beyond range.
bool grown(std::int64_t& balance, double factor)
{
    const long double value = std::nearbyint(static_cast<long double>(balance) * factor);
    if (!(value <= static_cast<long double>(MaxLedgerYen)))
        return false;
    balance = static_cast<std::int64_t>(value);
    return true;
}

IdecoFailure check(const IdecoPlan& p, const TaxRules& rules)
{
    if (p.Monthly < 0 || p.SharedMonthly < 0)
        return IdecoFailure::ContributionNegative;
    if (p.Monthly > IdecoMonthlyLimit(p.Category, p.SharedMonthly, rules))
        return IdecoFailure::AboveLimit;
    if (p.StartAge < 0 || p.StartAge >= p.EndAge || p.PayoutAge > MaxAge)
        return IdecoFailure::AgesOutOfRange;
    if (p.EndAge > rules.IdecoContributionEndAge)
        return IdecoFailure::ContributionBeyondAge;
    if (p.PayoutAge < rules.IdecoPayoutAge)
        return IdecoFailure::PayoutTooEarly;
    if (p.PayoutAge < p.EndAge)
        return IdecoFailure::PayoutBeforeContributionsEnd;
    if (p.Payout == IdecoPayout::Pension && (p.PensionYears < 1 || p.PensionYears > MaxPensionYears))
        return IdecoFailure::PensionYearsOutOfRange;
    if (!IsBandRate(p.BandRatePercent, rules) ||
        (p.Payout == IdecoPayout::Pension && !IsBandRate(p.RetiredBandRatePercent, rules)))
        return IdecoFailure::BandNotARate;
    if (!(p.RatePerMonth > -1.0) || !std::isfinite(p.RatePerMonth))
        return IdecoFailure::RateOutOfRange;
    return IdecoFailure::None;
}

} // namespace

std::int64_t IdecoMonthlyLimit(IdecoCategory category, std::int64_t sharedMonthly, const TaxRules& rules)
{
    const auto c = static_cast<std::size_t>(category);
    std::int64_t limit = rules.IdecoMonthly[c];
    if (rules.IdecoSharedMonthly[c] > 0)
        limit = std::min(limit, rules.IdecoSharedMonthly[c] - std::max<std::int64_t>(sharedMonthly, 0));
    return std::max<std::int64_t>(limit, 0);
}

std::int64_t IdecoTaxSaved(std::int64_t monthly, int months, int bandRatePercent, const TaxRules& rules)
{
    if (monthly <= 0 || months <= 0)
        return 0;
    return ScaleHalfEven(monthly * months, marginalHundredThousandths(bandRatePercent, rules), 100000);
}

std::int64_t RetirementDeduction(int yearsJoined, const TaxRules& rules)
{
    const std::int64_t years = std::max(yearsJoined, 0);
    if (years <= 20)
        return std::max(rules.RetirementDeductionPerYear * years, rules.RetirementDeductionMinimum);
    return rules.RetirementDeductionPerYear * 20 + rules.RetirementDeductionPerYearBeyond20 * (years - 20);
}

RetirementTax TaxOnRetirementLump(std::int64_t lump, int yearsJoined, const TaxRules& rules)
{
    RetirementTax tax;
    tax.Deduction = RetirementDeduction(yearsJoined, rules);
    if (lump <= tax.Deduction)
        return tax;
    tax.Taxable = (lump - tax.Deduction) / 2 / 1000 * 1000;
    tax.IncomeTax = IncomeTaxWithSurtax(tax.Taxable, rules);
    tax.ResidentTax = tax.Taxable * rules.ResidentTaxPercent / 100 / 100 * 100;
    tax.Total = tax.IncomeTax + tax.ResidentTax;
    return tax;
}

IdecoComparison CompareIdecoWithNisa(const IdecoPlan& p, const TaxRules& rules)
{
    IdecoComparison result;
    result.MonthlyLimit = IdecoMonthlyLimit(p.Category, p.SharedMonthly, rules);
    result.Failure = check(p, rules);
    if (!result.ok())
        return result;

    const double factor = 1.0 + p.RatePerMonth;
    const int contributionMonths = (p.EndAge - p.StartAge) * 12;
    const int waitingMonths = (p.PayoutAge - p.EndAge) * 12;
    result.YearsJoined = p.EndAge - p.StartAge;
    result.Contributed = p.Monthly * contributionMonths;
    result.TaxSavedPerYear = IdecoTaxSaved(p.Monthly, 12, p.BandRatePercent, rules);
    result.TaxSavedTotal = result.TaxSavedPerYear * result.YearsJoined;

    // Both grow alike, month by month; NISA closes a year every 12 months.
    std::int64_t ideco = 0;
    NisaLedger nisa(rules);
    const auto month = [&](std::int64_t paid) {
        if (!grown(ideco, factor) || !nisa.Grow(factor))
            return false;
        ideco += paid;
        return nisa.Contribute(paid, MoneyKind::Installment).Done;
    };
    const auto monthsOf = [&](int count, std::int64_t paid) {
        for (int m = 1; m <= count; ++m) {
            if (!month(paid))
                return false;
            if (m % 12 == 0)
                nisa.EndYear();
        }
        return true;
    };
    if (!monthsOf(contributionMonths, p.Monthly) || !monthsOf(waitingMonths, 0)) {
        result.Failure = IdecoFailure::BeyondRange;
        return result;
    }
    result.BalanceAtPayout = ideco;
    const auto nisaBalance = [&] { return nisa.Tsumitate().Balance + nisa.Growth().Balance + nisa.Taxable().Balance; };

    if (p.Payout == IdecoPayout::LumpSum) {
        result.PayoutTax = TaxOnRetirementLump(ideco, result.YearsJoined, rules).Total;
        result.IdecoReceived = ideco - result.PayoutTax;
        result.NisaReceived = nisa.Withdraw(nisaBalance()).Received;
    } else {
        // A payment at the start of each year, an equal share of what is left.
        const std::int64_t perYen = marginalHundredThousandths(p.RetiredBandRatePercent, rules);
        for (int k = 0; k < p.PensionYears; ++k) {
            const std::int64_t left = p.PensionYears - k;
            const std::int64_t payment = ScaleHalfEven(ideco, 1, left);
            const std::int64_t tax = ScaleHalfEven(payment, perYen, 100000);
            ideco -= payment;
            result.PayoutTax += tax;
            result.IdecoReceived += payment - tax;
            result.NisaReceived += nisa.Withdraw(ScaleHalfEven(nisaBalance(), 1, left)).Received;
            if (k + 1 < p.PensionYears && !monthsOf(12, 0)) {
                result.Failure = IdecoFailure::BeyondRange;
                return result;
            }
        }
    }
    result.IdecoNet = result.IdecoReceived + result.TaxSavedTotal;
    result.Benefit = result.IdecoNet - result.NisaReceived;
    return result;
}

} // namespace kc
