// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The growth chart on screen: draws through the report's chart function, so
// that screen and page never differ, and tells a year's figures on hover.

#include "Growth.h"
#include "GrowthChart.h"

#include <QWidget>

namespace kc::forms {

class GrowthChartView : public QWidget {
    Q_OBJECT

public:
    // `schedule` must outlive the view.
    GrowthChartView(const GrowthSchedule& schedule, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // The rectangle the chart is drawn into.
    QRectF chartArea() const;
    // The row whose bar stands at `x`, or -1.
    int rowAt(double x) const;
    // The text of the hover tip for a row.
    QString tipText(int row) const;

    // The rows, bands and phases of the plan's life; the drawing takes the
    // schedule until it draws them.
    void setChartData(report::GrowthChartData data);
    const report::GrowthChartData& chartData() const { return data_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    const GrowthSchedule& schedule_;
    report::GrowthChartData data_;
    QString description_; // of the bars, kept while lines are shown
};

} // namespace kc::forms
