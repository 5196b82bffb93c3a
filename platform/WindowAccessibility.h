// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What a window reports to screen readers. A top-level QWidget reports
// itself as a plain client area ("filler"), and no window reports whether it
// is modal: windows marked here report the role given and their modality.

#include <QAccessible>

class QWidget;

namespace kc::platform {

// Call in the window's constructor, before anything asks about it.
void SetAccessibleWindowRole(QWidget* window, QAccessible::Role role);

} // namespace kc::platform
