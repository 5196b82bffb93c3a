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
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include <cmath>

namespace kc::forms {

using words::Field;

namespace {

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

} // namespace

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
    txtTarget->setPlaceholderText(QStringLiteral("最終金額"));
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
        {"Withdrawal",
         "取り崩し",
         {Field::Withdrawal, Field::WithdrawalYen, Field::WithdrawalPercent, Field::WithdrawalYears,
          Field::SpendYears}},
        {"Costs",
         "税・手数料・物価",
         {Field::Fee, Field::Account, Field::StartYear, Field::NisaFill, Field::NisaTake, Field::Inflation,
          Field::TodaysMoney}},
        {"Risk", "リスク", {Field::Risk, Field::Probability}},
        {"Ideco",
         "iDeCo",
         {Field::IdecoCategory, Field::IdecoMonthly, Field::IdecoBand, Field::IdecoPayout, Field::IdecoYears}},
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
            widget->setParent(section.Frame);
            if (field == Field::TodaysMoney) {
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
    for (QLineEdit* box :
         {txtRisk, txtTarget, txtStartingSum, txtHoldYears, txtWithdrawalYen, txtWithdrawalPercent, txtWithdrawalYears,
          txtSpendYears, txtFee, txtInflation, txtStartYear, txtIdecoMonthly, txtIdecoYears})
        connect(box, &QLineEdit::textChanged, this, changed);
    for (QComboBox* box : {cboProbability, cboWithdrawal, cboAccount, cboNisaFill, cboNisaTake, cboIdecoCategory,
                           cboIdecoBand, cboIdecoPayout})
        connect(box, &QComboBox::currentIndexChanged, this, changed);
    connect(cboWithdrawal, &QComboBox::currentIndexChanged, this, &GrowthConditions::showKind);
    connect(cboAccount, &QComboBox::currentIndexChanged, this, &GrowthConditions::showKind);
    connect(chkTodaysMoney, &QCheckBox::toggled, this, changed);
    connect(cboProbability, &QComboBox::currentIndexChanged, this, changed);
    showKind();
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
    const GrowthConditionTexts t = Texts();
    const auto set = [](const QString& text) { return !text.trimmed().isEmpty(); };
    for (Field field : sections_[index].Fields) {
        switch (field) {
        case Field::Risk:
            if (set(t.Risk))
                return true;
            break;
        case Field::Target:
            if (set(t.Target))
                return true;
            break;
        case Field::Probability: break; // a default choice: used only with リスク
        case Field::StartingSum:
            if (set(t.StartingSum))
                return true;
            break;
        case Field::HoldYears:
            if (set(t.HoldYears))
                return true;
            break;
        case Field::Withdrawal:
            if (t.Withdrawal != WithdrawalKind::None)
                return true;
            break;
        case Field::WithdrawalYen:
        case Field::WithdrawalPercent:
        case Field::WithdrawalYears: break; // used only with a kind of withdrawal
        case Field::SpendYears:
            if (set(t.SpendYears))
                return true;
            break;
        case Field::Fee:
            if (set(t.Fee))
                return true;
            break;
        case Field::Account:
            if (t.AccountKind != Account::Untaxed)
                return true;
            break;
        case Field::Inflation:
            if (set(t.Inflation))
                return true;
            break;
        case Field::TodaysMoney:
            if (t.TodaysMoney)
                return true;
            break;
        case Field::StartYear:
            if (set(t.StartYear))
                return true;
            break;
        case Field::NisaFill:
            if (t.NisaFill != FillOrder::TsumitateFirst)
                return true;
            break;
        case Field::NisaTake:
            if (t.NisaTake != TakeOrder::TaxableFirst)
                return true;
            break;
        case Field::IdecoMonthly:
            if (set(t.IdecoMonthly))
                return true;
            break;
        case Field::IdecoCategory:
        case Field::IdecoBand:
        case Field::IdecoPayout:
        case Field::IdecoYears: break; // used only with a contribution
        }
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
