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

PlanFileRead ReadPlanFile(const QString& path);

// Writes the plan through the program's save path: the old file stays whole
// unless the new one is whole. Returns the reason in the user's words, or an
// empty text when saved.
QString SavePlanFile(const QString& path, const planfile::PlanDocument& document);

// The words of a refused file: what is wrong and, by its JSON path and its
// name in the windows, which field.
QString PlanErrorText(const planfile::PlanError& error);

// Messages through the program's message box.
void ShowPlanOpenError(QWidget* parent, const QString& path, const QString& problem);
void ShowPlanSaveError(QWidget* parent, const QString& path, const QString& problem);

// Where every successful calculation keeps its plan (前回の計画), in the
// program's data folder.
QString LastPlanPath();
// Keeps `document` there. A failure is logged and otherwise ignored: it must
// never get in the way of the calculation that asked for it.
void KeepLastPlan(const planfile::PlanDocument& document);

// The plan files opened or saved lately, newest first, as absolute paths.
inline constexpr int MaxRecentPlans = 6;
QStringList RecentPlans();
void RememberRecentPlan(const QString& path);
void ForgetRecentPlan(const QString& path);

// The file name every plan file ends in, and the dialogs' filter.
QString PlanSuffix();
QString PlanFileFilter();

} // namespace kc::forms
