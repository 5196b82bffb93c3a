// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Controls.h"

#include <QAction>
#include <QEventLoop>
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

QLineEdit* MakeBox(QWidget* parent, const char* name, const QString& text, const QString& accessibleName)
{
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessibleName);
    box->setInputMethodHints(Qt::ImhPreferNumbers);
    // The conversions read a number of any length: a long paste must not be cut.
    box->setMaxLength(std::numeric_limits<int>::max());
    return box;
}

QString AccessibleName(Quantity quantity)
{
    switch (quantity) {
    case Quantity::Month: return QStringLiteral("積立間隔（月数）");
    case Quantity::Save: return QStringLiteral("積立額（円）");
    case Quantity::Spread: return QStringLiteral("年利（%）");
    case Quantity::Year: return QStringLiteral("年数");
    case Quantity::Remoney: return QStringLiteral("最終金額（円）");
    }
    return {};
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
