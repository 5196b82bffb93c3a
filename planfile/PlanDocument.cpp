// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "planfile/PlanDocument.h"

#include "core/CalcError.h"
#include "core/Numbers.h"
#include "core/Risk.h"
#include "core/TaxRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace kc::planfile {

namespace {

using namespace Qt::StringLiterals;

// Currency as a decimal text of four places: exact both ways, which a JSON
// number (a double) is not beyond 2^53 ten-thousandths.
QString currencyText(Currency value)
{
    const bool negative = value.raw < 0;
    const std::uint64_t magnitude =
        negative ? std::uint64_t(0) - static_cast<std::uint64_t>(value.raw) : static_cast<std::uint64_t>(value.raw);
    const std::uint64_t scale = Currency::Scale;
    return u"%1%2.%3"_s.arg(negative ? u"-"_s : QString())
        .arg(magnitude / scale)
        .arg(static_cast<qulonglong>(magnitude % scale), 4, 10, QChar(u'0'));
}

// The reader: walks the document, stops at the first fault and keeps it.
class Reader {
public:
    std::optional<PlanError> error;

    bool failed() const { return error.has_value(); }

    void fail(PlanError::Kind kind, const QString& field)
    {
        if (!error)
            error = PlanError{kind, field, 0, 0};
    }

    // The member `key` of `object`, which must be there and of `type`.
    std::optional<QJsonValue> member(const QJsonObject& object, const QString& path, const QString& key,
                                     QJsonValue::Type type)
    {
        if (failed())
            return std::nullopt;
        const QString field = join(path, key);
        const auto found = object.constFind(key);
        if (found == object.constEnd()) {
            fail(PlanError::Kind::Missing, field);
            return std::nullopt;
        }
        if (found->type() != type) {
            fail(PlanError::Kind::WrongType, field);
            return std::nullopt;
        }
        return *found;
    }

    QJsonObject object(const QJsonObject& parent, const QString& path, const QString& key)
    {
        const auto value = member(parent, path, key, QJsonValue::Object);
        return value ? value->toObject() : QJsonObject();
    }

    QString text(const QJsonObject& parent, const QString& path, const QString& key)
    {
        const auto value = member(parent, path, key, QJsonValue::String);
        if (!value)
            return {};
        QString result = value->toString();
        if (result.size() > MaxTextLength) {
            fail(PlanError::Kind::OutOfRange, join(path, key));
            return {};
        }
        return result;
    }

    bool boolean(const QJsonObject& parent, const QString& path, const QString& key)
    {
        const auto value = member(parent, path, key, QJsonValue::Bool);
        return value && value->toBool();
    }

    // A whole number in [lowest, highest].
    std::int64_t integer(const QJsonObject& parent, const QString& path, const QString& key, std::int64_t lowest,
                         std::int64_t highest)
    {
        const auto value = member(parent, path, key, QJsonValue::Double);
        if (!value)
            return 0;
        const double number = value->toDouble();
        if (!std::isfinite(number) || std::trunc(number) != number) {
            fail(PlanError::Kind::WrongType, join(path, key));
            return 0;
        }
        if (number < static_cast<double>(lowest) || number > static_cast<double>(highest)) {
            fail(PlanError::Kind::OutOfRange, join(path, key));
            return 0;
        }
        return static_cast<std::int64_t>(number);
    }

    double real(const QJsonObject& parent, const QString& path, const QString& key)
    {
        const auto value = member(parent, path, key, QJsonValue::Double);
        if (!value)
            return 0;
        const double number = value->toDouble();
        if (!std::isfinite(number)) {
            fail(PlanError::Kind::OutOfRange, join(path, key));
            return 0;
        }
        return number;
    }

    // A condition's text: empty or blank (off), or a number within the
    // condition's range, read by the same conversion as the panel's boxes
    // (full-width digits too).
    QString conditionText(const QJsonObject& parent, const QString& path, const QString& key, Condition condition)
    {
        QString result = text(parent, path, key);
        if (failed() || result.trimmed().isEmpty())
            return result;
        try {
            const std::string entry = result.toStdString();
            // Yen as the panel reads them: rounded to whole yen.
            const double value = DefinitionOf(condition).Unit == ConditionUnit::Yen
                ? static_cast<double>(CurrencyToInt64(EntryToCurrency(entry)))
                : EntryToDouble(entry);
            if (!InRange(condition, value))
                fail(PlanError::Kind::OutOfRange, join(path, key));
        } catch (const CalcError& e) {
            fail(e.kind() == Failure::NotANumber ? PlanError::Kind::NotANumber : PlanError::Kind::OutOfRange,
                 join(path, key));
        }
        return result;
    }

    // A condition at its own key of the table.
    QString conditionText(const QJsonObject& parent, const QString& path, Condition condition)
    {
        const QString key = QString::fromUtf8(DefinitionOf(condition).Key);
        return conditionText(parent, path, key.section(u'.', -1), condition);
    }

    static QString join(const QString& path, const QString& key) { return path.isEmpty() ? key : path + u'.' + key; }
};

// The list at `key`, of at most MaxLifeLines objects; each read by `line`.
template <typename Line>
void readLines(Reader& r, const QJsonObject& o, const QString& path, const QString& key, QList<Line>& lines,
               const std::function<Line(const QJsonObject&, const QString&)>& line)
{
    const auto value = r.member(o, path, key, QJsonValue::Array);
    if (!value)
        return;
    const QJsonArray list = value->toArray();
    const QString listPath = Reader::join(path, key);
    if (list.size() > static_cast<qsizetype>(MaxLifeLines)) {
        r.fail(PlanError::Kind::OutOfRange, listPath);
        return;
    }
    for (qsizetype i = 0; i < list.size() && !r.failed(); ++i) {
        const QString itemPath = u"%1[%2]"_s.arg(listPath).arg(i);
        if (!list.at(i).isObject()) {
            r.fail(PlanError::Kind::WrongType, itemPath);
            return;
        }
        lines.append(line(list.at(i).toObject(), itemPath));
    }
}

void readFlows(Reader& r, const QJsonObject& o, const QString& path, GrowthConditions& c)
{
    c.Age = r.conditionText(o, path, Condition::CurrentAge);
    c.TimesByAge = r.boolean(o, path, u"timesByAge"_s);
    // A time is a plan year, or an age: either within the plan years' range.
    const auto time = [&](const QJsonObject& line, const QString& linePath, const QString& key) {
        return r.conditionText(line, linePath, key, Condition::PlanYear);
    };
    const QString wPath = Reader::join(path, u"withdrawal"_s);
    c.KeepsValue = r.boolean(r.object(o, path, u"withdrawal"_s), wPath, u"keepsValue"_s);
    const QString pPath = Reader::join(path, u"pension"_s);
    const QJsonObject pension = r.object(o, path, u"pension"_s);
    c.Pension = r.conditionText(pension, pPath, Condition::Pension);
    c.PensionStartAge = r.conditionText(pension, pPath, Condition::PensionStartAge);
    c.PensionFollowsPrices = r.boolean(pension, pPath, u"followsPrices"_s);
    readLines<IncomeEntry>(r, o, path, u"incomes"_s, c.Incomes, [&](const QJsonObject& line, const QString& at) {
        IncomeEntry entry;
        entry.From = time(line, at, u"from"_s);
        entry.To = time(line, at, u"to"_s);
        entry.Amount = r.conditionText(line, at, u"amount"_s, Condition::Income);
        entry.FollowsPrices = r.boolean(line, at, u"followsPrices"_s);
        return entry;
    });
    readLines<EventEntry>(r, o, path, u"events"_s, c.Events, [&](const QJsonObject& line, const QString& at) {
        EventEntry entry;
        entry.At = time(line, at, u"at"_s);
        entry.Amount = r.conditionText(line, at, u"amount"_s, Condition::Event);
        entry.In = r.boolean(line, at, u"in"_s);
        return entry;
    });
    readLines<StepEntry>(r, o, path, u"steps"_s, c.Steps, [&](const QJsonObject& line, const QString& at) {
        StepEntry entry;
        entry.At = time(line, at, u"at"_s);
        entry.Amount = r.conditionText(line, at, u"amount"_s, Condition::Step);
        return entry;
    });
    const QString bPath = Reader::join(path, u"bonus"_s);
    const QJsonObject bonus = r.object(o, path, u"bonus"_s);
    c.Bonus = r.conditionText(bonus, bPath, Condition::Bonus);
    const auto months = r.member(bonus, bPath, u"months"_s, QJsonValue::Array);
    if (months) {
        const QJsonArray list = months->toArray();
        const QString mPath = Reader::join(bPath, u"months"_s);
        if (list.size() != static_cast<qsizetype>(c.BonusMonths.size()))
            r.fail(PlanError::Kind::OutOfRange, mPath);
        for (qsizetype i = 0; i < list.size() && !r.failed(); ++i) {
            const double month = list.at(i).toDouble(-1);
            if (!list.at(i).isDouble() || !InRange(Condition::BonusMonth, month))
                r.fail(PlanError::Kind::OutOfRange, u"%1[%2]"_s.arg(mPath).arg(i));
            else
                c.BonusMonths[static_cast<std::size_t>(i)] = static_cast<int>(month);
        }
    }
}

GrowthConditions readConditions(Reader& r, const QJsonObject& parent, const QString& parentPath, int format)
{
    const QString path = Reader::join(parentPath, u"conditions"_s);
    const QJsonObject o = r.object(parent, parentPath, u"conditions"_s);
    GrowthConditions c;
    c.Risk = r.conditionText(o, path, Condition::Risk);
    c.Target = r.conditionText(o, path, Condition::Target);
    const auto probability = r.integer(o, path, u"probability"_s, 0, 100);
    if (!r.failed() && !InRange(Condition::Probability, static_cast<double>(probability)))
        r.fail(PlanError::Kind::UnknownValue, Reader::join(path, u"probability"_s));
    c.Probability = static_cast<int>(probability);
    c.Initial = r.conditionText(o, path, Condition::StartingSum);
    c.HoldYears = r.conditionText(o, path, Condition::HoldYears);

    const QString wPath = Reader::join(path, u"withdrawal"_s);
    const QJsonObject w = r.object(o, path, u"withdrawal"_s);
    const QString kind = r.text(w, wPath, u"kind"_s);
    if (!r.failed()) {
        if (kind == WithdrawalWord(Withdrawal::None))
            c.WithdrawalKind = Withdrawal::None;
        else if (kind == WithdrawalWord(Withdrawal::Fixed))
            c.WithdrawalKind = Withdrawal::Fixed;
        else if (kind == WithdrawalWord(Withdrawal::Rate))
            c.WithdrawalKind = Withdrawal::Rate;
        else
            r.fail(PlanError::Kind::UnknownValue, Reader::join(wPath, u"kind"_s));
    }
    // The chosen kind's box is the amount (the yen box while withdrawals are
    // off), the other one is kept beside it.
    const bool rate = c.WithdrawalKind == Withdrawal::Rate;
    const Condition amount = rate ? Condition::WithdrawalPercent : Condition::WithdrawalYen;
    const Condition other = rate ? Condition::WithdrawalYen : Condition::WithdrawalPercent;
    c.WithdrawalAmount = r.conditionText(w, wPath, u"amount"_s, amount);
    c.WithdrawalYears = r.conditionText(w, wPath, Condition::WithdrawalYears);
    if (format >= 2)
        c.WithdrawalOther = r.conditionText(w, wPath, u"other"_s, other);

    c.Fee = r.conditionText(o, path, Condition::Fee);
    const QString account = r.text(o, path, u"account"_s);
    if (!r.failed()) {
        if (account == AccountWord(Account::None))
            c.AccountKind = Account::None;
        else if (account == AccountWord(Account::Nisa))
            c.AccountKind = Account::Nisa;
        else if (account == AccountWord(Account::Taxable))
            c.AccountKind = Account::Taxable;
        else
            r.fail(PlanError::Kind::UnknownValue, Reader::join(path, u"account"_s));
    }
    c.Inflation = r.conditionText(o, path, Condition::Inflation);
    c.TodaysMoney = r.boolean(o, path, u"todaysMoney"_s);
    if (format >= 4) {
        // Format 3 and older knew the normal market only.
        const QString mPath = Reader::join(path, u"riskModel"_s);
        const QJsonObject m = r.object(o, path, u"riskModel"_s);
        const QString model = r.text(m, mPath, u"kind"_s);
        if (!r.failed()) {
            if (model == RiskModelWord(RiskModelKind::Normal))
                c.RiskModel = RiskModelKind::Normal;
            else if (model == RiskModelWord(RiskModelKind::FatTails))
                c.RiskModel = RiskModelKind::FatTails;
            else if (model == RiskModelWord(RiskModelKind::Crash))
                c.RiskModel = RiskModelKind::Crash;
            else
                r.fail(PlanError::Kind::UnknownValue, Reader::join(mPath, u"kind"_s));
        }
        c.Degrees = r.conditionText(m, mPath, Condition::Degrees);
        c.CrashPercent = r.conditionText(m, mPath, Condition::CrashPercent);
        c.CrashYear = r.conditionText(m, mPath, Condition::CrashYear);
    }
    if (format >= 2) {
        c.On = r.boolean(o, path, u"on"_s);
        c.SpendYears = r.conditionText(o, path, Condition::SpendYears);
    } else {
        // Format 1 had no switch: the conditions were on where one was set.
        c.On = !c.Risk.isEmpty() || !c.Target.isEmpty() || !c.Initial.isEmpty() || !c.HoldYears.isEmpty() ||
            c.WithdrawalKind != Withdrawal::None || !c.Fee.isEmpty() || c.AccountKind != Account::None ||
            !c.Inflation.isEmpty() || c.TodaysMoney;
    }
    if (format >= 3)
        readFlows(r, o, path, c);
    if (format >= 5) {
        c.StartYear = r.conditionText(o, path, Condition::StartYear);
        const QString nPath = Reader::join(path, u"nisa"_s);
        const QJsonObject nisa = r.object(o, path, u"nisa"_s);
        const QString fill = r.text(nisa, nPath, u"fill"_s);
        if (!r.failed()) {
            if (fill == FillWord(NisaFill::Tsumitate))
                c.Fill = NisaFill::Tsumitate;
            else if (fill == FillWord(NisaFill::Growth))
                c.Fill = NisaFill::Growth;
            else
                r.fail(PlanError::Kind::UnknownValue, Reader::join(nPath, u"fill"_s));
        }
        const QString take = r.text(nisa, nPath, u"take"_s);
        if (!r.failed()) {
            if (take == TakeWord(NisaTake::Taxable))
                c.Take = NisaTake::Taxable;
            else if (take == TakeWord(NisaTake::Nisa))
                c.Take = NisaTake::Nisa;
            else
                r.fail(PlanError::Kind::UnknownValue, Reader::join(nPath, u"take"_s));
        }
        const QString iPath = Reader::join(path, u"ideco"_s);
        const QJsonObject ideco = r.object(o, path, u"ideco"_s);
        c.IdecoCategory = static_cast<int>(r.integer(ideco, iPath, u"category"_s, 0, IdecoCategoryCount - 1));
        c.IdecoMonthly = r.conditionText(ideco, iPath, Condition::IdecoMonthly);
        const auto band = r.integer(ideco, iPath, u"band"_s, 0, 100);
        if (!r.failed() && !IsBandRate(static_cast<int>(band), RulesFor(FirstRulesYear)))
            r.fail(PlanError::Kind::UnknownValue, Reader::join(iPath, u"band"_s));
        c.IdecoBandPercent = static_cast<int>(band);
        c.IdecoPension = r.boolean(ideco, iPath, u"pension"_s);
        c.IdecoYears = r.conditionText(ideco, iPath, Condition::IdecoYears);
    }
    return c;
}

GrowthPlan readPlan(Reader& r, const QJsonObject& parent, const QString& parentPath)
{
    const QString path = Reader::join(parentPath, u"plan"_s);
    const QJsonObject o = r.object(parent, parentPath, u"plan"_s);
    GrowthPlan plan;
    const QString save = r.text(o, path, u"save"_s);
    if (!r.failed()) {
        try {
            plan.Save = EntryToCurrency(save.toStdString());
        } catch (const CalcError& e) {
            r.fail(e.kind() == Failure::NotANumber ? PlanError::Kind::NotANumber : PlanError::Kind::OutOfRange,
                   Reader::join(path, u"save"_s));
        }
    }
    // Each number as the windows form it (core/Conditions.h): a plan from a
    // file never asks for a larger schedule than one of the windows.
    plan.SaveHalves = static_cast<int>(r.integer(o, path, u"saveHalves"_s, MinSaveHalves, MaxSaveHalves));
    plan.RatePerPeriod = r.real(o, path, u"ratePerPeriod"_s);
    plan.YearlyPercent = r.real(o, path, u"yearlyPercent"_s);
    plan.PerYear = static_cast<Int16>(r.integer(o, path, u"perYear"_s, -MaxPerYear, MaxPerYear));
    plan.YearHalves = r.integer(o, path, u"yearHalves"_s, MinYearHalves, MaxYearHalves);
    if (!r.failed() && PlanOutOfBounds(plan) != PlanField::None)
        r.fail(PlanError::Kind::OutOfRange, Reader::join(path, u"yearHalves"_s));
    return plan;
}

QJsonObject conditionsObject(const GrowthConditions& c)
{
    QJsonArray incomes, events, steps;
    for (const IncomeEntry& e : c.Incomes)
        incomes.append(QJsonObject{
            {u"from"_s, e.From}, {u"to"_s, e.To}, {u"amount"_s, e.Amount}, {u"followsPrices"_s, e.FollowsPrices}});
    for (const EventEntry& e : c.Events)
        events.append(QJsonObject{{u"at"_s, e.At}, {u"amount"_s, e.Amount}, {u"in"_s, e.In}});
    for (const StepEntry& e : c.Steps)
        steps.append(QJsonObject{{u"at"_s, e.At}, {u"amount"_s, e.Amount}});
    return QJsonObject{
        {u"age"_s, c.Age},
        {u"timesByAge"_s, c.TimesByAge},
        {u"pension"_s,
         QJsonObject{
             {u"amount"_s, c.Pension},
             {u"startAge"_s, c.PensionStartAge},
             {u"followsPrices"_s, c.PensionFollowsPrices},
         }},
        {u"incomes"_s, incomes},
        {u"events"_s, events},
        {u"steps"_s, steps},
        {u"bonus"_s,
         QJsonObject{
             {u"amount"_s, c.Bonus},
             {u"months"_s, QJsonArray{c.BonusMonths[0], c.BonusMonths[1]}},
         }},
        {u"on"_s, c.On},
        {u"risk"_s, c.Risk},
        {u"target"_s, c.Target},
        {u"probability"_s, c.Probability},
        {u"initial"_s, c.Initial},
        {u"holdYears"_s, c.HoldYears},
        {u"withdrawal"_s,
         QJsonObject{
             {u"kind"_s, WithdrawalWord(c.WithdrawalKind)},
             {u"amount"_s, c.WithdrawalAmount},
             {u"years"_s, c.WithdrawalYears},
             {u"other"_s, c.WithdrawalOther},
             {u"keepsValue"_s, c.KeepsValue},
         }},
        {u"spendYears"_s, c.SpendYears},
        {u"fee"_s, c.Fee},
        {u"account"_s, AccountWord(c.AccountKind)},
        {u"inflation"_s, c.Inflation},
        {u"todaysMoney"_s, c.TodaysMoney},
        {u"riskModel"_s,
         QJsonObject{
             {u"kind"_s, RiskModelWord(c.RiskModel)},
             {u"degrees"_s, c.Degrees},
             {u"crashPercent"_s, c.CrashPercent},
             {u"crashYear"_s, c.CrashYear},
         }},
        {u"startYear"_s, c.StartYear},
        {u"nisa"_s, QJsonObject{{u"fill"_s, FillWord(c.Fill)}, {u"take"_s, TakeWord(c.Take)}}},
        {u"ideco"_s,
         QJsonObject{
             {u"category"_s, c.IdecoCategory},
             {u"monthly"_s, c.IdecoMonthly},
             {u"band"_s, c.IdecoBandPercent},
             {u"pension"_s, c.IdecoPension},
             {u"years"_s, c.IdecoYears},
         }},
    };
}

QJsonObject planObject(const GrowthPlan& p)
{
    return QJsonObject{
        {u"save"_s, currencyText(p.Save)},
        {u"saveHalves"_s, p.SaveHalves},
        {u"ratePerPeriod"_s, p.RatePerPeriod},
        {u"yearlyPercent"_s, p.YearlyPercent},
        {u"perYear"_s, p.PerYear},
        {u"yearHalves"_s, static_cast<qint64>(p.YearHalves)},
    };
}

} // namespace

bool operator==(const PinnedPlan& a, const PinnedPlan& b)
{
    return a.Name == b.Name && a.Plan == b.Plan && a.Conditions == b.Conditions;
}

QString WithdrawalWord(Withdrawal kind)
{
    switch (kind) {
    case Withdrawal::Fixed: return u"fixed"_s;
    case Withdrawal::Rate: return u"rate"_s;
    case Withdrawal::None: break;
    }
    return u"none"_s;
}

QString FillWord(NisaFill kind)
{
    return kind == NisaFill::Growth ? u"growth"_s : u"tsumitate"_s;
}

QString TakeWord(NisaTake kind)
{
    return kind == NisaTake::Nisa ? u"nisa"_s : u"taxable"_s;
}

QString AccountWord(Account kind)
{
    switch (kind) {
    case Account::Nisa: return u"nisa"_s;
    case Account::Taxable: return u"taxable"_s;
    case Account::None: break;
    }
    return u"none"_s;
}

int CurrentModelVersion()
{
    return RiskModelVersion;
}

QString RiskModelWord(RiskModelKind kind)
{
    switch (kind) {
    case RiskModelKind::FatTails: return u"fatTails"_s;
    case RiskModelKind::Crash: return u"crash"_s;
    case RiskModelKind::Normal: break;
    }
    return u"normal"_s;
}

QByteArray WritePlan(const PlanDocument& document)
{
    QJsonObject boxes;
    for (std::size_t i = 0; i < BoxNames.size(); ++i)
        boxes.insert(QString::fromLatin1(BoxNames[i]), document.Input.Boxes[i]);
    QJsonArray pins;
    for (const PinnedPlan& pin : document.Pins) {
        pins.append(QJsonObject{
            {u"name"_s, pin.Name},
            {u"plan"_s, planObject(pin.Plan)},
            {u"conditions"_s, conditionsObject(pin.Conditions)},
        });
    }
    const QJsonObject root{
        {u"format"_s, FormatVersion},
        {u"riskModelVersion"_s, RiskModelVersion},
        {u"input"_s, QJsonObject{{u"mode"_s, document.Input.Mode}, {u"boxes"_s, boxes}}},
        {u"conditions"_s, conditionsObject(document.Conditions)},
        {u"pins"_s, pins},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

PlanReadResult ReadPlan(const QByteArray& bytes)
{
    if (bytes.size() > MaxFileBytes)
        return {std::nullopt, PlanError{PlanError::Kind::TooLarge, {}, 0, 0}};
    QJsonParseError parseError{};
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return {std::nullopt, PlanError{PlanError::Kind::NotJson, {}, parseError.offset, 0}};
    if (!json.isObject())
        return {std::nullopt, PlanError{PlanError::Kind::NotAnObject, {}, 0, 0}};
    const QJsonObject root = json.object();

    Reader r;
    PlanDocument document;
    // The format first: a newer file is refused as newer, whatever else it holds.
    const auto format = r.integer(root, {}, u"format"_s, 1, std::numeric_limits<int>::max());
    if (r.failed())
        return {std::nullopt, *r.error};
    if (format > FormatVersion)
        return {std::nullopt, PlanError{PlanError::Kind::Newer, u"format"_s, 0, static_cast<int>(format)}};
    document.Format = static_cast<int>(format);
    document.ModelVersion = document.Format >= 4
        ? static_cast<int>(r.integer(root, {}, u"riskModelVersion"_s, 1, std::numeric_limits<int>::max()))
        : 0;

    const QJsonObject input = r.object(root, {}, u"input"_s);
    document.Input.Mode = static_cast<int>(r.integer(input, u"input"_s, u"mode"_s, 1, 3));
    const QJsonObject boxes = r.object(input, u"input"_s, u"boxes"_s);
    for (std::size_t i = 0; i < BoxNames.size(); ++i)
        document.Input.Boxes[i] = r.text(boxes, u"input.boxes"_s, QString::fromLatin1(BoxNames[i]));

    document.Conditions = readConditions(r, root, {}, document.Format);

    const auto pins = r.member(root, {}, u"pins"_s, QJsonValue::Array);
    if (pins) {
        const QJsonArray list = pins->toArray();
        if (list.size() > MaxPins)
            r.fail(PlanError::Kind::TooManyPins, u"pins"_s);
        for (qsizetype i = 0; i < list.size() && !r.failed(); ++i) {
            const QString path = u"pins[%1]"_s.arg(i);
            if (!list.at(i).isObject()) {
                r.fail(PlanError::Kind::WrongType, path);
                break;
            }
            const QJsonObject pinObject = list.at(i).toObject();
            PinnedPlan pin;
            pin.Name = r.text(pinObject, path, u"name"_s);
            if (!r.failed() && pin.Name.trimmed().isEmpty())
                r.fail(PlanError::Kind::OutOfRange, Reader::join(path, u"name"_s));
            pin.Plan = readPlan(r, pinObject, path);
            pin.Conditions = readConditions(r, pinObject, path, document.Format);
            document.Pins.append(pin);
        }
    }
    if (r.failed())
        return {std::nullopt, *r.error};
    return {document, {}};
}

} // namespace kc::planfile
