// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The plans pinned beside the growth view's plan, as plain data: each pin's
// name, its figures at its end of saving, the outcomes the plan's own
// conditions make count, its chances beside the plan's on the same paths,
// and its balance at each time for the year table and the chart. The window
// fills its table from it; paper reads the same cells.

#include "Growth.h"
#include "GrowthChart.h"
#include "GrowthConditions.h"
#include "GrowthModel.h"
#include "Lifecycle.h"
#include "Risk.h"
#include "planfile/PlanDocument.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kc::forms {

// A pin is named by what sets it apart from `own`, the plan of the view:
// its own installment, rate or years where they differ, and its conditions
// in force (`read`, as the panel reads them); the plan's words when nothing
// does.
QString PinNameOf(const planfile::PinnedPlan& pin, const GrowthSettingsRead& read, const GrowthPlan& own);

// A cell of the pins' table: its text, what a reader hears (the value with
// its unit, once), the full text copies and pages carry, and its tooltip.
struct PinCell {
    QString text;
    QString said;
    QString full;
    QString tip;
};

struct PinRow {
    QString name;
    std::vector<PinCell> cells; // under the heads between the name and the plan
    QString plan;               // the plan's words, and whether it has conditions
};

struct PinsComparison {
    // 名前, the three figures, the outcomes that count, 計画.
    QStringList heads;
    std::vector<PinRow> rows;
    // Each pin's balance as a column of the year table and a line of the chart.
    QList<GrowthModel::PinColumn> columns;
    std::vector<report::GrowthChartPin> lines;
};

// The pins' rows beside the view's plan. `reads` holds each pin's
// conditions as read; `settings` and `life` are the view's (the pins are
// shown in its money); `comparison` is the simulation of the pins on the
// plan's paths, `comparedPins` which pin each of its pins is, and
// `comparing` whether one is on its way.
PinsComparison PinsComparisonOf(const QList<planfile::PinnedPlan>& pins, const std::vector<GrowthSettingsRead>& reads,
                                const GrowthSettings& settings, const std::optional<Lifecycle>& life,
                                const std::optional<RiskComparison>& comparison, const std::vector<int>& comparedPins,
                                bool comparing);

} // namespace kc::forms
