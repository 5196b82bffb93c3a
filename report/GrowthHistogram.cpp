// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GrowthHistogram.h"

#include "GrowthTexts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <numeric>

namespace kc::report {

std::optional<GrowthHistogramData> FinalBalanceHistogram(const RiskResult& risk, std::optional<std::int64_t> target,
                                                         std::optional<double> belowTarget)
{
    const RiskHistogram& h = risk.FinalBalances;
    if (risk.End != RiskEnd::Complete || h.Counts.empty() || h.Low.Beyond || h.High.Beyond || risk.Rows.empty() ||
        risk.Rows.back().Percentiles[2].Beyond)
        return std::nullopt;
    GrowthHistogramData data;
    data.Of = GrowthHistogramData::Kind::FinalBalance;
    data.Counts = h.Counts;
    data.Low = h.Low.Yen;
    data.High = h.High.Yen;
    data.Under = h.Under;
    data.Over = h.Over;
    data.Target = target;
    data.BelowTarget = belowTarget;
    data.Median = risk.Rows.back().Percentiles[2].Yen;
    data.TodaysMoney = risk.TodaysMoney;
    return data;
}

std::optional<GrowthHistogramData> RunOutHistogram(const RiskResult& risk)
{
    if (risk.End != RiskEnd::Complete || !risk.Withdrawals || risk.RunOut.ByYear.empty())
        return std::nullopt;
    GrowthHistogramData data;
    data.Of = GrowthHistogramData::Kind::RunOut;
    data.Counts = risk.RunOut.ByYear;
    data.Low = 1;
    data.High = static_cast<std::int64_t>(risk.RunOut.ByYear.size()) + 1;
    data.Over = risk.RunOut.Lasting;
    return data;
}

QString GrowthHistogramTitle(const GrowthHistogramData& data)
{
    if (data.Of == GrowthHistogramData::Kind::RunOut)
        return QStringLiteral("お金が尽きる年の分布（取り崩し何年目）");
    return data.TodaysMoney ? QStringLiteral("最後の残高の分布（今の価値）") : QStringLiteral("最後の残高の分布");
}

namespace {

int total(const GrowthHistogramData& data)
{
    return std::accumulate(data.Counts.begin(), data.Counts.end(), 0) + data.Under + data.Over;
}

QString percent(double p)
{
    return QStringLiteral("%1%").arg(QString::number(p, 'f', 1));
}

} // namespace

QString GrowthHistogramDescription(const GrowthHistogramData& data)
{
    const int paths = total(data);
    if (paths == 0)
        return {};
    if (data.Of == GrowthHistogramData::Kind::RunOut) {
        const int runOut = paths - data.Over;
        if (runOut == 0)
            return QStringLiteral("%1：どの試行でもお金は尽きません。").arg(GrowthHistogramTitle(data));
        const auto most = std::max_element(data.Counts.begin(), data.Counts.end());
        return QStringLiteral("%1：尽きるのは %2、最も多いのは取り崩し%3年目（%4）。")
            .arg(GrowthHistogramTitle(data), percent(100.0 * runOut / paths))
            .arg(static_cast<int>(most - data.Counts.begin()) + 1)
            .arg(percent(100.0 * *most / paths));
    }
    QString text = QStringLiteral("%1：中央値 %2、%3〜%4 に %5 の試行。")
                       .arg(GrowthHistogramTitle(data), YenText(data.Median), YenText(data.Low), YenText(data.High),
                            percent(100.0 * (paths - data.Under - data.Over) / paths));
    if (data.Target && data.BelowTarget)
        text += QStringLiteral("目標額 %1 を下回るのは %2。").arg(YenText(*data.Target), percent(*data.BelowTarget));
    return text;
}

void DrawGrowthHistogram(QPainter& painter, const QRectF& area, const GrowthHistogramData& data,
                         const GrowthChartColors& colors)
{
    painter.save();
    const QFontMetricsF metrics(painter.font());
    const double line = metrics.height();
    painter.setPen(colors.text);
    painter.drawText(QRectF(area.left(), area.top(), area.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     GrowthHistogramTitle(data));
    // Bars between the title and the axis's two texts.
    const QRectF plot(area.left(), area.top() + line * 1.2, area.width(), area.height() - line * 2.4);
    const int bins = static_cast<int>(data.Counts.size());
    const int most = bins > 0 ? *std::max_element(data.Counts.begin(), data.Counts.end()) : 0;
    if (bins > 0 && most > 0 && plot.height() > 0) {
        const double width = plot.width() / bins;
        painter.setPen(QPen(colors.ground, 0));
        painter.setBrush(colors.balance);
        for (int i = 0; i < bins; ++i) {
            const double h = plot.height() * data.Counts[static_cast<std::size_t>(i)] / most;
            painter.drawRect(QRectF(plot.left() + i * width, plot.bottom() - h, width, h));
        }
    }
    painter.setPen(QPen(colors.text, 0));
    painter.drawLine(QPointF(plot.left(), plot.bottom()), QPointF(plot.right(), plot.bottom()));
    const bool years = data.Of == GrowthHistogramData::Kind::RunOut;
    const QString low = years ? QStringLiteral("%1年目").arg(data.Low) : YenText(data.Low);
    const QString high = years ? QStringLiteral("%1年目").arg(data.High - 1) : YenText(data.High);
    const QRectF axis(plot.left(), plot.bottom() + line * 0.1, plot.width(), line);
    painter.drawText(axis, Qt::AlignLeft | Qt::AlignTop, low);
    painter.drawText(axis, Qt::AlignRight | Qt::AlignTop, high);
    // The target as a rule across the bars, named where it stands.
    if (!years && data.Target && data.High > data.Low && *data.Target >= data.Low && *data.Target <= data.High) {
        const double x = plot.left() +
            plot.width() * static_cast<double>(*data.Target - data.Low) / static_cast<double>(data.High - data.Low);
        painter.setPen(QPen(colors.median, std::max(1.0, line / 8), Qt::DashLine));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(colors.text);
        const QString name = QStringLiteral("目標額");
        const double w = metrics.horizontalAdvance(name);
        const double at = std::clamp(x - w / 2, plot.left(), plot.right() - w);
        painter.drawText(QRectF(at, area.top(), w, line), Qt::AlignRight | Qt::AlignVCenter, name);
    }
    painter.restore();
}

} // namespace kc::report
