// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the keyboard does in a window beyond what each control does itself,
// and where the keyboard's focus shows. Each call sets it up for one window
// (a top-level widget); the controls it gains later are covered too.

class QWidget;

namespace kc::platform {

// Enter (Return, or Enter on the keypad) on a focused push button presses it,
// as Space does. Buttons that are default or auto-default already take Enter
// themselves; a control that takes Enter (a text box that gives it its own
// meaning, a table that opens its current cell) keeps it, because only what
// it leaves over reaches the window.
void PressButtonsOnEnter(QWidget* window);

// Escape closes the window, as it closes a dialog, unless the focused
// control takes it (an open menu, a menu bar selected with F10).
void CloseOnEscape(QWidget* window);

// Shows the focus frame from the window's first focus, not only after the
// first Tab: the style draws it only in windows where the focus moved by
// keys, a mark that showing the window clears.
void ShowFocusFromStart(QWidget* window);

} // namespace kc::platform
