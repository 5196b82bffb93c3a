// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A plan file (.kobuta): the input window's entries as typed, the selected
// question, the growth view's conditions as typed and up to three pinned
// plans, as a small UTF-8 JSON document. Writing and reading only; where the
// bytes go is the windows' business, and so are the words of an error.

#include "core/Conditions.h"
#include "core/Growth.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace kc::planfile {

// The format this program writes. A file of a larger number is refused.
// 2 added the conditions' switch, the years of 取り崩せる額 and the box of
// the withdrawal kind not chosen; 3 a life's cash flows (age, 公的年金,
// income, events, steps of the installment, bonus months, spending that
// keeps its value); 4 the market of the simulation (リスクの型) and the
// version of the model the figures were made with; 5 the start year, NISA's
// orders of filling and taking, and iDeCo. Older files still open, with
// those off, at their defaults and with the normal market.
inline constexpr int FormatVersion = 5;
// A plan file is a few kilobytes; anything far larger is not one.
inline constexpr qsizetype MaxFileBytes = 1024 * 1024;
// The entry boxes take a paste of any length (the conversions read a number
// of any length); a file keeps a text far longer than any number typed, and
// even one of this length in full-width digits within MaxFileBytes.
inline constexpr qsizetype MaxTextLength = 256 * 1024;
inline constexpr qsizetype MaxPins = 3;

// The twelve entry boxes of the input window, by control name, row by row
// and left to right within a row.
inline constexpr std::array<const char*, 12> BoxNames{
    "txtMonth1",   "txtSave1",  "txtSpread1", "txtYear1", "txtSpread2", "txtYear2",
    "txtRemoney2", "txtMonth2", "txtMonth3",  "txtSave3", "txtYear3",   "txtRemoney3",
};

// What the input window holds.
struct InputEntries {
    int Mode = 1;                    // the selected question, 1 to 3
    std::array<QString, 12> Boxes{}; // texts as typed, in the order of BoxNames

    friend bool operator==(const InputEntries&, const InputEntries&) = default;
};

enum class Withdrawal { None, Fixed /* 定額: yen a period */, Rate /* 定率: % a year */ };
enum class Account { None /* tax not considered */, Nisa, Taxable };
// リスクの型: normal (lognormal) returns, fat tails, or the normal market with a crash.
enum class RiskModelKind { Normal, FatTails, Crash };
enum class NisaFill { Tsumitate /* つみたて投資枠 first */, Growth };
enum class NisaTake { Taxable /* 特定口座 first */, Nisa };

// Lines of a life's cash flows as typed. Their times are plan years, or
// ages where GrowthConditions::TimesByAge says so; empty `To`: for good.
struct IncomeEntry {
    QString From, To, Amount; // Amount: yen a month
    bool FollowsPrices = false;
    friend bool operator==(const IncomeEntry&, const IncomeEntry&) = default;
};
struct EventEntry {
    QString At, Amount;
    bool In = false; // 退職金, an inheritance; else out (a down payment)
    friend bool operator==(const EventEntry&, const EventEntry&) = default;
};
struct StepEntry {
    QString At, Amount; // the installment from that year on
    friend bool operator==(const StepEntry&, const StepEntry&) = default;
};

// The growth view's conditions as the user typed them. An empty (or blank)
// text is a condition that is off; every other text reads as a number
// within the condition's range of the table in core/Conditions.h, which
// the panel reads too.
struct GrowthConditions {
    bool On = false; // the panel's switch; format 1: on where any condition is set
    QString Risk;    // リスク: σ in % a year
    QString Target;  // 目標額: yen
    int Probability = static_cast<int>(DefinitionOf(Condition::Probability).Default); // 確率 of reaching the target, %
    QString Initial;                                                                  // 初期投資額: yen
    QString HoldYears;                                                                // 据え置き年数: whole years
    Withdrawal WithdrawalKind = Withdrawal::None;
    QString WithdrawalAmount; // 定額: yen a period; 定率: % a year
    QString WithdrawalYears;  // whole years; empty: until the money runs out
    QString WithdrawalOther;  // the box of the kind not chosen, kept as typed (% a year when it is 定率's)
    QString SpendYears;       // years over which 取り崩せる額 empties the balance
    QString Fee;              // 信託報酬: % a year
    Account AccountKind = Account::None;
    QString Inflation;        // 物価上昇率: % a year
    bool TodaysMoney = false; // 今の価値: figures in today's money
    RiskModelKind RiskModel = RiskModelKind::Normal;
    QString Degrees;      // 自由度 ν of fat tails; empty: the table's default
    QString CrashPercent; // 下落率 of the crash, %; empty: the table's default
    QString CrashYear;    // the crash's year; empty or 0: the first year of withdrawals

    // A life's cash flows (format 3); all off in older files.
    QString Age;             // 現在の年齢
    bool TimesByAge = false; // the lines' times are ages
    bool KeepsValue = false; // 定額 in today's money
    QString Pension;         // 公的年金: yen a month at 65, today's money
    QString PensionStartAge; // empty: 65
    bool PensionFollowsPrices = true;
    QList<IncomeEntry> Incomes; // at most MaxLifeLines
    QList<EventEntry> Events;
    QList<StepEntry> Steps;
    QString Bonus;                    // ボーナス月の積立: yen
    std::array<int, 2> BonusMonths{}; // 1 … 12, 0: none

    // NISA (format 4); the defaults in older files.
    QString StartYear; // 開始年; empty: the year the plan is opened in
    NisaFill Fill = NisaFill::Tsumitate;
    NisaTake Take = NisaTake::Taxable;
    // iDeCo (format 4): off while its contribution is empty.
    int IdecoCategory = 1;     // as core's IdecoCategory: 0 自営業者 … 4 専業主婦（夫）
    QString IdecoMonthly;      // 掛金（月額）: yen
    int IdecoBandPercent = 20; // 所得税率, one of the bands' rates
    bool IdecoPension = false; // 受け取り方: 年金; else 一時金
    QString IdecoYears;        // 加入年数; empty: 20

    friend bool operator==(const GrowthConditions&, const GrowthConditions&) = default;
};

// A plan pinned for comparison: its name, its numbers and its conditions.
// Its numbers are held to what the windows form (PlanOutOfBounds): a pin
// from a file never has a schedule larger than one of the windows'.
struct PinnedPlan {
    QString Name;
    GrowthPlan Plan;
    GrowthConditions Conditions;
};

bool operator==(const PinnedPlan& a, const PinnedPlan& b);

// The simulation's version (RiskModelVersion of core/Risk.h).
int CurrentModelVersion();

struct PlanDocument {
    int Format = FormatVersion; // as read; always FormatVersion when written
    // The version of the simulation (RiskModelVersion) the figures were
    // made with when the file was saved; 0 where a file of format 2 or
    // older does not say. Always the program's own when written.
    int ModelVersion = CurrentModelVersion();
    InputEntries Input;
    GrowthConditions Conditions;
    QList<PinnedPlan> Pins; // at most MaxPins

    friend bool operator==(const PlanDocument&, const PlanDocument&) = default;
};

// Why a file was refused. `Field` is the JSON path of the field at fault
// ("conditions.risk", "pins[1].plan.perYear"), empty for the whole file.
struct PlanError {
    enum class Kind {
        TooLarge,     // more bytes than a plan file ever has
        NotJson,      // not JSON, or cut short (`Offset` is where reading stopped)
        NotAnObject,  // JSON, but not an object at the top
        Missing,      // a field is not there
        WrongType,    // a field of another JSON type
        NotANumber,   // a text that must read as a number does not
        OutOfRange,   // a number or a text's length outside what the field allows
        UnknownValue, // a word the field does not know
        TooManyPins,  // more than MaxPins pinned plans
        Newer,        // written by a newer program (`Format` is the file's number)
    };
    Kind kind = Kind::NotJson;
    QString Field;
    qsizetype Offset = 0;
    int Format = 0;

    friend bool operator==(const PlanError&, const PlanError&) = default;
};

// A read: the document, or why there is none.
struct PlanReadResult {
    std::optional<PlanDocument> Document;
    PlanError Error;

    bool ok() const { return Document.has_value(); }
};

// The file's bytes: indented UTF-8 JSON, format FormatVersion.
QByteArray WritePlan(const PlanDocument& document);

// Checks every field; never throws, whatever the bytes.
PlanReadResult ReadPlan(const QByteArray& bytes);

// The JSON words of the enumerations, as the file spells them.
QString WithdrawalWord(Withdrawal kind);
QString AccountWord(Account kind);
QString RiskModelWord(RiskModelKind kind);
QString FillWord(NisaFill kind);
QString TakeWord(NisaTake kind);

} // namespace kc::planfile
