// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GrowthModel.h"

#include "Numbers.h"

namespace kc::forms {

namespace {

std::int64_t valueOf(const GrowthRow& row, int column)
{
    switch (column) {
    case GrowthModel::PrincipalColumn: return row.Principal;
    case GrowthModel::GainsColumn: return row.Gains;
    case GrowthModel::BalanceColumn: return row.Balance;
    default: return row.YearHalves;
    }
}

} // namespace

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
    return parent.isValid() ? 0 : ColumnCount;
}

QString GrowthModel::plainText(int row, int column) const
{
    const GrowthRow& r = schedule_.Rows[static_cast<std::size_t>(row)];
    if (column == YearColumn)
        return QString::fromStdString(YearsText(r.YearHalves));
    return QString::number(valueOf(r, column));
}

QString GrowthModel::text(int row, int column) const
{
    if (column == YearColumn)
        return plainText(row, column);
    return QString::fromStdString(
        GroupDigits(IntegerText(valueOf(schedule_.Rows[static_cast<std::size_t>(row)], column))));
}

QVariant GrowthModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return text(index.row(), index.column());
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    default: return {};
    }
}

QString GrowthModel::head(int column)
{
    switch (column) {
    case YearColumn: return QStringLiteral("年");
    case PrincipalColumn: return QStringLiteral("積立元本");
    case GainsColumn: return QStringLiteral("運用収益");
    case BalanceColumn: return QStringLiteral("残高");
    default: return {};
    }
}

QVariant GrowthModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return head(section);
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return {};
}

QString GrowthModel::widestPattern(int column, QChar digit) const
{
    // The longest text has the most digits, and a sign if any value is negative.
    int digits = 1;
    bool negative = false;
    bool half = false;
    for (const GrowthRow& row : schedule_.Rows) {
        const std::int64_t value = valueOf(row, column);
        negative = negative || value < 0;
        half = half || (column == YearColumn && value % 2 != 0);
        std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        if (column == YearColumn)
            magnitude /= 2;
        int count = 1;
        while (magnitude >= 10) {
            magnitude /= 10;
            ++count;
        }
        digits = std::max(digits, count);
    }
    std::string plain = negative ? "-" : "";
    plain.append(static_cast<std::size_t>(digits), '0');
    if (half)
        plain += ".5";
    QString pattern = column == YearColumn ? QString::fromStdString(plain) : QString::fromStdString(GroupDigits(plain));
    pattern.replace(QLatin1Char('0'), digit);
    if (half)
        pattern.replace(pattern.size() - 1, 1, digit);
    return pattern;
}

} // namespace kc::forms
