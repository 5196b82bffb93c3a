// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The printed pages of the growth view: the plan, its three figures, the
// chart and the year table, continued over as many pages as it needs.

#include "Growth.h"
#include "GrowthChart.h"
#include "GrowthHistogram.h"
#include "PrintJob.h"
#include "RecordingSurface.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace kc::report {

// The words of the window that the pages repeat.
struct GrowthPageTexts {
    QString plan;       // the plan in one line
    QString convention; // how the amounts are computed
    QString end;        // why the schedule ends early; empty when it does not
    QString answer;     // the answer to the plan in one sentence; empty: none
};

// A headline figure: its head and its value as the window shows them.
struct GrowthPageFigure {
    QString head;
    QString value;
};

// A pinned plan's headline figures, beside the plan's own.
struct GrowthPagePin {
    QString name;
    std::vector<GrowthPageFigure> figures;
};

// Everything the growth pages show, as the window shows it: the chart's
// data, the headline figures, each condition in force in a few words
// (「リスク（年率）15%」), the sentence of the model, the year table's heads
// and cells, and the pins' figures.
struct GrowthPageInput {
    GrowthChartData chart; // its Schedule is the plan's saving
    GrowthPageTexts texts;
    std::vector<GrowthPageFigure> figures;    // the answer's first, exact; empty: the schedule's three
    QStringList conditions;                   // empty: no conditions in force
    QString model;                            // empty without risk
    QStringList heads;                        // empty: the schedule's table
    std::vector<QStringList> cells;           // one list per row, as many as heads
    std::vector<GrowthPageFigure> ownFigures; // the plan's figures set beside the pins'; empty: figures
    std::vector<GrowthPagePin> pins;
    // How the simulated paths spread, under the chart, each with its shape in words.
    std::vector<GrowthHistogramData> histograms;
};

// The input of a schedule alone, as the pages without conditions show it.
GrowthPageInput GrowthPageInputOf(const GrowthSchedule& schedule, const GrowthPageTexts& texts);

// Draws the pages on `printer` and ends the document: the title, the plan,
// the headline figures, the conditions and the model, the pins beside the
// plan, the chart, then the year table under its head row on every page;
// a table wider than the page goes on in further sections of columns, each
// beginning with the year.
void PrintGrowth(platform::PrintSurface& printer, const GrowthPageInput& input);

// Draws the pages on `printer` and ends the document. The first page holds
// the title, the plan, the three figures, the convention, the chart and the
// start of the year table; the table continues on further pages, each under
// the head row again; every page has its number at the foot.
void PrintGrowth(platform::PrintSurface& printer, const GrowthSchedule& schedule, const GrowthPageTexts& texts);

// Whether pages drawn by PrintGrowth fit their paper: every text, line and
// the chart lie inside the page.
bool GrowthFitsOnPages(const platform::RecordingSurface& pages);

// The pages for a printer of `printer`'s size and measure, drawn in memory;
// empty when they do not fit.
std::optional<platform::RecordingSurface>
ComposeGrowthPages(const platform::PrintSurface& printer, const GrowthSchedule& schedule, const GrowthPageTexts& texts);

std::optional<platform::RecordingSurface> ComposeGrowthPages(const platform::PrintSurface& printer,
                                                             const GrowthPageInput& input);

// Prints the pages the way the tables are printed.
PrintOutcome PrintGrowthOnDefaultPrinter(QWidget* parent, const GrowthPageInput& input);
PrintOutcome PrintGrowthOnDefaultPrinter(QWidget* parent, const GrowthSchedule& schedule, const GrowthPageTexts& texts);

} // namespace kc::report
