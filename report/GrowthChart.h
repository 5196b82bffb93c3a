// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The growth chart: for each year a bar of the balance, split into the
// principal and the gains, on a y axis in 円, 万円 or 億円 with round ticks.
// One drawing function serves the window and the printed page alike.

#include "Growth.h"
#include "Lifecycle.h"

#include <QColor>
#include <QRectF>

#include <array>
#include <optional>
#include <vector>

class QFontMetricsF;
class QPainter;
class QPalette;

namespace kc::report {

// What a chart of the plan's whole life draws from: the deterministic rows
// through every phase, the bands of a simulation where there is one, where
// the withdrawals begin, and which money every amount is in. Without
// conditions it holds the schedule alone.
struct GrowthChartBand {
    std::int64_t Months = 0;                   // the row's time from the start
    std::array<std::int64_t, 5> Percentiles{}; // 5, 25, 50, 75 and 95 %, whole yen
    bool Beyond = false;                       // a percentile left the 64-bit range: no band at this row
};

struct GrowthChartData {
    GrowthSchedule Schedule;            // the plan's saving, as the chart draws it without conditions
    bool Conditions = false;            // false: only Schedule counts
    std::vector<LifeRow> Rows;          // every phase, in the money TodaysMoney says
    std::vector<GrowthChartBand> Bands; // empty without risk
    std::optional<std::int64_t> WithdrawalStartMonths;
    bool TodaysMoney = false; // true: every amount is today's money
};

struct GrowthChartColors {
    QColor text;      // labels and the axis
    QColor grid;      // lines at the ticks
    QColor principal; // the money paid in
    QColor gains;     // gains above the principal
    QColor losses;    // losses, below the principal line
};

// Okabe–Ito colours, which stay apart for the common colour-blindnesses,
// lighter on a dark palette; texts and lines take the palette's own colours.
GrowthChartColors GrowthChartColorsFor(const QPalette& palette);

// Draws the chart of `schedule` inside `area`, in the painter's units and
// font. Where there are more years than device pixels across, each pixel
// column shows the year of the highest balance among its years.
void DrawGrowthChart(QPainter& painter, const QRectF& area, const GrowthSchedule& schedule,
                     const GrowthChartColors& colors);

// The row whose bar stands at `x` in a chart drawn into `area` with a font
// of `metrics` at `pixelsPerUnit` device pixels per unit; -1 where none does.
int GrowthChartRowAt(const QRectF& area, const QFontMetricsF& metrics, double pixelsPerUnit,
                     const GrowthSchedule& schedule, double x);

} // namespace kc::report
