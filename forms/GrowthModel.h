// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The year table of a growth schedule as a model: one row per year, the
// texts (report/GrowthTexts) formed when a view asks for them, so that
// 80000 rows open at once.

#include "Growth.h"

#include <QAbstractTableModel>

namespace kc::forms {

class GrowthModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit GrowthModel(const GrowthSchedule& schedule, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const GrowthSchedule& schedule() const { return schedule_; }

private:
    QString accessibleText(int row, int column) const;

    GrowthSchedule schedule_;
};

} // namespace kc::forms
