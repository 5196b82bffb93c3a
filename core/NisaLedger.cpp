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
    return std::min(atLeastZero(tsumitateYear_ - paidTsumitateThisYear_), LifetimeRoom());
}

std::int64_t NisaLedger::GrowthRoom() const
{
    const std::int64_t growthLeft = atLeastZero(growthLifetime_ - growth_.Book - soldGrowthBook_);
    return std::min({atLeastZero(growthYear_ - paidGrowthThisYear_), growthLeft, LifetimeRoom()});
}

NisaSplit NisaLedger::Contribute(std::int64_t yen, MoneyKind kind)
{
    return Contribute(yen, kind, yen);
}

NisaSplit NisaLedger::Contribute(std::int64_t yen, MoneyKind kind, std::int64_t worth)
{
    NisaSplit split;
    if (yen <= 0) {
        split.Done = true;
        return split;
    }
    const std::int64_t total = tsumitate_.Balance + growth_.Balance + taxable_.Balance;
    const std::int64_t books = tsumitate_.Book + growth_.Book + taxable_.Book;
    if (yen > MaxLedgerYen || worth < 0 || worth > MaxLedgerYen || total > MaxLedgerYen - worth ||
        books > MaxLedgerYen - yen)
        return split;
    std::int64_t rest = yen;
    const auto fillTsumitate = [&] {
        split.Tsumitate = std::min(rest, TsumitateRoom());
        rest -= split.Tsumitate;
        tsumitate_.Book += split.Tsumitate;
        paidTsumitateThisYear_ += split.Tsumitate;
        thisRow_.PaidTsumitate += split.Tsumitate;
    };
    const auto fillGrowth = [&] {
        split.Growth = std::min(rest, GrowthRoom());
        rest -= split.Growth;
        growth_.Book += split.Growth;
        paidGrowthThisYear_ += split.Growth;
        thisRow_.PaidGrowth += split.Growth;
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
    taxable_.Book += rest;
    thisRow_.PaidTaxable += rest;
    // The worth in the same shares, rounded where the shares meet so that
    // the three add up to it.
    const auto share = [&](std::int64_t book) { return worth == yen ? book : ScaleHalfEven(worth, book, yen); };
    const std::int64_t toTsumitate = share(split.Tsumitate);
    const std::int64_t toNisa = share(split.Tsumitate + split.Growth);
    tsumitate_.Balance += toTsumitate;
    growth_.Balance += toNisa - toTsumitate;
    taxable_.Balance += worth - toNisa;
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
        if (fromTsumitate > 0) {
            const std::int64_t book = sell(tsumitate_, fromTsumitate);
            soldTsumitateBook_ += book;
            thisRow_.SoldBook += book;
        }
        if (amount - fromTsumitate > 0) {
            const std::int64_t book = sell(growth_, amount - fromTsumitate);
            soldGrowthBook_ += book;
            thisRow_.SoldBook += book;
        }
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
    thisRow_.WithdrawnNisa += out.FromNisa;
    thisRow_.WithdrawnTaxable += out.FromTaxable;
    thisRow_.Tax += out.Tax;
    return out;
}

void NisaLedger::NewYear()
{
    paidTsumitateThisYear_ = 0;
    paidGrowthThisYear_ = 0;
    soldTsumitateBook_ = 0;
    soldGrowthBook_ = 0;
    ++year_;
}

NisaYear NisaLedger::EndRow()
{
    NisaYear row = thisRow_;
    row.Year = ++rows_;
    row.Tsumitate = tsumitate_;
    row.Growth = growth_;
    row.Taxable = taxable_;
    row.LifetimeRoomNext = LifetimeRoom();
    thisRow_ = NisaYear{};
    return row;
}

NisaYear NisaLedger::EndYear()
{
    NewYear();
    return EndRow();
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
    if (plan.PerYear <= 0) {
        result.NoPeriods = true;
        return result;
    }
    const LifecycleModel model(plan, conditions);
    const std::int64_t perYear = plan.PerYear;
    // Time counts in half periods: a saving of x.5 years at an odd number of
    // installments a year ends half way through its last period, and the
    // periods after it count whole from there.
    const std::int64_t savingHalves = perYear * std::max<std::int64_t>(plan.YearHalves, 0);
    const std::int64_t savingPeriods = (savingHalves + 1) / 2; // the part period as a whole one
    const bool partLast = savingHalves % 2 != 0;
    const std::int64_t halvesAYear = 2 * perYear;
    const std::int64_t untilWithdrawals = savingPeriods + model.HoldPeriods();
    const bool untilEmpty = model.WithdrawalPeriods() < 0;
    const std::int64_t last = untilWithdrawals + (untilEmpty ? perYear * LastingYearsShown : model.WithdrawalPeriods());
    NisaLedger ledger(rules, fill, take);
    if (!ledger.Contribute(conditions.StartingSum, MoneyKind::OneOff).Done) {
        result.BeyondRange = true;
        return result;
    }
    const double rate = model.RatePerPeriod();
    const double factor = 1.0 + rate;
    // The rows' closed form over n + ½ periods is the balance of n periods
    // grown by (1 + rate)^½ plus P × ((1 + rate)^½ − 1) ÷ rate: that is what
    // the half period adds to the balances, so that the two accounts add up
    // to the rows' 残高. What is paid in is P ÷ 2, as 元本 (and a taxable
    // account's cost basis) counts it: the limits count that book value, and
    // the taxable account's gain is measured from it.
    const double halfLog = 0.5 * std::log1p(rate);
    const double partFactor = std::exp(halfLog);
    const double partAnnuity = rate == 0 ? 0.5 : std::expm1(halfLog) / rate;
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
        const bool part = partLast && k == savingPeriods;
        const std::int64_t halves = 2 * k - (partLast && k >= savingPeriods ? 1 : 0); // at the period's end
        // The limits go by calendar year: one that began within the period
        // holds what is paid at its end.
        while (ledger.Year() < (halves + halvesAYear - 1) / halvesAYear)
            ledger.NewYear();
        const double installment = model.ContributionAt(k);
        const double worth = part ? installment * partAnnuity : installment;
        const bool grown = ledger.Grow(part ? partFactor : factor) && inRange(installment) && inRange(worth) &&
            ledger.Contribute(yen(part ? installment / 2 : installment), MoneyKind::Installment, yen(worth)).Done;
        if (!grown) {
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
        if (halves % halvesAYear == 0)
            ledger.NewYear();
        // The plan's rows: a year's end while saving, the end of saving, then
        // a year after year from there.
        const bool rowEnds =
            k <= savingPeriods ? halves % halvesAYear == 0 || k == savingPeriods : (k - savingPeriods) % perYear == 0;
        const bool emptied = untilEmpty && k > untilWithdrawals && balance() == 0;
        if (rowEnds || k == last || emptied)
            result.Rows.push_back(ledger.EndRow());
        if (emptied)
            break;
    }
    return result;
}

} // namespace kc
