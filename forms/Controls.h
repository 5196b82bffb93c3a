// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Creating the controls of the windows: each carries its control name as its
// object name, and the look that every window shares.

#include "CalcError.h"

#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QWidget;

namespace kc::forms {

// A plain static label, text from the top left, as the layout tables mean it.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption);

// A text box for a number; `accessibleName` says what it holds. It takes a
// text of any length.
// A box's own tooltip, kept beside the whole text that a box too narrow for
// its text shows as its tooltip.
inline constexpr const char* BoxTipProperty = "kcBoxTip";

QLineEdit* MakeBox(QWidget* parent, const char* name, const QString& text, const QString& accessibleName);

// The width `box` needs to show its whole text without scrolling.
int WidthForWholeText(const QLineEdit* box);

// A command button that is never a default button: Enter does not press it.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption);

// The words of the quantities of a plan that the windows show in boxes, one
// table for them all (empty for Quantity::None): the name the user knows
// (月数, 積立額, 年利, 年数, 最終金額), what assistive tools call a box of it (the
// input and result windows name them alike), the stem of its boxes'
// control names ("txtMonth": txtMonth1, txtMonth2 and txtMonth3 in the input
// window, txtMonth in the result window), and the unit a number of it is
// read with (ヶ月, 円, %, 年, 円).
QString QuantityName(Quantity quantity);
QString AccessibleName(Quantity quantity);
QString BoxName(Quantity quantity);
QString QuantityUnit(Quantity quantity);

QRadioButton* MakeOption(QWidget* parent, const char* name, const QString& caption, const QString& accessibleName);

// A menu-bar entry that runs at once, with no menu under it.
QAction* MakeMenuEntry(QMenuBar* bar, const char* name, const QString& caption);

// Shows a window, or brings the open one to the front, changing nothing in it.
void BringToFront(QWidget* window);

// Returns once `window` (a modal one just opened) is gone, running the
// events meanwhile. Its closing may take its owner with it: the caller must
// not touch that either.
void WaitUntilGone(QWidget* window);

} // namespace kc::forms
