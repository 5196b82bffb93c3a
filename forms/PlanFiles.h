// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Plan files on the desktop: reading one from disk, saving one, the plan
// kept after every calculation, the list of recent files, and the words the
// user reads when a file cannot be opened or saved.

#include "planfile/PlanDocument.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace kc::forms {

// What reading a plan file from disk gave: the document, or the reason in
// the user's words.
struct PlanFileRead {
    std::optional<planfile::PlanDocument> Document;
    QString Problem; // empty when read
};

// Reads only a regular file: a named pipe, a device or a socket is refused
// without waiting for anything to be written to it.
PlanFileRead ReadPlanFile(const QString& path);

// Writes the plan through the program's save path: the old file stays whole
// unless the new one is whole. A plan with a value that would not open
// again (conditions out of their range) is not written at all. Returns the
// whole message in the user's words, naming the file, or an empty text when
// saved. `written` (where given) says whether the file now holds the plan,
// which it may with a message (its folder could not be synced).
QString SavePlanFile(const QString& path, const planfile::PlanDocument& document, bool* written = nullptr);

// The words of a refused file: what is wrong and, by its JSON path and its
// name in the windows, which field.
QString PlanErrorText(const planfile::PlanError& error);

// Messages through the program's message box. A save's problem from
// SavePlanFile already names the file; `path` is named where it does not.
void ShowPlanOpenError(QWidget* parent, const QString& path, const QString& problem);
void ShowPlanSaveError(QWidget* parent, const QString& path, const QString& problem);

// Where every successful calculation keeps its plan (前回の計画), in the
// program's data folder.
QString LastPlanPath();
// Keeps `document` there. Returns why it could not, in the user's words, or
// an empty text. A failure never gets in the way of the calculation that
// asked; it is logged, the older plan there is removed (or, where it cannot
// be, marked) so that it is never offered as the last one, and the reason
// is kept for LastPlanProblem.
QString KeepLastPlan(const planfile::PlanDocument& document);
// Why the last calculation's plan could not be kept, or an empty text when
// it was (or none was asked for yet).
QString LastPlanProblem();
// For tests: forgets a failure to keep the last plan.
void ForgetLastPlanProblem();

// The plan files opened or saved lately, newest first, as absolute paths.
inline constexpr int MaxRecentPlans = 6;
QStringList RecentPlans();
void RememberRecentPlan(const QString& path);
void ForgetRecentPlan(const QString& path);

// The file name every plan file ends in, and the dialogs' filter.
QString PlanSuffix();
QString PlanFileFilter();

} // namespace kc::forms
