// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The three what-if tables of the final amount.

#include "Module1.h"

#include <array>
#include <string>
#include <variant>

namespace kc {

// A head keeps the type it was computed in: years are singles, installments
// and rates (in percent) are doubles. The type chooses the text form.
using Head = std::variant<Single, double>;

std::string HeadText(const Head& head);

struct HyouTable {
    std::array<Head, 5> RowHead{};               // rows 1..5, top to bottom (vertical axis)
    std::array<Head, 5> ColHead{};               // columns 1..5, left to right (horizontal axis)
    std::array<std::array<double, 5>, 5> Cell{}; // Cell[r - 1][c - 1], whole yen
    std::string FixedText;                       // the quantity held fixed and its value
    std::string AxisText;                        // two lines joined by a lone CR
};

// The tables of `plan`, indexed by WhatIfTable.
std::array<HyouTable, 3> BuildTables(const CalcDataType& plan);

} // namespace kc
