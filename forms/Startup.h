// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

namespace kc::forms {

// The program's name, version and desktop entry, shared by --version, the
// window manager's class and the desktop's launcher. Call before the
// application object exists.
void SetApplicationIdentity();

// True when the command line asks only for --help or --version, which are
// answered on the terminal and need no display.
bool AsksForTextOnly(int argc, char* argv[]);

// Reads the command line of the application object: --help and --version
// print and end the program, as does an unknown option (status 1). Returns
// the plan file named on it, or an empty text.
QString ProcessCommandLine(const QCoreApplication& app);

// Installs the toolkit's own translations (context menus, standard dialogs
// and buttons) for the language of locale, or Japanese when that language
// has none. Returns the language loaded ("ja", "de", ...) or an empty text
// when none could be loaded. Replaces what an earlier call installed.
QString LoadToolkitTranslations(const QLocale& locale = QLocale::system());

// What the program sets once before its first window: the toolkit's
// translations, the Japanese font as every widget's default, and the
// program's icon.
void SetUpApplication();

// Creates and shows the input window and, when `planPath` names a plan
// file, opens it there; a file that cannot be opened is told and the window
// starts as usual.
void ShowMainWindow(const QString& planPath = QString());

} // namespace kc::forms
