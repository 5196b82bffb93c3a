// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GrowthModel.h"

#include "GrowthTexts.h"

namespace kc::forms {

GrowthModel::GrowthModel(const GrowthSchedule& schedule, QObject* parent)
    : QAbstractTableModel(parent), schedule_(schedule)
{
}

int GrowthModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(schedule_.Rows.size());
}

int GrowthModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : report::GrowthColumns;
}

QVariant GrowthModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return report::GrowthCellText(schedule_.Rows[static_cast<std::size_t>(index.row())], index.column());
    case Qt::AccessibleTextRole: return accessibleText(index.row(), index.column());
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    default: return {};
    }
}

// What a screen reader says for a cell: moving down the year column tells
// the year's three amounts, a value cell its year, head and amount.
QString GrowthModel::accessibleText(int row, int column) const
{
    const GrowthRow& r = schedule_.Rows[static_cast<std::size_t>(row)];
    const QString year = QStringLiteral("%1年目").arg(QString::fromStdString(YearsText(r.YearHalves)));
    const auto amount = [&r](int c) {
        return QStringLiteral("%1 %2円").arg(report::GrowthHead(c), report::GrowthCellText(r, c));
    };
    if (column == 0) {
        QStringList parts{year};
        for (int c = 1; c < report::GrowthColumns; ++c)
            parts << amount(c);
        return parts.join(QStringLiteral("、"));
    }
    return year + QStringLiteral("、") + amount(column);
}

QVariant GrowthModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return report::GrowthHead(section);
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

} // namespace kc::forms
