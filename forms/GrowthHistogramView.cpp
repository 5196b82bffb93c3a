// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GrowthHistogramView.h"

#include <QPainter>

namespace kc::forms {

GrowthHistogramView::GrowthHistogramView(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    hide();
}

QSize GrowthHistogramView::sizeHint() const
{
    return {320, fontMetrics().height() * 8};
}

void GrowthHistogramView::setHistogram(std::optional<report::GrowthHistogramData> data)
{
    data_ = std::move(data);
    // A name and description that follow the figures drawn.
    setAccessibleName(data_ ? report::GrowthHistogramTitle(*data_) : QString());
    setAccessibleDescription(data_ ? report::GrowthHistogramDescription(*data_) : QString());
    setToolTip(accessibleDescription());
    setVisible(data_.has_value());
    update();
}

void GrowthHistogramView::paintEvent(QPaintEvent*)
{
    if (!data_)
        return;
    QPainter painter(this);
    const report::GrowthChartColors colors = report::GrowthChartColorsFor(palette());
    painter.fillRect(rect(), colors.ground);
    painter.setFont(font());
    report::DrawGrowthHistogram(painter, QRectF(rect()).adjusted(4, 2, -4, -2), *data_, colors);
}

} // namespace kc::forms
