// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GrowthModel.h"

#include "GrowthTexts.h"
#include "Numbers.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace kc::forms {

using words::Column;
using namespace Qt::StringLiterals;

namespace {

QString grouped(std::int64_t amount)
{
    return QString::fromStdString(GroupDigits(IntegerText(amount)));
}

int riskIndex(Column column)
{
    switch (column) {
    case Column::Percentile5: return 0;
    case Column::Percentile25: return 1;
    case Column::Median: return 2;
    case Column::Percentile75: return 3;
    case Column::Percentile95: return 4;
    case Column::Mean: return 5;
    default: return -1;
    }
}

std::int64_t lifeValue(const LifeRow& row, Column column)
{
    switch (column) {
    case Column::Principal: return row.Principal;
    case Column::Gains: return row.Gains;
    case Column::Balance: return row.Balance;
    case Column::Withdrawn: return row.Withdrawn;
    case Column::Tax: return row.Tax;
    case Column::Received: return row.Received;
    case Column::AfterTax: return row.AfterTax;
    case Column::TodayValue: return row.TodayValue;
    case Column::Income: return row.Income;
    case Column::Events: return row.Events;
    case Column::Shortfall: return row.Shortfall;
    case Column::NisaBalance: return row.NisaBalance;
    case Column::TaxableBalance: return row.TaxableBalance;
    case Column::NotFitted: return row.NotFitted;
    default: return row.Months;
    }
}

} // namespace

std::vector<std::optional<GrowthTable::RiskCells>> RiskCellsFor(const Lifecycle& life, const RiskResult& risk)
{
    std::unordered_map<std::int64_t, const RiskRow*> byMonths;
    for (const RiskRow& row : risk.Rows)
        byMonths.emplace(row.Months, &row);
    // Paths simulated with the life's conditions are in the rows' money already.
    const bool today = !risk.TodaysMoney && life.Conditions.TodaysMoney && life.Conditions.InflationPercent != 0;
    std::vector<std::optional<GrowthTable::RiskCells>> cells(life.Rows.size());
    for (std::size_t i = 0; i < life.Rows.size(); ++i) {
        const auto found = byMonths.find(life.Rows[i].Months);
        if (found == byMonths.end())
            continue;
        GrowthTable::RiskCells row;
        for (std::size_t k = 0; k < 5; ++k)
            row.Amounts[k] = found->second->Percentiles[k];
        row.Amounts[5] = found->second->Mean;
        if (today)
            for (RiskAmount& amount : row.Amounts) {
                if (amount.Beyond)
                    continue;
                // As the rows are deflated; falling prices may take an amount past 64 bits.
                const std::optional<std::int64_t> real =
                    InTodaysMoney(amount.Yen, life.Rows[i].Months, life.Conditions.InflationPercent);
                amount = real ? RiskAmount{*real, false} : RiskAmount{0, true};
            }
        cells[i] = row;
    }
    return cells;
}

GrowthModel::GrowthModel(const GrowthSchedule& schedule, QObject* parent)
    : QAbstractTableModel(parent), schedule_(schedule)
{
}

void GrowthModel::SetTable(std::optional<GrowthTable> table)
{
    beginResetModel();
    table_ = std::move(table);
    endResetModel();
}

void GrowthModel::SetPinColumns(QList<PinColumn> pins)
{
    beginResetModel();
    pins_ = std::move(pins);
    endResetModel();
}

int GrowthModel::baseColumns() const
{
    return table_ ? static_cast<int>(table_->Columns.size()) : report::GrowthColumns;
}

std::int64_t GrowthModel::rowMonths(int row) const
{
    const auto r = static_cast<std::size_t>(row);
    return table_ ? table_->Life.Rows[r].Months : schedule_.Rows[r].YearHalves * 6;
}

QString GrowthModel::pinText(int row, int pin, bool plain) const
{
    const auto& balances = pins_[pin].BalanceByMonths;
    const auto found = balances.find(rowMonths(row));
    if (found == balances.end())
        return plain ? QString() : u"―"_s;
    return plain ? QString::number(found->second) : grouped(found->second);
}

int GrowthModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return static_cast<int>(table_ ? table_->Life.Rows.size() : schedule_.Rows.size());
}

int GrowthModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return baseColumns() + static_cast<int>(pins_.size());
}

std::optional<RiskAmount> GrowthModel::amount(int row, Column column) const
{
    const int k = riskIndex(column);
    if (k < 0)
        return RiskAmount{lifeValue(table_->Life.Rows[static_cast<std::size_t>(row)], column), false};
    if (table_->RiskPending || static_cast<std::size_t>(row) >= table_->Risk.size())
        return std::nullopt;
    const auto& cells = table_->Risk[static_cast<std::size_t>(row)];
    if (!cells)
        return std::nullopt;
    return cells->Amounts[static_cast<std::size_t>(k)];
}

QString GrowthModel::cellText(int row, int column, bool plain) const
{
    if (column >= baseColumns())
        return pinText(row, column - baseColumns(), plain);
    if (!table_) {
        const GrowthRow& r = schedule_.Rows[static_cast<std::size_t>(row)];
        return plain ? report::GrowthPlainText(r, column) : report::GrowthCellText(r, column);
    }
    const Column kind = table_->Columns[static_cast<std::size_t>(column)];
    if (kind == Column::Year)
        return words::MonthsText(table_->Life.Rows[static_cast<std::size_t>(row)].Months);
    if (kind == Column::Age) {
        const int age = AgeAt(table_->Life.Conditions, table_->Life.Rows[static_cast<std::size_t>(row)].Months);
        return plain ? QString::number(age) : words::AgeText(age);
    }
    const std::optional<RiskAmount> value = amount(row, kind);
    if (!value)
        return table_->RiskPending ? words::PendingText() : QString();
    if (value->Beyond)
        return words::BeyondText();
    return plain ? QString::number(value->Yen) : grouped(value->Yen);
}

QVariant GrowthModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole: return cellText(index.row(), index.column(), false);
    case Qt::AccessibleTextRole: return accessibleText(index.row(), index.column());
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    default: return {};
    }
}

// What a screen reader says for a cell: its own content once, with its unit.
// The year is the row's head and the amount's name the column's head, which
// readers say as they move; a cell that repeated them (or a year cell with
// the row's amounts) would be heard twice when a reader reads the row.
QString GrowthModel::accessibleText(int row, int column) const
{
    if (column == 0)
        return yearSaid(row);
    const QString text = cellText(row, column, false);
    if (text.isEmpty())
        return words::NoFigure();
    if (text == words::PendingText())
        return words::Computing();
    if (text.back().isDigit())
        return text + QStringLiteral("円");
    return text;
}

QString GrowthModel::yearSaid(int row) const
{
    const std::int64_t months = rowMonths(row);
    if (table_ && table_->Life.Conditions.CurrentAge > 0)
        return words::MonthsAgeSaid(months, AgeAt(table_->Life.Conditions, months));
    return words::MonthsText(months) + (months % 6 == 0 ? QStringLiteral("年目") : QStringLiteral("目"));
}

QVariant GrowthModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) &&
        section >= baseColumns() && section < columnCount())
        return pins_[section - baseColumns()].Head;
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        // The schedule's columns, headed as a table's are.
        if (!table_) {
            static constexpr Column schedule[] = {Column::Year, Column::Principal, Column::Gains, Column::Balance};
            return section >= 0 && section < 4 ? words::ColumnHead(schedule[section], false) : QString();
        }
        if (section < 0 || section >= columnCount())
            return {};
        return words::ColumnHead(table_->Columns[static_cast<std::size_t>(section)],
                                 table_->Life.Conditions.TodaysMoney);
    }
    if (orientation == Qt::Horizontal && role == Qt::AccessibleTextRole && table_)
        return PlainHead(section);
    if (orientation == Qt::Vertical && role == Qt::AccessibleTextRole && section >= 0 && section < rowCount())
        return yearSaid(section);
    // The year heads each row, so that it stays in sight when the table
    // scrolls sideways.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole && section >= 0 && section < rowCount()) {
        // With an age, every year reads also as an age: 「10（45歳）」.
        if (table_ && table_->Life.Conditions.CurrentAge > 0) {
            const std::int64_t months = rowMonths(section);
            return words::MonthsAgeText(months, AgeAt(table_->Life.Conditions, months));
        }
        return cellText(section, 0, false);
    }
    return {};
}

QString GrowthModel::PlainHead(int column) const
{
    if (column >= baseColumns())
        return pins_[column - baseColumns()].Head;
    if (!table_)
        return report::GrowthHead(column);
    return words::PlainColumnHead(table_->Columns[static_cast<std::size_t>(column)],
                                  table_->Life.Conditions.TodaysMoney);
}

QString GrowthModel::PlainText(int row, int column) const
{
    return cellText(row, column, true);
}

QStringList GrowthModel::WidestTexts(int column, QChar digit) const
{
    if (column >= baseColumns()) {
        std::int64_t widest = 0;
        for (const auto& [months, yen] : pins_[column - baseColumns()].BalanceByMonths)
            if (grouped(yen).size() > grouped(widest).size())
                widest = yen;
        QString pattern = grouped(widest);
        for (QChar& c : pattern)
            if (c.isDigit())
                c = digit;
        return {pattern, u"―"_s};
    }
    if (!table_)
        return {report::GrowthWidestText(schedule_, column, digit)};
    const Column kind = table_->Columns[static_cast<std::size_t>(column)];
    if (kind == Column::Age)
        return {words::AgeText(888).replace(QRegularExpression(u"\\d"_s), digit)};
    if (kind == Column::Year) {
        QStringList texts;
        if (!table_->Life.Rows.empty())
            texts << words::MonthsText(table_->Life.Rows.back().Months).replace(QRegularExpression(u"\\d"_s), digit);
        return texts;
    }
    // The most digits, and a sign where a value is negative.
    std::uint64_t largest = 0;
    bool negative = false;
    for (int r = 0; r < rowCount(); ++r) {
        const std::optional<RiskAmount> value = amount(r, kind);
        if (!value || value->Beyond)
            continue;
        negative = negative || value->Yen < 0;
        const std::uint64_t magnitude =
            value->Yen < 0 ? 0 - static_cast<std::uint64_t>(value->Yen) : static_cast<std::uint64_t>(value->Yen);
        largest = std::max(largest, magnitude);
    }
    int digits = 1;
    for (std::uint64_t m = largest; m >= 10; m /= 10)
        ++digits;
    std::string plain = negative ? "-" : "";
    plain.append(static_cast<std::size_t>(digits), '0');
    QString pattern = QString::fromStdString(GroupDigits(plain));
    pattern.replace(QLatin1Char('0'), digit);
    return {pattern, words::BeyondText(), words::PendingText()};
}

} // namespace kc::forms
