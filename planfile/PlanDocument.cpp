// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "planfile/PlanDocument.h"

#include "core/CalcError.h"
#include "core/Numbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>
#include <cstdint>
#include <limits>

namespace kc::planfile {

namespace {

using namespace Qt::StringLiterals;

// The largest integer a JSON number (a double) holds exactly.
constexpr double maxExactInteger = 9007199254740992.0;

constexpr std::array<int, 5> probabilities{50, 70, 80, 90, 95};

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

    // A condition's text: empty (off) or a number that `inRange` accepts,
    // read by the same conversion as the entry boxes (full-width digits too).
    template <typename Convert, typename InRange>
    QString numberText(const QJsonObject& parent, const QString& path, const QString& key, Convert convert,
                       InRange inRange)
    {
        QString result = text(parent, path, key);
        if (failed() || result.isEmpty())
            return result;
        try {
            if (!inRange(convert(result.toStdString())))
                fail(PlanError::Kind::OutOfRange, join(path, key));
        } catch (const CalcError& e) {
            fail(e.kind() == Failure::NotANumber ? PlanError::Kind::NotANumber : PlanError::Kind::OutOfRange,
                 join(path, key));
        }
        return result;
    }

    QString percentText(const QJsonObject& parent, const QString& path, const QString& key, double above, double atMost,
                        bool aboveIncluded = true)
    {
        return numberText(parent, path, key, EntryToDouble, [&](double value) {
            return (aboveIncluded ? value >= above : value > above) && value <= atMost;
        });
    }

    QString yenText(const QJsonObject& parent, const QString& path, const QString& key)
    {
        return numberText(parent, path, key, EntryToCurrency, [](Currency value) { return value.raw >= 0; });
    }

    QString yearsText(const QJsonObject& parent, const QString& path, const QString& key)
    {
        return numberText(parent, path, key, EntryToInt16, [](Int16 value) { return value >= 0; });
    }

    static QString join(const QString& path, const QString& key) { return path.isEmpty() ? key : path + u'.' + key; }
};

GrowthConditions readConditions(Reader& r, const QJsonObject& parent, const QString& parentPath, int format)
{
    const QString path = Reader::join(parentPath, u"conditions"_s);
    const QJsonObject o = r.object(parent, parentPath, u"conditions"_s);
    GrowthConditions c;
    c.Risk = r.percentText(o, path, u"risk"_s, 0, 100);
    c.Target = r.yenText(o, path, u"target"_s);
    const auto probability = r.integer(o, path, u"probability"_s, 0, 100);
    if (!r.failed() && std::find(probabilities.begin(), probabilities.end(), probability) == probabilities.end())
        r.fail(PlanError::Kind::UnknownValue, Reader::join(path, u"probability"_s));
    c.Probability = static_cast<int>(probability);
    c.Initial = r.yenText(o, path, u"initial"_s);
    c.HoldYears = r.yearsText(o, path, u"holdYears"_s);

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
    // A rate is a percentage; an amount (or a box kept while withdrawals are off) is yen.
    c.WithdrawalAmount = c.WithdrawalKind == Withdrawal::Rate ? r.percentText(w, wPath, u"amount"_s, 0, 100)
                                                              : r.yenText(w, wPath, u"amount"_s);
    c.WithdrawalYears = r.yearsText(w, wPath, u"years"_s);
    if (format >= 2)
        c.WithdrawalOther = c.WithdrawalKind == Withdrawal::Rate ? r.yenText(w, wPath, u"other"_s)
                                                                 : r.percentText(w, wPath, u"other"_s, 0, 100);

    c.Fee = r.percentText(o, path, u"fee"_s, 0, 100);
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
    // Prices falling by 100 % or more would divide by zero or turn the sign.
    c.Inflation = r.percentText(o, path, u"inflation"_s, -100, 100, false);
    c.TodaysMoney = r.boolean(o, path, u"todaysMoney"_s);
    if (format >= 2) {
        c.On = r.boolean(o, path, u"on"_s);
        c.SpendYears = r.yearsText(o, path, u"spendYears"_s);
    } else {
        // Format 1 had no switch: the conditions were on where one was set.
        c.On = !c.Risk.isEmpty() || !c.Target.isEmpty() || !c.Initial.isEmpty() || !c.HoldYears.isEmpty() ||
            c.WithdrawalKind != Withdrawal::None || !c.Fee.isEmpty() || c.AccountKind != Account::None ||
            !c.Inflation.isEmpty() || c.TodaysMoney;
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
    // The what-if steps move the installment from a half to two and a half times.
    plan.SaveHalves = static_cast<int>(r.integer(o, path, u"saveHalves"_s, 1, 5));
    plan.RatePerPeriod = r.real(o, path, u"ratePerPeriod"_s);
    plan.YearlyPercent = r.real(o, path, u"yearlyPercent"_s);
    plan.PerYear = static_cast<Int16>(
        r.integer(o, path, u"perYear"_s, std::numeric_limits<Int16>::min(), std::numeric_limits<Int16>::max()));
    plan.YearHalves = r.integer(o, path, u"yearHalves"_s, -static_cast<std::int64_t>(maxExactInteger),
                                static_cast<std::int64_t>(maxExactInteger));
    return plan;
}

QJsonObject conditionsObject(const GrowthConditions& c)
{
    return QJsonObject{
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
         }},
        {u"spendYears"_s, c.SpendYears},
        {u"fee"_s, c.Fee},
        {u"account"_s, AccountWord(c.AccountKind)},
        {u"inflation"_s, c.Inflation},
        {u"todaysMoney"_s, c.TodaysMoney},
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

QString AccountWord(Account kind)
{
    switch (kind) {
    case Account::Nisa: return u"nisa"_s;
    case Account::Taxable: return u"taxable"_s;
    case Account::None: break;
    }
    return u"none"_s;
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
