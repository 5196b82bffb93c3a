// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The printed pages of the growth view: the plan, its three figures, the
// chart and the year table, continued over as many pages as it needs.

#include "Growth.h"
#include "PrintJob.h"
#include "RecordingSurface.h"

#include <optional>

namespace kc::report {

// The words of the window that the pages repeat.
struct GrowthPageTexts {
    QString plan;       // the plan in one line
    QString convention; // how the amounts are computed
    QString end;        // why the schedule ends early; empty when it does not
};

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

// Prints the pages the way the tables are printed.
PrintOutcome PrintGrowthOnDefaultPrinter(QWidget* parent, const GrowthSchedule& schedule, const GrowthPageTexts& texts);

} // namespace kc::report
