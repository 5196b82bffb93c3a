// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The whole life of a plan: a starting sum, the saving of the growth plan,
// years of holding, then withdrawals; with a yearly fee, the tax of a taxable
// account and the figures in today's money. Every condition is off by
// default, and with all of them off every row is BuildGrowth's row.
//
// Where amounts are rounded (to whole yen, nearest, ties to even):
// - saving rows: the closed form FV with the starting sum as present value,
//   once per row, as BuildGrowth rounds;
// - holding and withdrawal periods: the balance is whole yen from the end of
//   saving on; each period's growth (balance × rate) is rounded once, a 定率
//   withdrawal is rounded once, the gain a withdrawal carries is rounded once
//   and its tax is rounded once;
// - today's money: each figure once, from the nominal whole yen; a figure
//   beyond 2^53 yen is beyond range (the factor holds no more digits);
// - 取り崩せる額: the closed form PMT, once.
// - a life's cash flows (LifeConditions::HasFlows: steps of the
//   installment, bonus months, income, 公的年金, one-off events, spending
//   that keeps its value): every period is stepped on the whole-yen
//   balance, saving too; each period's installment, income and spending is
//   rounded once (PeriodFlows), and with none of them on the saving rows
//   stay the closed form above.
//
// Times of a life: plan years count from the plan's start (year 0 is the
// start, year 25 the end of the 25th year), whether the user gave a year
// or an age (YearOfAge converts); the plan starts in January, so the
// months of a year are calendar months. A period belongs to the plan year
// its first month is in.

#include "Conditions.h"
#include "Growth.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kc {

// The Japanese taxable account's rate on gains: 20.315 %, in hundred-thousandths.
inline constexpr std::int64_t TaxRateNumerator = 20315;
inline constexpr std::int64_t TaxRateDenominator = 100000;

// Withdrawals that never empty the balance are shown for this many years.
inline constexpr int LastingYearsShown = 100;

// 公的年金's start and its adjustment: PensionRules (Conditions.h).

// The monthly pension at a start `months` after NormalAge (negative:
// before) of `atNormalAge` yen a month, rounded once to the yen, ties to
// even: atNormalAge × (1000 − 4 × early months, or + 7 × late months) ÷ 1000.
std::int64_t PensionAt(std::int64_t atNormalAge, std::int64_t monthsFromNormalAge);

// その他の収入 (work, rent): yen a month from plan year FromYear to ToYear
// (the months 12 × FromYear … 12 × ToYear − 1; ToYear 0: for good).
struct IncomeLine {
    std::int64_t MonthlyYen = 0;
    int FromYear = 0;
    int ToYear = 0;
    bool FollowsPrices = false; // rises with 物価上昇率 each plan year, as the spending that keeps its value does
    friend bool operator==(const IncomeLine&, const IncomeLine&) = default;
};

// A one-off event at the end of plan year Year (Year 0: at the start, with
// the starting sum): 退職金 or an inheritance in, a down payment out.
// Nominal yen. An out-event above the balance empties it; the rest is the
// row's Shortfall.
struct EventLine {
    int Year = 0;
    std::int64_t Yen = 0; // ≥ 0
    bool In = false;
    friend bool operator==(const EventLine&, const EventLine&) = default;
};

// The installment from plan year Year on (its first period): Yen a period
// in place of the plan's installment; 0 stops the installments. The latest
// step at or before a year holds.
struct InstallmentStep {
    int Year = 0;
    std::int64_t Yen = 0;
    friend bool operator==(const InstallmentStep&, const InstallmentStep&) = default;
};

enum class WithdrawalKind {
    None,  // no withdrawals: the plan ends after saving (and holding)
    Fixed, // 定額: yen each period
    Share, // 定率: a yearly percentage of the balance, divided over the periods
};

enum class Account {
    Untaxed, // no account named: no tax, no caps
    Nisa,    // NISA as the law has it (NisaLedger): what does not fit goes to a taxable account
    Taxable, // 課税口座: 20.315 % on gains when money is taken out
};

// With NISA: which frame an installment fills first (a one-off sum only
// fits 成長投資枠), and which account a withdrawal takes from first.
enum class FillOrder { TsumitateFirst, GrowthFirst };
enum class TakeOrder { TaxableFirst, NisaFirst };

struct LifeConditions {
    std::int64_t StartingSum = 0; // 初期投資額, yen paid in at the start
    int HoldYears = 0;            // 据え置き: whole years without installments after the last one

    WithdrawalKind Withdrawal = WithdrawalKind::None;
    std::int64_t WithdrawalYen = 0; // 定額: yen each period
    double WithdrawalPercent = 0;   // 定率: % a year of the balance
    int WithdrawalYears = 0;        // 0: until the money runs out

    int SpendYears = 0;      // 取り崩せる額 over this many years (0: not asked)
    std::int64_t Target = 0; // 目標額 (0: not asked), in the money the figures are shown in
    double FeePercent = 0;   // 信託報酬, % a year
    Account AccountKind = Account::Untaxed;
    int StartYear = 0; // 開始年: the calendar year the plan starts in, whose rules it uses (0: this year)
    FillOrder NisaFill = FillOrder::TsumitateFirst;
    TakeOrder NisaTake = TakeOrder::TaxableFirst;
    double InflationPercent = 0; // 物価上昇率, % a year
    bool TodaysMoney = false;    // every figure in today's money

    // A life's cash flows; each off by default. They fall within the rows:
    // a flow after the last one (a plan without holding or withdrawals ends
    // with saving) is not counted.
    int CurrentAge = 0;                // 現在の年齢 at the plan's start (0: not given)
    bool WithdrawalKeepsValue = false; // 定額 in today's money: it rises with 物価上昇率 each plan year
    std::int64_t PensionYen = 0;       // 公的年金: yen a month at 65 in today's money (0: none); needs the age
    int PensionStartAge = PensionRules.NormalAge;
    bool PensionFollowsPrices = true;   // else fixed in nominal yen from the start
    std::vector<IncomeLine> Incomes;    // その他の収入
    std::vector<EventLine> Events;      // 一時的な収支
    std::vector<InstallmentStep> Steps; // 積立額の変更
    std::int64_t BonusYen = 0;        // ボーナス月: paid in besides the installment, in each bonus month of saving
    std::array<int, 2> BonusMonths{}; // calendar months 1 … 12 (0: none); with a longer period, paid with the
                                      // installment of the period the month is in

    // Whether any of the cash flows above is on: then every period is stepped.
    bool HasFlows() const;
    friend bool operator==(const LifeConditions&, const LifeConditions&) = default;
};

// The calendar year a plan starts in: StartYear, or this year's when it is 0.
int PlanStartYear(const LifeConditions& conditions);

// Ages and plan years: nothing without 現在の年齢.
// The age in whole years at `months` from the start (0 when not given).
int AgeAt(const LifeConditions& conditions, std::int64_t months);
// The plan year an age falls at, and back (an age before the start is year 0).
int YearOfAge(const LifeConditions& conditions, int age);
int AgeOfYear(const LifeConditions& conditions, int year);

// What a condition that cannot hold is; the windows say it in words. Each
// names the condition it comes from.
enum class LifeFailure {
    None,
    StartingSumNegative,       // 初期投資額 below zero
    HoldYearsOutOfRange,       // 据え置き below zero or beyond MaxConditionYears
    WithdrawalNegative,        // 定額 below zero
    WithdrawalShareOutOfRange, // 定率 outside its range (0 to 100 % a year), or not a number
    WithdrawalYearsOutOfRange, // below zero or beyond MaxConditionYears
    SpendYearsOutOfRange,      // 取り崩せる額's years below zero or beyond MaxConditionYears
    TargetNegative,            // 目標額 below zero
    FeeOutOfRange,             // 信託報酬 outside its range (0 to 100 % a year), or not a number
    FeeBeyondRate,             // the rate less the fee below −100 % a year
    InflationOutOfRange,       // 物価上昇率 at or below −100 % or above 100 % a year, or not a number
    PeriodsNotWholeMonths,     // phases after saving, and a life's cash flows, need periods of whole months
    AgeOutOfRange,             // 現在の年齢 neither 0 nor within its range
    PensionNegative,           // 公的年金 below zero
    PensionNeedsAge,           // 公的年金 without 現在の年齢
    PensionStartOutOfRange,    // the start age outside 60 … 75
    IncomeOutOfRange,          // an income below zero, or its years out of order or beyond MaxConditionYears
    EventOutOfRange,           // an event below zero or its year beyond MaxConditionYears
    StepOutOfRange,            // a step of the installment below zero or its year beyond MaxConditionYears
    BonusOutOfRange,           // ボーナス月 below zero, or a month outside 1 … 12
    TooManyLines,              // more than MaxLifeLines of incomes, events or steps
    FlowsNeedWholePeriods,     // a life's cash flows with saving that ends part-way through a period
    StartYearOutOfRange,       // 開始年 neither 0 nor within its range
};

const char* LifeFailureName(LifeFailure failure) noexcept;

enum class LifePhase { Saving, Holding, Withdrawal };

// One row: the end of a year of its phase, or of the last part of one. All
// amounts whole yen, nominal unless the conditions ask for today's money.
struct LifeRow {
    LifePhase Phase = LifePhase::Saving;
    std::int64_t Months = 0; // the row's time from the start
    // 元本: the money that came into the savings from outside the market so
    // far (the starting sum, installments, income paid in, events in) less
    // all that was taken out (withdrawals, events out); below zero once more
    // was taken out than came in. 収益: Balance − Principal, the market's
    // growth so far less the fee, never an event.
    std::int64_t Principal = 0;
    std::int64_t Gains = 0;
    std::int64_t Balance = 0;
    std::int64_t Withdrawn = 0;  // 取り崩し額 in this row's year: taken from the balance, after income
    std::int64_t Tax = 0;        // 税 on those withdrawals
    std::int64_t Received = 0;   // 受取額: Withdrawn − Tax
    std::int64_t TodayValue = 0; // 今の価値: Balance in today's money
    std::int64_t AfterTax = 0;   // 税引後: Balance less the tax if all were sold now
    // NISA only, from the ledger of the plan's periods (LedgerOfLife) under
    // the rules of its start year: the taxable account (特定口座) holds what
    // did not fit; NISA holds the rest of the balance, so that the two add
    // up to Balance (the ledger's own NISA balance, stepped to the yen each
    // period, differs from it by that rounding alone). Tax and AfterTax are
    // the taxable account's.
    std::int64_t NisaBalance = 0;
    std::int64_t TaxableBalance = 0;
    std::int64_t NotFitted = 0; // paid in this year that did not fit NISA: it went to the taxable account
    // A life's cash flows in this row's year.
    std::int64_t Income = 0;    // 公的年金 and other income received
    std::int64_t Events = 0;    // one-off events, signed (out below zero), as set
    std::int64_t Shortfall = 0; // spending and out-events the balance could not pay: it was emptied
};

// A time as years and months.
struct YearsMonths {
    std::int64_t Years = 0;
    std::int64_t Months = 0;
};

// 資産寿命: how long a fixed withdrawal lasts from the start of withdrawals.
struct Lifespan {
    enum Kind {
        NotAsked, // no fixed withdrawal
        Empties,  // the balance is empty at the end of Time (the last withdrawal may be smaller)
        Lasting,  // 尽きない: the returns cover the withdrawals; with a life's cash flows, they last
                  // LastingYearsShown years from the start of withdrawals
        Beyond,   // lasts beyond MaxConditionYears
    } State = NotAsked;
    YearsMonths Time;
    std::int64_t Periods = 0; // withdrawals made, the last one included
    std::int64_t LastWithdrawal = 0;
};

// 目標額に届くまでの年数.
struct TargetReach {
    enum Kind {
        NotAsked,
        Reached, // at the end of Time, the first period whose balance is at or above the target
        Never,   // 届かない within the rows
    } State = NotAsked;
    YearsMonths Time;
};

struct Lifecycle {
    GrowthPlan Plan;
    LifeConditions Conditions;
    double RatePerPeriod = 0; // (yearly rate − fee) ÷ installments a year

    std::vector<LifeRow> Rows;
    GrowthEnd End = GrowthEnd::Complete; // why the rows stop early, as in the schedule
    std::int64_t EndMonths = 0;          // the row that could not be formed

    // Answers, in the money the rows are in.
    Lifespan Lasts;
    std::int64_t Spendable = 0; // 取り崩せる額 per period (0 when not asked), from the balance alone
    bool SpendableBeyondRange = false;
    TargetReach Reach;
    std::int64_t BalanceAtWithdrawalStart = 0;
    std::int64_t TotalWithdrawn = 0;
    std::int64_t TotalTax = 0; // withdrawals' tax
    std::int64_t TotalReceived = 0;
    std::int64_t FinalBalance = 0;
    std::int64_t FinalTaxIfSold = 0;
    std::int64_t FinalAfterTax = 0; // 税引後 final balance
    // NISA only: the year whose rules the figures use, whether the ledger
    // gave every row its accounts (not when an amount leaves the ledger's
    // range: the rows past it hold all of the balance in NISA), and what did
    // not fit NISA in all (the rows' NotFitted, each in its row's money).
    int RulesYear = 0;
    bool NisaLedgered = false;
    std::int64_t NotFittedTotal = 0;
};

// The last row of saving: the end of saving, whose figures the answers
// without later phases give; null when there is none.
const LifeRow* SavingEnd(const Lifecycle& life);

struct LifecycleResult {
    LifeFailure Failure = LifeFailure::None;
    Lifecycle Life; // empty when Failure is not None
    bool ok() const { return Failure == LifeFailure::None; }
};

// The model of one period, for the rows here and for a path simulation that
// draws its own growth factors. Periods count from 1 at the end of the first
// period of saving; a saving of a part period (2.5 yearly periods) ends at
// SavingPeriods = 2.5, and later periods count whole from there.
class LifecycleModel {
public:
    LifecycleModel(const GrowthPlan& plan, const LifeConditions& conditions);

    // The yearly rate less the fee, divided as the plan's rate is: at a fee of
    // 0 exactly the plan's RatePerPeriod.
    double RatePerPeriod() const { return rate_; }
    double StartingSum() const { return static_cast<double>(conditions_.StartingSum); }
    double SavingPeriods() const { return savingPeriods_; }
    std::int64_t HoldPeriods() const { return holdPeriods_; }
    // Withdrawal periods, or −1 for until the money runs out.
    std::int64_t WithdrawalPeriods() const { return withdrawalPeriods_; }

    LifePhase PhaseOf(std::int64_t k) const;
    // Paid in at the end of period k (the installment while saving, else 0).
    double ContributionAt(std::int64_t k) const;
    // Taken out at the end of period k from a balance that has already grown
    // that period: the rule's amount, never more than the balance.
    double WithdrawalAt(std::int64_t k, double balance) const;
    // The rule of period k as two numbers, for a simulation that applies it
    // to many balances: WithdrawalAt(k, b) = min(Fixed, b) or Share × b (one of them
    // is 0) for b > 0. With income, the net Fixed + Share × b − Income: taken
    // from the balance (at most b) where positive, paid in where negative.
    struct WithdrawalRule {
        double Fixed = 0;
        double Share = 0;
        double Income = 0;
    };
    WithdrawalRule WithdrawalRuleAt(std::int64_t k) const;
    // One whole period: balance × growthFactor + contribution − withdrawal,
    // then the period's event, never below zero.
    // With growthFactor = 1 + RatePerPeriod() it is the deterministic step.
    double Step(std::int64_t k, double balance, double growthFactor) const;

    // A life's cash flows (LifeConditions::HasFlows); with none of them on,
    // ContributionAt and WithdrawalRuleAt are those of the plan alone.
    // Income while saving and holding is paid in like an installment; while
    // withdrawing it pays the spending first, only the rest is taken from
    // the balance, and what is left over of it is paid in.
    bool HasFlows() const { return flows_; }
    // The whole-yen amounts at the end of period k (k = 0: at the start).
    struct PeriodFlows {
        bool PlanInstallment = false; // the plan's own installment is paid (no step holds)
        std::int64_t Paid = 0;        // a step's installment and the bonus, while saving
        std::int64_t Income = 0;      // 公的年金 and other income
        std::int64_t Spending = 0;    // the 定額 withdrawal in the period's money (withdrawal periods)
        std::int64_t Event = 0;       // signed
    };
    PeriodFlows FlowsAt(std::int64_t k) const;
    // The signed event at the end of period k (k = 0: at the start).
    double EventAt(std::int64_t k) const;

private:
    double priceIndex(std::int64_t year) const;
    bool withdrawsAt(std::int64_t k) const;
    // FlowsAt from the lines themselves, for a period beyond the years formed.
    PeriodFlows flowsSearched(std::int64_t k) const;
    void formYears();

    GrowthPlan plan_;
    LifeConditions conditions_;
    bool flows_;
    std::int64_t monthsAPeriod_;
    std::int64_t pensionMonthly_; // at its start age, in today's money
    std::int64_t pensionFromMonth_;
    double rate_;
    double savingPeriods_;
    std::int64_t savingWhole_; // the periods of saving, a part period as a whole one
    std::int64_t holdPeriods_;
    std::int64_t withdrawalPeriods_;
    // The flows of every plan year the rows can reach, formed once: a long
    // life steps hundreds of thousands of periods, and each would otherwise
    // search every line.
    struct YearOfFlows {
        bool Stepped = false;      // a step holds, in place of the plan's installment
        std::int64_t Step = 0;     // its installment
        std::int64_t Income = 0;   // a period's income
        std::int64_t Spending = 0; // a period's 定額 spending, when withdrawals are made
        std::int64_t Event = 0;    // at the end of the year
    };
    std::vector<YearOfFlows> years_;
    std::vector<std::int64_t> bonus_; // paid with the period that starts with each month of a year
    static constexpr std::int64_t monthsAYear_ = 12;
};

// The model's questions of one period, asked for every period of the rows: here, to be inlined.
inline LifePhase LifecycleModel::PhaseOf(std::int64_t k) const
{
    if (k <= savingWhole_)
        return LifePhase::Saving;
    if (k <= savingWhole_ + holdPeriods_)
        return LifePhase::Holding;
    return LifePhase::Withdrawal;
}

inline bool LifecycleModel::withdrawsAt(std::int64_t k) const
{
    if (PhaseOf(k) != LifePhase::Withdrawal)
        return false;
    return withdrawalPeriods_ < 0 || k <= savingWhole_ + holdPeriods_ + withdrawalPeriods_;
}

inline LifecycleModel::PeriodFlows LifecycleModel::FlowsAt(std::int64_t k) const
{
    const std::int64_t first = (k - 1) * monthsAPeriod_; // the period's first month from the start
    const std::int64_t year = first / monthsAYear_;
    // The year's end closes the period at most: its event is in the table too.
    if (years_.empty() || k <= 0 || year + 1 >= static_cast<std::int64_t>(years_.size()))
        return flowsSearched(k);
    const YearOfFlows& y = years_[static_cast<std::size_t>(year)];
    PeriodFlows f;
    const LifePhase phase = PhaseOf(k);
    if (phase == LifePhase::Saving) {
        f.PlanInstallment = !y.Stepped;
        f.Paid = y.Step + bonus_[static_cast<std::size_t>(first % monthsAYear_)];
    }
    f.Income = y.Income;
    if (phase == LifePhase::Withdrawal && withdrawsAt(k))
        f.Spending = y.Spending;
    const std::int64_t end = first + monthsAPeriod_;
    if (end % monthsAYear_ == 0)
        f.Event = years_[static_cast<std::size_t>(end / monthsAYear_)].Event;
    return f;
}

// The failure of the first condition that cannot hold, or None.
LifeFailure CheckConditions(const GrowthPlan& plan, const LifeConditions& conditions);

// The rows of both phases and the answers. A failed condition returns that
// failure and no rows; amounts that leave 64 bits end the rows as the
// schedule does (GrowthEnd::BeyondRange). Never throws.
LifecycleResult BuildLifecycle(const GrowthPlan& plan, const LifeConditions& conditions);

// The tax on taking `withdrawal` out of `balance` whose cost basis is
// `costBasis`, by the average-cost rule: the gain carried is
// withdrawal × (balance − costBasis) ÷ balance, rounded once; the cost basis
// goes down by the rest; tax is 20.315 % of a positive gain, rounded once.
// A withdrawal above the balance counts as the balance; nothing is taxed
// where an amount is below zero. The tax is paid out of the withdrawal: it
// never changes the balance.
struct WithdrawalTax {
    std::int64_t Gain = 0;
    std::int64_t Tax = 0;
    std::int64_t CostBasisAfter = 0;
};
WithdrawalTax TaxOnWithdrawal(std::int64_t balance, std::int64_t costBasis, std::int64_t withdrawal);

// An amount in today's money at `months` from the start, rounded as the
// rows' 今の価値 is; nothing when it is beyond 2^53 yen (the digits a
// double holds exactly). Zero is zero; at no inflation or at the start the
// amount is not converted and stands as it is.
std::optional<std::int64_t> InTodaysMoney(std::int64_t amount, std::int64_t months, double inflationPercent);

// A count of months as years and months.
YearsMonths YearsMonthsOf(std::int64_t months);

} // namespace kc
