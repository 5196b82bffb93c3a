// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The conditions panel of the growth view: リスク, 目標額 and the rest of a
// plan's life, behind a switch that is off (and folded) by default so
// that the view opens as it always did. It reads its fields into numbers
// and says which field does not hold; it computes nothing itself.

#include "GrowthWords.h"
#include "Ideco.h"
#include "Lifecycle.h"

#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QShortcut;
class QToolButton;

namespace kc::forms {

// The conditions as typed: what a plan file keeps.
struct GrowthConditionTexts {
    bool On = false;
    QString Risk, Target, StartingSum, HoldYears, WithdrawalYen, WithdrawalPercent, WithdrawalYears, SpendYears, Fee,
        Inflation;
    int ProbabilityPercent = 90;
    WithdrawalKind Withdrawal = WithdrawalKind::None;
    Account AccountKind = Account::Untaxed;
    bool TodaysMoney = false;
    QString StartYear; // 開始年; empty: this year
    FillOrder NisaFill = FillOrder::TsumitateFirst;
    TakeOrder NisaTake = TakeOrder::TaxableFirst;
    // iDeCo: off while its contribution is empty.
    IdecoCategory Ideco = IdecoCategory::EmployeeNoCompanyPlan;
    QString IdecoMonthly, IdecoYears;
    int IdecoBandPercent = 20;
    IdecoPayout IdecoPayoutKind = IdecoPayout::LumpSum;
    friend bool operator==(const GrowthConditionTexts&, const GrowthConditionTexts&) = default;
};

// The conditions as numbers.
struct GrowthSettings {
    bool On = false;
    double VolatilityPercent = 0;
    std::optional<std::int64_t> Target; // typed, in the money the figures are shown in
    int ProbabilityPercent = 90;
    LifeConditions Life;
    std::optional<IdecoPlan> Ideco; // with the rules of the plan's start year
};

// The settings, or the field that does not hold and why.
struct GrowthSettingsRead {
    GrowthSettings Settings;
    QString Error;                              // one line naming the field; empty when every field holds
    words::Field BadField = words::Field::Risk; // meaningful with an error
    bool ok() const { return Error.isEmpty(); }
};

class GrowthConditions : public QWidget {
    Q_OBJECT

public:
    explicit GrowthConditions(QWidget* parent = nullptr);

    GrowthConditionTexts Texts() const;
    // Sets every field; emits Changed once.
    void SetTexts(const GrowthConditionTexts& texts);

    // Reads the fields; checks each one's form and range and, against
    // `plan`, what the core checks of the conditions together.
    GrowthSettingsRead Read(const GrowthPlan& plan) const;

    // The switch: on, the fields show and their conditions hold.
    bool isChecked() const;
    void setChecked(bool on);

    // The plan's installments a year: the withdrawal's interval in its unit,
    // name and tooltip.
    void SetPerYear(int perYear);

    // The control of a field, for focus and tests.
    QWidget* FieldWidget(words::Field field) const;
    // Unfolds the section of a field, so that it can take the focus.
    void Reveal(words::Field field);
    // Whether anything in a section (積立, 取り崩し, 税・手数料・物価, リスク) is set.
    bool SectionUsed(std::size_t index) const;

    QCheckBox* chkConditions;
    QLineEdit* txtRisk;
    QLineEdit* txtTarget;
    QComboBox* cboProbability;
    QLineEdit* txtStartingSum;
    QLineEdit* txtHoldYears;
    QComboBox* cboWithdrawal;
    QLineEdit* txtWithdrawalYen;
    QLineEdit* txtWithdrawalPercent;
    QLineEdit* txtWithdrawalYears;
    QLineEdit* txtSpendYears;
    QLineEdit* txtFee;
    QComboBox* cboAccount;
    QLineEdit* txtInflation;
    QCheckBox* chkTodaysMoney;
    QLineEdit* txtStartYear;
    QComboBox* cboNisaFill;
    QComboBox* cboNisaTake;
    QComboBox* cboIdecoCategory;
    QLineEdit* txtIdecoMonthly;
    QComboBox* cboIdecoBand;
    QComboBox* cboIdecoPayout;
    QLineEdit* txtIdecoYears;

signals:
    // The switch changed.
    void Toggled(bool on);
    // Any field or the switch changed: the conditions as typed differ.
    void Changed();

private:
    void showKind();
    void foldUnused(std::size_t index, bool refold);
    void showSectionHead(std::size_t index);

    struct Section {
        QString Title;
        std::vector<words::Field> Fields;
        QToolButton* Head = nullptr;
        QWidget* Frame = nullptr;
        std::vector<QShortcut*> Keys; // the fields' access keys while folded
        bool Used = false;
    };
    std::vector<Section> sections_;
    QWidget* body_;
    bool setting_ = false;
};

} // namespace kc::forms
