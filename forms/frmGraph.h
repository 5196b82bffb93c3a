// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The table window: the three what-if tables of the plan it is given, each
// in a grid with its title, the line naming the fixed quantity and the note
// naming the axes. Modal over every other window, owned by the result window.

#include "Module1.h"
#include "WhatIf.h"

#include <QMainWindow>

class QAction;
class QLabel;

namespace kc::platform {
class FlexGrid;
}

namespace kc::forms {

class frmGraph : public QMainWindow {
    Q_OBJECT

public:
    // Creates the table window of `plan` over `owner`, computes and fills
    // it, shows it modally and returns when it has closed. When the tables
    // cannot be computed, a message says why and no window opens. A window
    // that is open stays as it is.
    static void ShowModal(QWidget* owner, const CalcDataType& plan);

    // The first half of ShowModal: creates, fills and shows the window
    // modally without waiting for it; null when the tables failed. For tests.
    static frmGraph* Open(QWidget* owner, const CalcDataType& plan);

    // The open table window, or null.
    static frmGraph* Current();

    QLabel* Label1;
    QLabel* Label4;
    platform::FlexGrid* MSFlexGrid1;
    QLabel* Label7;
    QLabel* Label2;
    QLabel* Label5;
    platform::FlexGrid* MSFlexGrid2;
    QLabel* Label8;
    QLabel* Label3;
    QLabel* Label6;
    platform::FlexGrid* MSFlexGrid3;
    QLabel* Label9;
    QAction* mnuPrint;
    QAction* mnuEnd;
    QAction* mnuGrowth;
    // After the entries above: the what-if page as a PDF file.
    QAction* mnuPdf;

    void mnuPrint_Click();
    void mnuEnd_Click();
    void mnuGrowth_Click();
    void mnuPdf_Click();

private:
    frmGraph(QWidget* owner, const CalcDataType& plan);
    bool Form_Load();
    void ShowCellGrowth(WhatIfTable table, int row, int col);
    void FitContents();

    QWidget* client_ = nullptr;
    // The plan whose tables, growth and print the window shows.
    const CalcDataType plan_;
};

} // namespace kc::forms
