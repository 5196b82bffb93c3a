// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The plan file's format: every field written comes back exactly, texts as
// typed; every damaged, wrong or newer file is refused with the field at
// fault named, and never half read.

#include "planfile/PlanDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <limits>

using namespace kc;
using namespace kc::planfile;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(kc::planfile::PlanDocument)
Q_DECLARE_METATYPE(kc::planfile::PlanError::Kind)
Q_DECLARE_METATYPE(QJsonValue)

namespace {

// The input window as it opens.
PlanDocument freshWindow()
{
    PlanDocument d;
    d.Input.Boxes = {u"1"_s, {}, {}, {}, {}, {}, {}, u"１"_s, u"１"_s, {}, {}, {}};
    return d;
}

GrowthConditions everyCondition()
{
    GrowthConditions c;
    c.Risk = u"１８"_s;
    c.Target = u"20000000"_s;
    c.Probability = 95;
    c.Initial = u"　１０００００　"_s;
    c.HoldYears = u"5"_s;
    c.WithdrawalKind = Withdrawal::Rate;
    c.WithdrawalAmount = u"４.５"_s;
    c.WithdrawalYears = u"30"_s;
    c.WithdrawalOther = u"８００００"_s;
    c.SpendYears = u"25"_s;
    c.On = true;
    c.Fee = u"0.0999"_s;
    c.AccountKind = Account::Taxable;
    c.Inflation = u"-0.5"_s;
    c.TodaysMoney = true;
    c.Age = u"３５"_s;
    c.TimesByAge = true;
    c.KeepsValue = true;
    c.Pension = u"150000"_s;
    c.PensionStartAge = u"70"_s;
    c.PensionFollowsPrices = false;
    c.Incomes = {{u"60"_s, u"65"_s, u"８００００"_s, true}, {u"40"_s, QString(), u"30000"_s, false}};
    c.Events = {{u"40"_s, u"3000000"_s, false}, {u"60"_s, u"１０００００００"_s, true}};
    c.Steps = {{u"45"_s, u"50000"_s}, {u"55"_s, u"0"_s}};
    c.Bonus = u"100000"_s;
    c.BonusMonths = {6, 12};
    c.RiskModel = RiskModelKind::FatTails;
    c.Degrees = u"７"_s;
    c.CrashPercent = u"45.5"_s;
    c.CrashYear = u"3"_s;
    c.StartYear = u"２０２７"_s;
    c.Fill = NisaFill::Growth;
    c.Take = NisaTake::Nisa;
    c.IdecoCategory = 0;
    c.IdecoMonthly = u"68000"_s;
    c.IdecoBandPercent = 33;
    c.IdecoPension = true;
    c.IdecoYears = u"２５"_s;
    return c;
}

GrowthPlan workedPlan()
{
    GrowthPlan p;
    p.Save = Currency::fromYen(30000);
    p.RatePerPeriod = 0.05 / 12; // a double with no short decimal form
    p.YearlyPercent = 5;
    p.PerYear = 12;
    p.YearHalves = 80;
    return p;
}

PlanDocument everything()
{
    PlanDocument d;
    d.Input.Mode = 3;
    d.Input.Boxes = {u"１２"_s, u"10000.5"_s, u"abc"_s, u""_s,           u"-3"_s, u"　5　"_s,
                     u"1e5"_s,  u"１"_s,      u"２"_s,  u"9999999999"_s, u"10"_s, u"\"quoted\"\n"_s};
    d.Conditions = everyCondition();

    PinnedPlan worked{u"毎月3万円・5%・40年"_s, workedPlan(), everyCondition()};
    PinnedPlan extremes{u"a \"name\" with\ttabs\nand lines 🐖"_s, {}, {}};
    extremes.Plan.Save = Currency::fromRaw(std::numeric_limits<std::int64_t>::min());
    extremes.Plan.SaveHalves = 5;
    extremes.Plan.RatePerPeriod = 4.9406564584124654e-324;
    extremes.Plan.YearlyPercent = -99.99999999999999;
    // Every -1 month for 2730 years and a half, five halves: the most periods a 16-bit count holds.
    extremes.Plan.PerYear = -MaxPerYear;
    extremes.Plan.YearHalves = MaxPeriodHalves / MaxPerYear;
    PinnedPlan largest{u"x"_s, workedPlan(), {}};
    largest.Plan.Save = Currency::fromRaw(std::numeric_limits<std::int64_t>::max());
    largest.Plan.SaveHalves = 1;
    largest.Plan.RatePerPeriod = 1.7976931348623157e308;
    largest.Plan.PerYear = MaxPerYear;
    largest.Conditions.WithdrawalKind = Withdrawal::Fixed;
    largest.Conditions.WithdrawalAmount = u"５００００"_s;
    largest.Conditions.AccountKind = Account::Nisa;
    largest.Conditions.RiskModel = RiskModelKind::Crash;
    d.Pins = {worked, extremes, largest};
    return d;
}

QJsonObject validObject()
{
    return QJsonDocument::fromJson(WritePlan(everything())).object();
}

// Sets (or, with an undefined value, removes) the value at a path such as
// "conditions.withdrawal.kind" or "pins[1].plan.perYear".
void setAt(QJsonValueRef target, QStringList keys, const QJsonValue& value);

void setIn(QJsonObject& object, QStringList keys, const QJsonValue& value)
{
    const QString key = keys.takeFirst();
    static const QRegularExpression indexed(u"^(\\w+)\\[(\\d+)\\]$"_s);
    const QRegularExpressionMatch m = indexed.match(key);
    if (m.hasMatch()) {
        QJsonArray array = object.value(m.captured(1)).toArray();
        const int i = m.captured(2).toInt();
        if (keys.isEmpty())
            array[i] = value;
        else
            setAt(array[i], keys, value);
        object[m.captured(1)] = array;
    } else if (keys.isEmpty()) {
        if (value.isUndefined())
            object.remove(key);
        else
            object[key] = value;
    } else {
        setAt(object[key], keys, value);
    }
}

void setAt(QJsonValueRef target, QStringList keys, const QJsonValue& value)
{
    QJsonObject object = target.toObject();
    setIn(object, keys, value);
    target = object;
}

QByteArray with(const QString& path, const QJsonValue& value)
{
    QJsonObject root = validObject();
    setIn(root, path.split(u'.'), value);
    return QJsonDocument(root).toJson();
}

QByteArray without(const QString& path)
{
    return with(path, QJsonValue(QJsonValue::Undefined));
}

} // namespace

class TestPlanFile : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<PlanDocument>("document");
        QTest::newRow("a fresh input window, no conditions, no pins") << freshWindow();
        QTest::newRow("every field, full-width digits, three pins at the ends of their ranges") << everything();
        PlanDocument longest = freshWindow();
        longest.Input.Boxes[1] = QString(MaxTextLength, u'９');
        longest.Conditions.Target = u"0"_s;
        QTest::newRow("a box of the longest text, in full-width digits") << longest;
        PlanDocument oneZero = freshWindow();
        oneZero.Input.Mode = 2;
        oneZero.Pins = {{u"0"_s, GrowthPlan{}, GrowthConditions{}}};
        QTest::newRow("mode 2, one pin of zeros") << oneZero;
    }

    void roundTrip()
    {
        QFETCH(PlanDocument, document);
        const QByteArray bytes = WritePlan(document);
        const PlanReadResult read = ReadPlan(bytes);
        QVERIFY2(read.ok(), qPrintable(read.Error.Field));
        QCOMPARE(read.Document->Input, document.Input);
        QVERIFY(read.Document->Conditions == document.Conditions);
        QCOMPARE(read.Document->Pins.size(), document.Pins.size());
        for (qsizetype i = 0; i < document.Pins.size(); ++i)
            QVERIFY2(read.Document->Pins[i] == document.Pins[i], qPrintable(u"pin %1"_s.arg(i)));
        QVERIFY(*read.Document == document);
        // Written again, the same bytes: nothing drifts through a save.
        QCOMPARE(WritePlan(*read.Document), bytes);
    }

    // UTF-8 as it stands (a person can read the file), indented, numbered.
    void fileIsReadableUtf8Json()
    {
        const QByteArray bytes = WritePlan(everything());
        QVERIFY(bytes.contains("\"format\": 5,"));
        QVERIFY(bytes.contains("\"riskModelVersion\": " + QByteArray::number(CurrentModelVersion()) + '\n'));
        QVERIFY(bytes.contains("\n    \"input\": {"));
        QVERIFY(bytes.contains(u"\"txtMonth1\": \"１２\""_s.toUtf8()));
        QVERIFY(bytes.contains("\"save\": \"-922337203685477.5808\""));
        QVERIFY(bytes.contains("\"save\": \"922337203685477.5807\""));
        QVERIFY(!bytes.contains("\\u"));
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PlanError::Kind>("kind");
        QTest::addColumn<QString>("field");
        using K = PlanError::Kind;
        const QByteArray valid = WritePlan(everything());

        QTest::newRow("empty file") << QByteArray() << K::NotJson << QString();
        QTest::newRow("plain text") << QByteArray("積立の計画です") << K::NotJson << QString();
        QTest::newRow("cut in half") << valid.left(valid.size() / 2) << K::NotJson << QString();
        QTest::newRow("cut one byte short") << valid.left(valid.size() - 2) << K::NotJson << QString();
        QTest::newRow("bytes that are not UTF-8")
            << QByteArray("{\"format\": \"\xff\xfe\"}") << K::NotJson << QString();
        QTest::newRow("nested beyond the parser's depth") << QByteArray(100000, '[') << K::NotJson << QString();
        QTest::newRow("an array at the top") << QByteArray("[1, 2]") << K::NotAnObject << QString();
        QTest::newRow("larger than a plan file") << QByteArray(MaxFileBytes + 1, ' ') << K::TooLarge << QString();

        QTest::newRow("format missing") << without(u"format"_s) << K::Missing << u"format"_s;
        QTest::newRow("format as text") << with(u"format"_s, u"1"_s) << K::WrongType << u"format"_s;
        QTest::newRow("format 1.5") << with(u"format"_s, 1.5) << K::WrongType << u"format"_s;
        QTest::newRow("format 0") << with(u"format"_s, 0) << K::OutOfRange << u"format"_s;
        QTest::newRow("newer format") << with(u"format"_s, 6) << K::Newer << u"format"_s;
        QTest::newRow("model version missing") << without(u"riskModelVersion"_s) << K::Missing << u"riskModelVersion"_s;
        QTest::newRow("model version 0") << with(u"riskModelVersion"_s, 0) << K::OutOfRange << u"riskModelVersion"_s;
        QTest::newRow("start year before the range")
            << with(u"conditions.startYear"_s, u"1999"_s) << K::OutOfRange << u"conditions.startYear"_s;
        QTest::newRow("NISA fill unknown")
            << with(u"conditions.nisa.fill"_s, u"both"_s) << K::UnknownValue << u"conditions.nisa.fill"_s;
        QTest::newRow("NISA take missing")
            << without(u"conditions.nisa.take"_s) << K::Missing << u"conditions.nisa.take"_s;
        QTest::newRow("iDeCo category beyond the five")
            << with(u"conditions.ideco.category"_s, 5) << K::OutOfRange << u"conditions.ideco.category"_s;
        QTest::newRow("iDeCo band not a band's rate")
            << with(u"conditions.ideco.band"_s, 25) << K::UnknownValue << u"conditions.ideco.band"_s;
        QTest::newRow("iDeCo years beyond 45")
            << with(u"conditions.ideco.years"_s, u"46"_s) << K::OutOfRange << u"conditions.ideco.years"_s;
        QJsonObject newer{{u"format"_s, 7}, {u"input"_s, u"laid out otherwise"_s}};
        QTest::newRow("newer format, laid out otherwise") << QJsonDocument(newer).toJson() << K::Newer << u"format"_s;

        QTest::newRow("input missing") << without(u"input"_s) << K::Missing << u"input"_s;
        QTest::newRow("mode 4") << with(u"input.mode"_s, 4) << K::OutOfRange << u"input.mode"_s;
        QTest::newRow("mode 0") << with(u"input.mode"_s, 0) << K::OutOfRange << u"input.mode"_s;
        QTest::newRow("mode as text") << with(u"input.mode"_s, u"1"_s) << K::WrongType << u"input.mode"_s;
        QTest::newRow("a box missing") << without(u"input.boxes.txtRemoney3"_s) << K::Missing
                                       << u"input.boxes.txtRemoney3"_s;
        QTest::newRow("a box as a number")
            << with(u"input.boxes.txtSave1"_s, 10000) << K::WrongType << u"input.boxes.txtSave1"_s;
        QTest::newRow("a box longer than a box takes")
            << with(u"input.boxes.txtYear2"_s, QString(MaxTextLength + 1, u'1')) << K::OutOfRange
            << u"input.boxes.txtYear2"_s;

        QTest::newRow("conditions missing") << without(u"conditions"_s) << K::Missing << u"conditions"_s;
        QTest::newRow("risk not a number")
            << with(u"conditions.risk"_s, u"高め"_s) << K::NotANumber << u"conditions.risk"_s;
        QTest::newRow("risk as a JSON number")
            << with(u"conditions.risk"_s, 18) << K::WrongType << u"conditions.risk"_s;
        QTest::newRow("risk above 100 %")
            << with(u"conditions.risk"_s, u"１０１"_s) << K::OutOfRange << u"conditions.risk"_s;
        QTest::newRow("negative target") << with(u"conditions.target"_s, u"-1"_s) << K::OutOfRange
                                         << u"conditions.target"_s;
        QTest::newRow("target beyond currency")
            << with(u"conditions.target"_s, u"1e400"_s) << K::NotANumber << u"conditions.target"_s;
        QTest::newRow("probability 60 %")
            << with(u"conditions.probability"_s, 60) << K::UnknownValue << u"conditions.probability"_s;
        QTest::newRow("probability as text")
            << with(u"conditions.probability"_s, u"50"_s) << K::WrongType << u"conditions.probability"_s;
        QTest::newRow("initial sum with a comma")
            << with(u"conditions.initial"_s, u"1,000"_s) << K::NotANumber << u"conditions.initial"_s;
        QTest::newRow("holding years beyond 16 bits")
            << with(u"conditions.holdYears"_s, u"40000"_s) << K::OutOfRange << u"conditions.holdYears"_s;
        QTest::newRow("market missing") << without(u"conditions.riskModel"_s) << K::Missing
                                        << u"conditions.riskModel"_s;
        QTest::newRow("market of an unknown kind")
            << with(u"conditions.riskModel.kind"_s, u"student"_s) << K::UnknownValue << u"conditions.riskModel.kind"_s;
        QTest::newRow("ν 2") << with(u"conditions.riskModel.degrees"_s, u"2"_s) << K::OutOfRange
                             << u"conditions.riskModel.degrees"_s;
        QTest::newRow("ν 5.5") << with(u"conditions.riskModel.degrees"_s, u"5.5"_s) << K::OutOfRange
                               << u"conditions.riskModel.degrees"_s;
        QTest::newRow("a crash of 100 %") << with(u"conditions.riskModel.crashPercent"_s, u"100"_s) << K::OutOfRange
                                          << u"conditions.riskModel.crashPercent"_s;
        QTest::newRow("a pin's crash year not a number")
            << with(u"pins[2].conditions.riskModel.crashYear"_s, u"来年"_s) << K::NotANumber
            << u"pins[2].conditions.riskModel.crashYear"_s;
        QTest::newRow("withdrawal missing")
            << without(u"conditions.withdrawal"_s) << K::Missing << u"conditions.withdrawal"_s;
        QTest::newRow("withdrawal of an unknown kind") << with(u"conditions.withdrawal.kind"_s, u"monthly"_s)
                                                       << K::UnknownValue << u"conditions.withdrawal.kind"_s;
        QTest::newRow("withdrawal rate above 100 %")
            << with(u"conditions.withdrawal.amount"_s, u"150"_s) << K::OutOfRange << u"conditions.withdrawal.amount"_s;
        QTest::newRow("withdrawal years negative")
            << with(u"conditions.withdrawal.years"_s, u"-1"_s) << K::OutOfRange << u"conditions.withdrawal.years"_s;
        QTest::newRow("negative fee") << with(u"conditions.fee"_s, u"-0.1"_s) << K::OutOfRange << u"conditions.fee"_s;
        QTest::newRow("an unknown account")
            << with(u"conditions.account"_s, u"ideco"_s) << K::UnknownValue << u"conditions.account"_s;
        QTest::newRow("prices falling by 100 %")
            << with(u"conditions.inflation"_s, u"-100"_s) << K::OutOfRange << u"conditions.inflation"_s;
        QTest::newRow("today's money as text")
            << with(u"conditions.todaysMoney"_s, u"yes"_s) << K::WrongType << u"conditions.todaysMoney"_s;
        QTest::newRow("age 14") << with(u"conditions.age"_s, u"14"_s) << K::OutOfRange << u"conditions.age"_s;
        QTest::newRow("pension from 59") << with(u"conditions.pension.startAge"_s, u"59"_s) << K::OutOfRange
                                         << u"conditions.pension.startAge"_s;
        QTest::newRow("pension missing") << without(u"conditions.pension"_s) << K::Missing << u"conditions.pension"_s;
        QTest::newRow("an income below zero")
            << with(u"conditions.incomes[1].amount"_s, u"-5"_s) << K::OutOfRange << u"conditions.incomes[1].amount"_s;
        QTest::newRow("an income that is a number")
            << with(u"conditions.incomes[0]"_s, 5) << K::WrongType << u"conditions.incomes[0]"_s;
        QTest::newRow("an event's year beyond 16 bits")
            << with(u"conditions.events[0].at"_s, u"40000"_s) << K::OutOfRange << u"conditions.events[0].at"_s;
        QTest::newRow("an event's direction as text")
            << with(u"conditions.events[1].in"_s, u"in"_s) << K::WrongType << u"conditions.events[1].in"_s;
        QTest::newRow("a step not a number")
            << with(u"conditions.steps[0].amount"_s, u"多め"_s) << K::NotANumber << u"conditions.steps[0].amount"_s;
        QTest::newRow("bonus in month 13")
            << with(u"conditions.bonus.months[1]"_s, 13) << K::OutOfRange << u"conditions.bonus.months[1]"_s;
        QTest::newRow("one bonus month") << with(u"conditions.bonus.months"_s, QJsonArray{6}) << K::OutOfRange
                                         << u"conditions.bonus.months"_s;
        QJsonObject crowded = validObject();
        QJsonObject crowdedConditions = crowded.value(u"conditions"_s).toObject();
        QJsonArray events;
        for (std::size_t i = 0; i <= MaxLifeLines; ++i)
            events.append(QJsonObject{{u"at"_s, u"1"_s}, {u"amount"_s, u"1"_s}, {u"in"_s, true}});
        crowdedConditions[u"events"_s] = events;
        crowded[u"conditions"_s] = crowdedConditions;
        QTest::newRow("more events than a plan takes")
            << QJsonDocument(crowded).toJson() << K::OutOfRange << u"conditions.events"_s;

        QTest::newRow("pins missing") << without(u"pins"_s) << K::Missing << u"pins"_s;
        QTest::newRow("pins as an object") << with(u"pins"_s, QJsonObject()) << K::WrongType << u"pins"_s;
        QJsonObject four = validObject();
        QJsonArray pins = four.value(u"pins"_s).toArray();
        pins.append(pins.at(0));
        four[u"pins"_s] = pins;
        QTest::newRow("four pins") << QJsonDocument(four).toJson() << K::TooManyPins << u"pins"_s;
        QTest::newRow("a pin that is a number") << with(u"pins[1]"_s, 3) << K::WrongType << u"pins[1]"_s;
        QTest::newRow("a pin with an empty name")
            << with(u"pins[0].name"_s, u"  "_s) << K::OutOfRange << u"pins[0].name"_s;
        QTest::newRow("a pin without its plan") << without(u"pins[2].plan"_s) << K::Missing << u"pins[2].plan"_s;
        QTest::newRow("installment in exponent form")
            << with(u"pins[0].plan.save"_s, u"1e5"_s) << K::NotANumber << u"pins[0].plan.save"_s;
        QTest::newRow("installment as a JSON number")
            << with(u"pins[0].plan.save"_s, 30000) << K::WrongType << u"pins[0].plan.save"_s;
        QTest::newRow("six halves of the installment")
            << with(u"pins[1].plan.saveHalves"_s, 6) << K::OutOfRange << u"pins[1].plan.saveHalves"_s;
        QTest::newRow("rate per period as text")
            << with(u"pins[0].plan.ratePerPeriod"_s, u"0.004"_s) << K::WrongType << u"pins[0].plan.ratePerPeriod"_s;
        QTest::newRow("periods a year beyond 16 bits")
            << with(u"pins[2].plan.perYear"_s, 32768) << K::OutOfRange << u"pins[2].plan.perYear"_s;
        QTest::newRow("half years of 2^53")
            << with(u"pins[0].plan.yearHalves"_s, 9007199254740992.0) << K::OutOfRange << u"pins[0].plan.yearHalves"_s;
        QTest::newRow("half years not whole")
            << with(u"pins[0].plan.yearHalves"_s, 2.5) << K::WrongType << u"pins[0].plan.yearHalves"_s;
        QTest::newRow("a pin's fee not a number")
            << with(u"pins[2].conditions.fee"_s, u"x"_s) << K::NotANumber << u"pins[2].conditions.fee"_s;
        QTest::newRow("a pin's account unknown")
            << with(u"pins[1].conditions.account"_s, u""_s) << K::UnknownValue << u"pins[1].conditions.account"_s;
    }

    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(PlanError::Kind, kind);
        QFETCH(QString, field);
        const PlanReadResult read = ReadPlan(bytes);
        QVERIFY(!read.ok());
        QCOMPARE(read.Error.Field, field);
        QCOMPARE(read.Error.kind, kind);
    }

    // Every number of a plan file at the ends of what the windows produce:
    // just inside is read, just outside refused with the field named.
    void bounds_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("otherField"); // set first, where the field's range depends on it
        QTest::addColumn<QJsonValue>("otherValue");
        QTest::addColumn<bool>("read");
        const auto row = [](const char* name, const QString& field, const QJsonValue& value, bool read,
                            const QString& otherField = {}, const QJsonValue& otherValue = {}) {
            QTest::newRow(name) << field << value << otherField << otherValue << read;
        };
        const QString plan = u"pins[0].plan."_s;
        const QString perYear = plan + u"perYear"_s;
        row("one half of the installment", plan + u"saveHalves"_s, 1, true);
        row("no halves of the installment", plan + u"saveHalves"_s, 0, false);
        row("five halves of the installment", plan + u"saveHalves"_s, 5, true);
        row("12 installments a year", perYear, 12, true);
        row("13 installments a year", perYear, 13, false);
        row("-12 installments a year", perYear, -12, true);
        row("-13 installments a year", perYear, -13, false);
        row("yearly, 32767 years × 5 halves", plan + u"yearHalves"_s, 163835, true, perYear, 1);
        row("yearly, a half year more", plan + u"yearHalves"_s, 163836, false, perYear, 1);
        row("yearly, -32768 years × 5 halves", plan + u"yearHalves"_s, -163840, true, perYear, 1);
        row("yearly, a half year less", plan + u"yearHalves"_s, -163841, false, perYear, 1);
        row("monthly, 16 bits of periods × 5 halves", plan + u"yearHalves"_s, 13652, true, perYear, 12);
        row("monthly, beyond 16 bits of periods", plan + u"yearHalves"_s, 13653, false, perYear, 12);
        row("no installments, 2^53 half years", plan + u"yearHalves"_s, 9007199254740992.0, false, perYear, 0);
        row("yearly, 2·10^7 half years", plan + u"yearHalves"_s, 20000000, false, perYear, 1);
        row("the largest finite rate", plan + u"ratePerPeriod"_s, 1.7976931348623157e308, true);

        const QString c = u"conditions."_s;
        row("risk 100 %", c + u"risk"_s, u"100"_s, true);
        row("risk 100.01 %", c + u"risk"_s, u"100.01"_s, false);
        row("risk 1000 %", c + u"risk"_s, u"1000"_s, false);
        row("risk blank: off", c + u"risk"_s, u"　"_s, true);
        row("fee 100 %", c + u"fee"_s, u"１００"_s, true);
        row("fee 100.5 %", c + u"fee"_s, u"100.5"_s, false);
        row("inflation -99.99 %", c + u"inflation"_s, u"-99.99"_s, true);
        row("inflation -100 %", c + u"inflation"_s, u"-100"_s, false);
        row("inflation 100 %", c + u"inflation"_s, u"100"_s, true);
        row("inflation 100.01 %", c + u"inflation"_s, u"100.01"_s, false);
        row("定率 100 %", c + u"withdrawal.amount"_s, u"100"_s, true);
        row("定率 100.1 %", c + u"withdrawal.amount"_s, u"100.1"_s, false);
        row("定額's box beside 定率: below zero", c + u"withdrawal.other"_s, u"-1"_s, false);
        // The third pin's withdrawal is 定額.
        row("定率's box beside 定額: 101 %", u"pins[2].conditions.withdrawal.other"_s, u"101"_s, false);
        row("定額 of a currency's size", u"pins[2].conditions.withdrawal.amount"_s, u"922337203685477"_s, true);
        row("holding 32767 years", c + u"holdYears"_s, u"32767"_s, true);
        row("holding 32768 years", c + u"holdYears"_s, u"32768"_s, false);
        row("holding 1.5 years", c + u"holdYears"_s, u"1.5"_s, false);
        row("withdrawal years 0", c + u"withdrawal.years"_s, u"0"_s, true);
        row("spend years -1", c + u"spendYears"_s, u"-1"_s, false);
        row("target 0", c + u"target"_s, u"0"_s, true);
        row("target -1", c + u"target"_s, u"-1"_s, false);
        row("initial sum -0.5, whole yen 0 as the panel reads it", c + u"initial"_s, u"-0.5"_s, true);
        row("initial sum -0.6", c + u"initial"_s, u"-0.6"_s, false);
        row("probability 50 %", c + u"probability"_s, 50, true);
        row("probability 60 %", c + u"probability"_s, 60, false);
        row("a pin's risk 100.01 %", u"pins[2].conditions.risk"_s, u"100.01"_s, false);
    }

    void bounds()
    {
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        QFETCH(QString, otherField);
        QFETCH(QJsonValue, otherValue);
        QFETCH(bool, read);
        QJsonObject root = validObject();
        if (!otherField.isEmpty())
            setIn(root, otherField.split(u'.'), otherValue);
        setIn(root, field.split(u'.'), value);
        const PlanReadResult result = ReadPlan(QJsonDocument(root).toJson());
        QCOMPARE(result.ok(), read);
        if (!read) {
            QCOMPARE(result.Error.Field, field);
            QVERIFY(result.Error.kind == PlanError::Kind::OutOfRange ||
                    result.Error.kind == PlanError::Kind::UnknownValue);
        }
    }

    // A file with the pin that once ended the program: a schedule of 2^52
    // rows. It is refused before anything is built from it.
    void poisonedPinIsRefused()
    {
        QJsonObject root = validObject();
        setIn(root, u"pins[1].plan.yearHalves"_s.split(u'.'), 9007199254740992.0);
        setIn(root, u"pins[1].plan.perYear"_s.split(u'.'), 1);
        const PlanReadResult read = ReadPlan(QJsonDocument(root).toJson());
        QVERIFY(!read.ok());
        QCOMPARE(read.Error.Field, u"pins[1].plan.yearHalves"_s);
        QCOMPARE(read.Error.kind, PlanError::Kind::OutOfRange);
    }

    void refusedFields_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("field");
        QTest::newRow("switch as text") << with(u"conditions.on"_s, u"true"_s) << u"conditions.on"_s;
        QTest::newRow("switch missing") << without(u"conditions.on"_s) << u"conditions.on"_s;
        QTest::newRow("spend years below zero")
            << with(u"conditions.spendYears"_s, u"-1"_s) << u"conditions.spendYears"_s;
        QTest::newRow("other box of a rate: yen below zero")
            << with(u"conditions.withdrawal.other"_s, u"-1"_s) << u"conditions.withdrawal.other"_s;
    }

    void refusedFields()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, field);
        const PlanReadResult read = ReadPlan(bytes);
        QVERIFY(!read.ok());
        QCOMPARE(read.Error.Field, field);
    }

    // A file of format 1 has no switch, no years of 取り崩せる額 and no
    // second withdrawal box: it opens, on wherever a condition was set.
    void formatOneOpens_data()
    {
        QTest::addColumn<QString>("risk");
        QTest::addColumn<bool>("on");
        QTest::newRow("a condition set: on") << u"5"_s << true;
        QTest::newRow("nothing set: off") << QString() << false;
    }

    void formatOneOpens()
    {
        QFETCH(QString, risk);
        QFETCH(bool, on);
        QJsonObject root = validObject();
        root[u"format"_s] = 1;
        QJsonObject c;
        c[u"risk"_s] = risk;
        c[u"target"_s] = QString();
        c[u"probability"_s] = 50;
        c[u"initial"_s] = QString();
        c[u"holdYears"_s] = QString();
        c[u"withdrawal"_s] = QJsonObject{{u"kind"_s, u"none"_s}, {u"amount"_s, u""_s}, {u"years"_s, u""_s}};
        c[u"fee"_s] = QString();
        c[u"account"_s] = u"none"_s;
        c[u"inflation"_s] = QString();
        c[u"todaysMoney"_s] = false;
        root[u"conditions"_s] = c;
        root[u"pins"_s] = QJsonArray();
        const PlanReadResult read = ReadPlan(QJsonDocument(root).toJson());
        QVERIFY(read.ok());
        QCOMPARE(read.Document->Format, 1);
        QCOMPARE(read.Document->Conditions.On, on);
        QCOMPARE(read.Document->Conditions.Risk, risk);
        QVERIFY(read.Document->Conditions.SpendYears.isEmpty());
        QVERIFY(read.Document->Conditions.WithdrawalOther.isEmpty());
    }

    // A file of format 2 has no life's cash flows: it opens with each off.
    void formatTwoOpensWithTheFlowsOff()
    {
        QJsonObject root = validObject();
        root[u"format"_s] = 2;
        QJsonObject c = root.value(u"conditions"_s).toObject();
        for (const QString& key :
             {u"age"_s, u"timesByAge"_s, u"pension"_s, u"incomes"_s, u"events"_s, u"steps"_s, u"bonus"_s})
            c.remove(key);
        QJsonObject w = c.value(u"withdrawal"_s).toObject();
        w.remove(u"keepsValue"_s);
        c[u"withdrawal"_s] = w;
        root[u"conditions"_s] = c;
        root[u"pins"_s] = QJsonArray();
        const PlanReadResult read = ReadPlan(QJsonDocument(root).toJson());
        QVERIFY2(read.ok(), qPrintable(read.Error.Field));
        QCOMPARE(read.Document->Format, 2);
        const GrowthConditions& got = read.Document->Conditions;
        GrowthConditions expected = everyCondition();
        const GrowthConditions off;
        expected.Age = off.Age;
        expected.TimesByAge = off.TimesByAge;
        expected.KeepsValue = off.KeepsValue;
        expected.Pension = off.Pension;
        expected.PensionStartAge = off.PensionStartAge;
        expected.PensionFollowsPrices = off.PensionFollowsPrices;
        expected.Incomes = off.Incomes;
        expected.Events = off.Events;
        expected.Steps = off.Steps;
        expected.Bonus = off.Bonus;
        expected.BonusMonths = off.BonusMonths;
        expected.RiskModel = off.RiskModel;
        expected.Degrees = off.Degrees;
        expected.CrashPercent = off.CrashPercent;
        expected.CrashYear = off.CrashYear;
        expected.StartYear = off.StartYear;
        expected.Fill = off.Fill;
        expected.Take = off.Take;
        expected.IdecoCategory = off.IdecoCategory;
        expected.IdecoMonthly = off.IdecoMonthly;
        expected.IdecoBandPercent = off.IdecoBandPercent;
        expected.IdecoPension = off.IdecoPension;
        expected.IdecoYears = off.IdecoYears;
        QVERIFY(got == expected);
        QVERIFY(got.Incomes.isEmpty() && got.Events.isEmpty() && got.Steps.isEmpty() && got.Pension.isEmpty());
    }

    // A file of format 2 or 3 knew the normal market only and did not say the
    // model's version: it opens with the normal market, its version unknown.
    // A file of format 4 says the version its figures were made with.
    void olderFilesOpenWithTheNormalMarket_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("version");
        QTest::newRow("format 2: normal, version not said") << 2 << 0;
        QTest::newRow("format 3: normal, version not said") << 3 << 0;
        QTest::newRow("format 4 of model version 1") << 4 << 1;
        QTest::newRow("format 4 of this version") << 4 << CurrentModelVersion();
    }

    void olderFilesOpenWithTheNormalMarket()
    {
        QFETCH(int, format);
        QFETCH(int, version);
        QJsonObject root = validObject();
        root[u"format"_s] = format;
        if (format < 4) {
            root.remove(u"riskModelVersion"_s);
            QJsonObject c = root[u"conditions"_s].toObject();
            c.remove(u"riskModel"_s);
            root[u"conditions"_s] = c;
            root[u"pins"_s] = QJsonArray();
        } else {
            root[u"riskModelVersion"_s] = version;
        }
        const PlanReadResult read = ReadPlan(QJsonDocument(root).toJson());
        QVERIFY2(read.ok(), qPrintable(read.Error.Field));
        QCOMPARE(read.Document->ModelVersion, version);
        const GrowthConditions& c = read.Document->Conditions;
        QCOMPARE(c.RiskModel, format < 4 ? RiskModelKind::Normal : RiskModelKind::FatTails);
        QCOMPARE(c.Degrees, format < 4 ? QString() : u"７"_s);
        QCOMPARE(c.Risk, everyCondition().Risk);
        // Written again, it is a file of this format and this version.
        const PlanReadResult again = ReadPlan(WritePlan(*read.Document));
        QCOMPARE(again.Document->Format, FormatVersion);
        QCOMPARE(again.Document->ModelVersion, CurrentModelVersion());
    }

    // A file of format 4 has no NISA choices and no iDeCo: this year's
    // rules, つみたて first, the taxable account first, iDeCo off.
    void formatFourOpensWithNisaDefaults()
    {
        QJsonObject root = validObject();
        root[u"format"_s] = 4;
        QJsonObject c = root.value(u"conditions"_s).toObject();
        c.remove(u"startYear"_s);
        c.remove(u"nisa"_s);
        c.remove(u"ideco"_s);
        root[u"conditions"_s] = c;
        root[u"pins"_s] = QJsonArray();
        const PlanReadResult read = ReadPlan(QJsonDocument(root).toJson());
        QVERIFY2(read.ok(), qPrintable(read.Error.Field));
        GrowthConditions expected = everyCondition();
        expected.StartYear.clear();
        expected.Fill = NisaFill::Tsumitate;
        expected.Take = NisaTake::Taxable;
        const GrowthConditions off;
        expected.IdecoCategory = off.IdecoCategory;
        expected.IdecoMonthly = off.IdecoMonthly;
        expected.IdecoBandPercent = off.IdecoBandPercent;
        expected.IdecoPension = off.IdecoPension;
        expected.IdecoYears = off.IdecoYears;
        QVERIFY(read.Document->Conditions == expected);
    }

    // The file's own number is kept for the words "a newer program wrote it".
    void newerFileTellsItsFormat()
    {
        const PlanReadResult read = ReadPlan(with(u"format"_s, 12));
        QCOMPARE(read.Error.kind, PlanError::Kind::Newer);
        QCOMPARE(read.Error.Format, 12);
    }

    // Fields this program does not know (from an older draft or a hand edit)
    // do no harm; the ones it knows are still checked.
    void unknownFieldsAreIgnored()
    {
        const PlanReadResult read = ReadPlan(with(u"comment"_s, u"老後の計画"_s));
        QVERIFY(read.ok());
        QVERIFY(*read.Document == everything());
    }
};

QTEST_APPLESS_MAIN(TestPlanFile)
#include "tst_planfile.moc"
