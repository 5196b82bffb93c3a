// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CalcError.h"
#include "RecordingSurface.h"
#include "SaveFile.h"

#include <QString>

#include <functional>
#include <optional>

class QPageLayout;
class QPrinter;
class QWidget;

namespace kc::report {

enum class PrintStatus {
    Printed,      // the queue holds the job, or the PDF file was written
    Cancelled,    // the user cancelled the print dialog or the page count; nothing printed
    NotStarted,   // the printer (or file) could not begin the job; nothing printed
    NotFinished,  // the job could not be finished (or sent whole, and was cancelled); nothing printed
    NotAccepting, // the queue refuses jobs; nothing printed
    NoAnswer,     // the print service did not answer in time
    Refused,      // the print service refused the job for another reason
    Busy,         // an earlier job is still being handed over; nothing sent
    PageTooSmall, // the page cannot hold the tables readably; nothing printed
    CalcFailed,   // a value of the tables could not be computed; error says which
    NotSaved,     // the PDF file chosen could not be written whole; save says why
    NotSpooled,   // the job's file for the queue could not be written whole; nothing sent
};

struct PrintOutcome {
    PrintStatus status = PrintStatus::Printed;
    std::optional<kc::CalcError> error; // for CalcFailed
    QString printer;                    // the queue or file concerned, where one was chosen
    QString serviceText;                // the print service's own words, for Refused
    QString misfit = {};                // for PageTooSmall: the text the paper cannot hold, if one
    QString paper = {};                 // for PageTooSmall: the paper's name
    // Only for NoAnswer: the page may already be in the queue (the
    // service stopped answering while it was being sent).
    bool maybeQueued = false;
    // Only for NotSaved and NotSpooled: what failed in writing the file.
    platform::SaveResult save{};
    // Only for Printed: the queue holds the job but the printer will not
    // print it now (stopped, or failing); why, in the printer's own words.
    bool waiting = false;
    QString printerState = {};
};

// Documents of more pages than this are printed only once the user agreed.
inline constexpr int PagesPrintedWithoutAsking = 10;

// Prints the three tables of CalcData on the default printer, on its own
// default paper, or on one the user picks in the print dialog when there is
// no default printer. Nothing half drawn is ever printed; the print service
// keeps one print waiting ServiceTimeout at most in all (plus CancelGrace
// to cancel a job it left half sent). The page is composed off the
// user-interface thread, windows painting meanwhile; a document of many
// pages is sent only once the user agreed to its page count. The caller
// tells the user about the outcome.
PrintOutcome PrintTablesOnDefaultPrinter(QWidget* parent);

// Draws a document in memory for a printer of `printer`'s size and measure;
// empty when it cannot fit the paper. May throw CalcError, or Misfit to say
// which text the paper cannot hold.
struct Misfit {
    QString text;
};
using Composer = std::function<std::optional<platform::RecordingSurface>(const platform::PrintSurface& printer)>;

// The same way to paper for any document: `title` names the job.
PrintOutcome PrintOnDefaultPrinter(QWidget* parent, const QString& title, const Composer& compose);

// Writes the document straight to the PDF file `path`, on paper of
// `layout`: the same drawing as printing, the file saved whole or not at all
// (NotSaved, with save saying why). Printed means the file is written.
PrintOutcome SavePdf(const QString& path, const QPageLayout& layout, const QString& title, const Composer& compose);

// For tests: while a hook is set, it stands in for the print dialog. It sets
// up `printer` as the user would and returns false for "cancel".
using PrintDialogHook = std::function<bool(QPrinter& printer)>;
void SetPrintDialogHook(PrintDialogHook hook);

} // namespace kc::report
