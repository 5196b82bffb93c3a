// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What drop-down lists and tables tell a screen reader, beyond Qt's own.
// On Linux Qt names a drop-down list by its current value, so that a reader
// never hears what the list is for; and a table keeps reporting a focused
// cell after the focus has left it, while entering it reads only its size.

class QAbstractItemView;
class QComboBox;

namespace kc::platform {

// The list is named by its label (its accessible name) followed by its value,
// its value is the current text, and a change of the value is told as a
// change of the name, which readers speak for the focused list.
void LabelComboBox(QComboBox* box);

// The current cell belongs to the view only while it has the focus: leaving
// the view takes it away (and a reader's focused cell with it), entering
// gives it back and tells the reader which cell is current.
void CurrentCellWhileFocused(QAbstractItemView* view);

} // namespace kc::platform
