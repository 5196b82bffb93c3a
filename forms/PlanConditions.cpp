// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PlanConditions.h"

namespace kc::forms {

namespace {

WithdrawalKind panelKind(planfile::Withdrawal kind)
{
    switch (kind) {
    case planfile::Withdrawal::Fixed: return WithdrawalKind::Fixed;
    case planfile::Withdrawal::Rate: return WithdrawalKind::Share;
    case planfile::Withdrawal::None: break;
    }
    return WithdrawalKind::None;
}

planfile::Withdrawal fileKind(WithdrawalKind kind)
{
    switch (kind) {
    case WithdrawalKind::Fixed: return planfile::Withdrawal::Fixed;
    case WithdrawalKind::Share: return planfile::Withdrawal::Rate;
    case WithdrawalKind::None: break;
    }
    return planfile::Withdrawal::None;
}

Account panelAccount(planfile::Account account)
{
    switch (account) {
    case planfile::Account::Nisa: return Account::Nisa;
    case planfile::Account::Taxable: return Account::Taxable;
    case planfile::Account::None: break;
    }
    return Account::Untaxed;
}

planfile::Account fileAccount(Account account)
{
    switch (account) {
    case Account::Nisa: return planfile::Account::Nisa;
    case Account::Taxable: return planfile::Account::Taxable;
    case Account::Untaxed: break;
    }
    return planfile::Account::None;
}

RiskKind panelModel(planfile::RiskModelKind kind)
{
    switch (kind) {
    case planfile::RiskModelKind::FatTails: return RiskKind::FatTails;
    case planfile::RiskModelKind::Crash: return RiskKind::Crash;
    case planfile::RiskModelKind::Normal: break;
    }
    return RiskKind::Normal;
}

planfile::RiskModelKind fileModel(RiskKind kind)
{
    switch (kind) {
    case RiskKind::FatTails: return planfile::RiskModelKind::FatTails;
    case RiskKind::Crash: return planfile::RiskModelKind::Crash;
    case RiskKind::Normal: break;
    }
    return planfile::RiskModelKind::Normal;
}

} // namespace

GrowthConditionTexts PanelTexts(const planfile::GrowthConditions& c)
{
    GrowthConditionTexts t;
    t.On = c.On;
    t.Risk = c.Risk;
    t.Target = c.Target;
    t.ProbabilityPercent = c.Probability;
    t.StartingSum = c.Initial;
    t.HoldYears = c.HoldYears;
    t.Withdrawal = panelKind(c.WithdrawalKind);
    // The file keeps the chosen kind's box as its amount (the yen box when
    // withdrawals are off) and the other box beside it.
    const bool share = c.WithdrawalKind == planfile::Withdrawal::Rate;
    t.WithdrawalYen = share ? c.WithdrawalOther : c.WithdrawalAmount;
    t.WithdrawalPercent = share ? c.WithdrawalAmount : c.WithdrawalOther;
    t.WithdrawalYears = c.WithdrawalYears;
    t.SpendYears = c.SpendYears;
    t.Fee = c.Fee;
    t.AccountKind = panelAccount(c.AccountKind);
    t.Inflation = c.Inflation;
    t.TodaysMoney = c.TodaysMoney;
    t.Model = panelModel(c.RiskModel);
    t.Degrees = c.Degrees;
    t.CrashPercent = c.CrashPercent;
    t.CrashYear = c.CrashYear;
    t.Age = c.Age;
    t.TimesByAge = c.TimesByAge;
    t.KeepsValue = c.KeepsValue;
    t.Pension = c.Pension;
    t.PensionStartAge = c.PensionStartAge;
    t.PensionFollowsPrices = c.PensionFollowsPrices;
    t.Incomes = c.Incomes;
    t.Events = c.Events;
    t.Steps = c.Steps;
    t.Bonus = c.Bonus;
    t.BonusMonths = c.BonusMonths;
    t.StartYear = c.StartYear;
    t.NisaFill = c.Fill == planfile::NisaFill::Growth ? FillOrder::GrowthFirst : FillOrder::TsumitateFirst;
    t.NisaTake = c.Take == planfile::NisaTake::Nisa ? TakeOrder::NisaFirst : TakeOrder::TaxableFirst;
    t.Ideco = static_cast<IdecoCategory>(c.IdecoCategory);
    t.IdecoMonthly = c.IdecoMonthly;
    t.IdecoBandPercent = c.IdecoBandPercent;
    t.IdecoPayoutKind = c.IdecoPension ? IdecoPayout::Pension : IdecoPayout::LumpSum;
    t.IdecoYears = c.IdecoYears;
    return t;
}

planfile::GrowthConditions FileConditions(const GrowthConditionTexts& t)
{
    planfile::GrowthConditions c;
    c.On = t.On;
    c.Risk = t.Risk;
    c.Target = t.Target;
    c.Probability = t.ProbabilityPercent;
    c.Initial = t.StartingSum;
    c.HoldYears = t.HoldYears;
    c.WithdrawalKind = fileKind(t.Withdrawal);
    const bool share = t.Withdrawal == WithdrawalKind::Share;
    c.WithdrawalAmount = share ? t.WithdrawalPercent : t.WithdrawalYen;
    c.WithdrawalOther = share ? t.WithdrawalYen : t.WithdrawalPercent;
    c.WithdrawalYears = t.WithdrawalYears;
    c.SpendYears = t.SpendYears;
    c.Fee = t.Fee;
    c.AccountKind = fileAccount(t.AccountKind);
    c.Inflation = t.Inflation;
    c.TodaysMoney = t.TodaysMoney;
    c.RiskModel = fileModel(t.Model);
    c.Degrees = t.Degrees;
    c.CrashPercent = t.CrashPercent;
    c.CrashYear = t.CrashYear;
    c.Age = t.Age;
    c.TimesByAge = t.TimesByAge;
    c.KeepsValue = t.KeepsValue;
    c.Pension = t.Pension;
    c.PensionStartAge = t.PensionStartAge;
    c.PensionFollowsPrices = t.PensionFollowsPrices;
    c.Incomes = t.Incomes;
    c.Events = t.Events;
    c.Steps = t.Steps;
    c.Bonus = t.Bonus;
    c.BonusMonths = t.BonusMonths;
    c.StartYear = t.StartYear;
    c.Fill = t.NisaFill == FillOrder::GrowthFirst ? planfile::NisaFill::Growth : planfile::NisaFill::Tsumitate;
    c.Take = t.NisaTake == TakeOrder::NisaFirst ? planfile::NisaTake::Nisa : planfile::NisaTake::Taxable;
    c.IdecoCategory = static_cast<int>(t.Ideco);
    c.IdecoMonthly = t.IdecoMonthly;
    c.IdecoBandPercent = t.IdecoBandPercent;
    c.IdecoPension = t.IdecoPayoutKind == IdecoPayout::Pension;
    c.IdecoYears = t.IdecoYears;
    return c;
}

} // namespace kc::forms
