// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace kc::platform {

// A modal warning message box with the warning icon and one OK button.
// Every message of the program goes through here.
// The arguments stand in QMessageBox::warning's order.
void ShowWarning(QWidget* parent, const QString& title, const QString& text);

// A modal information message box (nothing failed) with one OK button.
void ShowInformation(QWidget* parent, const QString& title, const QString& text);

// A modal question with OK and Cancel; true for OK.
bool AskOkCancel(QWidget* parent, const QString& title, const QString& text);

// For tests: while a hook is set, messages go to it instead of the screen.
using MessageHook = std::function<void(const QString& title, const QString& text)>;
void SetMessageHook(MessageHook hook);

// For tests: while a hook is set, it answers questions (true for OK) after
// the message hook has seen them; with only the message hook set, a
// question is answered OK.
using AnswerHook = std::function<bool(const QString& title, const QString& text)>;
void SetAnswerHook(AnswerHook hook);

} // namespace kc::platform
