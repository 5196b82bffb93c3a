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

// For tests: while a hook is set, messages go to it instead of the screen.
using MessageHook = std::function<void(const QString& title, const QString& text)>;
void SetMessageHook(MessageHook hook);

} // namespace kc::platform
