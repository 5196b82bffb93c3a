// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The growth view: how one plan grows year by year, as three headline
// figures, a chart and a year table that copies and saves as CSV. Modal over
// the window that opens it; closed by its own button or Esc.

#include "Growth.h"
#include "GrowthConditions.h"
#include "GrowthExport.h"
#include "GrowthPage.h"
#include "GrowthPins.h"
#include "GrowthScenario.h"
#include "Lifecycle.h"
#include "Risk.h"
#include "planfile/PlanDocument.h"

#include <QDialog>

#include <functional>
#include <map>
#include <memory>

class QGridLayout;
class QLabel;
class QLayout;
class QProgressBar;
class QScrollArea;
class QTimer;
class QMenu;
class QPushButton;
class QTableView;
class QTableWidget;
class QAction;

namespace kc::forms {

class GrowthChartView;
class GrowthHistogramView;
class GrowthModel;
class GrowthRiskRunner;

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
    // What an exported picture says around its chart.
    report::GrowthPictureTexts PictureTexts() const;
    // Tests take the menu of columns instead of it opening.
    void SetColumnsMenuHook(std::function<void(QMenu*)> hook) { columnsMenuHook_ = std::move(hook); }
    static void SetSavePathHook(SavePathHook hook);

    const GrowthSchedule& Schedule() const;

    // The table's heads and the selected rows (every row when none is
    // selected) as tab-separated lines, plain numbers.
    QString SelectedText() const;
    // The whole table as CSV: UTF-8 with a byte-order mark, CRLF line ends,
    // a first line with the plan's words, then the heads and the rows, every
    // line as wide as the table.
    QByteArray CsvBytes() const;
    // The name the save dialog offers: it says the plan.
    QString CsvFileName() const;

    // What the printed pages and their PDF show: the chart as drawn, the
    // figures, conditions and model as the window says them, the year
    // table's columns as shown.
    report::GrowthPageInput PageInput() const;

    QLabel* lblAnswer;
    QLabel* lblPlan;
    QLabel* lblPrincipal;
    QLabel* lblGains;
    QLabel* lblBalance;
    QLabel* lblConvention;
    QLabel* lblEnd;
    GrowthChartView* chartGrowth;
    QTableView* tblGrowth;
    QPushButton* cmdColumns;
    QPushButton* cmdCsv;
    QPushButton* cmdPrint;
    QPushButton* cmdClose;

    void cmdCsv_Click();
    void cmdPrint_Click();
    void CopySelection();

    // The conditions panel and what it adds: the message of a field that
    // does not hold, the simulation's progress, the added figures, the
    // sentence of the model and the line of the conditions in force.
    GrowthConditions* grpConditions;
    QLabel* lblConditionError;
    QProgressBar* barRisk;
    QLabel* lblReachChance;
    QLabel* lblLossChance;
    QLabel* lblDepleted;
    QLabel* lblNeeded;
    QLabel* lblPaths;
    QLabel* lblLifespan;
    QLabel* lblSpendable;
    QLabel* lblReachTime;
    QLabel* lblTaxTotal;
    QLabel* lblReceivedTotal;
    QLabel* lblIdecoSaved;
    QLabel* lblIdecoTax;
    QLabel* lblIdecoBenefit;
    QLabel* lblIdeco;
    QLabel* lblFinalBalance;
    QLabel* lblAfterTax;
    QLabel* lblNisa;
    QLabel* lblModel;
    QLabel* lblConditions;

    // The conditions as typed, for plan files.
    GrowthConditionTexts ConditionTexts() const;
    void SetConditionTexts(const GrowthConditionTexts& texts);
    // The figures of the conditions in force: the plan's life, and the last
    // simulation shown (none while one runs or without risk).
    const std::optional<Lifecycle>& Life() const { return life_; }
    const std::optional<RiskResult>& Risk() const { return risk_; }
    bool RiskRunning() const;
    // The first estimate shown while the whole run is on its way (none
    // once it is done), and the pins compared with the plan on the same
    // paths (none while it runs, without risk or without pins).
    const std::optional<RiskResult>& Estimate() const { return estimate_; }
    const std::optional<RiskComparison>& Comparison() const { return comparison_; }
    bool ComparisonRunning() const;
    // How the simulated balances spread: the final balance, and with
    // withdrawals the year the money runs out.
    GrowthHistogramView* chartFinal;
    GrowthHistogramView* chartRunOut;
    // The conditions in force as lines of fields (「条件」, name, value): the
    // first lines of a file and of a copy; none when off.
    QList<QStringList> ConditionLines() const;

    // Plans: the whole plan saved as a file, and up to three plans pinned
    // beside this one for comparison.
    QPushButton* cmdSavePlan;
    QPushButton* cmdPin;
    QPushButton* cmdUnpin;
    QTableWidget* tblPins;
    // 書き出し: the pages as PDF, the chart as a PNG or SVG picture.
    QPushButton* cmdExport;
    QAction* actPdf;
    QAction* actImage;
    void cmdPdf_Click();
    void cmdImage_Click();
    void cmdSavePlan_Click();
    void cmdPin_Click();
    void cmdUnpin_Click();
    // The pinned plans, in the order they were pinned.
    const QList<planfile::PinnedPlan>& Pins() const { return pins_; }
    // Fills the panel with `conditions` and pins `pins`, as a plan file holds them.
    void LoadPlan(const planfile::GrowthConditions& conditions, const QList<planfile::PinnedPlan>& pins);
    // The plan as 計画を保存 writes it: the input window's entries (when it is
    // open), these conditions and these pins.
    planfile::PlanDocument PlanDocument() const;

signals:
    // The pinned plans or their names changed.
    void PinsChanged();
    // The conditions as typed changed.
    void ConditionsChanged();
    // A simulation's figures are shown.
    void RiskShown();
    // The first estimate's bands are shown.
    void EstimateShown();
    // The pins' chances beside the plan's are shown.
    void ComparisonShown();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    frmGrowth(QWidget* owner, const GrowthPlan& plan);
    static SavePathHook& savePathHook();
    void setUpPlans();
    void showPins();
    void keepInInputWindow();
    QString pinName(const planfile::PinnedPlan& pin) const;
    QList<planfile::PinnedPlan> pins_;
    // The pins' table as shown, which paper reads too.
    PinsComparison pinsShown_;
    // Reads a pinned plan's conditions as the panel reads its own; never shown.
    std::unique_ptr<GrowthConditions> pinReader_;
    bool loading_ = false;
    bool keptChanged_ = false; // the input window's plan took a change of this view
    void fitTableColumns();
    // The conditions' lines, the head line and the plain lines of `rows`, as
    // fields: a copy and a file write them by one set of rules (core/Csv.h).
    QList<QStringList> plainLines(const QList<int>& rows) const;

    GrowthModel* model_;
    GrowthPlan plan_;

    void setUpConditions();
    void fitConditionsArea();
    bool columnShown(int column) const;
    void showColumns();
    void chooseColumns(const QPoint& at);
    std::map<int, bool> chosenColumns_; // the user's choice of columns, by kind
    std::function<void(QMenu*)> columnsMenuHook_;
    void focusIn(QWidget* now, bool opening);
    void recomputeConditions();
    void showLife();
    void showRisk();
    void showEstimate();
    void showComparison();
    void comparePins();
    void showHistograms();
    void showFigures();
    void tellResult();
    void showProgress();
    void hideProgress();
    // The simulation of the conditions in force: the one place that forms it.
    RiskInput riskInput() const;

    struct Figure {
        QLabel* head;
        QLabel* value;
        QWidget* cell; // the head above its value, one item of the flow
    };

    GrowthSettings settings_;
    // What the view shows, as its labels show it; copies, files, pictures
    // and pages read it rather than the labels.
    GrowthScenario scenario_;
    std::optional<Lifecycle> life_;
    std::optional<RiskResult> risk_;
    std::optional<RiskInput> riskAsked_; // the simulation running or shown
    std::optional<RiskResult> estimate_;
    GrowthRiskRunner* runner_ = nullptr;
    // The comparison of the pins: its runner, what it was asked (the plan's
    // input, then each compared pin's), its figures, and which pin each of
    // its pins is (a pin whose conditions do not read is not compared).
    GrowthRiskRunner* pinRunner_ = nullptr;
    std::optional<std::vector<RiskInput>> comparisonAsked_;
    std::optional<RiskComparison> comparison_;
    std::vector<int> comparedPins_;
    // The model's version of the figures of the plan file the view opened
    // with, where another than this program's.
    int savedModelVersion_ = RiskModelVersion;
    QTimer* progressDelay_ = nullptr;
    QTimer* progressTick_ = nullptr;
    QWidget* fraFigures_ = nullptr;
    QScrollArea* conditionsArea_ = nullptr;
    QLayout* figuresFlow_ = nullptr;
    QList<Figure> figures_;
};

// `path` with ".csv" added when its name has no suffix, as the save dialog
// adds it.
QString WithCsvSuffix(const QString& path);

} // namespace kc::forms
