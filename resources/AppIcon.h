// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>

namespace kc::resources {

// The program's icon for its windows, a piglet piggy bank, at 16, 32 and 48
// pixels (icons/ holds a 256-pixel one and the SVG for the icon theme).
QIcon AppIcon();

} // namespace kc::resources
