// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the program remembers between runs about where files go and how
// large its windows were (QSettings).

#include <QString>

class QWidget;

namespace kc::forms {

// The folder of the last file chosen in any file dialog, or the home folder
// when none was or it is gone.
QString LastFolder();
// Remembers the folder of `filePath`.
void RememberFolder(const QString& filePath);

// Gives `window` the size it had when it was last closed, within the
// available area of its screen, and keeps it inside that area.
void RestoreWindowSize(QWidget* window, const QString& key);
void RememberWindowSize(const QWidget* window, const QString& key);

} // namespace kc::forms
