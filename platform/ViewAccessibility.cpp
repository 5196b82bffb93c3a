// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ViewAccessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QTableView>

namespace kc::platform {

namespace {

const char* const labelledProperty = "kcLabelledCombo";

class LabelledCombo : public QAccessibleWidget {
public:
    explicit LabelledCombo(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) { }

    QString text(QAccessible::Text t) const override
    {
        const QComboBox* box = combo();
        switch (t) {
        case QAccessible::Name: {
            const QString label = box->accessibleName();
            return label.isEmpty() ? box->currentText() : label + QStringLiteral("：") + box->currentText();
        }
        case QAccessible::Value: return box->currentText();
        default: return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view() && combo()->view()->isVisible();
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == showMenuAction() || name == pressAction())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(object()); }
};

QAccessibleInterface* labelledComboFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QComboBox") || !object || !object->property(labelledProperty).toBool())
        return nullptr;
    return new LabelledCombo(static_cast<QComboBox*>(object));
}

// Takes the current cell away while the view is not focused and gives it back
// when the focus returns, before the view's own handling of the event.
class CurrentCellKeeper : public QObject {
public:
    explicit CurrentCellKeeper(QAbstractItemView* view) : QObject(view), view_(view) { }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != view_)
            return false;
        QItemSelectionModel* selection = view_->selectionModel();
        if (!selection)
            return false;
        if (event->type() == QEvent::FocusOut) {
            // The focus stays with the view while one of its cells is edited,
            // and a menu or another window takes it only for a while.
            const QWidget* next = QApplication::focusWidget();
            if (!next || view_->isAncestorOf(next) || next->window() != view_->window())
                return false;
            if (selection->currentIndex().isValid())
                kept_ = selection->currentIndex();
            selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        } else if (event->type() == QEvent::FocusIn) {
            // A cell made current while the view was away (a new row) wins.
            QModelIndex current = selection->currentIndex().isValid() ? selection->currentIndex() : QModelIndex(kept_);
            if (!current.isValid() && view_->model() && view_->model()->rowCount() > 0 &&
                view_->model()->columnCount() > 0)
                current = view_->model()->index(0, 0);
            current = shownIn(current);
            if (current.isValid() && selection->currentIndex() != current)
                selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
            tellCurrent(current);
        }
        return false;
    }

private:
    // A cell of a hidden column (a table whose rows are headed by it) gives
    // way to the first shown cell of its row.
    QModelIndex shownIn(const QModelIndex& index) const
    {
        auto* table = qobject_cast<QTableView*>(view_);
        if (!table || !index.isValid() || !table->isColumnHidden(index.column()))
            return index;
        for (int c = 0; c < index.model()->columnCount(); ++c)
            if (!table->isColumnHidden(c))
                return index.siblingAtColumn(c);
        return index;
    }

    // Entering the view reads the current cell, not only the table's size.
    void tellCurrent(const QModelIndex& current) const
    {
        if (!current.isValid())
            return;
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view_);
        if (!table || !table->tableInterface())
            return;
        QAccessibleInterface* cell = table->tableInterface()->cellAt(current.row(), current.column());
        const int child = cell ? table->indexOfChild(cell) : -1;
        if (child < 0)
            return;
        QAccessibleEvent focus(view_, QAccessible::Focus);
        focus.setChild(child);
        QAccessible::updateAccessibility(&focus);
    }

    QAbstractItemView* view_;
    QPersistentModelIndex kept_;
};

} // namespace

void LabelComboBox(QComboBox* box)
{
    static const bool installed = [] {
        QAccessible::installFactory(labelledComboFactory);
        return true;
    }();
    (void)installed;
    box->setProperty(labelledProperty, true);
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box] {
        QAccessibleEvent named(box, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
    });
}

void CurrentCellWhileFocused(QAbstractItemView* view)
{
    view->installEventFilter(new CurrentCellKeeper(view));
    if (!view->hasFocus() && view->selectionModel())
        view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

} // namespace kc::platform
