// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// How the simulated paths spread: the final balance, or the year of
// withdrawals in which the money runs out, as bars of the paths in each
// bin, with the target marked. One drawing function serves the window and
// the printed page alike.

#include "GrowthChart.h"
#include "Risk.h"

#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

namespace kc::report {

struct GrowthHistogramData {
    enum class Kind { FinalBalance, RunOut };
    Kind Of = Kind::FinalBalance;
    std::vector<int> Counts;            // paths in each bin
    std::int64_t Low = 0;               // yen of the first bin's lower edge; for RunOut the first year (1)
    std::int64_t High = 0;              // yen of the last bin's upper edge; for RunOut the year after the last
    int Under = 0;                      // paths below Low (final balances)
    int Over = 0;                       // above High; for RunOut the paths whose money lasts
    std::optional<std::int64_t> Target; // marked on the final balance's axis
    std::int64_t Median = 0;            // the final balance's median, yen
    std::optional<double> BelowTarget;  // percent of the paths below the target
    bool TodaysMoney = false;
};

// The final balances of `risk`, the target marked; none when it has no
// histogram (an edge beyond the 64-bit range) or no figures.
std::optional<GrowthHistogramData> FinalBalanceHistogram(const RiskResult& risk, std::optional<std::int64_t> target,
                                                         std::optional<double> belowTarget);
// The years the money runs out, with withdrawals; none without them.
std::optional<GrowthHistogramData> RunOutHistogram(const RiskResult& risk);

// The histogram's title: 「最後の残高の分布」「お金が尽きる年の分布」.
QString GrowthHistogramTitle(const GrowthHistogramData& data);
// Its shape in words, for a screen reader and the page: the median and the
// share below the target, or the share that runs out and the commonest year.
QString GrowthHistogramDescription(const GrowthHistogramData& data);

// Draws the histogram inside `area`, in the painter's units and font: its
// title, the bars, the axis's ends and the target's rule.
void DrawGrowthHistogram(QPainter& painter, const QRectF& area, const GrowthHistogramData& data,
                         const GrowthChartColors& colors);

} // namespace kc::report
