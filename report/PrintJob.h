#pragma once

class QWidget;

namespace kc::report {

// Prints the three tables of CalcData on the default printer (or one the
// user picks when there is none). Reports every outcome but success to the
// user with a message; `parent` owns the dialogs.
void PrintTablesOnDefaultPrinter(QWidget* parent);

} // namespace kc::report
