// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GrowthChart.h"

#include "Numbers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace kc::report {

namespace {

struct Scale {
    double low = 0;   // yen at the bottom of the plot
    double high = 1;  // yen at the top
    double step = 1;  // yen between ticks
    double unit = 1;  // yen per unit of the axis
    int decimals = 0; // of the tick labels
    QString unitName;
};

struct Layout {
    QRectF plot;
    Scale scale;
    int groups = 0; // bars drawn: one per year, or one per device pixel column
    double groupWidth = 0;
    int yearStep = 1; // years between year labels
    double lineHeight = 0;
};

double niceStep(double range)
{
    const double raw = range / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double normal = raw / magnitude;
    const double nice = normal <= 1 ? 1 : normal <= 2 ? 2 : normal <= 2.5 ? 2.5 : normal <= 5 ? 5 : 10;
    return nice * magnitude;
}

Scale scaleOf(const GrowthSchedule& schedule)
{
    double low = 0;
    double high = 0;
    for (const GrowthRow& row : schedule.Rows) {
        const auto p = static_cast<double>(row.Principal);
        const auto b = static_cast<double>(row.Balance);
        low = std::min({low, p, b});
        high = std::max({high, p, b});
    }
    Scale scale;
    const double largest = std::max(std::fabs(low), std::fabs(high));
    scale.unit = largest >= 1e8 ? 1e8 : largest >= 1e4 ? 1e4 : 1;
    scale.unitName = scale.unit == 1e8 ? QStringLiteral("億円")
        : scale.unit == 1e4            ? QStringLiteral("万円")
                                       : QStringLiteral("円");
    if (high - low <= 0)
        high = scale.unit;
    scale.step = niceStep(high - low);
    scale.low = std::floor(low / scale.step) * scale.step;
    scale.high = std::ceil(high / scale.step) * scale.step;
    const double stepInUnits = scale.step / scale.unit;
    while (scale.decimals < 4 &&
           std::fabs(stepInUnits * std::pow(10.0, scale.decimals) -
                     std::round(stepInUnits * std::pow(10.0, scale.decimals))) > 1e-9)
        ++scale.decimals;
    return scale;
}

QString tickText(double yen, const Scale& scale)
{
    const double value = yen / scale.unit;
    if (scale.decimals == 0 && std::fabs(value) < 9e18)
        return QString::fromStdString(GroupDigits(IntegerText(static_cast<std::int64_t>(std::llround(value)))));
    return QString::fromStdString(GroupDigits(QString::number(value, 'f', scale.decimals).toStdString()));
}

// The year with its thousands grouped: "32,767", "40.5".
QString yearText(const GrowthRow& row)
{
    return QString::fromStdString(GroupDigits(YearsText(row.YearHalves)));
}

enum class Swatch { Principal, Gains, Losses };

// The legend names what the bars show: gains only where some year has them.
std::vector<std::pair<QString, Swatch>> legendOf(const GrowthSchedule& schedule)
{
    std::vector<std::pair<QString, Swatch>> legend{{QStringLiteral("積立元本"), Swatch::Principal}};
    if (std::any_of(schedule.Rows.begin(), schedule.Rows.end(), [](const GrowthRow& r) { return r.Gains > 0; }))
        legend.emplace_back(QStringLiteral("運用収益"), Swatch::Gains);
    if (std::any_of(schedule.Rows.begin(), schedule.Rows.end(), [](const GrowthRow& r) { return r.Gains < 0; }))
        legend.emplace_back(QStringLiteral("運用損失"), Swatch::Losses);
    return legend;
}

// Losses: the principal's own colour, struck through by diagonal lines a
// third of a line apart, in the painter's units, so that they read as
// hatching on paper and on screen alike (a brush pattern is drawn in device
// pixels, a solid block at printer resolution).
void hatch(QPainter& painter, const QRectF& area, const QColor& fill, const QColor& lines, double spacing,
           double stroke)
{
    if (area.isEmpty())
        return;
    painter.fillRect(area, fill);
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.setPen(QPen(lines, stroke));
    for (double x = area.left() - area.height(); x < area.right(); x += spacing)
        painter.drawLine(QPointF(x, area.bottom()), QPointF(x + area.height(), area.top()));
    painter.restore();
}

Layout layoutOf(const QRectF& area, const QFontMetricsF& metrics, double pixelsPerUnit, const GrowthSchedule& schedule)
{
    Layout layout;
    layout.scale = scaleOf(schedule);
    layout.lineHeight = metrics.height();
    double labelWidth = 0;
    for (double yen = layout.scale.low; yen <= layout.scale.high + layout.scale.step / 2; yen += layout.scale.step)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(tickText(yen, layout.scale)));
    const double pad = metrics.averageCharWidth();
    const double top = area.top() + 2 * layout.lineHeight;         // the unit and the legend above
    const double bottom = area.bottom() - 1.6 * layout.lineHeight; // the year labels below
    const double left = area.left() + labelWidth + pad;
    // Room on the right for half the last year's label, a gap and the unit.
    const double lastLabel = schedule.Rows.empty() ? 0 : metrics.horizontalAdvance(yearText(schedule.Rows.back())) / 2;
    const double right = area.right() - metrics.horizontalAdvance(QStringLiteral("（年）")) - lastLabel - 2 * pad;
    layout.plot = QRectF(QPointF(left, top), QPointF(std::max(left + 1, right), std::max(top + 1, bottom)));

    const auto rows = static_cast<int>(schedule.Rows.size());
    const int columns = std::max(1, static_cast<int>(layout.plot.width() * pixelsPerUnit));
    layout.groups = std::min(rows, columns);
    layout.groupWidth = layout.groups > 0 ? layout.plot.width() / layout.groups : 0;

    if (rows > 0) {
        const double perYear = layout.plot.width() / rows;
        const double needed = metrics.horizontalAdvance(yearText(schedule.Rows.back())) + 2 * pad;
        const int steps[] = {1, 2, 5};
        for (int magnitude = 1;; magnitude *= 10) {
            bool found = false;
            for (int s : steps) {
                layout.yearStep = s * magnitude;
                if (layout.yearStep * perYear >= needed) {
                    found = true;
                    break;
                }
            }
            if (found || magnitude > 100000)
                break;
        }
    }
    return layout;
}

// The rows of group g and the one that stands for them.
int representative(const GrowthSchedule& schedule, const Layout& layout, int g)
{
    const auto rows = static_cast<long long>(schedule.Rows.size());
    const auto first = static_cast<int>(g * rows / layout.groups);
    const auto end = static_cast<int>((g + 1) * rows / layout.groups);
    int best = first;
    for (int r = first + 1; r < end; ++r)
        if (schedule.Rows[static_cast<std::size_t>(r)].Balance >= schedule.Rows[static_cast<std::size_t>(best)].Balance)
            best = r;
    return best;
}

double yOf(const Layout& layout, double yen)
{
    const Scale& s = layout.scale;
    return layout.plot.bottom() - (yen - s.low) / (s.high - s.low) * layout.plot.height();
}

} // namespace

GrowthChartColors GrowthChartColorsFor(const QPalette& palette)
{
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    GrowthChartColors colors;
    colors.text = palette.color(QPalette::WindowText);
    colors.grid = palette.color(QPalette::WindowText);
    colors.grid.setAlphaF(0.18f);
    colors.principal = dark ? QColor(0x56, 0xB4, 0xE9) : QColor(0x00, 0x72, 0xB2);
    colors.gains = QColor(0xE6, 0x9F, 0x00);
    colors.losses = QColor(0xD5, 0x5E, 0x00);
    return colors;
}

void DrawGrowthChart(QPainter& painter, const QRectF& area, const GrowthSchedule& schedule,
                     const GrowthChartColors& colors)
{
    const QFontMetricsF metrics(painter.font(), painter.device());
    const double pixelsPerUnit = std::max(1e-6, std::abs(painter.deviceTransform().m11()));
    const Layout layout = layoutOf(area, metrics, pixelsPerUnit, schedule);
    const Scale& s = layout.scale;
    const QRectF& plot = layout.plot;

    painter.save();
    // Strokes of a sixteenth of a line: a pixel on screen, a quarter point on paper.
    const double stroke = layout.lineHeight / 16;
    const QPen textPen(colors.text, stroke);

    // Unit and legend.
    painter.setPen(textPen);
    painter.drawText(QRectF(area.left(), area.top(), plot.left() + plot.width() / 2 - area.left(), layout.lineHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("（%1）").arg(s.unitName));
    const auto legend = legendOf(schedule);
    const double box = metrics.ascent() * 0.8;
    const double gap = metrics.averageCharWidth() * 1.5;
    const double hatchSpacing = layout.lineHeight / 3;
    double legendWidth = 0;
    for (const auto& [text, kind] : legend)
        legendWidth += box + gap / 3 + metrics.horizontalAdvance(text) + gap;
    double x = area.right() - legendWidth + gap;
    for (const auto& [text, kind] : legend) {
        const QRectF swatch(x, area.top() + (layout.lineHeight - box) / 2, box, box);
        switch (kind) {
        case Swatch::Principal: painter.fillRect(swatch, colors.principal); break;
        case Swatch::Gains: painter.fillRect(swatch, colors.gains); break;
        case Swatch::Losses: hatch(painter, swatch, colors.principal, colors.losses, box / 3, stroke * 1.5); break;
        }
        x += box + gap / 3;
        painter.drawText(QPointF(x, area.top() + metrics.ascent()), text);
        x += metrics.horizontalAdvance(text) + gap;
    }

    // Ticks and grid lines of the y axis.
    for (double yen = s.low; yen <= s.high + s.step / 2; yen += s.step) {
        const double y = yOf(layout, yen);
        painter.setPen(QPen(colors.grid, stroke));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(textPen);
        const QString label = tickText(yen, s);
        painter.drawText(QRectF(area.left(), y - layout.lineHeight / 2,
                                plot.left() - area.left() - metrics.averageCharWidth() / 2, layout.lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, label);
    }

    // Bars: the principal from 0, the gains from the principal to the balance.
    const double zero = yOf(layout, 0);
    const bool oneRowEach = layout.groups == static_cast<int>(schedule.Rows.size());
    const double barWidth = oneRowEach ? layout.groupWidth * 0.7 : layout.groupWidth;
    for (int g = 0; g < layout.groups; ++g) {
        const GrowthRow& row = schedule.Rows[static_cast<std::size_t>(representative(schedule, layout, g))];
        const double left = plot.left() + g * layout.groupWidth + (layout.groupWidth - barWidth) / 2;
        const double principal = yOf(layout, static_cast<double>(row.Principal));
        const double balance = yOf(layout, static_cast<double>(row.Balance));
        painter.fillRect(QRectF(QPointF(left, zero), QPointF(left + barWidth, principal)).normalized(),
                         colors.principal);
        if (row.Gains >= 0) {
            painter.fillRect(QRectF(QPointF(left, principal), QPointF(left + barWidth, balance)).normalized(),
                             colors.gains);
        } else {
            // The principal stays whole in its colour; the part of it lost is hatched.
            const QRectF loss = QRectF(QPointF(left, principal), QPointF(left + barWidth, balance)).normalized();
            hatch(painter, loss, colors.principal, colors.losses, hatchSpacing, stroke * 1.5);
        }
    }

    // Axes, year ticks and labels.
    painter.setPen(textPen);
    painter.drawLine(QPointF(plot.left(), zero), QPointF(plot.right(), zero));
    painter.drawLine(plot.topLeft(), plot.bottomLeft());
    const double perRow = schedule.Rows.empty() ? 0 : plot.width() / static_cast<double>(schedule.Rows.size());
    const std::int64_t labelHalves = 2LL * layout.yearStep;
    const double labelY = plot.bottom() + layout.lineHeight * 0.3 + metrics.ascent();
    const auto centreOf = [&](std::size_t r) { return plot.left() + (static_cast<double>(r) + 0.5) * perRow; };
    const auto label = [&](std::size_t r) {
        const double centre = centreOf(r);
        painter.drawLine(QPointF(centre, plot.bottom()), QPointF(centre, plot.bottom() + layout.lineHeight * 0.25));
        const QString text = yearText(schedule.Rows[r]);
        painter.drawText(QPointF(centre - metrics.horizontalAdvance(text) / 2, labelY), text);
    };
    // The last year (a half year too) always has its label; a round one too
    // near it gives way.
    const std::size_t last = schedule.Rows.empty() ? 0 : schedule.Rows.size() - 1;
    const double lastHalfWidth =
        schedule.Rows.empty() ? 0 : metrics.horizontalAdvance(yearText(schedule.Rows[last])) / 2;
    for (std::size_t r = 0; r + 1 < schedule.Rows.size(); ++r) {
        const GrowthRow& row = schedule.Rows[r];
        if (row.YearHalves % labelHalves != 0)
            continue;
        const double halfWidth = metrics.horizontalAdvance(yearText(row)) / 2;
        if (centreOf(r) + halfWidth + metrics.averageCharWidth() > centreOf(last) - lastHalfWidth)
            continue;
        label(r);
    }
    if (!schedule.Rows.empty())
        label(last);
    const double unitLeft = std::max(plot.right(), centreOf(last) + lastHalfWidth) + metrics.averageCharWidth();
    painter.drawText(QPointF(unitLeft, labelY), QStringLiteral("（年）"));
    painter.restore();
}

int GrowthChartRowAt(const QRectF& area, const QFontMetricsF& metrics, double pixelsPerUnit,
                     const GrowthSchedule& schedule, double x)
{
    const Layout layout = layoutOf(area, metrics, pixelsPerUnit, schedule);
    if (layout.groups == 0 || x < layout.plot.left() || x >= layout.plot.right())
        return -1;
    const int g = std::clamp(static_cast<int>((x - layout.plot.left()) / layout.groupWidth), 0, layout.groups - 1);
    return representative(schedule, layout, g);
}

} // namespace kc::report
