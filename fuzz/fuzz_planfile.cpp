// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any bytes as a plan file. The reader never crashes; what it accepts
// writes and reads back as the same document, byte for byte; what it refuses
// names a field wherever the fault lies inside the document. And what it
// accepts is what the windows build from it: every pin's schedule and its
// whole life under its own conditions and under the plan's, each within the
// size of a plan the windows form (a file once asked for a schedule of 2^52
// rows). The risk of such plans is fuzz_risk's.

#include "FuzzCheck.h"
#include "core/Conditions.h"
#include "core/Lifecycle.h"
#include "core/Numbers.h"
#include "planfile/PlanDocument.h"

#include <cstddef>
#include <cstdint>
#include <optional>

using namespace kc;
using namespace kc::planfile;
using kc::fuzz::check;

namespace {

// A condition's text as the panel reads it: nothing when empty. A text the
// file accepted always reads, within the condition's range.
std::optional<double> number(const QString& text, Condition condition)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    double value = 0;
    try {
        const std::string entry = text.toStdString();
        value = DefinitionOf(condition).Unit == ConditionUnit::Yen
            ? static_cast<double>(CurrencyToInt64(EntryToCurrency(entry)))
            : EntryToDouble(entry);
    } catch (const CalcError&) {
        check(false, "a condition the file accepted does not read as a number");
    }
    check(InRange(condition, value), "a condition the file accepted is outside the table's range");
    return value;
}

// The conditions as the growth view sets them, and the volatility.
LifeConditions lifeOf(const planfile::GrowthConditions& c, double& volatility)
{
    LifeConditions life;
    volatility = number(c.Risk, Condition::Risk).value_or(0);
    life.Target = static_cast<std::int64_t>(number(c.Target, Condition::Target).value_or(0));
    life.StartingSum = static_cast<std::int64_t>(number(c.Initial, Condition::StartingSum).value_or(0));
    life.HoldYears = static_cast<int>(number(c.HoldYears, Condition::HoldYears).value_or(0));
    switch (c.WithdrawalKind) {
    case Withdrawal::None: life.Withdrawal = WithdrawalKind::None; break;
    case Withdrawal::Fixed:
        life.Withdrawal = WithdrawalKind::Fixed;
        life.WithdrawalYen =
            static_cast<std::int64_t>(number(c.WithdrawalAmount, Condition::WithdrawalYen).value_or(0));
        break;
    case Withdrawal::Rate:
        life.Withdrawal = WithdrawalKind::Share;
        life.WithdrawalPercent = number(c.WithdrawalAmount, Condition::WithdrawalPercent).value_or(0);
        break;
    }
    life.WithdrawalYears = static_cast<int>(number(c.WithdrawalYears, Condition::WithdrawalYears).value_or(0));
    life.SpendYears = static_cast<int>(number(c.SpendYears, Condition::SpendYears).value_or(0));
    life.FeePercent = number(c.Fee, Condition::Fee).value_or(0);
    life.AccountKind = c.AccountKind == planfile::Account::Nisa ? kc::Account::Nisa
        : c.AccountKind == planfile::Account::Taxable           ? kc::Account::Taxable
                                                                : kc::Account::Untaxed;
    life.InflationPercent = number(c.Inflation, Condition::Inflation).value_or(0);
    life.TodaysMoney = c.TodaysMoney;
    return life;
}

// What the growth view builds for a pin under `conditions`.
void build(const GrowthPlan& plan, const planfile::GrowthConditions& conditions)
{
    double volatility = 0; // read and checked; the simulation is fuzz_risk's
    const LifeConditions life = lifeOf(conditions, volatility);
    if (!conditions.On)
        return;
    const LifecycleResult result = BuildLifecycle(plan, life);
    if (result.ok()) {
        // Saving's rows, then a row a year of holding and of withdrawals
        // (until the money runs out: at most the years a condition takes).
        const std::size_t most =
            static_cast<std::size_t>(MaxYearHalves / 2 + 1) + 2 * static_cast<std::size_t>(MaxConditionYears) + 2;
        check(result.Life.Rows.size() <= most, "more rows than a plan of the windows has");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const PlanReadResult read = ReadPlan(bytes);
    if (!read.ok()) {
        using K = PlanError::Kind;
        const bool whole =
            read.Error.kind == K::TooLarge || read.Error.kind == K::NotJson || read.Error.kind == K::NotAnObject;
        check(whole == read.Error.Field.isEmpty(), "a refusal inside the document names no field");
        return 0;
    }
    check(read.Document->Pins.size() <= MaxPins, "more pins than a plan holds");
    const QByteArray written = WritePlan(*read.Document);
    const PlanReadResult again = ReadPlan(written);
    check(again.ok(), "a document that was accepted is refused once written");
    // The format number and the model's version read are the file's; the
    // ones written are always ours.
    PlanDocument expected = *read.Document;
    expected.Format = FormatVersion;
    expected.ModelVersion = CurrentModelVersion();
    check(*again.Document == expected, "a document changed through writing and reading");
    check(WritePlan(*again.Document) == written, "a document's bytes changed through a second save");

    for (const PinnedPlan& pin : read.Document->Pins) {
        check(PlanOutOfBounds(pin.Plan) == PlanField::None, "a pin no window forms");
        const GrowthSchedule schedule = BuildGrowth(pin.Plan);
        check(schedule.Rows.size() <= static_cast<std::size_t>(MaxYearHalves / 2 + 1),
              "more rows than a plan of the windows has");
        build(pin.Plan, pin.Conditions);
        build(pin.Plan, read.Document->Conditions);
    }
    return 0;
}
