// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The year table of a growth schedule as a model: one row per year, the
// texts formed when a view asks for them, so that 80000 rows open at once.

#include "Growth.h"

#include <QAbstractTableModel>

namespace kc::forms {

class GrowthModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { YearColumn, PrincipalColumn, GainsColumn, BalanceColumn, ColumnCount };

    explicit GrowthModel(const GrowthSchedule& schedule, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The shown text of a cell: amounts with thousands separators.
    QString text(int row, int column) const;
    // The plain value of a cell, as copies and files carry it: "1552823", "2.5".
    QString plainText(int row, int column) const;
    static QString head(int column);

    // The longest text a column can show, as a pattern for measuring it:
    // each digit is `digit`, so that the widest digit of a font gives the width.
    QString widestPattern(int column, QChar digit) const;

    const GrowthSchedule& schedule() const { return schedule_; }

private:
    GrowthSchedule schedule_;
};

} // namespace kc::forms
