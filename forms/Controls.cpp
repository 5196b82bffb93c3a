// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Controls.h"

#include <QAction>
#include <QEventLoop>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

#include <limits>

namespace kc::forms {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

namespace {

// A box too narrow for its text shows the text from its first character
// while the user is not typing in it, and the whole text as its tooltip.
class BoxStart : public QObject {
public:
    explicit BoxStart(QLineEdit* box) : QObject(box), box_(box)
    {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this] {
            // A text the program set (setText clears the modified flag, typing
            // sets it) starts at its first character.
            if (!box_->hasFocus() && !box_->isModified())
                box_->setCursorPosition(0);
            updateTip();
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusOut:
            // Not for a context menu of the box: the user is still at work there.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                box_->setCursorPosition(0);
            break;
        case QEvent::Resize:
        case QEvent::FontChange:
        case QEvent::Show: updateTip(); break;
        default: break;
        }
        return false;
    }

private:
    void updateTip()
    {
        // A box's own tip (what it means) stays; a text too long for it comes first.
        const QString own = box_->property(BoxTipProperty).toString();
        const bool fits = WidthForWholeText(box_) <= box_->width();
        box_->setToolTip(fits ? own : own.isEmpty() ? box_->text() : box_->text() + u'\n' + own);
    }

    QLineEdit* box_;
};

} // namespace

QLineEdit* MakeBox(QWidget* parent, const char* name, const QString& text, const QString& accessibleName)
{
    auto* box = new QLineEdit(text, parent);
    new BoxStart(box);
    box->setCursorPosition(0);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessibleName);
    box->setInputMethodHints(Qt::ImhPreferNumbers);
    // The conversions read a number of any length: a long paste must not be cut.
    box->setMaxLength(std::numeric_limits<int>::max());
    return box;
}

namespace {

struct QuantityWords {
    Quantity quantity;
    const char16_t* name;
    const char16_t* accessibleName;
    const char16_t* boxName;
    const char16_t* unit;
};

constexpr QuantityWords quantityWords[] = {
    {Quantity::Month, u"月数", u"積立間隔（月数）", u"txtMonth", u"ヶ月"},
    {Quantity::Save, u"積立額", u"積立額（円）", u"txtSave", u"円"},
    {Quantity::Spread, u"年利", u"年利（%）", u"txtSpread", u"%"},
    {Quantity::Year, u"年数", u"年数", u"txtYear", u"年"},
    {Quantity::Remoney, u"最終金額", u"最終金額（円）", u"txtRemoney", u"円"},
};

QString wordOf(Quantity quantity, const char16_t* QuantityWords::*word)
{
    for (const QuantityWords& words : quantityWords) {
        if (words.quantity == quantity)
            return QString::fromUtf16(words.*word);
    }
    return {};
}

} // namespace

QString QuantityName(Quantity quantity)
{
    return wordOf(quantity, &QuantityWords::name);
}

QString AccessibleName(Quantity quantity)
{
    return wordOf(quantity, &QuantityWords::accessibleName);
}

QString BoxName(Quantity quantity)
{
    return wordOf(quantity, &QuantityWords::boxName);
}

QString QuantityUnit(Quantity quantity)
{
    return wordOf(quantity, &QuantityWords::unit);
}

int WidthForWholeText(const QLineEdit* box)
{
    // The box's sizeHint is room for 17 'x' plus its frame and margins; the
    // text scrolls once it and the cursor need more than the room inside.
    const QFontMetrics metrics = box->fontMetrics();
    const int chrome = box->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    return metrics.horizontalAdvance(box->text()) + chrome + 2;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QRadioButton* MakeOption(QWidget* parent, const char* name, const QString& caption, const QString& accessibleName)
{
    auto* option = new QRadioButton(caption, parent);
    option->setObjectName(QString::fromLatin1(name));
    option->setAccessibleName(accessibleName);
    return option;
}

QAction* MakeMenuEntry(QMenuBar* bar, const char* name, const QString& caption)
{
    QAction* entry = bar->addAction(caption);
    entry->setObjectName(QString::fromLatin1(name));
    return entry;
}

void WaitUntilGone(QWidget* window)
{
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
}

void BringToFront(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace kc::forms
