// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PrintControl.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace kc::forms {

void WithPrintControlHeld(QObject* control, const std::function<void()>& print)
{
    // QAction and QWidget both have the property; they share no other base.
    const QPointer<QObject> held(control);
    // A button that loses its focus by being disabled gets it back after.
    auto* widget = qobject_cast<QWidget*>(control);
    const bool focused = widget && widget->hasFocus();
    held->setProperty("enabled", false);
    print();
    // The waits on the print service hold user input back; deliver what
    // queued up meanwhile while the control still ignores it.
    QCoreApplication::processEvents();
    if (!held)
        return;
    held->setProperty("enabled", true);
    if (focused && widget->isVisible())
        widget->setFocus();
}

} // namespace kc::forms
