// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Window geometry in twips (1/1440 inch), as the layout tables give it,
// converted to pixels by the logical DPI of the screen in one place.
//
// The tables hold for the font they were drawn for, JapaneseFont(). Where a
// window's font draws larger (a desktop's font setting, a larger point size),
// the layout grows by as much (MeasureLayoutScale), so that no text is cut and no
// control hides another; a smaller font keeps the layout as it is. A window
// laid out by PlaceControls and PlaceWindow is laid out again when its font
// changes (a desktop's settings may arrive after the window was made).

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

#include <functional>
#include <span>

class QScreen;
class QWidget;

namespace kc::platform {

inline constexpr double TwipsPerInch = 1440;
inline constexpr double PointsPerInch = 72;

struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// One row of a layout table: a control's object name and its place.
struct ControlPlace {
    const char* name;
    TwipsRect rect;
};

int TwipsToPixels(int twips, int dpi);

// How much larger than JapaneseFont() the texts of a layout draw in their
// own fonts on the client's screen, across and down: across, the largest
// ratio of the widths of the captions of its labels and buttons (and of a
// sample of the characters captions are made of, for those not yet set);
// down, of the fonts' heights. 1 where the font draws no larger. The text
// boxes and grids fit their own contents.
struct LayoutScale {
    double x = 1.0;
    double y = 1.0;
};
LayoutScale MeasureLayoutScale(const QWidget* client, std::span<const ControlPlace> places);

// The scale the client was last laid out by (PlaceControls); 1 for others.
LayoutScale ScaleOf(const QWidget* client);

// The rectangle in pixels of `rect` for `widget`'s screen (x by the
// horizontal DPI, y by the vertical one) and layout (ScaleOf).
QRect TwipsToPixels(const QWidget* widget, const TwipsRect& rect);

// Places every control of `places` (found by object name among the
// children of `client`) at its row, relative to the client's top-left,
// grown by the scale measured for them (MeasureLayoutScale).
void PlaceControls(QWidget* client, std::span<const ControlPlace> places);

// Gives `window` a client area `client` of the row's size (grown by the
// client's scale), with its top-left at the row's place on the
// screen. The client may sit below a menu bar; the window grows by it. The
// size is fixed: nothing in the layout follows a resize. A window that would
// not lie inside the screen's available area is moved into it (KeepOnScreen).
void PlaceWindow(QWidget* window, QWidget* client, const TwipsRect& row);

// Runs `refit` after the client placed by PlaceControls and PlaceWindow was
// laid out again for a new font: the window's own fitting of the texts that
// outgrow their places (it starts again from the layout's places).
void WhenLaidOutAgain(QWidget* client, std::function<void()> refit);

// Gives the client placed by PlaceWindow the size `clientSize` (its content
// grew), the window growing with it from the same place, and keeps it on
// screen. A client inside a scroll area is shown no larger than the screen
// allows; the scroll area scrolls the rest.
void ResizeClient(QWidget* window, QWidget* client, const QSize& clientSize);

// Widens the controls of `column`, which the layout gives the width `from`,
// to `to`, and moves the controls of `rightOf` right by as much. Nothing
// happens when `to` is not wider. Returns how much wider the column is.
int WidenColumn(const QList<QWidget*>& column, int from, int to, const QList<QWidget*>& rightOf);

// The frame round `window`: what the window system has told, or before it
// has (a window not yet shown), the room a title bar and borders usually
// take, so that a new window's title bar is not placed above the screen.
QMargins ExpectedFrame(const QWidget* window);

// The largest inside `window` may take on `screen` (its own when null): the
// screen's available area less the window's frame.
QSize RoomOnScreen(const QWidget* window, const QScreen* screen = nullptr);

// Where the outside of `window` (frame included, where the window system
// has told it) lies with its inside at `inside`: unchanged when that lies
// within the available area of its screen; else moved to lie inside it, the
// left and top edges winning when the window is larger than the area.
QRect KeepOnScreen(const QWidget* window, const QRect& inside);

// Gives the inside of the top-level `window` the rectangle `inside`, moved
// as KeepOnScreen moves it so that the frame lies on screen too. It places
// the inside itself: a window's move() places the frame only once the window
// system has told it, the inside before, which can put a title bar above the
// screen. Where a window manager tells the frame only after the window
// shows, and it is larger than expected, the window is moved once more then.
void PlaceOnScreen(QWidget* window, const QRect& inside);

} // namespace kc::platform
