// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GrowthTexts.h"

#include "Numbers.h"

#include <algorithm>

namespace kc::report {

namespace {

// The enumerators' order gives each column its index, 0 to 3, which every function here takes as
// `column`.
enum Column { YearColumn, PrincipalColumn, GainsColumn, BalanceColumn };

// Any column other than the three amounts, including an index out of range, reads the row's
// YearHalves.
std::int64_t valueOf(const GrowthRow& row, int column)
{
    switch (column) {
    case PrincipalColumn: return row.Principal;
    case GainsColumn: return row.Gains;
    case BalanceColumn: return row.Balance;
    default: return row.YearHalves;
    }
}

QString grouped(std::int64_t amount)
{
    return QString::fromStdString(GroupDigits(IntegerText(amount)));
}

} // namespace

QString GrowthHead(int column)
{
    switch (column) {
    case YearColumn: return QStringLiteral("年");
    case PrincipalColumn: return QStringLiteral("積立元本");
    case GainsColumn: return QStringLiteral("運用収益");
    case BalanceColumn: return QStringLiteral("残高");
    default: return {};
    }
}

QString GrowthHead(int column, const GrowthSchedule& schedule)
{
    // One negative year anywhere renames the gains head; FiguresOf instead looks only at the last
    // row.
    const bool losses =
        std::any_of(schedule.Rows.begin(), schedule.Rows.end(), [](const GrowthRow& row) { return row.Gains < 0; });
    return column == GainsColumn && losses ? QStringLiteral("運用損益") : GrowthHead(column);
}

QString GrowthCellText(const GrowthRow& row, int column)
{
    return column == YearColumn ? YearText(row.YearHalves) : grouped(valueOf(row, column));
}

QString GrowthPlainText(const GrowthRow& row, int column)
{
    return column == YearColumn ? YearText(row.YearHalves) : QString::number(valueOf(row, column));
}

QString GrowthWidestText(const GrowthSchedule& schedule, int column, QChar digit)
{
    // The longest text has the most digits, and a sign if any value is negative.
    int digits = 1;
    bool negative = false;
    bool half = false;
    for (const GrowthRow& row : schedule.Rows) {
        const std::int64_t value = valueOf(row, column);
        negative = negative || value < 0;
        half = half || (column == YearColumn && value % 2 != 0);
        // Negating through unsigned keeps the lowest int64 value from overflowing.
        std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        // Year values are half years, so 5 becomes 2 whole years: one digit, and `half` adds ".0",
        // giving "8.0" with digit '8'.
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
        plain += ".0";
    // Only amounts get thousands separators: seven digits "0000000" become "0,000,000" before each
    // 0 turns into `digit`.
    QString pattern = QString::fromStdString(column == YearColumn ? plain : GroupDigits(plain));
    pattern.replace(QLatin1Char('0'), digit);
    return pattern;
}

QChar WidestDigit(const std::function<double(const QString&)>& width)
{
    QChar widest = QLatin1Char('0');
    // The comparison is strict, so on a tie the lower digit stays; `width` is called twice per
    // digit.
    for (char d = '1'; d <= '9'; ++d)
        if (width(QString(QLatin1Char(d))) > width(QString(widest)))
            widest = QLatin1Char(d);
    return widest;
}

QString YenText(std::int64_t amount)
{
    return grouped(amount) + QStringLiteral("円");
}

GrowthFigures FiguresOf(const GrowthSchedule& schedule)
{
    GrowthFigures figures;
    // An empty schedule counts as complete, so Rows.back() in the third head is reached only when
    // there is a row.
    const bool complete = schedule.End == GrowthEnd::Complete || schedule.Rows.empty();
    const bool losing = !schedule.Rows.empty() && schedule.Rows.back().Gains < 0;
    figures.heads = {QStringLiteral("積立元本"), losing ? QStringLiteral("運用損益") : QStringLiteral("運用収益"),
                     complete ? QStringLiteral("最終金額")
                              : QStringLiteral("%1年目の残高").arg(YearText(schedule.Rows.back().YearHalves))};
    // The dashes stay only when there are no rows; otherwise the last row's totals replace them.
    figures.values = {QStringLiteral("―"), QStringLiteral("―"), QStringLiteral("―")};
    if (!schedule.Rows.empty()) {
        const GrowthRow& last = schedule.Rows.back();
        figures.values = {YenText(last.Principal), YenText(last.Gains), YenText(last.Balance)};
    }
    return figures;
}

QString YearText(std::int64_t yearHalves)
{
    // Whole and half years are written by YearsText, e.g. 20 half years as "10" and 5 as "2.5".
    return QString::fromStdString(YearsText(yearHalves));
}

} // namespace kc::report
