// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The conditions panel of the growth view: リスク, 目標額 and the rest of a
// plan's life, behind a switch that is off (and folded) by default so
// that the view opens as it always did. It reads its fields into numbers
// and says which field does not hold; it computes nothing itself.

#include "GrowthSettings.h"
#include "GrowthWords.h"
#include "Ideco.h"
#include "Lifecycle.h"
#include "planfile/PlanDocument.h"

#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShortcut;
class QTableWidget;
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
    RiskKind Model = RiskKind::Normal;
    QString Degrees, CrashPercent, CrashYear;
    // A life's cash flows, as the plan file keeps them.
    QString Age;
    bool TimesByAge = false; // the lines' times are ages (with an age)
    bool KeepsValue = false;
    QString Pension, PensionStartAge;
    bool PensionFollowsPrices = true;
    QList<planfile::IncomeEntry> Incomes;
    QList<planfile::EventEntry> Events;
    QList<planfile::StepEntry> Steps;
    QString Bonus;
    std::array<int, 2> BonusMonths{};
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
    QComboBox* cboRiskModel;
    QLineEdit* txtDegrees;
    QLineEdit* txtCrashPercent;
    QLineEdit* txtCrashYear;
    // A life's cash flows.
    QLineEdit* txtAge;
    QComboBox* cboTimes;
    QLineEdit* txtPension;
    QLineEdit* txtPensionStartAge;
    QLabel* lblPensionAt; // the amount at the start age chosen
    QCheckBox* chkPensionFollowsPrices;
    QCheckBox* chkKeepsValue;
    QTableWidget* tblIncomes;
    QTableWidget* tblEvents;
    QTableWidget* tblSteps;
    QLineEdit* txtBonus;
    QComboBox* cboBonusMonth1;
    QComboBox* cboBonusMonth2;

    // Adds an empty line to a table of lines and puts the focus on it; removes the current line.
    void AddLine(QTableWidget* table);
    void RemoveLine(QTableWidget* table);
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
    void showAge();
    QTableWidget* lineTable(words::Field field, const char* name);
    QWidget* lineBox(QTableWidget* table);
    void readFlows(GrowthSettingsRead& read, const GrowthConditionTexts& t) const;
    void foldUnused(std::size_t index, bool refold);
    void showSectionHead(std::size_t index);
    void showModel();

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
