// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "MessageBox.h"

#include <QMessageBox>

namespace kc::platform {

namespace {
MessageHook& hook()
{
    static MessageHook instance;
    return instance;
}
} // namespace

void ShowWarning(QWidget* parent, const QString& title, const QString& text)
{
    if (hook()) {
        hook()(title, text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.exec();
}

void SetMessageHook(MessageHook newHook)
{
    hook() = std::move(newHook);
}

} // namespace kc::platform
