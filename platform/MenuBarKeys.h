// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The desktop's keyboard conventions for a window's menu bar: F10 selects
// its first entry (Return runs it, Esc leaves), and the entry that Return
// would run is highlighted even when it opens no menu, which Fusion
// highlights only while its menu is open.

class QMenuBar;

namespace kc::platform {

void SetUpMenuBarKeys(QMenuBar* bar);

} // namespace kc::platform
