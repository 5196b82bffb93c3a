// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The result window: the plan in CalcData as five boxes down the left, each
// followed by its label, so that the lines read as one sentence.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kc::forms {

class frmResult : public QWidget {
    Q_OBJECT

public:
    // Shows the result window without blocking and without an owner, its
    // boxes filled from CalcData; a window that is open comes to the front
    // and is filled again.
    static frmResult* Show();
    // The open result window, or null.
    static frmResult* Current();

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

    // Opens the table window over every window and returns when it has closed.
    void cmdHyou_Click();
    void cmdCancel_Click();

private:
    frmResult();
    void Form_Load();
    void FitBoxes();
};

// The last step of a successful calculation.
void ShowResult();

// The rate of `spread` (a fraction) in percent, in hundredths at most.
QString RateText(double spread);

} // namespace kc::forms
