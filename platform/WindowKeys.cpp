// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowKeys.h"

#include <QKeyEvent>
#include <QPushButton>

namespace kc::platform {

namespace {

// A key that the focused control left unused travels up to the window,
// where these filters see it before the window's own handler.

bool isEnter(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

class EnterPresses : public QObject {
public:
    explicit EnterPresses(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!isEnter(key) || key->isAutoRepeat())
            return false;
        // The window's focus is where the key came from.
        auto* button = qobject_cast<QPushButton*>(window_->focusWidget());
        if (!button || !button->isEnabled() || !button->isVisible() || button->autoDefault() || button->isDefault())
            return false;
        button->click();
        return true;
    }

private:
    QWidget* window_;
};

class EscapeCloses : public QObject {
public:
    explicit EscapeCloses(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        window_->close();
        return true;
    }

private:
    QWidget* window_;
};

// Showing a window clears its mark that the focus moved by keys: the mark
// is given back each time the window shows.
class FocusShown : public QObject {
public:
    explicit FocusShown(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Show)
            window_->setAttribute(Qt::WA_KeyboardFocusChange);
        return false;
    }

private:
    QWidget* window_;
};

} // namespace

void PressButtonsOnEnter(QWidget* window)
{
    new EnterPresses(window);
}

void CloseOnEscape(QWidget* window)
{
    new EscapeCloses(window);
}

void ShowFocusFromStart(QWidget* window)
{
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    new FocusShown(window);
}

} // namespace kc::platform
