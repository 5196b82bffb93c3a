// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The growth chart: for each year a bar of the balance, split into the
// principal and the gains, on a y axis in 円, 万円 or 億円 with round ticks.
// One drawing function serves the window and the printed page alike.

#include "Growth.h"
#include "Lifecycle.h"

#include <QColor>
#include <QLineF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>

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

// A plan pinned beside the one shown: its name and its balance at the end
// of each year, in the same money as the chart.
struct GrowthChartPoint {
    std::int64_t Months = 0;
    std::int64_t Balance = 0;
};

struct GrowthChartPin {
    QString Name;
    std::vector<GrowthChartPoint> Balances;
};

// At most this many pins are drawn; further ones are left out.
inline constexpr std::size_t GrowthChartMaxPins = 3;

struct GrowthChartData {
    GrowthSchedule Schedule;            // the plan's saving, as the chart draws it without conditions
    bool Conditions = false;            // false: only Schedule counts
    std::vector<LifeRow> Rows;          // every phase, in the money TodaysMoney says
    std::vector<GrowthChartBand> Bands; // empty without risk
    std::optional<std::int64_t> WithdrawalStartMonths;
    bool TodaysMoney = false;         // true: every amount is today's money
    std::vector<GrowthChartPin> Pins; // up to GrowthChartMaxPins plans drawn as named lines
    int CurrentAge = 0;               // 現在の年齢: the time axis reads also as ages (0: not given)
};

// Every colour of the chart, each standing out against what it lies on:
// lines, edges and marks 3:1 (WCAG's non-text contrast) against the ground
// and against the band fills they cross, as those fills are blended over
// the ground. The fills themselves may stay light: their edges carry them.
struct GrowthChartColors {
    QColor ground;        // what the chart is drawn on: the window, the paper
    QColor text;          // labels and the axis
    QColor grid;          // lines at the ticks, faint: the labels carry the values
    QColor principal;     // the money paid in, as bars
    QColor gains;         // gains above the principal, as bars
    QColor losses;        // the hatching of losses, over the principal's bar
    QColor balance;       // the deterministic balance line (想定利回りどおり)
    QColor median;        // the simulation's median line
    QColor principalLine; // the money paid in, as a line over the plan's life
    QColor outerBand;     // the 5〜95 % fill, translucent, over the ground
    QColor innerBand;     // the 25〜75 % fill, translucent, over the outer fill
    QColor outerEdge;     // the 5〜95 % band's edges
    QColor innerEdge;     // the 25〜75 % band's edges
    QColor withdrawn;     // the hatching of the yearly withdrawals
    QColor withdrawnFill; // under that hatching, translucent
    QColor taxable;       // the top edge of NISA's taxable part
    QColor taxableFill;   // under it, translucent, over the ground
    std::array<QColor, GrowthChartMaxPins> pins;
};

// Okabe–Ito hues, which stay apart for the common colour-blindnesses,
// darkened on a light ground and lightened on a dark one as far as each
// needs to stand out; texts and the axis take the palette's own colours.
GrowthChartColors GrowthChartColorsFor(const QPalette& palette);

// Draws the chart of `schedule` inside `area`, in the painter's units and
// font. Where there are more years than device pixels across, each pixel
// column shows the year of the highest balance among its years.
void DrawGrowthChart(QPainter& painter, const QRectF& area, const GrowthSchedule& schedule,
                     const GrowthChartColors& colors);

// The chart of a plan's whole life: the schedule's bars where there are no
// conditions and no pins; otherwise the deterministic balance as a line, the
// bands and median of a simulation, the principal, NISA's taxable part as a
// filled area under the balance, the yearly withdrawals as hatched bars, a
// rule where withdrawals begin, and the pins' lines.
void DrawGrowthChart(QPainter& painter, const QRectF& area, const GrowthChartData& data,
                     const GrowthChartColors& colors);

// Where the pieces of a chart of `data` in `area` go, as DrawGrowthChart
// draws them: for a look at the drawing without pixels.
struct GrowthChartShapes {
    QRectF plot;
    QString unit;       // the axis unit, 「（万円）」 or 「（万円・今の価値）」
    QStringList legend; // the legend's entries, in order
    // 5〜95 % and 25〜75 %: one polygon per run of rows with a band, its
    // upper edge forward and its lower edge back.
    QList<QPolygonF> outerBands;
    QList<QPolygonF> innerBands;
    QPolygonF median;
    QPolygonF balance;
    QPolygonF principal;
    // NISA's taxable part (特定口座), from zero up to its balance: the rest
    // of the balance line above it is NISA's. Empty where nothing is taxable.
    QPolygonF taxable;
    QList<QRectF> withdrawals;
    std::optional<QLineF> marker; // the rule where withdrawals begin
    QRectF markerLabel;
    QList<QPolygonF> pins;
    // One-off events (the rows' Events): a triangle up for money in, down
    // for money out, on the balance line at its year, with its amount beside.
    QList<QPolygonF> events;
    QList<QRectF> eventLabels;
    QStringList eventTexts;
    QStringList ageLabels; // the ages under the year labels, with an age
    // The y of an amount and the x of a time on this chart.
    double yOf(double yen) const;
    double xOf(double months) const;
    double low = 0, high = 1, lastMonths = 1;
};
GrowthChartShapes GrowthChartShapesOf(const QRectF& area, const QFontMetricsF& metrics, const GrowthChartData& data);

// Whether `data` draws as lines over the plan's life rather than the bars.
bool GrowthChartDrawsLife(const GrowthChartData& data);

// The row whose bar stands at `x` in a chart drawn into `area` with a font
// of `metrics` at `pixelsPerUnit` device pixels per unit; -1 where none does.
int GrowthChartRowAt(const QRectF& area, const QFontMetricsF& metrics, double pixelsPerUnit,
                     const GrowthSchedule& schedule, double x);
// The same for a chart of `data`: for a chart of the plan's life, the index
// in data.Rows of the row nearest `x`.
int GrowthChartRowAt(const QRectF& area, const QFontMetricsF& metrics, double pixelsPerUnit,
                     const GrowthChartData& data, double x);

} // namespace kc::report
