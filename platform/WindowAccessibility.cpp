// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowAccessibility.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

#include <mutex>

namespace kc::platform {

namespace {

constexpr const char* RoleProperty = "kcAccessibleWindowRole";

class WindowAccessible : public QAccessibleWidget {
public:
    WindowAccessible(QWidget* window, QAccessible::Role role) : QAccessibleWidget(window, role) { }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.modal = widget()->isModal();
        return state;
    }
};

// Asked once per class of the object's chain, most derived first, before
// Qt's own interfaces: the mark decides, whatever the class.
QAccessibleInterface* WindowFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(RoleProperty);
    if (!role.isValid())
        return nullptr;
    return new WindowAccessible(widget, static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

void SetAccessibleWindowRole(QWidget* window, QAccessible::Role role)
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(WindowFactory); });
    window->setProperty(RoleProperty, static_cast<int>(role));
}

} // namespace kc::platform
