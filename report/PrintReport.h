// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The printed page of the three what-if tables.

#include "Module1.h"
#include "RecordingSurface.h"

#include <optional>

namespace kc::report {

// Draws the title band, the title and the three tables of `plan`, each under
// its heading, on `printer`, and ends the document. Computes every number
// afresh from the plan. A failure of the core throws CalcError before
// anything is drawn.
//
// A head or value keeps its layout place where it fits its cell from there;
// where one of a column does not, that column's texts end a little short of
// their cells' right rules, so that place values line up. Where one is wider
// than its cell, the heads' and values' font gets smaller, down to 6 points.
// A title or heading that would pass the page's right edge ends there.
void PrintTables(platform::PrintSurface& printer, const CalcDataType& plan);

// Whether a page drawn by PrintTables can go to paper as it stands: the
// blocks and rows have a positive height, every line and every text lies
// whole inside the page, no two texts overprint each other, no rule crosses
// a text and no text leaves its frame.
bool FitsOnPage(const platform::RecordingSurface& page);

// The page of `plan` for a printer of `printer`'s size and font, drawn in
// memory; empty when it does not fit the page, and then `misfit` (when
// given) holds the head, value or heading that even the smallest font
// cannot hold, or nothing when the page is too small as a whole. Throws
// CalcError as PrintTables does.
std::optional<platform::RecordingSurface> ComposePage(const platform::PrintSurface& printer, const CalcDataType& plan,
                                                      QString* misfit = nullptr);

} // namespace kc::report
