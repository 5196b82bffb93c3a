// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Contrast as WCAG 2 measures it: the relative luminance of a colour, the
// ratio between two, and a colour moved just far enough towards black or
// white to stand out against what it lies on, whatever the palette.

#include <QColor>

#include <initializer_list>

class QLineEdit;

namespace kc::platform {

// What WCAG 2 asks: text 4.5:1 against its ground, lines, edges and other
// graphics 3:1 against what they lie on.
inline constexpr double TextContrast = 4.5;
inline constexpr double GraphicContrast = 3.0;

// Of an opaque colour (its alpha is ignored): 0 for black, 1 for white.
double RelativeLuminance(const QColor& color);

// (lighter + 0.05) / (darker + 0.05), from 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);

// `top` (translucent by its alpha) painted over the opaque `ground`.
QColor Over(const QColor& top, const QColor& ground);

// The colour a share `t` (0 to 1) of the way from `from` to `to`, opaque.
QColor Mix(const QColor& from, const QColor& to, double t);

// `color` mixed towards black or towards white, whichever needs less, just
// far enough to stand at least `ratio` (with a little to spare) against every
// one of `grounds`; where
// neither reaches, the one that comes nearest. Its hue stays.
QColor Reaching(const QColor& color, std::initializer_list<QColor> grounds, double ratio);

// The placeholder of `box` in its text colour mixed into its ground, as far
// as it takes to read as text (TextContrast), in the active and inactive
// colours; kept so when the palette changes. Qt's own placeholder, the text
// at half strength, stands about 3.9:1 on white.
void KeepPlaceholderReadable(QLineEdit* box);

} // namespace kc::platform
