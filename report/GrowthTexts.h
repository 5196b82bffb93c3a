// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The texts of the growth view that the window and its printed pages share:
// the year table's heads and cells, amounts in yen and the three figures.

#include "Growth.h"

#include <QString>

#include <array>
#include <functional>

namespace kc::report {

// The year table's columns: 年, 積立元本, 運用収益, 残高.
inline constexpr int GrowthColumns = 4;

QString GrowthHead(int column);
// The same for the table of `schedule`: its gains column reads 運用損益 when
// some year's gains are below zero.
QString GrowthHead(int column, const GrowthSchedule& schedule);

// A cell as shown (amounts with thousands separators: "1,552,823") and as
// copies and files carry it (plain: "1552823"); the year reads "10", "2.5".
QString GrowthCellText(const GrowthRow& row, int column);
QString GrowthPlainText(const GrowthRow& row, int column);

// The longest shown text of `column` over `schedule`, every digit written as
// `digit`: measured with a font's widest digit it holds every text of the column.
QString GrowthWidestText(const GrowthSchedule& schedule, int column, QChar digit);

// The digit that `width` finds widest.
QChar WidestDigit(const std::function<double(const QString&)>& width);

// Whole yen with thousands separators and 円: "1,552,823円".
QString YenText(std::int64_t amount);

// A time in half years as the year table writes it: "10", "2.5".
QString YearText(std::int64_t yearHalves);

// The three headline figures of a schedule: their heads (the second is
// 「運用損益」 when the gains end below zero, the last 「N年目の残高」 when the
// schedule ends early) and their values (「―」
// when it has no row).
struct GrowthFigures {
    std::array<QString, 3> heads;
    std::array<QString, 3> values;
};
GrowthFigures FiguresOf(const GrowthSchedule& schedule);

} // namespace kc::report
