// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "NisaLedger.h"

#include "HalfEven.h"

#include <algorithm>
#include <cmath>

namespace kc {

namespace {

std::int64_t atLeastZero(std::int64_t value)
{
    return std::max<std::int64_t>(value, 0);
}

} // namespace

NisaLedger::NisaLedger(const TaxRules& rules, FillOrder fill, TakeOrder take)
    : tsumitateYear_(rules.NisaTsumitateYear), growthYear_(rules.NisaGrowthYear), lifetime_(rules.NisaLifetime),
      growthLifetime_(rules.NisaGrowthLifetime), gainsTax_(rules.GainsTaxHundredThousandths), fill_(fill), take_(take)
{
}

std::int64_t NisaLedger::LifetimeRoom() const
{
    // What was sold this year still counts: it is free from the next year.
    return atLeastZero(lifetime_ - tsumitate_.Book - growth_.Book - soldTsumitateBook_ - soldGrowthBook_);
}

std::int64_t NisaLedger::TsumitateRoom() const
{
    return std::min(atLeastZero(tsumitateYear_ - thisYear_.PaidTsumitate), LifetimeRoom());
}

std::int64_t NisaLedger::GrowthRoom() const
{
    const std::int64_t growthLeft = atLeastZero(growthLifetime_ - growth_.Book - soldGrowthBook_);
    return std::min({atLeastZero(growthYear_ - thisYear_.PaidGrowth), growthLeft, LifetimeRoom()});
}

NisaSplit NisaLedger::Contribute(std::int64_t yen, MoneyKind kind)
{
    NisaSplit split;
    if (yen > 0) {
        const std::int64_t total = tsumitate_.Balance + growth_.Balance + taxable_.Balance;
        const std::int64_t books = tsumitate_.Book + growth_.Book + taxable_.Book;
        if (yen > MaxLedgerYen || total > MaxLedgerYen - yen || books > MaxLedgerYen - yen)
            return split;
        std::int64_t rest = yen;
        const auto fillTsumitate = [&] {
            split.Tsumitate = std::min(rest, TsumitateRoom());
            rest -= split.Tsumitate;
            tsumitate_.Balance += split.Tsumitate;
            tsumitate_.Book += split.Tsumitate;
            thisYear_.PaidTsumitate += split.Tsumitate;
        };
        const auto fillGrowth = [&] {
            split.Growth = std::min(rest, GrowthRoom());
            rest -= split.Growth;
            growth_.Balance += split.Growth;
            growth_.Book += split.Growth;
            thisYear_.PaidGrowth += split.Growth;
        };
        if (kind == MoneyKind::OneOff) {
            fillGrowth();
        } else if (fill_ == FillOrder::TsumitateFirst) {
            fillTsumitate();
            fillGrowth();
        } else {
            fillGrowth();
            fillTsumitate();
        }
        split.Taxable = rest;
        taxable_.Balance += rest;
        taxable_.Book += rest;
        thisYear_.PaidTaxable += rest;
    }
    split.Done = true;
    return split;
}

bool NisaLedger::Grow(double factor)
{
    if (!(factor >= 0) || !std::isfinite(factor))
        return false;
    Holding* holdings[] = {&tsumitate_, &growth_, &taxable_};
    std::int64_t grown[3] = {};
    for (int i = 0; i < 3; ++i) {
        // Nearest, ties to even (the default rounding mode).
        const long double value = std::nearbyint(static_cast<long double>(holdings[i]->Balance) * factor);
        if (!(value <= static_cast<long double>(MaxLedgerYen)))
            return false;
        grown[i] = static_cast<std::int64_t>(value);
    }
    for (int i = 0; i < 3; ++i)
        holdings[i]->Balance = grown[i];
    return true;
}

NisaTakeOut NisaLedger::Withdraw(std::int64_t yen)
{
    NisaTakeOut out;
    if (yen <= 0)
        return out;
    const auto fromTaxable = [&](std::int64_t wanted) {
        const std::int64_t amount = std::min(wanted, taxable_.Balance);
        if (amount <= 0)
            return;
        // The average-cost rule of the plan's taxable account; the rate is the rules'.
        const WithdrawalTax taxed = TaxOnWithdrawal(taxable_.Balance, taxable_.Book, amount);
        out.FromTaxable = amount;
        out.Gain = taxed.Gain;
        out.Tax = taxed.Gain > 0 ? ScaleHalfEven(taxed.Gain, gainsTax_, 100000) : 0;
        taxable_.Balance -= amount;
        taxable_.Book = taxed.CostBasisAfter;
    };
    const auto fromNisa = [&](std::int64_t wanted) {
        const std::int64_t balance = tsumitate_.Balance + growth_.Balance;
        const std::int64_t amount = std::min(wanted, balance);
        if (amount <= 0)
            return;
        // The frames give in proportion to their balances; each sells its
        // book value at its average cost.
        const std::int64_t fromTsumitate = ScaleHalfEven(amount, tsumitate_.Balance, balance);
        const auto sell = [](Holding& holding, std::int64_t sold) {
            const std::int64_t book =
                sold == holding.Balance ? holding.Book : ScaleHalfEven(holding.Book, sold, holding.Balance);
            holding.Balance -= sold;
            holding.Book -= book;
            return book;
        };
        if (fromTsumitate > 0)
            soldTsumitateBook_ += sell(tsumitate_, fromTsumitate);
        if (amount - fromTsumitate > 0)
            soldGrowthBook_ += sell(growth_, amount - fromTsumitate);
        out.FromNisa = amount;
    };
    if (take_ == TakeOrder::TaxableFirst) {
        fromTaxable(yen);
        fromNisa(yen - out.FromTaxable);
    } else {
        fromNisa(yen);
        fromTaxable(yen - out.FromNisa);
    }
    out.Received = out.FromNisa + out.FromTaxable - out.Tax;
    thisYear_.WithdrawnNisa += out.FromNisa;
    thisYear_.WithdrawnTaxable += out.FromTaxable;
    thisYear_.Tax += out.Tax;
    return out;
}

NisaYear NisaLedger::EndYear()
{
    NisaYear row = thisYear_;
    row.Year = year_;
    row.Tsumitate = tsumitate_;
    row.Growth = growth_;
    row.Taxable = taxable_;
    row.SoldBook = soldTsumitateBook_ + soldGrowthBook_;
    soldTsumitateBook_ = 0;
    soldGrowthBook_ = 0;
    row.LifetimeRoomNext = LifetimeRoom();
    thisYear_ = NisaYear{};
    ++year_;
    return row;
}

NisaLedgerResult BuildNisaLedger(const NisaPlan& plan, const TaxRules& rules)
{
    NisaLedgerResult result;
    int years = std::max(plan.Years, static_cast<int>(plan.MonthlyInstallments.size()));
    for (const auto* list : {&plan.OneOffs, &plan.Withdrawals})
        for (const NisaOneOff& sum : *list)
            years = std::max(years, sum.Year);
    NisaLedger ledger(rules, plan.Fill, plan.Take);
    const double factor = 1.0 + plan.RatePerMonth;
    for (int year = 1; year <= years; ++year) {
        bool ok = true;
        if (year == 1)
            ok = ledger.Contribute(plan.StartingSum, MoneyKind::OneOff).Done;
        for (const NisaOneOff& sum : plan.OneOffs)
            if (ok && sum.Year == year)
                ok = ledger.Contribute(sum.Yen, MoneyKind::OneOff).Done;
        const std::size_t index = static_cast<std::size_t>(year - 1);
        const std::int64_t installment = index < plan.MonthlyInstallments.size() ? plan.MonthlyInstallments[index] : 0;
        for (int month = 0; ok && month < 12; ++month)
            ok = ledger.Grow(factor) && ledger.Contribute(installment, MoneyKind::Installment).Done;
        if (!ok) {
            result.BeyondRange = true;
            break;
        }
        for (const NisaOneOff& sum : plan.Withdrawals)
            if (sum.Year == year)
                ledger.Withdraw(sum.Yen);
        result.Rows.push_back(ledger.EndYear());
    }
    return result;
}

NisaLedgerResult LedgerOfLife(const GrowthPlan& plan, const LifeConditions& conditions, const TaxRules& rules,
                              FillOrder fill, TakeOrder take)
{
    NisaLedgerResult result;
    const LifecycleModel model(plan, conditions);
    const double saving = model.SavingPeriods();
    if (plan.PerYear <= 0 || 12 % plan.PerYear != 0 || saving != std::floor(saving)) {
        result.PartPeriods = true;
        return result;
    }
    const auto savingPeriods = static_cast<std::int64_t>(saving);
    const std::int64_t untilWithdrawals = savingPeriods + model.HoldPeriods();
    const bool untilEmpty = model.WithdrawalPeriods() < 0;
    const std::int64_t last =
        untilWithdrawals + (untilEmpty ? std::int64_t{plan.PerYear} * LastingYearsShown : model.WithdrawalPeriods());
    NisaLedger ledger(rules, fill, take);
    if (!ledger.Contribute(conditions.StartingSum, MoneyKind::OneOff).Done) {
        result.BeyondRange = true;
        return result;
    }
    const double factor = 1.0 + model.RatePerPeriod();
    const auto yen = [](double amount) { return static_cast<std::int64_t>(std::nearbyint(amount)); };
    const auto inRange = [](double amount) { return std::fabs(amount) < static_cast<double>(MaxLedgerYen); };
    const auto balance = [&] {
        return ledger.Tsumitate().Balance + ledger.Growth().Balance + ledger.Taxable().Balance;
    };
    // A one-off event: money in is one-off money (成長投資枠 only); money
    // out is sold as a withdrawal is.
    const auto event = [&](double amount) {
        if (!inRange(amount))
            return false;
        const std::int64_t signedYen = yen(amount);
        if (signedYen > 0)
            return ledger.Contribute(signedYen, MoneyKind::OneOff).Done;
        ledger.Withdraw(-signedYen);
        return true;
    };
    if (!event(model.EventAt(0))) {
        result.BeyondRange = true;
        return result;
    }
    for (std::int64_t k = 1; k <= last; ++k) {
        const double installment = model.ContributionAt(k);
        if (!ledger.Grow(factor) || !inRange(installment) ||
            !ledger.Contribute(yen(installment), MoneyKind::Installment).Done) {
            result.BeyondRange = true;
            break;
        }
        // Income above the spending is paid in, as the installments are.
        const double out = model.WithdrawalAt(k, static_cast<double>(balance()));
        const bool ok = inRange(out) &&
            (out >= 0 ? (ledger.Withdraw(yen(out)), true)
                      : ledger.Contribute(yen(-out), MoneyKind::Installment).Done) &&
            event(model.EventAt(k));
        if (!ok) {
            result.BeyondRange = true;
            break;
        }
        const bool yearEnds = k % plan.PerYear == 0;
        const bool emptied = untilEmpty && k > untilWithdrawals && balance() == 0;
        if (yearEnds || k == last || emptied)
            result.Rows.push_back(ledger.EndYear());
        if (emptied)
            break;
    }
    return result;
}

} // namespace kc
