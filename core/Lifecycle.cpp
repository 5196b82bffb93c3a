// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Lifecycle.h"

#include "HalfEven.h"

#include "CalcError.h"
#include "NisaLedger.h"
#include "TaxRules.h"
#include "TimeValue.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace kc {

namespace {

using I128 = __int128;
constexpr std::int64_t MonthsAYear = 12;

// An amount that leaves 64 bits ends the rows; the one exception inside.
struct BeyondRange { };

using kc::DivideHalfEven;

std::int64_t toInt64(I128 value)
{
    if (value > std::numeric_limits<std::int64_t>::max() || value < std::numeric_limits<std::int64_t>::min())
        throw BeyondRange{};
    return static_cast<std::int64_t>(value);
}

// Nearest whole yen, ties to even (rint in the default rounding mode; the
// inexact flag it may raise is read by no one), or beyond range.
std::int64_t roundYen(long double value)
{
    const long double rounded = std::rint(value);
    if (!(rounded >= -0x1p63L && rounded < 0x1p63L))
        throw BeyondRange{};
    return std::llrint(rounded); // exact: a cast would switch the x87 rounding mode twice
}

// amount × factor rounded once from the exact product, to the nearest yen,
// ties to even. The product is formed in integers: factor = m × 2^(e − 53)
// exactly, and amount × m has at most 116 bits. (In floating point a
// product such as 9,936,250 × 0.05 lands on a tie that the double 0.05,
// a little above 1/20, does not make.) The factor is taken apart once: a
// rate applied every period pays for frexp and ldexp once, not each time.
class ExactFactor {
public:
    explicit ExactFactor(double factor) : finite_(std::isfinite(factor)), zero_(factor == 0)
    {
        if (!finite_ || zero_)
            return;
        int exponent = 0;
        const double fraction = std::frexp(factor, &exponent); // factor = fraction × 2^exponent, |fraction| in [0.5, 1)
        mantissa_ = static_cast<std::int64_t>(std::ldexp(fraction, 53));
        shift_ = 53 - exponent;
    }

    std::int64_t times(std::int64_t amount) const
    {
        if (!finite_)
            throw BeyondRange{};
        if (amount == 0 || zero_)
            return 0;
        const I128 product = I128{amount} * mantissa_;
        if (shift_ <= 0) {
            if (shift_ < -10)
                throw BeyondRange{};
            const I128 shifted = product * (I128{1} << -shift_);
            return toInt64(shifted);
        }
        if (shift_ >= 120)
            return 0; // |product| < 2^116: below half a yen
        // Nearest, ties to even: below half of the unit the bias does not
        // carry, above it does, and at half it does when the floor is odd.
        const I128 bias = (I128{1} << (shift_ - 1)) - 1 + ((product >> shift_) & 1);
        return toInt64((product + bias) >> shift_);
    }

private:
    bool finite_;
    bool zero_;
    std::int64_t mantissa_ = 0;
    int shift_ = 0;
};

std::int64_t timesRounded(std::int64_t amount, double factor)
{
    return ExactFactor(factor).times(amount);
}

// amount × factor for a factor formed in floating point (today's money),
// rounded to whole yen. The factor holds a double's 53 bits: a result beyond
// 2^53 yen would show digits that nothing computed, so it is beyond range.
// An amount below 2^53 yen is an exact double, and x87 long doubles cost
// several times more: below 2^50 the double product's error stays under an
// eighth of a yen.
std::int64_t scaledRounded(std::int64_t amount, double factor)
{
    constexpr double ExactInDouble = 0x1p53;
    if (std::fabs(static_cast<double>(amount)) < ExactInDouble) {
        const double product = static_cast<double>(amount) * factor;
        if (std::fabs(product) < 0x1p50)
            return static_cast<std::int64_t>(std::rint(product));
    }
    constexpr std::int64_t exactLimit = std::int64_t{1} << 53;
    const std::int64_t rounded = roundYen(static_cast<long double>(amount) * factor);
    if (rounded > exactLimit || rounded < -exactLimit)
        throw BeyondRange{};
    return rounded;
}

std::int64_t add(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        throw BeyondRange{};
    return sum;
}

std::int64_t sub(std::int64_t a, std::int64_t b)
{
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        throw BeyondRange{};
    return difference;
}

bool needsLaterPhases(const LifeConditions& c)
{
    return c.HoldYears > 0 || c.Withdrawal != WithdrawalKind::None || c.SpendYears > 0;
}

double feeRate(const GrowthPlan& plan, const LifeConditions& c)
{
    // The fee is divided as the plan's yearly rate is; at 0 the plan's rate stays bit for bit.
    if (c.FeePercent == 0 || plan.PerYear == 0)
        return plan.RatePerPeriod;
    return plan.RatePerPeriod - c.FeePercent / 100 / plan.PerYear;
}

double sharePerPeriod(const GrowthPlan& plan, const LifeConditions& c)
{
    return plan.PerYear != 0 ? c.WithdrawalPercent / 100 / plan.PerYear : 0.0;
}

// Today's money: amount ÷ (1 + inflation)^years, years = months ÷ 12, as
// amount × (1 + inflation)^−years. The factor is formed in double (relative
// error about 1e-16: under a yen below 10^15 yen).
class Deflator {
public:
    explicit Deflator(double inflationPercent) : logGrowth_(std::log1p(inflationPercent / 100)) { }

    // Whether every factor is at most 1: prices that do not fall.
    bool neverRaises() const { return logGrowth_ >= 0; }

    // (1 + inflation)^−years.
    double factor(std::int64_t months) const
    {
        if (logGrowth_ == 0)
            return 1.0;
        const double exponent = -logGrowth_ * static_cast<double>(months) / MonthsAYear;
        // Below e^−700 every 64-bit amount is under a yen; a subnormal factor
        // would only slow each product down.
        return exponent < -700 ? 0.0 : std::exp(exponent);
    }

    // Zero stays zero whatever the factor, an infinite one too.
    std::int64_t today(std::int64_t amount, double factor) const
    {
        if (factor == 1.0 || amount == 0)
            return amount;
        if (factor == 0.0)
            return 0;
        return scaledRounded(amount, factor);
    }

    std::int64_t today(std::int64_t amount, std::int64_t months) const { return today(amount, factor(months)); }

private:
    double logGrowth_;
};

// One period's growth of a whole-yen balance, rounded once.
std::int64_t grown(std::int64_t balance, const ExactFactor& rate)
{
    return add(balance, rate.times(balance));
}

// What the rule takes from a balance that has grown this period.
std::int64_t withdrawalFrom(const LifeConditions& c, const ExactFactor& share, std::int64_t balance)
{
    if (balance <= 0)
        return 0;
    const std::int64_t wanted = c.Withdrawal == WithdrawalKind::Fixed ? c.WithdrawalYen : share.times(balance);
    return std::clamp<std::int64_t>(wanted, 0, balance);
}

std::int64_t taxOnGain(std::int64_t gain)
{
    if (gain <= 0)
        return 0;
    std::int64_t product = 0;
    if (!__builtin_mul_overflow(gain, TaxRateNumerator, &product)) {
        // A constant divisor: the compiler multiplies instead of dividing.
        std::int64_t q = product / TaxRateDenominator;
        const std::int64_t twice = 2 * (product % TaxRateDenominator);
        if (twice > TaxRateDenominator || (twice == TaxRateDenominator && q % 2 != 0))
            ++q;
        return q;
    }
    return toInt64(DivideHalfEven(I128{gain} * TaxRateNumerator, TaxRateDenominator));
}

} // namespace

const char* LifeFailureName(LifeFailure failure) noexcept
{
    switch (failure) {
    case LifeFailure::None: return "none";
    case LifeFailure::StartingSumNegative: return "starting sum below zero";
    case LifeFailure::HoldYearsOutOfRange: return "holding years out of range";
    case LifeFailure::WithdrawalNegative: return "withdrawal below zero";
    case LifeFailure::WithdrawalShareOutOfRange: return "withdrawal share out of range";
    case LifeFailure::WithdrawalYearsOutOfRange: return "withdrawal years out of range";
    case LifeFailure::SpendYearsOutOfRange: return "spending years out of range";
    case LifeFailure::TargetNegative: return "target below zero";
    case LifeFailure::FeeOutOfRange: return "fee out of range";
    case LifeFailure::FeeBeyondRate: return "fee takes the rate below -100 %";
    case LifeFailure::InflationOutOfRange: return "inflation out of range";
    case LifeFailure::PeriodsNotWholeMonths: return "periods of no whole number of months";
    case LifeFailure::AgeOutOfRange: return "age out of range";
    case LifeFailure::StartYearOutOfRange: return "start year out of range";
    case LifeFailure::PensionNegative: return "pension below zero";
    case LifeFailure::PensionNeedsAge: return "pension without the age";
    case LifeFailure::PensionStartOutOfRange: return "pension start age out of range";
    case LifeFailure::IncomeOutOfRange: return "income out of range";
    case LifeFailure::EventOutOfRange: return "event out of range";
    case LifeFailure::StepOutOfRange: return "installment step out of range";
    case LifeFailure::BonusOutOfRange: return "bonus out of range";
    case LifeFailure::TooManyLines: return "too many lines";
    case LifeFailure::FlowsNeedWholePeriods: return "cash flows with saving that ends part-way through a period";
    }
    return "unknown";
}

std::optional<std::int64_t> InTodaysMoney(std::int64_t amount, std::int64_t months, double inflationPercent)
{
    try {
        return Deflator(inflationPercent).today(amount, months);
    } catch (const BeyondRange&) {
        return std::nullopt;
    }
}

YearsMonths YearsMonthsOf(std::int64_t months)
{
    return {months / MonthsAYear, months % MonthsAYear};
}

WithdrawalTax TaxOnWithdrawal(std::int64_t balance, std::int64_t costBasis, std::int64_t withdrawal)
{
    WithdrawalTax result;
    result.CostBasisAfter = costBasis;
    if (balance <= 0 || withdrawal <= 0 || costBasis < 0)
        return result;
    withdrawal = std::min(withdrawal, balance); // no more than there is: every figure then fits 64 bits
    result.Gain = toInt64(DivideHalfEven(I128{withdrawal} * (I128{balance} - costBasis), balance));
    result.CostBasisAfter = toInt64(I128{costBasis} - (I128{withdrawal} - result.Gain));
    result.Tax = taxOnGain(result.Gain);
    return result;
}

namespace {

LifeFailure CheckFlows(const GrowthPlan& plan, const LifeConditions& c)
{
    const auto out = [](Condition condition, auto value) { return !InRange(condition, static_cast<double>(value)); };
    if (out(Condition::CurrentAge, c.CurrentAge))
        return LifeFailure::AgeOutOfRange;
    if (out(Condition::Pension, c.PensionYen))
        return LifeFailure::PensionNegative;
    if (c.PensionYen > 0 && c.CurrentAge == 0)
        return LifeFailure::PensionNeedsAge;
    if (out(Condition::PensionStartAge, c.PensionStartAge))
        return LifeFailure::PensionStartOutOfRange;
    if (c.Incomes.size() > MaxLifeLines || c.Events.size() > MaxLifeLines || c.Steps.size() > MaxLifeLines)
        return LifeFailure::TooManyLines;
    for (const IncomeLine& line : c.Incomes) {
        if (out(Condition::Income, line.MonthlyYen) || out(Condition::PlanYear, line.FromYear) ||
            out(Condition::PlanYear, line.ToYear) || (line.ToYear != 0 && line.ToYear <= line.FromYear))
            return LifeFailure::IncomeOutOfRange;
    }
    for (const EventLine& line : c.Events) {
        if (out(Condition::Event, line.Yen) || out(Condition::PlanYear, line.Year))
            return LifeFailure::EventOutOfRange;
    }
    for (const InstallmentStep& step : c.Steps) {
        if (out(Condition::Step, step.Yen) || out(Condition::PlanYear, step.Year))
            return LifeFailure::StepOutOfRange;
    }
    if (out(Condition::Bonus, c.BonusYen))
        return LifeFailure::BonusOutOfRange;
    for (int month : c.BonusMonths) {
        if (month != 0 && out(Condition::BonusMonth, month))
            return LifeFailure::BonusOutOfRange;
    }
    if (c.HasFlows() && plan.PerYear > 0) {
        if (MonthsAYear % plan.PerYear != 0)
            return LifeFailure::PeriodsNotWholeMonths;
        if ((std::int64_t{plan.PerYear} * plan.YearHalves) % 2 != 0)
            return LifeFailure::FlowsNeedWholePeriods;
    }
    return LifeFailure::None;
}

} // namespace

bool LifeConditions::HasFlows() const
{
    const bool bonus = BonusYen > 0 && (BonusMonths[0] != 0 || BonusMonths[1] != 0);
    const bool keepsValue = WithdrawalKeepsValue && Withdrawal == WithdrawalKind::Fixed && InflationPercent != 0;
    return keepsValue || PensionYen > 0 || !Incomes.empty() || !Events.empty() || !Steps.empty() || bonus;
}

int AgeAt(const LifeConditions& c, std::int64_t months)
{
    if (c.CurrentAge == 0)
        return 0;
    return static_cast<int>(
        std::min<std::int64_t>(c.CurrentAge + months / MonthsAYear, std::numeric_limits<int>::max()));
}

int YearOfAge(const LifeConditions& c, int age)
{
    if (c.CurrentAge == 0)
        return 0;
    return std::max(0, age - c.CurrentAge);
}

int AgeOfYear(const LifeConditions& c, int year)
{
    if (c.CurrentAge == 0)
        return 0;
    return c.CurrentAge + year;
}

std::int64_t PensionAt(std::int64_t atNormalAge, std::int64_t monthsFromNormalAge)
{
    monthsFromNormalAge = std::clamp<std::int64_t>(monthsFromNormalAge, -1000, 1000);
    const std::int64_t perMille = monthsFromNormalAge < 0
        ? 1000 + std::int64_t{PensionRules.EarlyPerMille} * monthsFromNormalAge
        : 1000 + std::int64_t{PensionRules.LatePerMille} * monthsFromNormalAge;
    if (atNormalAge <= 0 || perMille <= 0)
        return 0;
    try {
        return toInt64(DivideHalfEven(I128{atNormalAge} * perMille, 1000));
    } catch (const BeyondRange&) {
        return std::numeric_limits<std::int64_t>::max();
    }
}

LifeFailure CheckConditions(const GrowthPlan& plan, const LifeConditions& c)
{
    // Each range is the condition table's, which the panel and the plan file read too.
    const auto out = [](Condition condition, auto value) { return !InRange(condition, static_cast<double>(value)); };
    if (out(Condition::StartingSum, c.StartingSum))
        return LifeFailure::StartingSumNegative;
    if (out(Condition::StartYear, c.StartYear))
        return LifeFailure::StartYearOutOfRange;
    if (out(Condition::HoldYears, c.HoldYears))
        return LifeFailure::HoldYearsOutOfRange;
    if (c.Withdrawal == WithdrawalKind::Fixed && out(Condition::WithdrawalYen, c.WithdrawalYen))
        return LifeFailure::WithdrawalNegative;
    // At most 100 % a year: never more than a period's balance.
    if (c.Withdrawal == WithdrawalKind::Share && out(Condition::WithdrawalPercent, c.WithdrawalPercent))
        return LifeFailure::WithdrawalShareOutOfRange;
    if (out(Condition::WithdrawalYears, c.WithdrawalYears))
        return LifeFailure::WithdrawalYearsOutOfRange;
    if (out(Condition::SpendYears, c.SpendYears))
        return LifeFailure::SpendYearsOutOfRange;
    if (out(Condition::Target, c.Target))
        return LifeFailure::TargetNegative;
    if (out(Condition::Fee, c.FeePercent))
        return LifeFailure::FeeOutOfRange;
    if (plan.PerYear != 0 && c.FeePercent != 0 && feeRate(plan, c) * plan.PerYear < -1.0)
        return LifeFailure::FeeBeyondRate;
    if (out(Condition::Inflation, c.InflationPercent))
        return LifeFailure::InflationOutOfRange;
    if (needsLaterPhases(c) && plan.PerYear > 0 && MonthsAYear % plan.PerYear != 0)
        return LifeFailure::PeriodsNotWholeMonths;
    return CheckFlows(plan, c);
}

LifecycleModel::LifecycleModel(const GrowthPlan& plan, const LifeConditions& conditions)
    : plan_(plan), conditions_(conditions), flows_(conditions.HasFlows()),
      monthsAPeriod_(plan.PerYear > 0 && MonthsAYear % plan.PerYear == 0 ? MonthsAYear / plan.PerYear : 0),
      pensionMonthly_(conditions.PensionYen > 0 && conditions.CurrentAge > 0
                          ? PensionAt(conditions.PensionYen,
                                      (std::int64_t{conditions.PensionStartAge} - PensionRules.NormalAge) * MonthsAYear)
                          : 0),
      pensionFromMonth_(std::max<std::int64_t>(0, std::int64_t{conditions.PensionStartAge} - conditions.CurrentAge) *
                        MonthsAYear),
      rate_(feeRate(plan, conditions)),
      savingPeriods_(static_cast<double>(std::int64_t{plan.PerYear} * std::max<std::int64_t>(plan.YearHalves, 0)) / 2),
      savingWhole_(static_cast<std::int64_t>(std::ceil(savingPeriods_))),
      holdPeriods_(std::int64_t{plan.PerYear} * conditions.HoldYears),
      withdrawalPeriods_(conditions.Withdrawal == WithdrawalKind::None ? 0
                             : conditions.WithdrawalYears > 0 ? std::int64_t{plan.PerYear} * conditions.WithdrawalYears
                                                              : -1)
{
    if (flows_ && monthsAPeriod_ != 0)
        formYears();
}

double LifecycleModel::ContributionAt(std::int64_t k) const
{
    const LifePhase phase = PhaseOf(k);
    if (!flows_)
        return phase == LifePhase::Saving ? plan_.Installment() : 0.0;
    const PeriodFlows f = FlowsAt(k);
    double paid = static_cast<double>(f.Paid) + (f.PlanInstallment ? plan_.Installment() : 0.0);
    if (phase != LifePhase::Withdrawal)
        paid += static_cast<double>(f.Income);
    return paid;
}

double LifecycleModel::priceIndex(std::int64_t year) const
{
    if (conditions_.InflationPercent == 0 || year == 0)
        return 1.0;
    return std::pow(1 + conditions_.InflationPercent / 100, static_cast<double>(year));
}

namespace {

// amount × index rounded once, held at 2^62 yen: far beyond any balance, so
// that the sums of a period stay within 64 bits and a row beyond range ends
// the rows where it is added.
std::int64_t indexed(std::int64_t amount, double index)
{
    constexpr std::int64_t Held = std::int64_t{1} << 62;
    if (index == 1.0)
        return std::min(amount, Held);
    const double product = static_cast<double>(amount) * index;
    if (!(product < 0x1p62))
        return Held;
    // Below 2^50 the double product is within an eighth of a yen of the
    // exact one (as in today's money); a tie it lands on rounds to even.
    if (product < 0x1p50)
        return static_cast<std::int64_t>(std::rint(product));
    return std::min(timesRounded(amount, index), Held);
}

} // namespace

namespace {

// Each amount of a line held so that the sums of up to MaxLifeLines stay within 64 bits.
constexpr std::int64_t HeldPaid = std::int64_t{1} << 58;
constexpr std::int64_t HeldMonthly = std::int64_t{1} << 50;

std::int64_t signedEvent(const EventLine& e)
{
    return e.In ? std::min(e.Yen, HeldPaid) : -std::min(e.Yen, HeldPaid);
}

} // namespace

void LifecycleModel::formYears()
{
    const LifeConditions& c = conditions_;
    // The plan years the rows can reach, and the one whose end closes the last of them.
    const std::int64_t reached = (std::max<std::int64_t>(plan_.YearHalves, 0) + 1) / 2 + c.HoldYears +
        std::max(c.WithdrawalYears, LastingYearsShown) + 1;
    const std::size_t size = static_cast<std::size_t>(reached + 1);
    years_.assign(size, YearOfFlows{});
    const auto within = [&](std::int64_t year) { return year >= 0 && year < static_cast<std::int64_t>(size); };

    // Incomes by the years they start and stop in, summed as the years go.
    std::vector<std::int64_t> fixedChange(size + 1, 0), indexedChange(size + 1, 0);
    const auto pays = [&](bool followsPrices, std::int64_t monthly, std::int64_t from, std::int64_t to) {
        std::vector<std::int64_t>& change = followsPrices ? indexedChange : fixedChange;
        if (!within(from))
            return;
        change[static_cast<std::size_t>(from)] += monthly;
        if (to != 0 && within(to))
            change[static_cast<std::size_t>(to)] -= monthly;
    };
    for (const IncomeLine& line : c.Incomes)
        pays(line.FollowsPrices, std::min(line.MonthlyYen, HeldMonthly), line.FromYear, line.ToYear);
    // The pension starts at a whole age: with the first period of a plan year.
    if (pensionMonthly_ > 0)
        pays(c.PensionFollowsPrices, std::min(pensionMonthly_, HeldMonthly), pensionFromMonth_ / MonthsAYear, 0);

    // Steps in the order of their years; of two in one year the later line holds.
    std::vector<const InstallmentStep*> steps;
    for (const InstallmentStep& step : c.Steps)
        steps.push_back(&step);
    std::stable_sort(steps.begin(), steps.end(),
                     [](const InstallmentStep* a, const InstallmentStep* b) { return a->Year < b->Year; });
    std::size_t nextStep = 0;

    for (const EventLine& e : c.Events)
        if (within(e.Year))
            years_[static_cast<std::size_t>(e.Year)].Event += signedEvent(e);

    std::int64_t fixedMonthly = 0, indexedMonthly = 0;
    for (std::size_t y = 0; y < size; ++y) {
        YearOfFlows& year = years_[y];
        const auto planYear = static_cast<std::int64_t>(y);
        if (y > 0) {
            year.Stepped = years_[y - 1].Stepped;
            year.Step = years_[y - 1].Step;
        }
        for (; nextStep < steps.size() && steps[nextStep]->Year <= planYear; ++nextStep) {
            year.Stepped = true;
            year.Step = std::min(steps[nextStep]->Yen, HeldPaid);
        }
        fixedMonthly += fixedChange[y];
        indexedMonthly += indexedChange[y];
        const double index = priceIndex(planYear);
        year.Income = indexed(fixedMonthly * monthsAPeriod_, 1.0) + indexed(indexedMonthly * monthsAPeriod_, index);
        if (c.Withdrawal == WithdrawalKind::Fixed)
            year.Spending = indexed(c.WithdrawalYen, c.WithdrawalKeepsValue ? index : 1.0);
    }

    // A bonus month is paid with the period it falls in: by the month the period starts with.
    bonus_.assign(MonthsAYear, 0);
    for (std::int64_t m = 0; m < MonthsAYear; ++m)
        for (int month : c.BonusMonths)
            if (month != 0 && m + 1 == month)
                bonus_[static_cast<std::size_t>(m / monthsAPeriod_ * monthsAPeriod_)] += std::min(c.BonusYen, HeldPaid);
}

LifecycleModel::PeriodFlows LifecycleModel::flowsSearched(std::int64_t k) const
{
    PeriodFlows f;
    if (!flows_ || monthsAPeriod_ == 0) {
        f.PlanInstallment = PhaseOf(k) == LifePhase::Saving && k > 0;
        return f;
    }
    const LifeConditions& c = conditions_;
    const auto eventsAt = [&](std::int64_t year) {
        std::int64_t sum = 0;
        for (const EventLine& e : c.Events)
            if (e.Year == year)
                sum += e.In ? std::min(e.Yen, std::int64_t{1} << 58) : -std::min(e.Yen, std::int64_t{1} << 58);
        return sum;
    };
    if (k <= 0) {
        f.Event = eventsAt(0);
        return f;
    }
    const std::int64_t first = (k - 1) * monthsAPeriod_; // the period's first month from the start
    const std::int64_t end = first + monthsAPeriod_;
    const std::int64_t year = first / MonthsAYear;
    const double index = priceIndex(year);
    const LifePhase phase = PhaseOf(k);
    if (phase == LifePhase::Saving) {
        const InstallmentStep* holding = nullptr;
        for (const InstallmentStep& step : c.Steps)
            if (step.Year <= year && (!holding || step.Year >= holding->Year))
                holding = &step;
        // Each amount held at 2^58 yen, far beyond any balance: their sum stays within 64 bits.
        constexpr std::int64_t Held = std::int64_t{1} << 58;
        f.PlanInstallment = holding == nullptr;
        f.Paid = holding ? std::min(holding->Yen, Held) : 0;
        for (std::int64_t m = first; m < end; ++m)
            for (int month : c.BonusMonths)
                if (month != 0 && m % MonthsAYear + 1 == month)
                    f.Paid += std::min(c.BonusYen, Held);
    }
    // Every income starts and ends with a plan year, and a period lies in
    // one: a line pays all of the period's months or none. The lines of each
    // kind are summed, then rounded once.
    std::int64_t fixedMonthly = 0, indexedMonthly = 0;
    for (const IncomeLine& line : c.Incomes) {
        if (year >= line.FromYear && (line.ToYear == 0 || year < line.ToYear))
            (line.FollowsPrices ? indexedMonthly : fixedMonthly) += std::min(line.MonthlyYen, std::int64_t{1} << 50);
    }
    if (pensionMonthly_ > 0 && first >= pensionFromMonth_)
        (c.PensionFollowsPrices ? indexedMonthly : fixedMonthly) += std::min(pensionMonthly_, std::int64_t{1} << 50);
    f.Income = indexed(fixedMonthly * monthsAPeriod_, 1.0) + indexed(indexedMonthly * monthsAPeriod_, index);
    if (c.Withdrawal == WithdrawalKind::Fixed && phase == LifePhase::Withdrawal && withdrawsAt(k))
        f.Spending = indexed(c.WithdrawalYen, c.WithdrawalKeepsValue ? index : 1.0);
    if (end % MonthsAYear == 0)
        f.Event = eventsAt(end / MonthsAYear);
    return f;
}

double LifecycleModel::EventAt(std::int64_t k) const
{
    return flows_ ? static_cast<double>(FlowsAt(k).Event) : 0.0;
}

LifecycleModel::WithdrawalRule LifecycleModel::WithdrawalRuleAt(std::int64_t k) const
{
    if (!withdrawsAt(k))
        return {};
    WithdrawalRule rule;
    if (conditions_.Withdrawal == WithdrawalKind::Fixed)
        rule = {static_cast<double>(conditions_.WithdrawalYen), 0.0, 0.0};
    if (conditions_.Withdrawal == WithdrawalKind::Share)
        rule = {0.0, sharePerPeriod(plan_, conditions_), 0.0};
    if (flows_) {
        const PeriodFlows f = FlowsAt(k);
        if (conditions_.Withdrawal == WithdrawalKind::Fixed)
            rule.Fixed = static_cast<double>(f.Spending);
        rule.Income = static_cast<double>(f.Income);
    }
    return rule;
}

double LifecycleModel::WithdrawalAt(std::int64_t k, double balance) const
{
    const WithdrawalRule rule = WithdrawalRuleAt(k);
    if (balance <= 0)
        return rule.Income > 0 ? -rule.Income : 0.0;
    const double net = (rule.Share != 0 ? rule.Share * balance : rule.Fixed) - rule.Income;
    return std::min(net, balance);
}

double LifecycleModel::Step(std::int64_t k, double balance, double growthFactor) const
{
    const double grownBalance = balance * growthFactor;
    const double stepped = grownBalance + ContributionAt(k) - WithdrawalAt(k, grownBalance);
    if (!flows_)
        return stepped;
    return std::max(0.0, stepped + EventAt(k));
}

namespace {

// Builds the rows phase by phase; the state that runs through them.
class Builder {
public:
    Builder(const GrowthPlan& plan, const LifeConditions& c, Lifecycle& life)
        : plan_(plan), c_(c), life_(life), model_(plan, c), deflator_(c.InflationPercent), rate_(feeRate(plan, c)),
          rateFactor_(rate_), shareFactor_(sharePerPeriod(plan, c)), logGrowth_(std::log1p(rate_)),
          monthsAPeriod_(plan.PerYear > 0 ? MonthsAYear / plan.PerYear : 0)
    {
    }

    void run()
    {
        life_.RatePerPeriod = rate_;
        // One allocation for the rows where their number is known: a long
        // plan's rows are megabytes, and growing them costs more than filling them.
        const std::int64_t withdrawalRows = c_.Withdrawal == WithdrawalKind::None ? 0
            : c_.WithdrawalYears > 0                                              ? c_.WithdrawalYears
                                                                                  : LastingYearsShown + 1;
        life_.Rows.reserve(static_cast<std::size_t>(std::max<std::int64_t>(plan_.YearHalves, 0) / 2 + 1 + c_.HoldYears +
                                                    withdrawalRows));
        if (!saving())
            return;
        if (needsLaterPhases(c_)) {
            if (!holding())
                return;
            life_.BalanceAtWithdrawalStart = balance_;
            withdrawalStartMonths_ = months_;
            spendable();
            if (model_.HasFlows()) {
                if (c_.Withdrawal != WithdrawalKind::None)
                    withdrawingStepped();
                return;
            }
            lifespan();
            if (c_.Withdrawal != WithdrawalKind::None && !withdrawing())
                return;
        }
    }

    void finish()
    {
        // Answers in the money the rows are in.
        const bool today = c_.TodaysMoney;
        try {
            if (!life_.Rows.empty()) {
                const LifeRow& last = life_.Rows.back();
                life_.FinalBalance = last.Balance;
                life_.FinalAfterTax = last.AfterTax;
                life_.FinalTaxIfSold = last.Balance - last.AfterTax;
            }
            for (const LifeRow& row : life_.Rows) {
                life_.TotalWithdrawn = add(life_.TotalWithdrawn, row.Withdrawn);
                life_.TotalTax = add(life_.TotalTax, row.Tax);
                life_.TotalReceived = add(life_.TotalReceived, row.Received);
                life_.NotFittedTotal = add(life_.NotFittedTotal, row.NotFitted);
            }
            if (today) {
                life_.BalanceAtWithdrawalStart =
                    deflator_.today(life_.BalanceAtWithdrawalStart, withdrawalStartMonths_);
                life_.Spendable = deflator_.today(life_.Spendable, withdrawalStartMonths_);
                if (life_.Lasts.State == Lifespan::Empties)
                    life_.Lasts.LastWithdrawal = deflator_.today(
                        life_.Lasts.LastWithdrawal, withdrawalStartMonths_ + life_.Lasts.Periods * monthsAPeriod_);
            }
        } catch (const BeyondRange&) {
            // Sums of rows that each fit: only the totals can leave 64 bits; the rows stand.
            life_.TotalWithdrawn = life_.TotalTax = life_.TotalReceived = 0;
            if (life_.End == GrowthEnd::Complete) {
                life_.End = GrowthEnd::BeyondRange;
                life_.EndMonths = life_.Rows.empty() ? 0 : life_.Rows.back().Months;
            }
        }
    }

private:
    // The balance, in the money the figures are shown in, at or above the
    // target; a balance in today's money beyond 64 bits is above any target.
    bool reaches(std::int64_t balance, std::int64_t months) const
    {
        if (!c_.TodaysMoney)
            return balance >= c_.Target;
        // Where prices do not fall, today's money is never more than the
        // nominal yen: a balance below the target (and within the 2^53 yen
        // that today's money holds) stays below it, with no factor formed.
        constexpr std::int64_t exactLimit = std::int64_t{1} << 53;
        if (deflator_.neverRaises() && balance < c_.Target && balance <= exactLimit)
            return false;
        try {
            return deflator_.today(balance, months) >= c_.Target;
        } catch (const BeyondRange&) {
            return balance > 0;
        }
    }

    void reach(std::int64_t balance, std::int64_t months)
    {
        if (c_.Target > 0 && life_.Reach.State != TargetReach::Reached && reaches(balance, months)) {
            life_.Reach.State = TargetReach::Reached;
            life_.Reach.Time = YearsMonthsOf(months);
        }
    }

    void end(GrowthEnd why, std::int64_t months)
    {
        life_.End = why;
        life_.EndMonths = months;
    }

    // A row from the nominal figures, turned into the money shown.
    bool pushRow(LifePhase phase, std::int64_t months, std::int64_t withdrawn, std::int64_t tax)
    {
        try {
            LifeRow row;
            row.Phase = phase;
            row.Months = months;
            // 元本 is the money that came in from outside the market (the
            // starting sum, installments, income paid in, events in) net of
            // what was taken out (withdrawals, events out); 収益 is the rest
            // of the balance, the market's growth less the fee alone. So an
            // inheritance is no gain, and 元本 + 収益 = 残高 on every row.
            row.Principal = sub(principal_, takenOut_);
            row.Balance = balance_;
            row.Withdrawn = withdrawn;
            row.Tax = tax;
            row.Received = withdrawn - (tax - year_.EventTax);
            row.Income = year_.Income;
            row.Events = year_.Events;
            row.Shortfall = year_.Shortfall;
            row.AfterTax = balance_;
            if (c_.AccountKind == Account::Taxable)
                row.AfterTax = balance_ - taxOnGain(sub(balance_, costBasis_));
            const double factor = deflator_.factor(months);
            row.TodayValue = deflator_.today(row.Balance, factor);
            if (c_.TodaysMoney) {
                for (std::int64_t* amount : {&row.Principal, &row.Balance, &row.Withdrawn, &row.Tax, &row.Received,
                                             &row.AfterTax, &row.Income, &row.Events, &row.Shortfall})
                    *amount = deflator_.today(*amount, factor);
                row.TodayValue = row.Balance;
            }
            row.Gains = sub(row.Balance, row.Principal); // in the money shown, so that the two add up
            life_.Rows.push_back(row);
            year_ = YearFlows{};
            return true;
        } catch (const BeyondRange&) {
            end(GrowthEnd::BeyondRange, months);
            return false;
        }
    }

    // Takes up to `wanted` out of the balance, with its tax; what the
    // balance cannot pay is the year's shortfall. The amount taken.
    std::int64_t takeOut(std::int64_t wanted, bool event)
    {
        const std::int64_t amount = std::clamp<std::int64_t>(wanted, 0, std::max<std::int64_t>(balance_, 0));
        if (c_.AccountKind == Account::Taxable && amount > 0) {
            const WithdrawalTax taxed = TaxOnWithdrawal(balance_, costBasis_, amount);
            year_.Tax = add(year_.Tax, taxed.Tax);
            if (event)
                year_.EventTax = add(year_.EventTax, taxed.Tax);
            costBasis_ = taxed.CostBasisAfter;
        }
        balance_ -= amount;
        takenOut_ = add(takenOut_, amount);
        year_.Shortfall = add(year_.Shortfall, wanted - amount);
        return amount;
    }

    void payIn(std::int64_t amount)
    {
        balance_ = add(balance_, amount);
        principal_ = add(principal_, amount);
        costBasis_ = add(costBasis_, amount);
    }

    void event(std::int64_t amount)
    {
        year_.Events = add(year_.Events, amount);
        if (amount > 0)
            payIn(amount);
        else if (amount < 0)
            takeOut(-amount, true);
    }

    // One period of a life's cash flows on the whole-yen balance: growth,
    // then what is paid in or taken out, then the period's event. True when
    // the spending took all there was (資産寿命).
    bool flowPeriod(LifePhase phase)
    {
        ++period_;
        const LifecycleModel::PeriodFlows f = model_.FlowsAt(period_);
        balance_ = grown(balance_, rateFactor_);
        std::int64_t paid = 0;
        if (phase == LifePhase::Saving)
            paid = add(f.PlanInstallment ? installmentYen_ : 0, f.Paid);
        year_.Income = add(year_.Income, f.Income);
        bool emptied = false;
        if (phase == LifePhase::Withdrawal) {
            // Income pays the spending first; the rest comes from the balance, a surplus goes into it.
            const std::int64_t rule = c_.Withdrawal == WithdrawalKind::Fixed ? f.Spending
                : c_.Withdrawal == WithdrawalKind::Share && balance_ > 0     ? shareFactor_.times(balance_)
                                                                             : 0;
            const std::int64_t net = sub(rule, f.Income);
            if (net > 0) {
                emptied = net >= balance_;
                lastTaken_ = takeOut(net, false);
                year_.Withdrawn = add(year_.Withdrawn, lastTaken_);
            } else {
                paid = add(paid, -net);
            }
        } else {
            // While saving and holding, income is paid in like an installment.
            paid = add(paid, f.Income);
        }
        if (paid != 0)
            payIn(paid);
        if (f.Event != 0)
            event(f.Event);
        return emptied;
    }

    bool pushFlowRow(LifePhase phase) { return pushRow(phase, months_, year_.Withdrawn, year_.Tax); }

    // Saving stepped period by period, for a life's cash flows.
    bool savingStepped()
    {
        try {
            installmentYen_ = roundYen(plan_.Installment());
            costBasis_ = principal_ = balance_ = c_.StartingSum;
            event(model_.FlowsAt(0).Event);
        } catch (const BeyondRange&) {
            end(GrowthEnd::BeyondRange, 0);
            return false;
        }
        reach(balance_, 0);
        const std::int64_t periods = std::int64_t{plan_.PerYear} * plan_.YearHalves / 2;
        for (std::int64_t k = 1; k <= periods; ++k) {
            months_ += monthsAPeriod_;
            try {
                flowPeriod(LifePhase::Saving);
            } catch (const BeyondRange&) {
                end(GrowthEnd::BeyondRange,
                    std::min((months_ + MonthsAYear - 1) / MonthsAYear * MonthsAYear, 6 * plan_.YearHalves));
                return false;
            }
            reach(balance_, months_);
            if ((months_ % MonthsAYear == 0 || k == periods) && !pushFlowRow(LifePhase::Saving))
                return false;
        }
        months_ = 6 * plan_.YearHalves;
        return true;
    }

    // Withdrawals with a life's cash flows. 資産寿命 is the first period whose
    // spending takes all there is; where the rows end before it, the
    // periods are stepped on to LastingYearsShown years without rows, and a
    // plan that lasts them is 尽きない.
    bool withdrawingStepped()
    {
        const bool untilEmpty = c_.WithdrawalYears == 0;
        const std::int64_t shown = std::int64_t{plan_.PerYear} * LastingYearsShown;
        const std::int64_t periods = untilEmpty ? shown : std::int64_t{plan_.PerYear} * c_.WithdrawalYears;
        const bool asked = c_.Withdrawal == WithdrawalKind::Fixed;
        Lifespan& lasts = life_.Lasts;
        const auto ranOut = [&](std::int64_t k) {
            lasts.State = Lifespan::Empties;
            lasts.Periods = k;
            lasts.LastWithdrawal = lastTaken_;
            lasts.Time = YearsMonthsOf(k * monthsAPeriod_);
        };
        const std::int64_t start = months_;
        int ofYear = 0; // periods of the row's year so far: a count in place of a division each period
        for (std::int64_t k = 1; k <= periods; ++k) {
            months_ += monthsAPeriod_;
            const bool yearEnd = ++ofYear == plan_.PerYear;
            if (yearEnd)
                ofYear = 0;
            bool emptied = false;
            try {
                emptied = flowPeriod(LifePhase::Withdrawal);
            } catch (const BeyondRange&) {
                end(GrowthEnd::BeyondRange, start + ((k - 1) / plan_.PerYear + 1) * MonthsAYear);
                return false;
            }
            reach(balance_, months_);
            if (emptied && asked && lasts.State == Lifespan::NotAsked)
                ranOut(k);
            const bool stop = untilEmpty && emptied;
            if (yearEnd || k == periods || stop) {
                if (!pushFlowRow(LifePhase::Withdrawal))
                    return false;
            }
            if (stop)
                break;
        }
        if (asked && lasts.State == Lifespan::NotAsked) {
            // Past the rows, with nothing of it kept.
            const std::int64_t balance = balance_, principal = principal_, costBasis = costBasis_, takenOut = takenOut_,
                               period = period_;
            try {
                for (std::int64_t k = periods + 1; k <= shown; ++k) {
                    if (flowPeriod(LifePhase::Withdrawal)) {
                        ranOut(k);
                        break;
                    }
                }
            } catch (const BeyondRange&) {
            }
            balance_ = balance, principal_ = principal, costBasis_ = costBasis, takenOut_ = takenOut, period_ = period;
            year_ = YearFlows{};
            if (lasts.State == Lifespan::NotAsked)
                lasts.State = Lifespan::Lasting;
        }
        return true;
    }

    // Saving is stepped where a flow falls in it; the spending that keeps
    // its value alone leaves it the closed form.
    bool steppedSaving() const
    {
        const bool bonus = c_.BonusYen > 0 && (c_.BonusMonths[0] != 0 || c_.BonusMonths[1] != 0);
        return c_.PensionYen > 0 || !c_.Incomes.empty() || !c_.Events.empty() || !c_.Steps.empty() || bonus;
    }

    // The balance after `periods` of saving, as the schedule forms it.
    std::int64_t savingBalance(const FutureValues& futureValue, double periods) const
    {
        if (c_.StartingSum == 0)
            return DoubleToInt64(futureValue(periods));
        if (!(rate_ > -1.0 && rate_ != 0.0))
            return DoubleToInt64(FV(rate_, periods, -plan_.Installment(), -static_cast<double>(c_.StartingSum)));
        // FV's own operations, with log(1 + rate) formed once for all rows.
        const double l = periods * logGrowth_;
        if (std::fabs(l) < DBL_MIN)
            return DoubleToInt64(FV(rate_, periods, -plan_.Installment(), -static_cast<double>(c_.StartingSum)));
        const double g = std::exp(l);
        if (!std::isfinite(g))
            throw BeyondRange{};
        return DoubleToInt64(
            -(-static_cast<double>(c_.StartingSum) * g + -plan_.Installment() * (std::expm1(l) / rate_)));
    }

    // The first whole period within (fromPeriod, toPeriods] that reaches the
    // target: the balance of one phase moves one way, so the first row at or
    // above it bounds the search.
    void reachWithin(const FutureValues& futureValue, std::int64_t fromPeriod, double toPeriods)
    {
        for (std::int64_t k = fromPeriod + 1; static_cast<double>(k) < toPeriods; ++k) {
            reach(savingBalance(futureValue, static_cast<double>(k)), k * MonthsAYear / plan_.PerYear);
            if (life_.Reach.State == TargetReach::Reached)
                return;
        }
    }

    bool saving()
    {
        GrowthPlan savingPlan = plan_;
        savingPlan.RatePerPeriod = rate_;
        if (plan_.YearHalves <= 0 || plan_.PerYear == 0) {
            const GrowthSchedule none = BuildGrowth(savingPlan);
            end(none.End, 6 * none.EndYearHalves);
            return false;
        }
        if (steppedSaving())
            return savingStepped();
        costBasis_ = principal_ = c_.StartingSum;
        balance_ = c_.StartingSum;
        reach(balance_, 0);

        // Without a starting sum the rows are the schedule's own.
        std::optional<GrowthSchedule> schedule;
        if (c_.StartingSum == 0)
            schedule = BuildGrowth(savingPlan);
        const FutureValues futureValue(rate_, -plan_.Installment());

        std::int64_t halves = 0;
        std::int64_t lastPeriod = 0;
        std::size_t index = 0;
        while (halves < plan_.YearHalves) {
            halves = std::min(halves + 2, plan_.YearHalves);
            const std::int64_t periodHalves = std::int64_t{plan_.PerYear} * halves;
            const double periods = static_cast<double>(periodHalves) / 2;
            const std::int64_t months = 6 * halves;
            try {
                if (schedule) {
                    if (index >= schedule->Rows.size()) {
                        end(schedule->End, 6 * schedule->EndYearHalves);
                        return false;
                    }
                    balance_ = schedule->Rows[index].Balance;
                    principal_ = schedule->Rows[index].Principal;
                    ++index;
                } else {
                    balance_ = savingBalance(futureValue, periods);
                    principal_ =
                        add(c_.StartingSum,
                            CurrencyScaledToInt64(plan_.Save, std::int64_t{plan_.SaveHalves} * periodHalves, 4));
                }
            } catch (const CalcError& error) {
                end(error.kind() == Failure::NoResult ? GrowthEnd::NoResult : GrowthEnd::BeyondRange, months);
                return false;
            } catch (const BeyondRange&) {
                end(GrowthEnd::BeyondRange, months);
                return false;
            }
            costBasis_ = principal_;
            if (c_.Target > 0 && life_.Reach.State != TargetReach::Reached) {
                const auto before = life_.Reach.State;
                reach(balance_, months);
                if (life_.Reach.State != before) {
                    // Reached by this row: perhaps at an earlier period of its year.
                    life_.Reach.State = before;
                    try {
                        reachWithin(futureValue, lastPeriod, periods);
                    } catch (const CalcError&) {
                    } catch (const BeyondRange&) {
                    }
                    reach(balance_, months);
                }
            }
            lastPeriod = periodHalves / 2;
            if (!pushRow(LifePhase::Saving, months, 0, 0))
                return false;
        }
        months_ = 6 * plan_.YearHalves;
        period_ = static_cast<std::int64_t>(std::ceil(model_.SavingPeriods()));
        return true;
    }

    bool holding()
    {
        const std::int64_t start = months_;
        for (int y = 1; y <= c_.HoldYears; ++y) {
            for (int p = 0; p < plan_.PerYear; ++p) {
                months_ += monthsAPeriod_;
                try {
                    if (model_.HasFlows())
                        flowPeriod(LifePhase::Holding);
                    else
                        balance_ = grown(balance_, rateFactor_);
                } catch (const BeyondRange&) {
                    end(GrowthEnd::BeyondRange, start + 12 * y);
                    return false;
                }
                reach(balance_, months_);
            }
            if (!(model_.HasFlows() ? pushFlowRow(LifePhase::Holding) : pushRow(LifePhase::Holding, months_, 0, 0)))
                return false;
        }
        return true;
    }

    // 取り崩せる額: the spending a period that the balance at the start of
    // withdrawals pays for SpendYears. Without a life's cash flows, the
    // closed form PMT; with them, the income of those years pays the
    // spending first and their events come in or go out (spendingWithFlows).
    void spendable()
    {
        if (c_.SpendYears <= 0)
            return;
        try {
            const double periods = static_cast<double>(std::int64_t{plan_.PerYear} * c_.SpendYears);
            life_.Spendable = model_.HasFlows() ? spendingWithFlows()
                                                : DoubleToInt64(PMT(rate_, periods, -static_cast<double>(balance_)));
        } catch (const CalcError&) {
            life_.SpendableBeyondRange = true;
            life_.Spendable = 0;
        } catch (const BeyondRange&) {
            life_.SpendableBeyondRange = true;
            life_.Spendable = 0;
        }
    }

    // The largest spending W a period such that the balance, stepped with
    // W less each period's income and with the events, never falls below
    // zero within the SpendYears: the money lasts them, and at W it is used
    // up at the end of them or where the last shortage binds (before a
    // pension starts, or an event out). Within a plan year a period's income
    // is one amount, so the balance there is α − W β, moving one way: it
    // suffices to look at the ends of the plan years' parts and after an
    // event out, and W is the least α ÷ β there. In double, not rounded
    // each period: within yen of the rows.
    std::int64_t spendingWithFlows() const
    {
        const double rate = rate_;
        const std::int64_t periods = std::int64_t{plan_.PerYear} * c_.SpendYears;
        double alpha = static_cast<double>(balance_);
        double beta = 0;
        double least = std::numeric_limits<double>::infinity();
        // (1 + rate)^part, and the sum of (1 + rate)^j for j < part; a whole year's formed once.
        const double logGrowth = std::log1p(rate);
        const auto factors = [&](std::int64_t part) {
            const double log = static_cast<double>(part) * logGrowth;
            return std::pair{std::exp(log), rate == 0 ? static_cast<double>(part) : std::expm1(log) / rate};
        };
        const auto wholeYear = factors(plan_.PerYear);
        std::int64_t k = period_; // periods stepped before the withdrawals
        for (std::int64_t left = periods; left > 0;) {
            const std::int64_t monthOfYear = k * monthsAPeriod_ % MonthsAYear;
            const std::int64_t part = std::min(left, (MonthsAYear - monthOfYear) / monthsAPeriod_);
            const LifecycleModel::PeriodFlows f = model_.FlowsAt(k + 1);
            const auto [growth, annuity] = part == plan_.PerYear ? wholeYear : factors(part);
            alpha = alpha * growth + static_cast<double>(f.Income) * annuity;
            beta = beta * growth + annuity;
            least = std::min(least, alpha / beta);
            k += part;
            left -= part;
            const std::int64_t event = model_.FlowsAt(k).Event;
            alpha += static_cast<double>(event);
            if (event < 0)
                least = std::min(least, alpha / beta);
            // Far on, a later year's figures weigh nothing beside what grew before them.
            if (!std::isfinite(alpha) || !std::isfinite(beta))
                break;
        }
        if (std::isnan(least))
            throw BeyondRange{};
        return least <= 0 ? 0 : roundYen(least); // below zero: the events out take more than there is
    }

    // 資産寿命 of a fixed withdrawal: stepped on the whole-yen balance, so that
    // it agrees with the rows. The step is monotone in the balance, so a
    // balance that does not fall in one period never falls (尽きない).
    void lifespan()
    {
        if (c_.Withdrawal != WithdrawalKind::Fixed)
            return;
        Lifespan& lasts = life_.Lasts;
        std::int64_t balance = balance_;
        const std::int64_t limit = std::int64_t{plan_.PerYear} * MaxConditionYears;
        try {
            for (std::int64_t k = 1; k <= limit; ++k) {
                const std::int64_t before = balance;
                balance = grown(balance, rateFactor_);
                if (balance <= c_.WithdrawalYen) {
                    lasts.State = Lifespan::Empties;
                    lasts.Periods = k;
                    lasts.LastWithdrawal = std::max<std::int64_t>(balance, 0);
                    lasts.Time = YearsMonthsOf(k * monthsAPeriod_);
                    return;
                }
                balance -= c_.WithdrawalYen;
                if (balance >= before) {
                    lasts.State = Lifespan::Lasting;
                    return;
                }
            }
            lasts.State = Lifespan::Beyond;
        } catch (const BeyondRange&) {
            lasts.State = Lifespan::Lasting; // grows beyond 64 bits: it never runs out
        }
    }

    bool withdrawing()
    {
        // For a number of years, or until the money runs out: then to the
        // emptying period when there is one within range, else for LastingYearsShown.
        std::int64_t periods = std::int64_t{plan_.PerYear} * c_.WithdrawalYears;
        if (c_.WithdrawalYears == 0) {
            periods = std::int64_t{plan_.PerYear} * LastingYearsShown;
            if (life_.Lasts.State == Lifespan::Empties) {
                periods = life_.Lasts.Periods;
                life_.Rows.reserve(life_.Rows.size() + static_cast<std::size_t>(periods / plan_.PerYear + 1));
            }
        }
        std::int64_t withdrawn = 0;
        std::int64_t tax = 0;
        const std::int64_t start = months_;
        for (std::int64_t k = 1; k <= periods; ++k) {
            months_ += monthsAPeriod_;
            try {
                balance_ = grown(balance_, rateFactor_);
                const std::int64_t amount = withdrawalFrom(c_, shareFactor_, balance_);
                if (c_.AccountKind == Account::Taxable) {
                    const WithdrawalTax taxed = TaxOnWithdrawal(balance_, costBasis_, amount);
                    tax += taxed.Tax;
                    costBasis_ = taxed.CostBasisAfter;
                }
                balance_ -= amount;
                withdrawn = add(withdrawn, amount);
                takenOut_ = add(takenOut_, amount);
            } catch (const BeyondRange&) {
                end(GrowthEnd::BeyondRange, start + ((k - 1) / plan_.PerYear + 1) * MonthsAYear);
                return false;
            }
            reach(balance_, months_);
            const bool yearEnd = k % plan_.PerYear == 0;
            const bool empty = balance_ <= 0 && c_.WithdrawalYears == 0;
            if (yearEnd || k == periods || empty) {
                if (!pushRow(LifePhase::Withdrawal, months_, withdrawn, tax))
                    return false;
                withdrawn = tax = 0;
            }
            if (empty)
                break;
        }
        return true;
    }

    const GrowthPlan& plan_;
    const LifeConditions& c_;
    Lifecycle& life_;
    LifecycleModel model_;
    Deflator deflator_;
    double rate_;
    ExactFactor rateFactor_;
    ExactFactor shareFactor_;
    double logGrowth_;
    std::int64_t monthsAPeriod_;

    std::int64_t balance_ = 0;
    std::int64_t principal_ = 0;
    std::int64_t costBasis_ = 0;
    std::int64_t takenOut_ = 0;
    std::int64_t months_ = 0;
    std::int64_t withdrawalStartMonths_ = 0;

    // A life's cash flows: the plan's installment in whole yen, the periods
    // stepped so far, and the figures of the row being formed.
    std::int64_t installmentYen_ = 0;
    std::int64_t period_ = 0;
    std::int64_t lastTaken_ = 0;
    struct YearFlows {
        std::int64_t Withdrawn = 0;
        std::int64_t Tax = 0;      // on everything taken out, out-events too
        std::int64_t EventTax = 0; // the out-events' part of it
        std::int64_t Income = 0;
        std::int64_t Events = 0;
        std::int64_t Shortfall = 0;
    } year_;
};

// NISA as the law has it: the ledger of the same periods gives each row its
// two accounts, what did not fit, and the taxable account's tax.
void withLedger(Lifecycle& life)
{
    const LifeConditions& c = life.Conditions;
    const TaxRules rules = RulesFor(PlanStartYear(c));
    life.RulesYear = rules.Year;
    const NisaLedgerResult ledger = LedgerOfLife(life.Plan, c, rules, c.NisaFill, c.NisaTake);
    life.NisaLedgered = !ledger.NoPeriods && ledger.Rows.size() >= life.Rows.size();
    const std::size_t rows = std::min(ledger.Rows.size(), life.Rows.size());
    for (std::size_t i = 0; i < rows; ++i) {
        LifeRow& row = life.Rows[i];
        const NisaYear& year = ledger.Rows[i];
        // In the money of the row, as its own figures are.
        const auto shown = [&](std::int64_t nominal) {
            if (!c.TodaysMoney)
                return nominal;
            return InTodaysMoney(nominal, row.Months, c.InflationPercent).value_or(nominal);
        };
        const std::int64_t taxable = year.Taxable.Balance;
        const std::int64_t gain = taxable - year.Taxable.Book;
        const std::int64_t taxIfSold = gain > 0 ? taxOnGain(gain) : 0;
        row.TaxableBalance = std::min(shown(taxable), std::max<std::int64_t>(row.Balance, 0));
        row.NisaBalance = row.Balance - row.TaxableBalance;
        row.NotFitted = shown(year.PaidTaxable);
        row.Tax = shown(year.Tax);
        row.Received = row.Withdrawn - row.Tax;
        row.AfterTax = row.Balance - shown(taxIfSold);
    }
    // Rows past an amount the ledger could not hold: all of it in NISA, as the view says.
    for (std::size_t i = rows; i < life.Rows.size(); ++i)
        life.Rows[i].NisaBalance = life.Rows[i].Balance;
}

} // namespace

int PlanStartYear(const LifeConditions& conditions)
{
    if (conditions.StartYear != 0)
        return conditions.StartYear;
    const std::chrono::year_month_day today{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    return static_cast<int>(today.year());
}

const LifeRow* SavingEnd(const Lifecycle& life)
{
    const LifeRow* end = nullptr;
    for (const LifeRow& row : life.Rows)
        if (row.Phase == LifePhase::Saving)
            end = &row;
    return end;
}

LifecycleResult BuildLifecycle(const GrowthPlan& plan, const LifeConditions& conditions)
{
    LifecycleResult result;
    result.Failure = CheckConditions(plan, conditions);
    if (!result.ok())
        return result;
    Lifecycle& life = result.Life;
    life.Plan = plan;
    life.Conditions = conditions;
    if (conditions.Target > 0)
        life.Reach.State = TargetReach::Never;
    Builder builder(plan, conditions, life);
    builder.run();
    if (conditions.AccountKind == Account::Nisa)
        withLedger(life);
    builder.finish();
    return result;
}

} // namespace kc
