#pragma once

#include "CalcError.h"

#include <QString>

#include <functional>
#include <optional>

class QPrinter;
class QWidget;

namespace kc::report {

enum class PrintStatus {
    Printed,      // the page went to the printer
    Cancelled,    // the user cancelled the print dialog; nothing printed
    PrinterError, // the printer could not start or finish the job; detail says what
    PageTooSmall, // the layout does not fit the page; nothing printed
    CalcFailed,   // a value of the tables could not be computed; error says which
};

struct PrintOutcome {
    PrintStatus status = PrintStatus::Printed;
    std::optional<kc::CalcError> error;
    QString detail;
};

// Prints the three tables of CalcData on the default printer, or on one the
// user picks in the print dialog when there is no default printer. Nothing
// half drawn is ever printed. The caller tells the user about the outcome.
PrintOutcome PrintTablesOnDefaultPrinter(QWidget* parent);

// For tests: while a hook is set, it stands in for the print dialog. It sets
// up `printer` as the user would and returns false for "cancel".
using PrintDialogHook = std::function<bool(QPrinter& printer)>;
void SetPrintDialogHook(PrintDialogHook hook);

} // namespace kc::report
