// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "MenuBarKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QShortcut>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace kc::platform {

namespace {

// Draws the keyboard-selected entry as the style draws an entry whose menu
// is open. Only with the bar focused: a mouse passing over stays unmarked.
class MenuBarStyle : public QProxyStyle {
public:
    explicit MenuBarStyle(QMenuBar* bar) : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), bar_(bar)
    {
        setParent(bar);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_MenuBarItem && bar_->hasFocus() && (option->state & State_Selected)) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                QStyleOptionMenuItem selected(*item);
                selected.state |= State_Sunken;
                QProxyStyle::drawControl(element, &selected, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    QMenuBar* bar_;
};

// Selected by F10, the bar is not in the keyboard mode that Alt gives (Qt
// has no public call for it): Esc leaves it here, giving the focus back.
class F10Selection : public QObject {
public:
    explicit F10Selection(QMenuBar* bar) : QObject(bar), bar_(bar)
    {
        auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), bar->window());
        connect(f10, &QShortcut::activated, this, &F10Selection::select);
        bar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut)
            selected_ = false;
        if (event->type() != QEvent::KeyPress || !bar_->hasFocus())
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            leave();
            return true;
        }
        // An entry that acts at once: the bar gives the focus back first, so
        // that what the entry opens returns it to that control, not to the bar.
        QAction* entry = bar_->activeAction();
        if (selected_ && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && entry &&
            !entry->menu() && entry->isEnabled()) {
            leave();
            entry->trigger();
            return true;
        }
        return false;
    }

private:
    void leave()
    {
        selected_ = false;
        bar_->setActiveAction(nullptr);
        if (previous_)
            previous_->setFocus(Qt::MenuBarFocusReason);
        else
            bar_->clearFocus();
        bar_->update();
    }

    void select()
    {
        const QList<QAction*> entries = bar_->actions();
        if (bar_->hasFocus() || entries.isEmpty())
            return;
        previous_ = QApplication::focusWidget();
        bar_->setActiveAction(entries.first());
        bar_->setFocus(Qt::MenuBarFocusReason);
        selected_ = true;
    }

    QMenuBar* bar_;
    QPointer<QWidget> previous_;
    bool selected_ = false;
};

} // namespace

void SetUpMenuBarKeys(QMenuBar* bar)
{
    bar->setStyle(new MenuBarStyle(bar));
    new F10Selection(bar);
}

} // namespace kc::platform
