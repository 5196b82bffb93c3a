// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The one font of every window and of the printer.

#include <QFont>

namespace kc::platform {

// "ＭＳ Ｐゴシック" at 9 points. fontconfig maps neither Japanese name to a
// Japanese font, so IPAPGothic (the same metrics) follows as a fallback:
// a font without Japanese glyphs must never be picked.
QFont JapaneseFont();

// Makes JapaneseFont() the application's default font. Call once, after
// the QApplication exists and before any window is created.
void InstallApplicationFont();

} // namespace kc::platform
