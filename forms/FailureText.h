// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The words the user reads when something fails, and the messages that
// carry them. The core and the report only name their failures.

#include "CalcError.h"
#include "PrintJob.h"
#include "SaveFile.h"

#include <QString>

class QWidget;

namespace kc::forms {

// Title of every message about a failed calculation.
QString CalcErrorTitle();
// Title of a message about a printer or page that failed.
QString PrintErrorTitle();

// What went wrong, naming the quantity of the box that caused it, if any.
QString FailureText(const CalcError& error);

// The text of a print outcome; empty for Printed and Cancelled, which need no message.
// `document` names what was printed in the words.
QString PrintOutcomeText(const report::PrintOutcome& outcome, const QString& document = QStringLiteral("一覧表"));

// Title of a message about a file that could not be saved.
QString SaveErrorTitle();

// What a file was being used for when the system refused.
enum class FileUse { Reading, Writing };

// A system error (errno) in the user's words where it has a common cause,
// the system's own words after it in brackets: 「書き込みの権限がありません
// （Permission denied）」; the system's words alone for any other error.
QString SystemErrorText(int error, FileUse use = FileUse::Writing);

// Which step of a save failed and why, in one sentence without a full stop:
// 「ファイルを最後まで書き込めませんでした：ディスクの空き容量が足りません
// （No space left on device）」.
QString SaveFailureReason(const platform::SaveResult& result);

// What failed in a save and where, in the user's words: the file, the step
// that failed, the system's reason, and that the old file is untouched (or,
// where only the folder's sync failed, that the file is saved but a crash
// could still lose it).
QString SaveFailureText(const platform::SaveResult& result);

// The input-error message: a box of the selected row is empty.
void ShowInputError(QWidget* parent);

// A calculation failed.
void ShowCalcError(QWidget* parent, const CalcError& error);

// The tables of the table window could not be computed.
void ShowTablesError(QWidget* parent, const CalcError& error);

// A file could not be saved; nothing for a save that succeeded.
void ShowSaveError(QWidget* parent, const platform::SaveResult& result);

// For a job that waits in a queue whose printer cannot print now: that it
// waits and why, in the printer's own words; empty otherwise.
QString PrintWaitingText(const report::PrintOutcome& outcome, const QString& document = QStringLiteral("一覧表"));

// Tells the user about a print job that waits in its queue (an information)
// or did not print (a warning); nothing for Printed and Cancelled.
void ShowPrintOutcome(QWidget* parent, const report::PrintOutcome& outcome,
                      const QString& document = QStringLiteral("一覧表"));

} // namespace kc::forms
