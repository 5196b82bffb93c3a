// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The printed page of the three what-if tables.

#include "Module1.h"
#include "RecordingSurface.h"

#include <optional>

namespace kc::report {

// Where the texts of the page stand: at the layout's positions, or moved the
// least that keeps each whole and clear of the others: in each row, from the
// right, a cell that would pass the last column's line or run into its right
// neighbour ends a little short of it; a column head that would pass its
// column's right line ends there (not left of its column); the title ends
// at the page's right edge if it would pass it.
enum class TextPlacement { AsLaidOut, KeptWhole };

// Draws the title band, the title and the three tables of `plan`, each under
// its heading, on `printer`, and ends the document. Computes every number
// afresh from the plan. A failure of the core throws CalcError before
// anything is drawn.
void PrintTables(platform::PrintSurface& printer, const CalcDataType& plan,
                 TextPlacement placement = TextPlacement::AsLaidOut);
// The same for the process-wide record.
void PrintTables(platform::PrintSurface& printer);

// Whether a page drawn by PrintTables can go to paper as it stands: the
// blocks and rows have a positive height, every line and every text lies
// whole inside the page, and no two texts overprint each other.
bool FitsOnPage(const platform::RecordingSurface& page);

// The page of `plan` for a printer of `printer`'s size and font, drawn in
// memory: as laid out when that fits, else with its texts kept whole; empty
// when neither fits the page. Throws CalcError as PrintTables does.
std::optional<platform::RecordingSurface> ComposePage(const platform::PrintSurface& printer, const CalcDataType& plan);

} // namespace kc::report
