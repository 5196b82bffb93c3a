// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GrowthConditions.h"

#include "CalcError.h"
#include "Conditions.h"
#include "Contrast.h"
#include "Controls.h"
#include "Numbers.h"
#include "Risk.h"
#include "TaxRules.h"
#include "ViewAccessibility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include <cmath>

namespace kc::forms {

using words::Field;

namespace {

const char* const OpeningValueProperty = "kcOpeningValue";

// A field's number, or why it is not one: empty texts are the default.
struct Parsed {
    bool ok = true;
    QString error;
};

Parsed parseDouble(const QString& text, Field field, double& value)
{
    value = 0;
    if (text.trimmed().isEmpty())
        return {};
    try {
        value = EntryToDouble(text.toStdString());
    } catch (const CalcError&) {
        return {false, words::NotANumber(field)};
    }
    if (!std::isfinite(value))
        return {false, words::NotANumber(field)};
    return {};
}

// A number that read, held to its condition's range of the table that the
// plan file and the core read too.
Parsed inRange(Field field, Condition condition, double value)
{
    if (InRange(condition, value))
        return {};
    return {false, words::OutOfRange(field, QString::fromStdString(RangeText(condition)))};
}

Parsed parseNumber(const QString& text, Field field, Condition condition, double& value)
{
    const Parsed parsed = parseDouble(text, field, value);
    return parsed.ok && !text.trimmed().isEmpty() ? inRange(field, condition, value) : parsed;
}

Parsed parseYen(const QString& text, Field field, Condition condition, std::int64_t& value)
{
    value = 0;
    if (text.trimmed().isEmpty())
        return {};
    try {
        value = CurrencyToInt64(EntryToCurrency(text.toStdString()));
    } catch (const CalcError&) {
        return {false, words::NotANumber(field)};
    }
    return inRange(field, condition, static_cast<double>(value));
}

Parsed parseYears(const QString& text, Field field, Condition condition, int& value)
{
    value = 0;
    if (text.trimmed().isEmpty())
        return {};
    double years = 0;
    try {
        years = EntryToDouble(text.toStdString());
    } catch (const CalcError&) {
        return {false, words::NotANumber(field)};
    }
    const Parsed parsed = inRange(field, condition, years);
    if (parsed.ok)
        value = static_cast<int>(years);
    return parsed;
}

QLineEdit* numberBox(QWidget* parent, const char* name, Field field)
{
    QLineEdit* box = MakeBox(parent, name, QString(), words::FieldName(field));
    box->setAlignment(Qt::AlignRight);
    const QFontMetrics metrics = box->fontMetrics();
    box->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("0,000,000,000")) + 12);
    return box;
}

QComboBox* choiceBox(QWidget* parent, const char* name, Field field)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Before anything asks a reader's interface of it.
    platform::LabelComboBox(box);
    box->setAccessibleName(words::FieldName(field));
    return box;
}

// The column of a table of lines that is a check (物価に連動, 受取), or −1.
int checkColumn(const QTableWidget* table)
{
    return table->property("checkColumn").toInt();
}

// A new line of empty cells; its cells say their line and head to a reader.
// The table's own signals wait (its model still says a line came).
void insertLine(QTableWidget* table, int row)
{
    const QSignalBlocker quiet(table);
    table->insertRow(row);
    for (int c = 0; c < table->columnCount(); ++c) {
        auto* item = new QTableWidgetItem;
        if (c == checkColumn(table)) {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        } else {
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        table->setItem(row, c, item);
    }
    const auto field = static_cast<Field>(table->property("field").toInt());
    for (int r = 0; r < table->rowCount(); ++r) {
        table->setVerticalHeaderItem(r, new QTableWidgetItem(QString::number(r + 1)));
        for (int c = 0; c < table->columnCount(); ++c)
            table->item(r, c)->setData(Qt::AccessibleDescriptionRole,
                                       words::LineName(field, r) + QStringLiteral("、") +
                                           table->horizontalHeaderItem(c)->text());
    }
}

// A whole number of years or an age, or why not.
Parsed parseTime(const QString& text, Field table, int line, int age, int& year)
{
    year = 0;
    if (text.trimmed().isEmpty())
        return {};
    double value = 0;
    try {
        value = EntryToDouble(text.toStdString());
    } catch (const CalcError&) {
        return {false, words::LineError(table, line, QStringLiteral("時期が数値として読めません"))};
    }
    if (age > 0) {
        if (!std::isfinite(value) || value != std::trunc(value) || value < age || value > age + MaxConditionYears)
            return {
                false,
                words::LineError(
                    table, line,
                    QStringLiteral("時期は%1〜%2歳の整数で入力してください").arg(age).arg(age + MaxConditionYears))};
        year = static_cast<int>(value) - age;
        return {};
    }
    if (!InRange(Condition::PlanYear, value))
        return {false,
                words::LineError(table, line,
                                 QStringLiteral("時期は%1で入力してください")
                                     .arg(QString::fromStdString(RangeText(Condition::PlanYear))))};
    year = static_cast<int>(value);
    return {};
}

Parsed parseLineYen(const QString& text, Field table, int line, Condition condition, std::int64_t& value)
{
    const Parsed parsed = parseYen(text, table, condition, value);
    if (parsed.ok)
        return parsed;
    return {false,
            words::LineError(
                table, line,
                QStringLiteral("金額は%1で入力してください").arg(QString::fromStdString(RangeText(condition))))};
}

} // namespace

QTableWidget* GrowthConditions::lineTable(Field field, const char* name)
{
    const QStringList heads = words::LineHeads(field, false);
    auto* table = new QTableWidget(0, static_cast<int>(heads.size()), body_);
    table->setObjectName(QString::fromLatin1(name));
    table->setProperty("field", static_cast<int>(field));
    table->setProperty("checkColumn", field == Field::Incomes ? 3 : field == Field::Events ? 2 : -1);
    table->setHorizontalHeaderLabels(heads);
    table->setAccessibleName(words::FieldName(field));
    // Tab leaves the table for its buttons; arrows move between cells.
    table->setTabKeyNavigation(false);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setMinimumHeight(table->horizontalHeader()->sizeHint().height() +
                            3 * table->verticalHeader()->defaultSectionSize() + 4);
    table->setMaximumHeight(table->minimumHeight());
    auto* remove = new QShortcut(QKeySequence::Delete, table);
    remove->setContext(Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, [this, table] { RemoveLine(table); });
    return table;
}

QWidget* GrowthConditions::lineBox(QTableWidget* table)
{
    auto* box = new QWidget(body_);
    box->setObjectName(QStringLiteral("fra") + table->objectName().mid(3));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    table->setParent(box);
    layout->addWidget(table, 1);
    auto* buttons = new QVBoxLayout;
    const QString name = table->objectName().mid(3);
    const QByteArray addName = (QStringLiteral("cmdAdd") + name).toLatin1();
    const QByteArray removeName = (QStringLiteral("cmdRemove") + name).toLatin1();
    QPushButton* add = MakeButton(box, addName.constData(), QStringLiteral("追加(&+)"));
    add->setAccessibleName(words::FieldName(static_cast<Field>(table->property("field").toInt())) +
                           QStringLiteral("の行を追加"));
    // Every table has its 追加: Alt++ adds to the one the focus is in, not to all of them by turns.
    add->setShortcut(QKeySequence());
    QPushButton* remove = MakeButton(box, removeName.constData(), QStringLiteral("削除"));
    remove->setAccessibleName(words::FieldName(static_cast<Field>(table->property("field").toInt())) +
                              QStringLiteral("の行を削除"));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, [this, table] { AddLine(table); });
    connect(remove, &QPushButton::clicked, this, [this, table] { RemoveLine(table); });
    for (const QKeySequence& key : {QKeySequence(Qt::ALT | Qt::Key_Plus),
                                    QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Plus), QKeySequence(Qt::Key_Insert)}) {
        auto* shortcut = new QShortcut(key, box);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, table] { AddLine(table); });
    }
    const auto showButtons = [table, add, remove] {
        add->setEnabled(table->rowCount() < static_cast<int>(MaxLifeLines));
        remove->setEnabled(table->rowCount() > 0);
    };
    connect(table->model(), &QAbstractItemModel::rowsInserted, box, showButtons);
    connect(table->model(), &QAbstractItemModel::rowsRemoved, box, showButtons);
    showButtons();
    return box;
}

void GrowthConditions::AddLine(QTableWidget* table)
{
    if (table->rowCount() >= static_cast<int>(MaxLifeLines))
        return;
    const int row = table->rowCount();
    insertLine(table, row);
    table->setCurrentCell(row, 0);
    table->setFocus(Qt::OtherFocusReason);
}

void GrowthConditions::RemoveLine(QTableWidget* table)
{
    const int row = table->currentRow() >= 0 ? table->currentRow() : table->rowCount() - 1;
    if (row < 0)
        return;
    table->removeRow(row);
    for (int r = 0; r < table->rowCount(); ++r)
        table->setVerticalHeaderItem(r, new QTableWidgetItem(QString::number(r + 1)));
    if (table->rowCount() > 0)
        table->setCurrentCell(std::min(row, table->rowCount() - 1), 0);
}

// The lines' times read as ages only with an age; the pension's amount at
// its start age beside it.
void GrowthConditions::showAge()
{
    const bool age = !txtAge->text().trimmed().isEmpty();
    cboTimes->setEnabled(age);
    const bool byAge = age && cboTimes->currentData().toBool();
    for (QTableWidget* table : {tblIncomes, tblEvents, tblSteps}) {
        const QStringList heads = words::LineHeads(static_cast<Field>(table->property("field").toInt()), byAge);
        for (int c = 0; c < static_cast<int>(heads.size()); ++c)
            if (table->horizontalHeaderItem(c)->text() != heads[c])
                table->horizontalHeaderItem(c)->setText(heads[c]);
    }
    double monthly = 0;
    double start = PensionRules.NormalAge;
    bool shown = false;
    if (parseDouble(txtPension->text(), Field::Pension, monthly).ok && monthly > 0 &&
        parseDouble(txtPensionStartAge->text(), Field::PensionStartAge, start).ok) {
        if (txtPensionStartAge->text().trimmed().isEmpty())
            start = PensionRules.NormalAge;
        shown = InRange(Condition::PensionStartAge, start) && InRange(Condition::Pension, monthly);
    }
    const QString text =
        shown ? words::PensionAtText(static_cast<int>(start), static_cast<std::int64_t>(monthly)) : QString();
    lblPensionAt->setText(text);
    lblPensionAt->setAccessibleName(text);
}

void GrowthConditions::readFlows(GrowthSettingsRead& read, const GrowthConditionTexts& t) const
{
    LifeConditions& life = read.Settings.Life;
    const auto fail = [&read](Field field, const Parsed& parsed) {
        if (parsed.ok || !read.Error.isEmpty())
            return;
        read.Error = parsed.error;
        read.BadField = field;
    };
    fail(Field::CurrentAge, parseYears(t.Age, Field::CurrentAge, Condition::CurrentAge, life.CurrentAge));
    const int age = t.TimesByAge ? life.CurrentAge : 0;
    life.WithdrawalKeepsValue = t.KeepsValue;
    fail(Field::Pension, parseYen(t.Pension, Field::Pension, Condition::Pension, life.PensionYen));
    int start = PensionRules.NormalAge;
    if (!t.PensionStartAge.trimmed().isEmpty())
        fail(Field::PensionStartAge,
             parseYears(t.PensionStartAge, Field::PensionStartAge, Condition::PensionStartAge, start));
    life.PensionStartAge = start;
    life.PensionFollowsPrices = t.PensionFollowsPrices;
    const auto blank = [](std::initializer_list<QString> texts) {
        return std::all_of(texts.begin(), texts.end(), [](const QString& text) { return text.trimmed().isEmpty(); });
    };
    // A line left empty is no line.
    for (int i = 0; i < static_cast<int>(t.Incomes.size()); ++i) {
        const planfile::IncomeEntry& e = t.Incomes[i];
        if (blank({e.From, e.To, e.Amount}))
            continue;
        IncomeLine line;
        line.FollowsPrices = e.FollowsPrices;
        fail(Field::Incomes, parseTime(e.From, Field::Incomes, i, age, line.FromYear));
        fail(Field::Incomes, parseTime(e.To, Field::Incomes, i, age, line.ToYear));
        fail(Field::Incomes, parseLineYen(e.Amount, Field::Incomes, i, Condition::Income, line.MonthlyYen));
        life.Incomes.push_back(line);
    }
    for (int i = 0; i < static_cast<int>(t.Events.size()); ++i) {
        const planfile::EventEntry& e = t.Events[i];
        if (blank({e.At, e.Amount}))
            continue;
        EventLine line;
        line.In = e.In;
        fail(Field::Events, parseTime(e.At, Field::Events, i, age, line.Year));
        fail(Field::Events, parseLineYen(e.Amount, Field::Events, i, Condition::Event, line.Yen));
        life.Events.push_back(line);
    }
    for (int i = 0; i < static_cast<int>(t.Steps.size()); ++i) {
        const planfile::StepEntry& e = t.Steps[i];
        if (blank({e.At, e.Amount}))
            continue;
        InstallmentStep line;
        fail(Field::Steps, parseTime(e.At, Field::Steps, i, age, line.Year));
        fail(Field::Steps, parseLineYen(e.Amount, Field::Steps, i, Condition::Step, line.Yen));
        life.Steps.push_back(line);
    }
    fail(Field::Bonus, parseYen(t.Bonus, Field::Bonus, Condition::Bonus, life.BonusYen));
    life.BonusMonths = t.BonusMonths;
}

GrowthConditions::GrowthConditions(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("grpConditions"));
    chkConditions = new QCheckBox(words::ConditionsTitle(), this);
    chkConditions->setObjectName(QStringLiteral("chkConditions"));
    chkConditions->setAccessibleName(words::ConditionsTitle().remove(QStringLiteral("(&J)")));

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    body_ = frame;
    body_->setObjectName(QStringLiteral("fraConditions"));
    txtRisk = numberBox(body_, "txtRisk", Field::Risk);
    txtTarget = numberBox(body_, "txtTarget", Field::Target);
    txtTarget->setPlaceholderText(QStringLiteral("空欄＝最終金額"));
    cboProbability = choiceBox(body_, "cboProbability", Field::Probability);
    for (int percent : NeededProbabilities)
        cboProbability->addItem(words::ProbabilityText(percent), percent);
    cboProbability->setCurrentIndex(cboProbability->findData(90));
    txtStartingSum = numberBox(body_, "txtStartingSum", Field::StartingSum);
    txtHoldYears = numberBox(body_, "txtHoldYears", Field::HoldYears);
    cboWithdrawal = choiceBox(body_, "cboWithdrawal", Field::Withdrawal);
    for (WithdrawalKind kind : {WithdrawalKind::None, WithdrawalKind::Fixed, WithdrawalKind::Share})
        cboWithdrawal->addItem(words::WithdrawalKindText(kind), static_cast<int>(kind));
    txtWithdrawalYen = numberBox(body_, "txtWithdrawalYen", Field::WithdrawalYen);
    txtWithdrawalPercent = numberBox(body_, "txtWithdrawalPercent", Field::WithdrawalPercent);
    txtWithdrawalYears = numberBox(body_, "txtWithdrawalYears", Field::WithdrawalYears);
    txtWithdrawalYears->setPlaceholderText(words::UntilEmptyText());
    txtSpendYears = numberBox(body_, "txtSpendYears", Field::SpendYears);
    txtFee = numberBox(body_, "txtFee", Field::Fee);
    cboAccount = choiceBox(body_, "cboAccount", Field::Account);
    for (Account account : {Account::Untaxed, Account::Nisa, Account::Taxable})
        cboAccount->addItem(words::AccountText(account), static_cast<int>(account));
    txtInflation = numberBox(body_, "txtInflation", Field::Inflation);
    chkTodaysMoney = new QCheckBox(words::Caption(Field::TodaysMoney), body_);
    chkTodaysMoney->setObjectName(QStringLiteral("chkTodaysMoney"));
    chkTodaysMoney->setAccessibleName(words::FieldName(Field::TodaysMoney));
    cboRiskModel = choiceBox(body_, "cboRiskModel", Field::RiskModel);
    for (RiskKind kind : {RiskKind::Normal, RiskKind::FatTails, RiskKind::Crash})
        cboRiskModel->addItem(words::RiskKindText(kind), static_cast<int>(kind));
    txtDegrees = numberBox(body_, "txtDegrees", Field::Degrees);
    txtDegrees->setPlaceholderText(QString::number(static_cast<int>(DefinitionOf(Condition::Degrees).Default)));
    txtCrashPercent = numberBox(body_, "txtCrashPercent", Field::CrashPercent);
    txtCrashPercent->setPlaceholderText(
        QString::number(static_cast<int>(DefinitionOf(Condition::CrashPercent).Default)));
    txtCrashYear = numberBox(body_, "txtCrashYear", Field::CrashYear);
    txtCrashYear->setPlaceholderText(QStringLiteral("取り崩し1年目"));
    txtAge = numberBox(body_, "txtAge", Field::CurrentAge);
    cboTimes = choiceBox(body_, "cboTimes", Field::TimesByAge);
    for (bool byAge : {false, true})
        cboTimes->addItem(words::TimesText(byAge), byAge);
    txtPension = numberBox(body_, "txtPension", Field::Pension);
    txtPensionStartAge = numberBox(body_, "txtPensionStartAge", Field::PensionStartAge);
    txtPensionStartAge->setPlaceholderText(QString::number(PensionRules.NormalAge));
    lblPensionAt = new QLabel(body_);
    lblPensionAt->setObjectName(QStringLiteral("lblPensionAt"));
    chkPensionFollowsPrices = new QCheckBox(words::Caption(Field::PensionFollowsPrices), body_);
    chkPensionFollowsPrices->setObjectName(QStringLiteral("chkPensionFollowsPrices"));
    chkPensionFollowsPrices->setAccessibleName(words::FieldName(Field::PensionFollowsPrices));
    chkPensionFollowsPrices->setChecked(true);
    chkKeepsValue = new QCheckBox(words::Caption(Field::KeepsValue), body_);
    chkKeepsValue->setObjectName(QStringLiteral("chkKeepsValue"));
    chkKeepsValue->setAccessibleName(words::FieldName(Field::KeepsValue));
    tblIncomes = lineTable(Field::Incomes, "tblIncomes");
    tblEvents = lineTable(Field::Events, "tblEvents");
    tblSteps = lineTable(Field::Steps, "tblSteps");
    txtBonus = numberBox(body_, "txtBonus", Field::Bonus);
    cboBonusMonth1 = choiceBox(body_, "cboBonusMonth1", Field::BonusMonth1);
    cboBonusMonth2 = choiceBox(body_, "cboBonusMonth2", Field::BonusMonth2);
    for (QComboBox* box : {cboBonusMonth1, cboBonusMonth2})
        for (int month = 0; month <= 12; ++month)
            box->addItem(words::BonusMonthText(month), month);
    txtStartYear = numberBox(body_, "txtStartYear", Field::StartYear);
    txtStartYear->setPlaceholderText(QString::number(PlanStartYear(LifeConditions{})));
    cboNisaFill = choiceBox(body_, "cboNisaFill", Field::NisaFill);
    for (FillOrder order : {FillOrder::TsumitateFirst, FillOrder::GrowthFirst})
        cboNisaFill->addItem(words::FillOrderText(order), static_cast<int>(order));
    cboNisaTake = choiceBox(body_, "cboNisaTake", Field::NisaTake);
    for (TakeOrder order : {TakeOrder::TaxableFirst, TakeOrder::NisaFirst})
        cboNisaTake->addItem(words::TakeOrderText(order), static_cast<int>(order));
    cboIdecoCategory = choiceBox(body_, "cboIdecoCategory", Field::IdecoCategory);
    for (int c = 0; c < IdecoCategoryCount; ++c)
        cboIdecoCategory->addItem(words::IdecoCategoryText(static_cast<IdecoCategory>(c)), c);
    cboIdecoCategory->setCurrentIndex(static_cast<int>(IdecoCategory::EmployeeNoCompanyPlan));
    txtIdecoMonthly = numberBox(body_, "txtIdecoMonthly", Field::IdecoMonthly);
    cboIdecoBand = choiceBox(body_, "cboIdecoBand", Field::IdecoBand);
    for (const IncomeTaxBand& band : RulesFor(FirstRulesYear).IncomeTaxBands)
        cboIdecoBand->addItem(words::ProbabilityText(band.RatePercent), band.RatePercent);
    cboIdecoBand->setCurrentIndex(cboIdecoBand->findData(20));
    cboIdecoPayout = choiceBox(body_, "cboIdecoPayout", Field::IdecoPayout);
    for (IdecoPayout payout : {IdecoPayout::LumpSum, IdecoPayout::Pension})
        cboIdecoPayout->addItem(words::IdecoPayoutText(payout), static_cast<int>(payout));
    txtIdecoYears = numberBox(body_, "txtIdecoYears", Field::IdecoYears);
    txtIdecoYears->setPlaceholderText(QStringLiteral("20"));
    // Placeholders read as text, 4.5:1 on the field, on every palette.
    for (QLineEdit* box : body_->findChildren<QLineEdit*>())
        platform::KeepPlaceholderReadable(box);

    // Sections a saver recognises, one field a line in the order Tab walks;
    // a section that holds nothing set is folded under its head.
    auto* sections = new QVBoxLayout(body_);
    sections->setContentsMargins(6, 6, 6, 6);
    sections->setSpacing(2);
    const struct {
        const char* name;
        const char* title;
        std::vector<Field> fields;
    } plan[] = {
        {"Saving", "積立", {Field::StartingSum, Field::HoldYears, Field::Target}},
        {"Life",
         "年齢・年金",
         {Field::CurrentAge, Field::TimesByAge, Field::Pension, Field::PensionStartAge, Field::PensionFollowsPrices}},
        {"Flows",
         "収入・収支・積立の変更",
         {Field::Incomes, Field::Events, Field::Steps, Field::Bonus, Field::BonusMonth1, Field::BonusMonth2}},
        {"Withdrawal",
         "取り崩し",
         {Field::Withdrawal, Field::WithdrawalYen, Field::WithdrawalPercent, Field::WithdrawalYears, Field::SpendYears,
          Field::KeepsValue}},
        {"Costs",
         "税・手数料・物価",
         {Field::Fee, Field::Account, Field::StartYear, Field::NisaFill, Field::NisaTake, Field::Inflation,
          Field::TodaysMoney}},
        {"Ideco",
         "iDeCo",
         {Field::IdecoCategory, Field::IdecoMonthly, Field::IdecoBand, Field::IdecoPayout, Field::IdecoYears}},
        {"Risk",
         "リスク",
         {Field::Risk, Field::Probability, Field::RiskModel, Field::Degrees, Field::CrashPercent, Field::CrashYear}},
    };
    QWidget* previous = chkConditions;
    for (const auto& [name, title, fields] : plan) {
        Section section;
        section.Title = QString::fromUtf8(title);
        section.Fields = fields;
        section.Head = new QToolButton(body_);
        section.Head->setObjectName(QStringLiteral("cmdSection") + QLatin1String(name));
        section.Head->setCheckable(true);
        section.Head->setAutoRaise(true);
        section.Head->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        section.Head->setFocusPolicy(Qt::StrongFocus);
        QFont strong = section.Head->font();
        strong.setBold(true);
        section.Head->setFont(strong);
        section.Frame = new QWidget(body_);
        section.Frame->setObjectName(QStringLiteral("fraSection") + QLatin1String(name));
        section.Frame->setAccessibleName(section.Title);
        auto* grid = new QGridLayout(section.Frame);
        grid->setContentsMargins(16, 0, 0, 4);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(4);
        setTabOrder(previous, section.Head);
        previous = section.Head;
        int row = 0;
        for (Field field : fields) {
            QWidget* widget = FieldWidget(field);
            const bool lines = field == Field::Incomes || field == Field::Events || field == Field::Steps;
            if (lines) {
                // A table of lines: its caption above it, its buttons beside it.
                auto* table = static_cast<QTableWidget*>(widget);
                QWidget* box = lineBox(table);
                box->setParent(section.Frame);
                auto* caption = new QLabel(words::Caption(field), section.Frame);
                caption->setObjectName(QStringLiteral("lbl") + widget->objectName().mid(3));
                caption->setBuddy(widget);
                caption->setAccessibleName(words::FieldName(field));
                grid->addWidget(caption, row++, 0, 1, 4, Qt::AlignLeft | Qt::AlignVCenter);
                grid->addWidget(box, row++, 0, 1, 4);
                setTabOrder(previous, table);
                previous = table;
                for (QPushButton* button : box->findChildren<QPushButton*>()) {
                    setTabOrder(previous, button);
                    previous = button;
                }
                continue;
            }
            widget->setParent(section.Frame);
            // What the panel opens with: a section whose fields all hold it is unused.
            if (const auto* choice = qobject_cast<QComboBox*>(widget))
                widget->setProperty(OpeningValueProperty, choice->currentIndex());
            if (const auto* check = qobject_cast<QCheckBox*>(widget))
                widget->setProperty(OpeningValueProperty, check->isChecked());
            if (field == Field::TodaysMoney || field == Field::PensionFollowsPrices || field == Field::KeepsValue) {
                grid->addWidget(widget, row++, 1, 1, 2);
            } else {
                auto* caption = new QLabel(words::Caption(field), section.Frame);
                caption->setObjectName(QStringLiteral("lbl") + widget->objectName().mid(3));
                caption->setBuddy(widget);
                // Readers take a field's name from its caption: the name with
                // its unit, not the caption's access key.
                caption->setAccessibleName(words::FieldName(field));
                grid->addWidget(caption, row, 0, Qt::AlignRight | Qt::AlignVCenter);
                grid->addWidget(widget, row, 1);
                const QString unit = words::Unit(field);
                if (!unit.isEmpty()) {
                    auto* unitLabel = new QLabel(unit, section.Frame);
                    unitLabel->setObjectName(QStringLiteral("lbl") + widget->objectName().mid(3) +
                                             QStringLiteral("Unit"));
                    grid->addWidget(unitLabel, row, 2);
                }
                if (field == Field::PensionStartAge) {
                    lblPensionAt->setParent(section.Frame);
                    grid->addWidget(lblPensionAt, row, 3);
                }
                ++row;
            }
            setTabOrder(previous, widget);
            previous = widget;
        }
        grid->setColumnStretch(3, 1);
        // A folded field's access key still reaches it: the section opens.
        // Open, the caption's own key does, so only one is ever in force.
        for (Field field : fields) {
            const QKeySequence key = QKeySequence::mnemonic(words::Caption(field));
            if (key.isEmpty())
                continue;
            auto* shortcut = new QShortcut(key, this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, [this, field] {
                Reveal(field);
                FieldWidget(field)->setFocus(Qt::ShortcutFocusReason);
            });
            section.Keys.push_back(shortcut);
        }
        sections->addWidget(section.Head);
        sections->addWidget(section.Frame);
        const std::size_t index = sections_.size();
        connect(section.Head, &QToolButton::toggled, this, [this, index](bool open) {
            sections_[index].Frame->setVisible(open);
            showSectionHead(index);
            emit Toggled(isChecked());
        });
        sections_.push_back(std::move(section));
    }
    sections->addStretch(1);
    for (std::size_t i = 0; i < sections_.size(); ++i)
        foldUnused(i, true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(chkConditions);
    layout->addWidget(body_);
    body_->setVisible(false);

    connect(chkConditions, &QCheckBox::toggled, this, [this](bool on) {
        body_->setVisible(on);
        for (std::size_t i = 0; i < sections_.size(); ++i)
            showSectionHead(i);
        emit Toggled(on);
        if (!setting_)
            emit Changed();
    });
    // A section opens when something in it is set, and its head says so.
    const auto changed = [this] {
        for (std::size_t i = 0; i < sections_.size(); ++i)
            foldUnused(i, setting_);
        if (!setting_)
            emit Changed();
    };
    for (QLineEdit* box : {txtRisk, txtTarget, txtStartingSum, txtHoldYears, txtWithdrawalYen, txtWithdrawalPercent,
                           txtWithdrawalYears, txtSpendYears, txtFee, txtInflation, txtDegrees, txtCrashPercent,
                           txtCrashYear, txtStartYear, txtIdecoMonthly, txtIdecoYears})
        connect(box, &QLineEdit::textChanged, this, changed);
    // The fields a choice enables before the choice is told.
    connect(cboWithdrawal, &QComboBox::currentIndexChanged, this, &GrowthConditions::showKind);
    connect(cboAccount, &QComboBox::currentIndexChanged, this, &GrowthConditions::showKind);
    connect(cboRiskModel, &QComboBox::currentIndexChanged, this, &GrowthConditions::showModel);
    for (QComboBox* box : {cboProbability, cboWithdrawal, cboAccount, cboRiskModel, cboNisaFill, cboNisaTake,
                           cboIdecoCategory, cboIdecoBand, cboIdecoPayout})
        connect(box, &QComboBox::currentIndexChanged, this, changed);
    connect(chkTodaysMoney, &QCheckBox::toggled, this, changed);
    for (QLineEdit* box : {txtAge, txtPension, txtPensionStartAge, txtBonus})
        connect(box, &QLineEdit::textChanged, this, changed);
    for (QComboBox* box : {cboTimes, cboBonusMonth1, cboBonusMonth2})
        connect(box, &QComboBox::currentIndexChanged, this, changed);
    for (QCheckBox* box : {chkPensionFollowsPrices, chkKeepsValue})
        connect(box, &QCheckBox::toggled, this, changed);
    for (QTableWidget* table : {tblIncomes, tblEvents, tblSteps}) {
        connect(table, &QTableWidget::itemChanged, this, changed);
        connect(table->model(), &QAbstractItemModel::rowsInserted, this, changed);
        connect(table->model(), &QAbstractItemModel::rowsRemoved, this, changed);
    }
    for (QLineEdit* box : {txtAge, txtPension, txtPensionStartAge})
        connect(box, &QLineEdit::textChanged, this, &GrowthConditions::showAge);
    connect(cboTimes, &QComboBox::currentIndexChanged, this, &GrowthConditions::showAge);
    showAge();
    showKind();
    showModel();
    SetPerYear(12);
}

void GrowthConditions::SetPerYear(int perYear)
{
    // Each field says what it means, its unit and its range where it is.
    for (int f = static_cast<int>(Field::Risk); f <= static_cast<int>(Field::IdecoYears); ++f) {
        const auto field = static_cast<Field>(f);
        QWidget* widget = FieldWidget(field);
        const QString tip = words::FieldTip(field, perYear);
        widget->setProperty(BoxTipProperty, tip);
        widget->setToolTip(tip);
        if (auto* caption = body_->findChild<QLabel*>(QStringLiteral("lbl") + widget->objectName().mid(3)))
            caption->setToolTip(tip);
    }
    // The withdrawal comes as often as the installments: 円（毎月）.
    if (auto* unit = body_->findChild<QLabel*>(QStringLiteral("lblWithdrawalYenUnit")))
        unit->setText(words::WithdrawalYenUnit(perYear));
    const QString name = words::FieldName(Field::WithdrawalYen) + QStringLiteral("、") + words::IntervalText(perYear);
    txtWithdrawalYen->setAccessibleName(name);
    if (auto* caption = body_->findChild<QLabel*>(QStringLiteral("lblWithdrawalYen")))
        caption->setAccessibleName(name);
}

bool GrowthConditions::isChecked() const
{
    return chkConditions->isChecked();
}

void GrowthConditions::setChecked(bool on)
{
    chkConditions->setChecked(on);
}

bool GrowthConditions::SectionUsed(std::size_t index) const
{
    // Fields that hold only with another one (the amount of a kind of
    // withdrawal, the market's parameters, iDeCo's terms without a
    // contribution) do not make a section used by themselves.
    static constexpr Field dependent[] = {
        Field::Probability,     Field::WithdrawalYen, Field::WithdrawalPercent,
        Field::WithdrawalYears, Field::Degrees,       Field::CrashPercent,
        Field::CrashYear,       Field::TimesByAge,    Field::PensionFollowsPrices,
        Field::IdecoCategory,   Field::IdecoBand,     Field::IdecoPayout,
        Field::IdecoYears,
    };
    for (Field field : sections_[index].Fields) {
        if (std::find(std::begin(dependent), std::end(dependent), field) != std::end(dependent))
            continue;
        // Set: anything other than what the panel opens with.
        const QWidget* widget = FieldWidget(field);
        if (const auto* box = qobject_cast<const QLineEdit*>(widget); box && !box->text().trimmed().isEmpty())
            return true;
        if (const auto* choice = qobject_cast<const QComboBox*>(widget);
            choice && choice->currentIndex() != choice->property(OpeningValueProperty).toInt())
            return true;
        if (const auto* check = qobject_cast<const QCheckBox*>(widget);
            check && check->isChecked() != check->property(OpeningValueProperty).toBool())
            return true;
        if (const auto* table = qobject_cast<const QTableWidget*>(widget); table && table->rowCount() > 0)
            return true;
    }
    return false;
}

// Unfolds a section that holds something set; with `refold`, also folds
// one that holds nothing. A user's own fold of a used section stays until
// the plan changes.
void GrowthConditions::foldUnused(std::size_t index, bool refold)
{
    Section& section = sections_[index];
    const bool used = SectionUsed(index);
    if (used && !section.Used)
        section.Head->setChecked(true);
    else if (!used && refold)
        section.Head->setChecked(false);
    section.Used = used;
    section.Frame->setVisible(section.Head->isChecked());
    showSectionHead(index);
}

void GrowthConditions::showSectionHead(std::size_t index)
{
    Section& section = sections_[index];
    const bool open = section.Head->isChecked();
    for (QShortcut* key : section.Keys)
        key->setEnabled(!open && isChecked());
    section.Head->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    // Folded, the head says that something in it is in force.
    const QString text = !open && section.Used ? section.Title + QStringLiteral("（設定あり）") : section.Title;
    section.Head->setText(text);
    section.Head->setAccessibleName(text);
    // Readers hear whether the section is open, not only that it is pressed.
    section.Head->setAccessibleDescription(open ? QStringLiteral("開いています") : QStringLiteral("畳まれています"));
    section.Head->setToolTip(open ? QStringLiteral("クリックで%1の条件を畳みます").arg(section.Title)
                                  : QStringLiteral("クリックで%1の条件を開きます").arg(section.Title));
}

void GrowthConditions::Reveal(Field field)
{
    for (Section& section : sections_)
        if (std::find(section.Fields.begin(), section.Fields.end(), field) != section.Fields.end())
            section.Head->setChecked(true);
    // Laid out now, so that the field can be scrolled into sight at once.
    body_->layout()->activate();
    layout()->activate();
}

void GrowthConditions::showKind()
{
    const auto kind = static_cast<WithdrawalKind>(cboWithdrawal->currentData().toInt());
    txtWithdrawalYen->setEnabled(kind == WithdrawalKind::Fixed);
    txtWithdrawalPercent->setEnabled(kind == WithdrawalKind::Share);
    txtWithdrawalYears->setEnabled(kind != WithdrawalKind::None);
    // The orders are NISA's; the start year picks NISA's and iDeCo's rules.
    const bool nisa = static_cast<Account>(cboAccount->currentData().toInt()) == Account::Nisa;
    cboNisaFill->setEnabled(nisa);
    cboNisaTake->setEnabled(nisa);
}

void GrowthConditions::showModel()
{
    const auto kind = static_cast<RiskKind>(cboRiskModel->currentData().toInt());
    txtDegrees->setEnabled(kind == RiskKind::FatTails);
    txtCrashPercent->setEnabled(kind == RiskKind::Crash);
    txtCrashYear->setEnabled(kind == RiskKind::Crash);
}

GrowthConditionTexts GrowthConditions::Texts() const
{
    GrowthConditionTexts t;
    t.On = isChecked();
    t.Risk = txtRisk->text();
    t.Target = txtTarget->text();
    t.StartingSum = txtStartingSum->text();
    t.HoldYears = txtHoldYears->text();
    t.WithdrawalYen = txtWithdrawalYen->text();
    t.WithdrawalPercent = txtWithdrawalPercent->text();
    t.WithdrawalYears = txtWithdrawalYears->text();
    t.SpendYears = txtSpendYears->text();
    t.Fee = txtFee->text();
    t.Inflation = txtInflation->text();
    t.ProbabilityPercent = cboProbability->currentData().toInt();
    t.Withdrawal = static_cast<WithdrawalKind>(cboWithdrawal->currentData().toInt());
    t.AccountKind = static_cast<Account>(cboAccount->currentData().toInt());
    t.TodaysMoney = chkTodaysMoney->isChecked();
    t.Model = static_cast<RiskKind>(cboRiskModel->currentData().toInt());
    t.Degrees = txtDegrees->text();
    t.CrashPercent = txtCrashPercent->text();
    t.CrashYear = txtCrashYear->text();
    t.Age = txtAge->text();
    t.TimesByAge = cboTimes->currentData().toBool();
    t.KeepsValue = chkKeepsValue->isChecked();
    t.Pension = txtPension->text();
    t.PensionStartAge = txtPensionStartAge->text();
    t.PensionFollowsPrices = chkPensionFollowsPrices->isChecked();
    const auto cell = [](const QTableWidget* table, int row, int column) {
        const QTableWidgetItem* item = table->item(row, column);
        return item ? item->text() : QString();
    };
    const auto checked = [](const QTableWidget* table, int row, int column) {
        const QTableWidgetItem* item = table->item(row, column);
        return item && item->checkState() == Qt::Checked;
    };
    for (int r = 0; r < tblIncomes->rowCount(); ++r)
        t.Incomes.append(
            {cell(tblIncomes, r, 0), cell(tblIncomes, r, 1), cell(tblIncomes, r, 2), checked(tblIncomes, r, 3)});
    for (int r = 0; r < tblEvents->rowCount(); ++r)
        t.Events.append({cell(tblEvents, r, 0), cell(tblEvents, r, 1), checked(tblEvents, r, 2)});
    for (int r = 0; r < tblSteps->rowCount(); ++r)
        t.Steps.append({cell(tblSteps, r, 0), cell(tblSteps, r, 1)});
    t.Bonus = txtBonus->text();
    t.BonusMonths = {cboBonusMonth1->currentData().toInt(), cboBonusMonth2->currentData().toInt()};
    t.StartYear = txtStartYear->text();
    t.NisaFill = static_cast<FillOrder>(cboNisaFill->currentData().toInt());
    t.NisaTake = static_cast<TakeOrder>(cboNisaTake->currentData().toInt());
    t.Ideco = static_cast<IdecoCategory>(cboIdecoCategory->currentData().toInt());
    t.IdecoMonthly = txtIdecoMonthly->text();
    t.IdecoYears = txtIdecoYears->text();
    t.IdecoBandPercent = cboIdecoBand->currentData().toInt();
    t.IdecoPayoutKind = static_cast<IdecoPayout>(cboIdecoPayout->currentData().toInt());
    return t;
}

void GrowthConditions::SetTexts(const GrowthConditionTexts& t)
{
    setting_ = true;
    setChecked(t.On);
    txtRisk->setText(t.Risk);
    txtTarget->setText(t.Target);
    txtStartingSum->setText(t.StartingSum);
    txtHoldYears->setText(t.HoldYears);
    txtWithdrawalYen->setText(t.WithdrawalYen);
    txtWithdrawalPercent->setText(t.WithdrawalPercent);
    txtWithdrawalYears->setText(t.WithdrawalYears);
    txtSpendYears->setText(t.SpendYears);
    txtFee->setText(t.Fee);
    txtInflation->setText(t.Inflation);
    const int probability = cboProbability->findData(t.ProbabilityPercent);
    cboProbability->setCurrentIndex(probability >= 0 ? probability : cboProbability->findData(90));
    cboWithdrawal->setCurrentIndex(std::max(0, cboWithdrawal->findData(static_cast<int>(t.Withdrawal))));
    cboAccount->setCurrentIndex(std::max(0, cboAccount->findData(static_cast<int>(t.AccountKind))));
    chkTodaysMoney->setChecked(t.TodaysMoney);
    cboRiskModel->setCurrentIndex(std::max(0, cboRiskModel->findData(static_cast<int>(t.Model))));
    txtDegrees->setText(t.Degrees);
    txtCrashPercent->setText(t.CrashPercent);
    txtCrashYear->setText(t.CrashYear);
    txtAge->setText(t.Age);
    cboTimes->setCurrentIndex(std::max(0, cboTimes->findData(t.TimesByAge)));
    chkKeepsValue->setChecked(t.KeepsValue);
    txtPension->setText(t.Pension);
    txtPensionStartAge->setText(t.PensionStartAge);
    chkPensionFollowsPrices->setChecked(t.PensionFollowsPrices);
    const auto fill = [](QTableWidget* table, qsizetype rows, const auto& texts) {
        table->setRowCount(0);
        for (int r = 0; r < static_cast<int>(rows); ++r) {
            insertLine(table, r);
            const QList<std::pair<QString, std::optional<bool>>> cells = texts(r);
            for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
                QTableWidgetItem* item = table->item(r, c);
                if (cells[c].second)
                    item->setCheckState(*cells[c].second ? Qt::Checked : Qt::Unchecked);
                else
                    item->setText(cells[c].first);
            }
        }
    };
    using Cells = QList<std::pair<QString, std::optional<bool>>>;
    fill(tblIncomes, t.Incomes.size(), [&t](int r) {
        const planfile::IncomeEntry& e = t.Incomes[r];
        return Cells{{e.From, {}}, {e.To, {}}, {e.Amount, {}}, {{}, e.FollowsPrices}};
    });
    fill(tblEvents, t.Events.size(), [&t](int r) {
        const planfile::EventEntry& e = t.Events[r];
        return Cells{{e.At, {}}, {e.Amount, {}}, {{}, e.In}};
    });
    fill(tblSteps, t.Steps.size(), [&t](int r) {
        const planfile::StepEntry& e = t.Steps[r];
        return Cells{{e.At, {}}, {e.Amount, {}}};
    });
    txtBonus->setText(t.Bonus);
    cboBonusMonth1->setCurrentIndex(std::max(0, cboBonusMonth1->findData(t.BonusMonths[0])));
    cboBonusMonth2->setCurrentIndex(std::max(0, cboBonusMonth2->findData(t.BonusMonths[1])));
    txtStartYear->setText(t.StartYear);
    cboNisaFill->setCurrentIndex(std::max(0, cboNisaFill->findData(static_cast<int>(t.NisaFill))));
    cboNisaTake->setCurrentIndex(std::max(0, cboNisaTake->findData(static_cast<int>(t.NisaTake))));
    cboIdecoCategory->setCurrentIndex(std::max(0, cboIdecoCategory->findData(static_cast<int>(t.Ideco))));
    txtIdecoMonthly->setText(t.IdecoMonthly);
    txtIdecoYears->setText(t.IdecoYears);
    const int band = cboIdecoBand->findData(t.IdecoBandPercent);
    cboIdecoBand->setCurrentIndex(band >= 0 ? band : cboIdecoBand->findData(20));
    cboIdecoPayout->setCurrentIndex(std::max(0, cboIdecoPayout->findData(static_cast<int>(t.IdecoPayoutKind))));
    // A plan opens with the sections it uses unfolded, the rest folded.
    for (std::size_t i = 0; i < sections_.size(); ++i)
        foldUnused(i, true);
    setting_ = false;
    emit Changed();
}

QWidget* GrowthConditions::FieldWidget(Field field) const
{
    switch (field) {
    case Field::Risk: return txtRisk;
    case Field::Target: return txtTarget;
    case Field::Probability: return cboProbability;
    case Field::StartingSum: return txtStartingSum;
    case Field::HoldYears: return txtHoldYears;
    case Field::Withdrawal: return cboWithdrawal;
    case Field::WithdrawalYen: return txtWithdrawalYen;
    case Field::WithdrawalPercent: return txtWithdrawalPercent;
    case Field::WithdrawalYears: return txtWithdrawalYears;
    case Field::SpendYears: return txtSpendYears;
    case Field::Fee: return txtFee;
    case Field::Account: return cboAccount;
    case Field::Inflation: return txtInflation;
    case Field::TodaysMoney: return chkTodaysMoney;
    case Field::RiskModel: return cboRiskModel;
    case Field::Degrees: return txtDegrees;
    case Field::CrashPercent: return txtCrashPercent;
    case Field::CrashYear: return txtCrashYear;
    case Field::CurrentAge: return txtAge;
    case Field::TimesByAge: return cboTimes;
    case Field::Pension: return txtPension;
    case Field::PensionStartAge: return txtPensionStartAge;
    case Field::PensionFollowsPrices: return chkPensionFollowsPrices;
    case Field::Incomes: return tblIncomes;
    case Field::Events: return tblEvents;
    case Field::Steps: return tblSteps;
    case Field::Bonus: return txtBonus;
    case Field::BonusMonth1: return cboBonusMonth1;
    case Field::BonusMonth2: return cboBonusMonth2;
    case Field::KeepsValue: return chkKeepsValue;
    case Field::StartYear: return txtStartYear;
    case Field::NisaFill: return cboNisaFill;
    case Field::NisaTake: return cboNisaTake;
    case Field::IdecoCategory: return cboIdecoCategory;
    case Field::IdecoMonthly: return txtIdecoMonthly;
    case Field::IdecoBand: return cboIdecoBand;
    case Field::IdecoPayout: return cboIdecoPayout;
    case Field::IdecoYears: return txtIdecoYears;
    }
    return nullptr;
}

GrowthSettingsRead GrowthConditions::Read(const GrowthPlan& plan) const
{
    GrowthSettingsRead read;
    GrowthSettings& s = read.Settings;
    LifeConditions& life = s.Life;
    s.On = isChecked();
    if (!s.On)
        return read;
    const auto fail = [&read](Field field, const Parsed& parsed) {
        if (parsed.ok || !read.Error.isEmpty())
            return;
        read.Error = parsed.error;
        read.BadField = field;
    };
    const GrowthConditionTexts t = Texts();

    fail(Field::Risk, parseNumber(t.Risk, Field::Risk, Condition::Risk, s.VolatilityPercent));
    std::int64_t target = 0;
    fail(Field::Target, parseYen(t.Target, Field::Target, Condition::Target, target));
    if (!t.Target.trimmed().isEmpty())
        s.Target = target;
    s.ProbabilityPercent = t.ProbabilityPercent;
    fail(Field::StartingSum, parseYen(t.StartingSum, Field::StartingSum, Condition::StartingSum, life.StartingSum));
    fail(Field::HoldYears, parseYears(t.HoldYears, Field::HoldYears, Condition::HoldYears, life.HoldYears));
    fail(Field::Fee, parseNumber(t.Fee, Field::Fee, Condition::Fee, life.FeePercent));
    life.Withdrawal = t.Withdrawal;
    if (t.Withdrawal == WithdrawalKind::Fixed)
        fail(Field::WithdrawalYen,
             parseYen(t.WithdrawalYen, Field::WithdrawalYen, Condition::WithdrawalYen, life.WithdrawalYen));
    if (t.Withdrawal == WithdrawalKind::Share)
        fail(Field::WithdrawalPercent,
             parseNumber(t.WithdrawalPercent, Field::WithdrawalPercent, Condition::WithdrawalPercent,
                         life.WithdrawalPercent));
    if (t.Withdrawal != WithdrawalKind::None)
        fail(Field::WithdrawalYears,
             parseYears(t.WithdrawalYears, Field::WithdrawalYears, Condition::WithdrawalYears, life.WithdrawalYears));
    fail(Field::SpendYears, parseYears(t.SpendYears, Field::SpendYears, Condition::SpendYears, life.SpendYears));
    life.AccountKind = t.AccountKind;
    fail(Field::StartYear, parseYears(t.StartYear, Field::StartYear, Condition::StartYear, life.StartYear));
    if (t.AccountKind == Account::Nisa) {
        life.NisaFill = t.NisaFill;
        life.NisaTake = t.NisaTake;
    }
    std::int64_t idecoMonthly = 0;
    fail(Field::IdecoMonthly, parseYen(t.IdecoMonthly, Field::IdecoMonthly, Condition::IdecoMonthly, idecoMonthly));
    int idecoYears = 0;
    fail(Field::IdecoYears, parseYears(t.IdecoYears, Field::IdecoYears, Condition::IdecoYears, idecoYears));
    fail(Field::Inflation, parseNumber(t.Inflation, Field::Inflation, Condition::Inflation, life.InflationPercent));
    life.TodaysMoney = t.TodaysMoney;
    life.Target = s.Target.value_or(0);
    // The market's fields count only for the market chosen; an empty one
    // takes the table's value.
    s.Model = t.Model;
    if (t.Model == RiskKind::FatTails) {
        double degrees = DefinitionOf(Condition::Degrees).Default;
        if (!t.Degrees.trimmed().isEmpty())
            fail(Field::Degrees, parseNumber(t.Degrees, Field::Degrees, Condition::Degrees, degrees));
        s.Degrees = static_cast<int>(degrees);
    }
    if (t.Model == RiskKind::Crash) {
        s.CrashPercent = DefinitionOf(Condition::CrashPercent).Default;
        if (!t.CrashPercent.trimmed().isEmpty())
            fail(Field::CrashPercent,
                 parseNumber(t.CrashPercent, Field::CrashPercent, Condition::CrashPercent, s.CrashPercent));
        fail(Field::CrashYear, parseYears(t.CrashYear, Field::CrashYear, Condition::CrashYear, s.CrashYear));
    }
    readFlows(read, t);
    if (!read.ok())
        return read;
    if (idecoMonthly > 0) {
        // Contributions up to 60 and money out from then; the plan's rate less the fee, a month.
        const TaxRules rules = RulesFor(PlanStartYear(life));
        const std::int64_t limit = IdecoMonthlyLimit(t.Ideco, 0, rules);
        if (idecoMonthly > limit) {
            read.Error = words::IdecoAboveLimit(t.Ideco, limit, rules);
            read.BadField = Field::IdecoMonthly;
            return read;
        }
        IdecoPlan ideco;
        ideco.Category = t.Ideco;
        ideco.Monthly = idecoMonthly;
        ideco.PayoutAge = ideco.EndAge = rules.IdecoPayoutAge;
        ideco.StartAge = ideco.EndAge -
            (idecoYears > 0 ? idecoYears : static_cast<int>(DefinitionOf(Condition::IdecoYears).Default));
        if (life.CurrentAge > 0) {
            // With an age, the saver joins now: by default until the payout
            // age, or past it until contributions must end; the money comes
            // out when they do, and never before the payout age.
            ideco.StartAge = life.CurrentAge;
            const int until =
                life.CurrentAge < rules.IdecoPayoutAge ? rules.IdecoPayoutAge : rules.IdecoContributionEndAge;
            ideco.EndAge = idecoYears > 0 ? life.CurrentAge + idecoYears : std::max(until, life.CurrentAge + 1);
            ideco.PayoutAge = std::max(ideco.EndAge, rules.IdecoPayoutAge);
        }
        ideco.RatePerMonth = (plan.YearlyPercent - life.FeePercent) / 100 / 12;
        ideco.BandRatePercent = t.IdecoBandPercent;
        ideco.Payout = t.IdecoPayoutKind;
        s.Ideco = ideco;
    }

    const LifeFailure failure = CheckConditions(plan, life);
    if (failure != LifeFailure::None) {
        read.Error = words::LifeFailureText(failure);
        read.BadField = words::FieldOf(failure);
    }
    return read;
}

} // namespace kc::forms
