// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The growth view: how one plan grows year by year, as three headline
// figures, a chart and a year table that copies and saves as CSV. Modal over
// the window that opens it; closed by its own button or Esc.

#include "Growth.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTableView;

namespace kc::forms {

class GrowthChartView;
class GrowthModel;

class frmGrowth : public QDialog {
    Q_OBJECT

public:
    // Opens the view of `plan` over `owner` and returns when it has closed.
    static void ShowModal(QWidget* owner, const GrowthPlan& plan);

    // The first half of ShowModal: creates and shows the window modally
    // without waiting for it. For tests.
    static frmGrowth* Open(QWidget* owner, const GrowthPlan& plan);

    // The open growth view, or null.
    static frmGrowth* Current();

    // For tests: while a hook is set, it stands in for the save dialog and
    // returns the chosen path, or an empty text for "cancel".
    using SavePathHook = std::function<QString(const QString& suggested)>;
    static void SetSavePathHook(SavePathHook hook);

    const GrowthSchedule& Schedule() const;

    // The table's heads and the selected rows (every row when none is
    // selected) as tab-separated lines, plain numbers.
    QString SelectedText() const;
    // The whole table as CSV: UTF-8 with a byte-order mark, CRLF line ends,
    // a first line with the plan's words, then the heads and the rows.
    QByteArray CsvBytes() const;
    // The name the save dialog offers: it says the plan.
    QString CsvFileName() const;

    QLabel* lblPlan;
    QLabel* lblPrincipal;
    QLabel* lblGains;
    QLabel* lblBalance;
    QLabel* lblConvention;
    QLabel* lblEnd;
    GrowthChartView* chartGrowth;
    QTableView* tblGrowth;
    QPushButton* cmdCsv;
    QPushButton* cmdPrint;
    QPushButton* cmdClose;

    void cmdCsv_Click();
    void cmdPrint_Click();
    void CopySelection();

private:
    frmGrowth(QWidget* owner, const GrowthPlan& plan);
    void fitTableColumns();
    // The head line and the plain lines of `rows`, fields split by `separator`.
    QStringList plainLines(const QList<int>& rows, QChar separator) const;

    GrowthModel* model_;
    GrowthPlan plan_;
};

// `path` with ".csv" added when its name has no suffix, as the save dialog
// adds it.
QString WithCsvSuffix(const QString& path);

// The words of a schedule that ended early; empty for a complete one.
QString GrowthEndText(const GrowthSchedule& schedule);

} // namespace kc::forms
