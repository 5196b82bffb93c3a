// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The input window: three questions as three rows of a sentence with four
// entry boxes each; the option button of a row selects its question.

#include "PlanKeeper.h"
#include "planfile/PlanDocument.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace kc::forms {

class frmMain : public QMainWindow, public PlanKeeper {
    Q_OBJECT

public:
    ~frmMain() override;

    // Shows the input window, creating it when it is not open.
    static frmMain* Show();
    // The open input window, or null.
    static frmMain* Current();

    QRadioButton* Option1;
    QLineEdit* txtMonth1;
    QLabel* Label1;
    QLineEdit* txtSave1;
    QLabel* Label2;
    QLineEdit* txtSpread1;
    QLabel* Label3;
    QLineEdit* txtYear1;
    QLabel* Label7;
    QRadioButton* Option2;
    QLineEdit* txtSpread2;
    QLabel* Label4;
    QLineEdit* txtYear2;
    QLabel* Label5;
    QLineEdit* txtRemoney2;
    QLabel* Label6;
    QLineEdit* txtMonth2;
    QLabel* Label8;
    QRadioButton* Option3;
    QLineEdit* txtMonth3;
    QLabel* Label9;
    QLineEdit* txtSave3;
    QLabel* Label10;
    QLineEdit* txtYear3;
    QLabel* Label11;
    QLineEdit* txtRemoney3;
    QLabel* Label12;
    QPushButton* cmdCalc;
    QPushButton* cmdEnd;
    QAction* mnuVer;
    // ファイル, after バージョン: plan files, the last plan and the recent files.
    QMenu* mnuFile;
    QAction* mnuOpen;
    QAction* mnuSave;
    QAction* mnuSaveAs;
    QAction* mnuLastPlan;
    // The recent files' entries at the end of the menu (mnuRecent1, ...).
    QList<QAction*> mnuRecent;

    // The four boxes of the row of `mode` (a Mode's number), left to right
    // as RowOf orders them; nulls for any other number.
    std::array<QLineEdit*, 4> rowBoxes(int mode) const;

    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void cmdCalc_Click();
    void cmdEnd_Click();
    void mnuVer_Click();
    void mnuOpen_Click();
    void mnuSave_Click();
    void mnuSaveAs_Click();
    void mnuLastPlan_Click();

    // Opens a plan file: fills the boxes and selects the question as saved,
    // and keeps its conditions. A refused file changes nothing and tells
    // the user why. Returns whether it opened.
    bool OpenPlan(const QString& path);

    // The plan as the window holds it: the boxes as typed, the selected
    // question, and the conditions and pins of the plan opened or saved last.
    planfile::PlanDocument CurrentPlan() const;
    // The plan opened or saved last (a fresh one at start): the growth view
    // reads its conditions and pins.
    const planfile::PlanDocument& Plan() const { return plan_; }
    // The growth view's conditions and pins, kept in the plan so that
    // 上書き保存 writes them too.
    void KeepGrowthConditions(const planfile::GrowthConditions& conditions, const QList<planfile::PinnedPlan>& pins);
    // The plan kept as 前回の計画 by the last calculation (or opened from
    // it) takes the growth view's conditions and pins, and is kept again.
    void KeepLastPlanConditions();
    // A plan saved by another window as `path`: it becomes the plan and the
    // file that 上書き保存 writes.
    void PlanSavedAs(const QString& path, const planfile::PlanDocument& document);
    // The file that 上書き保存 writes; empty until a plan was opened or saved.
    const QString& PlanPath() const { return planPath_; }

    // The growth view keeps its conditions here.
    const planfile::PlanDocument& KeptPlan() const override { return Plan(); }
    planfile::PlanDocument PlanNow() const override { return CurrentPlan(); }
    QString KeptPlanPath() const override { return PlanPath(); }
    void KeepConditions(const planfile::GrowthConditions& conditions, const QList<planfile::PinnedPlan>& pins) override
    {
        KeepGrowthConditions(conditions, pins);
    }
    void KeepConditionsAsLastPlan() override { KeepLastPlanConditions(); }
    void PlanSaved(const QString& path, const planfile::PlanDocument& document) override
    {
        PlanSavedAs(path, document);
    }

    // For tests: while a hook is set, it stands in for the open and save
    // dialogs and returns the chosen path, or an empty text for "cancel".
    using FileDialogHook = std::function<QString(bool save, const QString& suggested)>;
    static void SetFileDialogHook(FileDialogHook hook);

private:
    frmMain();
    void Form_Load();
    void Clear();
    void Selection();
    // Enables the four boxes of the row of `mode` and disables the others.
    void enableRow(int mode);
    // Writes the plan to `path`; tells the user when it could not.
    bool saveTo(const QString& path);
    void refreshFileMenu();
    // Tells the user that the last plan could not be kept, once a reason.
    void tellLastPlanProblem(const QString& problem);

    planfile::PlanDocument plan_;
    QString planPath_;
    std::optional<planfile::PlanDocument> lastKept_; // as 前回の計画 holds it
    QString toldLastPlanProblem_;                    // why it could not be kept, as told
    QAction* recentSeparator_ = nullptr;
};

} // namespace kc::forms
