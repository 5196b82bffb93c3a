// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The year table of a growth schedule as a model: one row per year, the
// texts (report/GrowthTexts) formed when a view asks for them, so that
// 80000 rows open at once. With conditions, the rows of the plan's whole
// life and the columns each condition adds.

#include "Growth.h"
#include "GrowthWords.h"
#include "Lifecycle.h"
#include "Risk.h"

#include <QAbstractTableModel>

#include <optional>
#include <unordered_map>

namespace kc::forms {

// What the table shows with conditions in force.
struct GrowthTable {
    Lifecycle Life;
    std::vector<words::Column> Columns;
    // Risk figures by row, in the money the rows are in; absent for a row
    // the simulation does not reach, or while it runs.
    struct RiskCells {
        std::array<RiskAmount, 6> Amounts; // the percentiles, then the mean
    };
    std::vector<std::optional<RiskCells>> Risk;
    bool RiskPending = false;
};

class GrowthModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit GrowthModel(const GrowthSchedule& schedule, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const GrowthSchedule& schedule() const { return schedule_; }

    // Shows the table of conditions in force; without one, the schedule as always.
    void SetTable(std::optional<GrowthTable> table);
    const std::optional<GrowthTable>& table() const { return table_; }

    // A column's head on one line, and a cell as copies and files carry it.
    QString PlainHead(int column) const;
    QString PlainText(int row, int column) const;
    // The texts that may be the widest of a column, every digit written as
    // `digit`: measured in a font, the widest holds every text of the column.
    QStringList WidestTexts(int column, QChar digit) const;

    // A pinned plan's balance beside the view's own: its head, and its
    // balance (in the money the rows are in) at each time from the start, in
    // months; a row the plan does not reach stays empty.
    struct PinColumn {
        QString Head;
        std::unordered_map<std::int64_t, std::int64_t> BalanceByMonths;
    };
    void SetPinColumns(QList<PinColumn> pins);
    int PinColumnCount() const { return static_cast<int>(pins_.size()); }

private:
    QString accessibleText(int row, int column) const;
    QString yearSaid(int row) const;
    int baseColumns() const;
    std::int64_t rowMonths(int row) const;
    QString pinText(int row, int pin, bool plain) const;
    QList<PinColumn> pins_;
    QString cellText(int row, int column, bool plain) const;
    // The amount of a cell of the table, or none (pending, or no risk row).
    std::optional<RiskAmount> amount(int row, words::Column column) const;

    GrowthSchedule schedule_;
    std::optional<GrowthTable> table_;
};

// The risk figures of a simulation placed on the rows of `life`, turned into
// today's money where the rows are.
std::vector<std::optional<GrowthTable::RiskCells>> RiskCellsFor(const Lifecycle& life, const RiskResult& risk);

} // namespace kc::forms
