// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The version window: the program's name and version and a notice line.

#include <QWidget>

class QLabel;
class QPushButton;

namespace kc::forms {

class frmVersion : public QWidget {
    Q_OBJECT

public:
    // Shows the version window without blocking and without an owner; an
    // open one only comes to the front.
    static frmVersion* Show();
    // The open version window, or null.
    static frmVersion* Current();

    QLabel* Label1;
    QLabel* Label2;
    QPushButton* cmdOk;

    void cmdOk_Click();

private:
    frmVersion();
};

} // namespace kc::forms
