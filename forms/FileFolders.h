// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the program remembers between runs about where files go and how
// large its windows were (QSettings).

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace kc::forms {

// The folder of the last file chosen in any file dialog, or the home folder
// when none was or it is gone.
QString LastFolder();
// Remembers the folder of `filePath`.
void RememberFolder(const QString& filePath);

// The save dialog, opened in `suggested`'s folder with its name: the path
// chosen, with the suffix of the chosen filter (「PNG 画像 (*.png)」) added
// where the name has none of the filters' suffixes; empty for "cancel".
// The folder is remembered. While `hook` (or the hook set for tests) is set,
// it stands in for the dialog and gets `suggested`.
using SaveDialogHook = std::function<QString(const QString& suggested)>;
QString AskSaveFile(QWidget* parent, const QString& title, const QString& suggested, const QStringList& filters,
                    const SaveDialogHook& hook = {});
void SetSaveDialogHook(SaveDialogHook hook);

// Gives `window` the size it had when it was last closed, within the
// available area of its screen, and keeps it inside that area.
void RestoreWindowSize(QWidget* window, const QString& key);
void RememberWindowSize(const QWidget* window, const QString& key);

} // namespace kc::forms
