#pragma once

// The printed page of the three what-if tables.

#include "Module1.h"

namespace kc::platform {
class PrintSurface;
class RecordingSurface;
} // namespace kc::platform

namespace kc::report {

// Draws the title band, the title and the three tables of `plan`, each under
// its heading, on `printer`, and ends the document. Computes every number
// afresh from the plan. A failure of the core at a cell throws CalcError and
// leaves the page as far as it was drawn.
void PrintTables(platform::PrintSurface& printer, const CalcDataType& plan);
// The same for the process-wide record.
void PrintTables(platform::PrintSurface& printer);

// Whether a page drawn by PrintTables fits its paper: the blocks and rows
// have a positive height and nothing reaches below the bottom of the page.
bool FitsOnPage(const platform::RecordingSurface& page);

} // namespace kc::report
