// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The result window: a calculated plan as five boxes down the left, each
// followed by its label, so that the lines read as one sentence.

#include "Module1.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kc::forms {

class frmResult : public QWidget {
    Q_OBJECT

public:
    // Shows the result window of `plan` without blocking and without an
    // owner; a window that is open comes to the front and shows `plan`.
    static frmResult* Show(const CalcDataType& plan);
    // The open result window, or null.
    static frmResult* Current();

    // The plan the window shows.
    const CalcDataType& Plan() const { return plan_; }

    QLineEdit* txtMonth;
    QLabel* Label1;
    QLineEdit* txtSave;
    QLabel* Label2;
    QLineEdit* txtSpread;
    QLabel* Label3;
    QLineEdit* txtYear;
    QLabel* Label4;
    QLineEdit* txtRemoney;
    QLabel* Label5;
    QPushButton* cmdHyou;
    QPushButton* cmdCancel;

    // Opens the table window of the plan shown over every window and returns
    // when it has closed.
    void cmdHyou_Click();
    void cmdCancel_Click();

private:
    frmResult();
    void Form_Load();
    void FitBoxes();

    CalcDataType plan_;
};

// The last step of a successful calculation: shows the plan it calculated.
void ShowResult(const CalcDataType& plan);

// The rate of `spread` (a fraction) in percent, in hundredths at most.
QString RateText(double spread);

} // namespace kc::forms
