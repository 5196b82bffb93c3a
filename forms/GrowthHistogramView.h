// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A distribution of the simulated paths on screen: drawn by the report's
// histogram function, so that screen and page never differ; a screen
// reader hears its title and its shape in words.

#include "GrowthHistogram.h"

#include <QWidget>

#include <optional>

namespace kc::forms {

class GrowthHistogramView : public QWidget {
    Q_OBJECT

public:
    explicit GrowthHistogramView(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // Shows `data`; none hides the view.
    void setHistogram(std::optional<report::GrowthHistogramData> data);
    const std::optional<report::GrowthHistogramData>& histogram() const { return data_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<report::GrowthHistogramData> data_;
};

} // namespace kc::forms
