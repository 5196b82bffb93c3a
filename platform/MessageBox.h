#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace kc::platform {

// A modal warning message box with the warning icon and one OK button.
// Every message of the program goes through here.
void ShowWarning(QWidget* parent, const QString& text, const QString& title);

// For tests: while a hook is set, messages go to it instead of the screen.
using MessageHook = std::function<void(const QString& text, const QString& title)>;
void SetMessageHook(MessageHook hook);

} // namespace kc::platform
