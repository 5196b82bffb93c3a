// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GrowthChart.h"

#include "Contrast.h"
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

Scale scaleOf(double low, double high);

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
    return scaleOf(low, high);
}

Scale scaleOf(double low, double high)
{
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
    QPen pen(lines, stroke);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // Each line cut to the bar by arithmetic, not by a clip: SVG written
    // without clip paths keeps the hatching inside its bar in any renderer.
    // The line runs (x + t, bottom − t) for t from 0 to the bar's height.
    const double h = area.height();
    for (double x = area.left() - h; x < area.right(); x += spacing) {
        const double t0 = std::max(0.0, area.left() - x);
        const double t1 = std::min(h, area.right() - x);
        if (t0 < t1)
            painter.drawLine(QPointF(x + t0, area.bottom() - t0), QPointF(x + t1, area.bottom() - t1));
    }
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
    using platform::Over;
    using platform::Reaching;
    constexpr double Aim = platform::GraphicContrast;
    const auto translucent = [](QColor color, float alpha) {
        color.setAlphaF(alpha);
        return color;
    };
    GrowthChartColors colors;
    const QColor ground = palette.color(QPalette::Window);
    const bool dark = ground.lightness() < 128;
    colors.ground = ground;
    colors.text = palette.color(QPalette::WindowText);
    colors.grid = translucent(colors.text, 0.18f);
    // Okabe–Ito: blue (sky blue on a dark ground), orange, vermilion,
    // bluish green, reddish purple.
    const QColor blue = dark ? QColor(0x56, 0xB4, 0xE9) : QColor(0x00, 0x72, 0xB2);
    const QColor orange(0xE6, 0x9F, 0x00);
    const QColor vermilion(0xD5, 0x5E, 0x00);
    const QColor green(0x00, 0x9E, 0x73);
    const QColor purple(0xCC, 0x79, 0xA7);

    // The bars: each part against the ground. A rule of the ground's colour
    // parts the gains from the principal, so that the two need not stand
    // apart from each other; the losses' hatching lies on the principal.
    colors.principal = Reaching(blue, {ground}, Aim);
    colors.gains = Reaching(orange, {ground}, Aim);
    colors.losses = Reaching(vermilion, {colors.principal}, Aim);

    // The bands: light fills, stronger on a dark ground where a faint one
    // would not show; the lines that cross them stand out against both.
    colors.outerBand = translucent(blue, dark ? 0.16f : 0.10f);
    colors.innerBand = translucent(blue, dark ? 0.24f : 0.14f);
    const QColor outer = Over(colors.outerBand, ground);
    const QColor inner = Over(colors.innerBand, outer);
    colors.outerEdge = Reaching(blue, {ground, outer}, Aim);
    colors.innerEdge = Reaching(blue, {outer, inner}, Aim);
    // Withdrawals: hatching on a light fill of its own hue, over the ground
    // or over the bands where the lowest percentiles reach down to the bars.
    colors.withdrawnFill = translucent(purple, 0.12f);
    const QColor hatched = Over(colors.withdrawnFill, ground);
    colors.withdrawn =
        Reaching(purple, {hatched, Over(colors.withdrawnFill, outer), Over(colors.withdrawnFill, inner)}, Aim);
    // NISA's taxable part: a light fill of its own hue from zero up.
    colors.taxableFill = translucent(orange, 0.22f);
    const QColor taxed = Over(colors.taxableFill, ground);
    // The lines run over the ground, both bands, the withdrawals' fill and the taxable part.
    const auto line = [&](const QColor& color) {
        return Reaching(color, {ground, outer, inner, hatched, taxed, Over(colors.taxableFill, outer)}, Aim);
    };
    colors.taxable = line(orange);
    colors.median = line(blue);
    colors.balance = line(vermilion);
    colors.principalLine = line(Over(translucent(colors.text, 0.65f), ground));
    // Pins stand apart from the plan's vermilion and from each other by hue
    // and by dash, so that greyscale paper tells them apart too.
    colors.pins = {line(green), line(colors.text), line(purple)};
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
            // A rule of the ground between the two parts.
            if (row.Gains > 0 && row.Principal > 0)
                painter.fillRect(QRectF(left, principal - stroke / 2, barWidth, stroke), colors.ground);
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

namespace {

bool hasBands(const GrowthChartData& data)
{
    return std::any_of(data.Bands.begin(), data.Bands.end(), [](const GrowthChartBand& b) { return !b.Beyond; });
}

bool hasWithdrawals(const std::vector<LifeRow>& rows)
{
    return std::any_of(rows.begin(), rows.end(), [](const LifeRow& r) { return r.Withdrawn > 0; });
}

// The schedule that the bars draw: the rows of the conditions where they
// only save (a starting sum, a fee or a tax changes the amounts, not the kind
// of chart).
GrowthSchedule barScheduleOf(const GrowthChartData& data)
{
    if (!data.Conditions)
        return data.Schedule;
    GrowthSchedule schedule;
    schedule.Plan = data.Schedule.Plan;
    schedule.End = data.Schedule.End;
    schedule.EndYearHalves = data.Schedule.EndYearHalves;
    for (const LifeRow& row : data.Rows)
        schedule.Rows.push_back(GrowthRow{row.Months / 6, row.Principal, row.Balance - row.Principal, row.Balance});
    return schedule;
}

// The rows of the plan's life; without conditions, the schedule's.
std::vector<LifeRow> lifeRowsOf(const GrowthChartData& data)
{
    if (data.Conditions)
        return data.Rows;
    std::vector<LifeRow> rows;
    for (const GrowthRow& r : data.Schedule.Rows) {
        LifeRow row;
        row.Months = r.YearHalves * 6;
        row.Principal = r.Principal;
        row.Gains = r.Gains;
        row.Balance = r.Balance;
        rows.push_back(row);
    }
    return rows;
}

// 元本 net of what was taken out falls below zero once more was taken than
// paid in; the line stays at zero there (all of it taken back) so that it
// does not stretch the scale below the balance, which never falls below zero.
std::int64_t principalShown(const LifeRow& r)
{
    return std::max<std::int64_t>(r.Principal, 0);
}

enum class LifeSwatch { Balance, Median, Inner, Outer, Principal, Taxable, Withdrawn, Pin, EventIn, EventOut };

bool hasTaxablePart(const std::vector<LifeRow>& rows)
{
    return std::any_of(rows.begin(), rows.end(), [](const LifeRow& r) { return r.TaxableBalance > 0; });
}

struct LifeEntry {
    QString text;
    LifeSwatch kind;
    std::size_t pin = 0;
};

std::vector<LifeEntry> lifeLegendOf(const GrowthChartData& data, const std::vector<LifeRow>& rows)
{
    std::vector<LifeEntry> legend{{QStringLiteral("想定利回りどおり"), LifeSwatch::Balance}};
    if (hasBands(data)) {
        legend.push_back({QStringLiteral("中央値"), LifeSwatch::Median});
        legend.push_back({QStringLiteral("25〜75%"), LifeSwatch::Inner});
        legend.push_back({QStringLiteral("5〜95%"), LifeSwatch::Outer});
    }
    legend.push_back({QStringLiteral("積立元本"), LifeSwatch::Principal});
    if (hasTaxablePart(rows))
        legend.push_back({QStringLiteral("特定口座（NISA の枠外）"), LifeSwatch::Taxable});
    if (hasWithdrawals(rows))
        legend.push_back({QStringLiteral("取り崩し額（年間）"), LifeSwatch::Withdrawn});
    if (std::any_of(rows.begin(), rows.end(), [](const LifeRow& r) { return r.Events > 0; }))
        legend.push_back({QStringLiteral("一時的な収入"), LifeSwatch::EventIn});
    if (std::any_of(rows.begin(), rows.end(), [](const LifeRow& r) { return r.Events < 0; }))
        legend.push_back({QStringLiteral("一時的な支出"), LifeSwatch::EventOut});
    for (std::size_t i = 0; i < std::min(data.Pins.size(), GrowthChartMaxPins); ++i) {
        const QString name = data.Pins[i].Name.trimmed();
        legend.push_back({name.isEmpty() ? QStringLiteral("比較%1").arg(i + 1) : name, LifeSwatch::Pin, i});
    }
    return legend;
}

// A time as the axis writes it, in years: "10", "10.5"; a time between
// (money that runs out part-way through a year) in years and months,
// "12年10か月", as the year table writes it: a rounded decimal would misread.
QString monthsText(std::int64_t months)
{
    if (months % 6 == 0)
        return QString::fromStdString(GroupDigits(YearsText(months / 6)));
    return QStringLiteral("%1年%2か月")
        .arg(QString::fromStdString(GroupDigits(IntegerText(months / 12))))
        .arg(months % 12);
}

// An event's amount beside its mark: 「+500万円」「−300万円」, whole 万円 from 100,000 yen.
QString eventText(std::int64_t yen)
{
    const QString sign = yen > 0 ? QStringLiteral("+") : QStringLiteral("−");
    const std::uint64_t magnitude = yen < 0 ? 0 - static_cast<std::uint64_t>(yen) : static_cast<std::uint64_t>(yen);
    if (magnitude < 100000)
        return sign + QString::fromStdString(GroupDigits(std::to_string(magnitude))) + QStringLiteral("円");
    return sign + QString::fromStdString(GroupDigits(std::to_string((magnitude + 5000) / 10000))) +
        QStringLiteral("万円");
}

// The ages under the years' labels: 「45歳」.
QString ageText(const GrowthChartData& data, std::int64_t months)
{
    LifeConditions c;
    c.CurrentAge = data.CurrentAge;
    return QStringLiteral("%1歳").arg(AgeAt(c, months));
}

struct LifeLayout {
    GrowthChartShapes shapes;
    Scale scale;
    std::vector<LifeEntry> legend;
    std::vector<QPointF> legendAt; // each entry's left and line top
    double swatchWidth = 0;
    double lineHeight = 0;
    std::int64_t yearStep = 1;
    std::vector<LifeRow> rows;
};

LifeLayout lifeLayoutOf(const QRectF& area, const QFontMetricsF& metrics, const GrowthChartData& data)
{
    LifeLayout layout;
    layout.rows = lifeRowsOf(data);
    const std::vector<LifeRow>& rows = layout.rows;
    const std::size_t pins = std::min(data.Pins.size(), GrowthChartMaxPins);

    double low = 0;
    double high = 0;
    double lastMonths = 0;
    const auto take = [&](std::int64_t yen) {
        low = std::min(low, static_cast<double>(yen));
        high = std::max(high, static_cast<double>(yen));
    };
    for (const LifeRow& r : rows) {
        take(principalShown(r));
        take(r.Balance);
        take(r.Withdrawn);
        lastMonths = std::max(lastMonths, static_cast<double>(r.Months));
    }
    for (const GrowthChartBand& b : data.Bands)
        if (!b.Beyond)
            for (std::int64_t p : b.Percentiles)
                take(p);
    for (std::size_t i = 0; i < pins; ++i)
        for (const GrowthChartPoint& p : data.Pins[i].Balances) {
            take(p.Balance);
            lastMonths = std::max(lastMonths, static_cast<double>(p.Months));
        }
    layout.scale = scaleOf(low, high);
    const Scale& s = layout.scale;
    GrowthChartShapes& shapes = layout.shapes;
    shapes.unit = data.TodaysMoney ? QStringLiteral("（%1・今の価値）").arg(s.unitName)
                                   : QStringLiteral("（%1）").arg(s.unitName);
    shapes.low = s.low;
    shapes.high = s.high;
    shapes.lastMonths = std::max(1.0, lastMonths);
    layout.lineHeight = metrics.height();
    const double L = layout.lineHeight;
    const double pad = metrics.averageCharWidth();

    // The legend flows after the unit, on as many lines as it needs.
    layout.legend = lifeLegendOf(data, rows);
    layout.swatchWidth = 2.5 * metrics.ascent();
    const double gap = pad * 1.5;
    double x = area.left() + metrics.horizontalAdvance(shapes.unit) + gap;
    double top = area.top();
    for (const LifeEntry& entry : layout.legend) {
        const double width = layout.swatchWidth + gap / 3 + metrics.horizontalAdvance(entry.text);
        if (x + width > area.right() && x > area.left()) {
            x = area.left();
            top += L;
        }
        layout.legendAt.emplace_back(x, top);
        shapes.legend << entry.text;
        x += width + gap;
    }

    double labelWidth = 0;
    for (double yen = s.low; yen <= s.high + s.step / 2; yen += s.step)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(tickText(yen, s)));
    const double plotTop = top + 2.4 * L; // the legend, then the marker's label
    // With an age, a second line of labels: the ages under the years.
    const double bottom = area.bottom() - (data.CurrentAge > 0 ? 2.6 : 1.6) * L;
    const double left = area.left() + labelWidth + pad;
    const auto last = static_cast<std::int64_t>(shapes.lastMonths);
    const double lastLabel = metrics.horizontalAdvance(monthsText(last)) / 2;
    const double lastAge = data.CurrentAge > 0 ? metrics.horizontalAdvance(ageText(data, last)) / 2 : 0;
    const double right =
        area.right() - metrics.horizontalAdvance(QStringLiteral("（年）")) - std::max(lastLabel, lastAge) - 2 * pad;
    shapes.plot = QRectF(QPointF(left, plotTop), QPointF(std::max(left + 1, right), std::max(plotTop + 1, bottom)));

    // Years between labels: 1, 2, 5, 10, ... wide enough for the longest label.
    const double perYear = shapes.plot.width() / (shapes.lastMonths / 12);
    const double needed = std::max(metrics.horizontalAdvance(monthsText(last)), 2 * lastAge) + 2 * pad;
    const std::int64_t steps[] = {1, 2, 5};
    bool found = false;
    for (std::int64_t magnitude = 1; !found && magnitude <= 100000; magnitude *= 10)
        for (std::int64_t step : steps)
            if (static_cast<double>(step * magnitude) * perYear >= needed) {
                layout.yearStep = step * magnitude;
                found = true;
                break;
            }

    for (const LifeRow& r : rows) {
        const double rx = shapes.xOf(static_cast<double>(r.Months));
        shapes.balance << QPointF(rx, shapes.yOf(static_cast<double>(r.Balance)));
        shapes.principal << QPointF(rx, shapes.yOf(static_cast<double>(principalShown(r))));
    }
    if (hasTaxablePart(rows)) {
        shapes.taxable << QPointF(shapes.xOf(static_cast<double>(rows.front().Months)), shapes.yOf(0));
        for (const LifeRow& r : rows)
            shapes.taxable << QPointF(shapes.xOf(static_cast<double>(r.Months)),
                                      shapes.yOf(static_cast<double>(r.TaxableBalance)));
        shapes.taxable << QPointF(shapes.xOf(static_cast<double>(rows.back().Months)), shapes.yOf(0));
    }
    // Each yearly withdrawal as a bar over most of its year.
    std::int64_t previous = 0;
    for (const LifeRow& r : rows) {
        if (r.Withdrawn > 0) {
            const double from = shapes.xOf(static_cast<double>(previous));
            const double to = shapes.xOf(static_cast<double>(r.Months));
            const double inset = (to - from) * 0.2;
            shapes.withdrawals << QRectF(QPointF(from + inset, shapes.yOf(static_cast<double>(r.Withdrawn))),
                                         QPointF(to - inset, shapes.yOf(0)))
                                      .normalized();
        }
        previous = r.Months;
    }
    // Bands over each run of rows whose percentiles are all in range.
    QPolygonF outerUpper, outerLower, innerUpper, innerLower;
    const auto closeRun = [&]() {
        if (!outerUpper.isEmpty()) {
            QPolygonF outer = outerUpper;
            QPolygonF inner = innerUpper;
            for (auto it = outerLower.crbegin(); it != outerLower.crend(); ++it)
                outer << *it;
            for (auto it = innerLower.crbegin(); it != innerLower.crend(); ++it)
                inner << *it;
            shapes.outerBands << outer;
            shapes.innerBands << inner;
        }
        outerUpper.clear();
        outerLower.clear();
        innerUpper.clear();
        innerLower.clear();
    };
    for (const GrowthChartBand& b : data.Bands) {
        if (b.Beyond) {
            closeRun();
            continue;
        }
        const double bx = shapes.xOf(static_cast<double>(b.Months));
        const auto at = [&](std::size_t k) { return QPointF(bx, shapes.yOf(static_cast<double>(b.Percentiles[k]))); };
        outerUpper << at(4);
        outerLower << at(0);
        innerUpper << at(3);
        innerLower << at(1);
        shapes.median << at(2);
    }
    closeRun();

    if (data.WithdrawalStartMonths) {
        const double mx = shapes.xOf(static_cast<double>(*data.WithdrawalStartMonths));
        shapes.marker = QLineF(mx, shapes.plot.top(), mx, shapes.plot.bottom());
        const QString label = QStringLiteral("取り崩し開始");
        const double width = metrics.horizontalAdvance(label);
        // Right of the rule where it fits, else left of it.
        const double lx = mx + pad / 2 + width <= area.right() ? mx + pad / 2 : mx - pad / 2 - width;
        shapes.markerLabel = QRectF(lx, shapes.plot.top() - 1.2 * L, width, L);
    }
    // Events on the balance line at the end of their year; the amount above
    // a mark of money in, below one of money out.
    const double size = L * 0.35;
    for (const LifeRow& r : rows) {
        if (r.Events == 0)
            continue;
        const QPointF at(shapes.xOf(static_cast<double>(r.Months)), shapes.yOf(static_cast<double>(r.Balance)));
        const bool in = r.Events > 0;
        QPolygonF mark;
        if (in)
            mark << QPointF(at.x(), at.y() - size) << QPointF(at.x() + size, at.y() + size * 0.7)
                 << QPointF(at.x() - size, at.y() + size * 0.7);
        else
            mark << QPointF(at.x(), at.y() + size) << QPointF(at.x() + size, at.y() - size * 0.7)
                 << QPointF(at.x() - size, at.y() - size * 0.7);
        shapes.events << mark;
        const QString text = eventText(r.Events);
        const double width = metrics.horizontalAdvance(text);
        const double lx = std::clamp(at.x() - width / 2, area.left(), area.right() - width);
        const double ly = in ? at.y() - size - L : at.y() + size;
        // Inside the plot, clear of the years' labels under it.
        shapes.eventLabels << QRectF(lx, std::clamp(ly, area.top(), shapes.plot.bottom() - L), width, L);
        shapes.eventTexts << text;
    }
    for (std::size_t i = 0; i < pins; ++i) {
        QPolygonF line;
        for (const GrowthChartPoint& p : data.Pins[i].Balances)
            line << QPointF(shapes.xOf(static_cast<double>(p.Months)), shapes.yOf(static_cast<double>(p.Balance)));
        shapes.pins << line;
    }
    return layout;
}

QPen dashed(const QColor& color, double width, Qt::PenStyle style)
{
    QPen pen(color, width);
    pen.setStyle(style);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

QPen pinPen(const GrowthChartColors& colors, std::size_t pin, double width)
{
    QPen pen(colors.pins[pin % GrowthChartMaxPins], width);
    pen.setCapStyle(Qt::FlatCap);
    switch (pin % GrowthChartMaxPins) {
    case 0: pen.setStyle(Qt::DashDotLine); break;
    case 1: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setDashPattern({6, 2, 1, 2, 1, 2}); break;
    }
    return pen;
}

void drawLife(QPainter& painter, const QRectF& area, const GrowthChartData& data, const GrowthChartColors& colors)
{
    const QFontMetricsF metrics(painter.font(), painter.device());
    const LifeLayout layout = lifeLayoutOf(area, metrics, data);
    const GrowthChartShapes& shapes = layout.shapes;
    const Scale& s = layout.scale;
    const QRectF& plot = shapes.plot;
    const double L = layout.lineHeight;
    const double stroke = L / 16;
    const QPen textPen(colors.text, stroke);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Ticks and grid lines of the y axis.
    for (double yen = s.low; yen <= s.high + s.step / 2; yen += s.step) {
        const double y = shapes.yOf(yen);
        painter.setPen(QPen(colors.grid, stroke));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(textPen);
        painter.drawText(QRectF(area.left(), y - L / 2, plot.left() - area.left() - metrics.averageCharWidth() / 2, L),
                         Qt::AlignRight | Qt::AlignVCenter, tickText(yen, s));
    }

    // Bands: translucent fills of one hue, the inner over the outer, each
    // with its edges, the outer solid, the inner dashed; wide enough that
    // smoothing leaves them their colour.
    const auto band = [&](const QList<QPolygonF>& polygons, const QColor& fill, const QColor& edge,
                          Qt::PenStyle style) {
        for (const QPolygonF& polygon : polygons) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawPolygon(polygon);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(dashed(edge, stroke * 1.5, style));
            painter.drawPolygon(polygon);
        }
    };
    band(shapes.outerBands, colors.outerBand, colors.outerEdge, Qt::SolidLine);
    band(shapes.innerBands, colors.innerBand, colors.innerEdge, Qt::DashLine);

    // NISA's taxable part under the balance line, its top edge drawn.
    if (!shapes.taxable.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.taxableFill);
        painter.drawPolygon(shapes.taxable);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(dashed(colors.taxable, stroke * 2, Qt::SolidLine));
        painter.drawPolyline(shapes.taxable.mid(1, shapes.taxable.size() - 2));
    }

    // Withdrawals: hatched bars, light on paper and on screen; where the
    // bars would be thinner than a few pixels, the line of their tops.
    const double pixelsPerUnit = std::max(1e-6, std::abs(painter.deviceTransform().m11()));
    if (static_cast<double>(shapes.withdrawals.size()) * 4 <= plot.width() * pixelsPerUnit) {
        for (const QRectF& bar : shapes.withdrawals)
            hatch(painter, bar, colors.withdrawnFill, colors.withdrawn, L / 4, stroke * 1.5);
    } else {
        QPolygonF tops;
        for (const QRectF& bar : shapes.withdrawals)
            tops << QPointF(bar.center().x(), bar.top());
        painter.setPen(QPen(colors.withdrawn, stroke * 2));
        painter.drawPolyline(tops);
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colors.principalLine, stroke * 1.5));
    painter.drawPolyline(shapes.principal);
    painter.setPen(dashed(colors.median, stroke * 2.5, Qt::DashLine));
    painter.drawPolyline(shapes.median);
    QPen balancePen(colors.balance, stroke * 3);
    balancePen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(balancePen);
    painter.drawPolyline(shapes.balance);
    // Over the plan's line: a pin equal to the plan shows its dashes on it
    // rather than hiding under it.
    for (std::size_t i = 0; i < static_cast<std::size_t>(shapes.pins.size()); ++i) {
        painter.setPen(pinPen(colors, i, stroke * 2));
        painter.drawPolyline(shapes.pins[static_cast<qsizetype>(i)]);
    }

    // Events: filled triangles edged in the text's colour, their amounts beside.
    for (qsizetype i = 0; i < shapes.events.size(); ++i) {
        const bool in = shapes.events[i][0].y() < shapes.events[i][1].y();
        painter.setPen(QPen(colors.text, stroke));
        painter.setBrush(in ? colors.balance : colors.withdrawn);
        painter.drawPolygon(shapes.events[i]);
        painter.setBrush(Qt::NoBrush);
        painter.drawText(shapes.eventLabels[i], Qt::AlignCenter, shapes.eventTexts[i]);
    }

    if (shapes.marker) {
        painter.setPen(dashed(colors.text, stroke * 1.5, Qt::DashLine));
        painter.drawLine(*shapes.marker);
        painter.setPen(textPen);
        painter.drawText(shapes.markerLabel, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("取り崩し開始"));
    }

    // Axes, year ticks and labels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(textPen);
    const double zero = shapes.yOf(0);
    painter.drawLine(QPointF(plot.left(), zero), QPointF(plot.right(), zero));
    painter.drawLine(plot.topLeft(), plot.bottomLeft());
    const double labelY = plot.bottom() + L * 0.3 + metrics.ascent();
    const auto last = static_cast<std::int64_t>(shapes.lastMonths);
    const auto label = [&](std::int64_t months) {
        const double x = shapes.xOf(static_cast<double>(months));
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + L * 0.25));
        const QString text = monthsText(months);
        painter.drawText(QPointF(x - metrics.horizontalAdvance(text) / 2, labelY), text);
        if (data.CurrentAge > 0) {
            const QString age = ageText(data, months);
            painter.drawText(QPointF(x - metrics.horizontalAdvance(age) / 2, labelY + L), age);
        }
    };
    const double lastHalf = metrics.horizontalAdvance(monthsText(last)) / 2;
    for (std::int64_t months = 0; months < last; months += 12 * layout.yearStep) {
        const double halfWidth = metrics.horizontalAdvance(monthsText(months)) / 2;
        if (shapes.xOf(static_cast<double>(months)) + halfWidth + metrics.averageCharWidth() >
            shapes.xOf(static_cast<double>(last)) - lastHalf)
            continue;
        label(months);
    }
    label(last);
    painter.drawText(QPointF(plot.right() + lastHalf + metrics.averageCharWidth(), labelY), QStringLiteral("（年）"));
    if (data.CurrentAge > 0)
        painter.drawText(QPointF(plot.right() + lastHalf + metrics.averageCharWidth(), labelY + L),
                         QStringLiteral("（歳）"));

    // Unit and legend.
    painter.drawText(QRectF(area.left(), area.top(), metrics.horizontalAdvance(shapes.unit) + 1, L),
                     Qt::AlignLeft | Qt::AlignVCenter, shapes.unit);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double gap = metrics.averageCharWidth() * 1.5;
    for (std::size_t i = 0; i < layout.legend.size(); ++i) {
        const LifeEntry& entry = layout.legend[i];
        const QPointF at = layout.legendAt[i];
        const QRectF swatch(at.x(), at.y() + L * 0.2, layout.swatchWidth, L * 0.6);
        const QLineF middle(swatch.left(), swatch.center().y(), swatch.right(), swatch.center().y());
        switch (entry.kind) {
        case LifeSwatch::Balance:
            painter.setPen(balancePen);
            painter.drawLine(middle);
            break;
        case LifeSwatch::Median:
            painter.setPen(dashed(colors.median, stroke * 2.5, Qt::DashLine));
            painter.drawLine(middle);
            break;
        case LifeSwatch::Inner:
        case LifeSwatch::Outer: {
            const bool inner = entry.kind == LifeSwatch::Inner;
            // The inner band shows both fills, as it does where the bands overlap.
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.outerBand);
            painter.drawRect(swatch);
            if (inner) {
                painter.setBrush(colors.innerBand);
                painter.drawRect(swatch);
            }
            painter.setBrush(Qt::NoBrush);
            painter.setPen(dashed(inner ? colors.innerEdge : colors.outerEdge, stroke * 1.5,
                                  inner ? Qt::DashLine : Qt::SolidLine));
            painter.drawRect(swatch);
            break;
        }
        case LifeSwatch::Principal:
            painter.setPen(QPen(colors.principalLine, stroke * 1.5));
            painter.drawLine(middle);
            break;
        case LifeSwatch::Withdrawn:
            hatch(painter, swatch, colors.withdrawnFill, colors.withdrawn, L / 4, stroke * 1.5);
            break;
        case LifeSwatch::Taxable:
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.taxableFill);
            painter.drawRect(swatch);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(dashed(colors.taxable, stroke * 2, Qt::SolidLine));
            painter.drawLine(QLineF(swatch.topLeft(), swatch.topRight()));
            break;
        case LifeSwatch::Pin:
            painter.setPen(pinPen(colors, entry.pin, stroke * 2.5));
            painter.drawLine(middle);
            break;
        case LifeSwatch::EventIn:
        case LifeSwatch::EventOut: {
            const bool in = entry.kind == LifeSwatch::EventIn;
            const QPointF c = swatch.center();
            const double h = swatch.height() / 2;
            QPolygonF mark;
            mark << QPointF(c.x(), in ? c.y() - h : c.y() + h) << QPointF(c.x() + h, in ? c.y() + h : c.y() - h)
                 << QPointF(c.x() - h, in ? c.y() + h : c.y() - h);
            painter.setPen(QPen(colors.text, stroke));
            painter.setBrush(in ? colors.balance : colors.withdrawn);
            painter.drawPolygon(mark);
            painter.setBrush(Qt::NoBrush);
            break;
        }
        }
        painter.setPen(textPen);
        painter.drawText(QPointF(swatch.right() + gap / 3, at.y() + metrics.ascent()), entry.text);
    }
    painter.restore();
}

} // namespace

double GrowthChartShapes::yOf(double yen) const
{
    return plot.bottom() - (yen - low) / (high - low) * plot.height();
}

double GrowthChartShapes::xOf(double months) const
{
    return plot.left() + months / lastMonths * plot.width();
}

bool GrowthChartDrawsLife(const GrowthChartData& data)
{
    if (!data.Pins.empty())
        return true;
    if (!data.Conditions || data.Rows.empty())
        return false;
    return hasBands(data) || data.TodaysMoney || data.WithdrawalStartMonths || data.CurrentAge > 0 ||
        hasTaxablePart(data.Rows) ||
        std::any_of(data.Rows.begin(), data.Rows.end(), [](const LifeRow& r) { return r.Phase != LifePhase::Saving; });
}

GrowthChartShapes GrowthChartShapesOf(const QRectF& area, const QFontMetricsF& metrics, const GrowthChartData& data)
{
    return lifeLayoutOf(area, metrics, data).shapes;
}

void DrawGrowthChart(QPainter& painter, const QRectF& area, const GrowthChartData& data,
                     const GrowthChartColors& colors)
{
    if (GrowthChartDrawsLife(data))
        drawLife(painter, area, data, colors);
    else
        DrawGrowthChart(painter, area, barScheduleOf(data), colors);
}

int GrowthChartRowAt(const QRectF& area, const QFontMetricsF& metrics, double pixelsPerUnit,
                     const GrowthChartData& data, double x)
{
    if (!GrowthChartDrawsLife(data))
        return GrowthChartRowAt(area, metrics, pixelsPerUnit, barScheduleOf(data), x);
    const LifeLayout layout = lifeLayoutOf(area, metrics, data);
    const GrowthChartShapes& shapes = layout.shapes;
    if (layout.rows.empty() || x < shapes.plot.left() || x > shapes.plot.right())
        return -1;
    int best = -1;
    double nearest = 0;
    for (std::size_t i = 0; i < layout.rows.size(); ++i) {
        const double distance = std::fabs(shapes.xOf(static_cast<double>(layout.rows[i].Months)) - x);
        if (best < 0 || distance < nearest) {
            best = static_cast<int>(i);
            nearest = distance;
        }
    }
    return best;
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
