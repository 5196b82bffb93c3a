// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The input window: three questions as three rows of a sentence with four
// entry boxes each; the option button of a row selects its question.

#include <QMainWindow>

#include <array>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kc::forms {

class frmMain : public QMainWindow {
    Q_OBJECT

public:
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

    // The four boxes of the row of `mode` (1 to 3), left to right; nulls for
    // any other mode.
    std::array<QLineEdit*, 4> rowBoxes(int mode) const;

    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void cmdCalc_Click();
    void cmdEnd_Click();
    void mnuVer_Click();

private:
    frmMain();
    void Form_Load();
    void Clear();
    void Selection();
    // Enables the four boxes of the row of `mode` and disables the others.
    void enableRow(int mode);
};

} // namespace kc::forms
