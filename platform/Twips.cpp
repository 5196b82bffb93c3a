// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Twips.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace kc::platform {

int TwipsToPixels(int twips, int dpi)
{
    return static_cast<int>(std::lround(static_cast<double>(twips) * dpi / TwipsPerInch));
}

QRect TwipsToPixels(const QWidget* widget, const TwipsRect& rect)
{
    const int dpiX = widget->logicalDpiX();
    const int dpiY = widget->logicalDpiY();
    return QRect(TwipsToPixels(rect.left, dpiX), TwipsToPixels(rect.top, dpiY), TwipsToPixels(rect.width, dpiX),
                 TwipsToPixels(rect.height, dpiY));
}

void PlaceControls(QWidget* client, std::span<const ControlPlace> places)
{
    for (const ControlPlace& place : places) {
        auto* control = client->findChild<QWidget*>(QString::fromLatin1(place.name), Qt::FindDirectChildrenOnly);
        Q_ASSERT_X(control, "PlaceControls", place.name);
        if (control)
            control->setGeometry(TwipsToPixels(client, place.rect));
    }
}

namespace {

// The client's place on the screen as the layout gives it, kept for ResizeClient.
constexpr char ClientPlace[] = "kcClientPlace";

QScrollArea* scrollAreaOf(QWidget* client)
{
    QWidget* viewport = client->parentWidget();
    return viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
}

void sizeWindow(QWidget* window, QWidget* client, const QPoint& place, const QSize& clientSize)
{
    // The window system's window, so that the frame round the window is known
    // where the window system tells it before the window shows.
    window->winId();
    client->setFixedSize(clientSize);

    // Lay the window out once so that a menu bar above the client has its height.
    int clientTop = 0;
    if (window != client && window->layout()) {
        window->adjustSize();
        window->layout()->activate();
        QWidget* top = scrollAreaOf(client) ? scrollAreaOf(client) : client;
        clientTop = top->mapTo(window, QPoint(0, 0)).y();
    }
    QRect inside(QPoint(place.x(), place.y() - clientTop), QSize(clientSize.width(), clientSize.height() + clientTop));
    const QMargins frame = ExpectedFrame(window);
    if (QScrollArea* scroller = scrollAreaOf(client); scroller && window->screen()) {
        // No larger than the screen: the scroll area shows the rest. A scroll
        // bar takes room from the other direction, which then needs it added
        // so as not to hide the client's last row or column.
        const QRect available = window->screen()->availableGeometry();
        const int roomWidth = available.width() - frame.left() - frame.right();
        const int roomHeight = available.height() - frame.top() - frame.bottom();
        const int barHeight = scroller->horizontalScrollBar()->sizeHint().height();
        const int barWidth = scroller->verticalScrollBar()->sizeHint().width();
        bool sideways = inside.width() > roomWidth;
        bool upright = inside.height() > roomHeight;
        if (sideways)
            inside.setHeight(inside.height() + barHeight);
        upright = upright || inside.height() > roomHeight;
        if (upright)
            inside.setWidth(inside.width() + barWidth);
        if (!sideways && inside.width() > roomWidth) {
            sideways = true;
            inside.setHeight(inside.height() + barHeight);
        }
        inside.setWidth(std::min(inside.width(), roomWidth));
        inside.setHeight(std::min(inside.height(), roomHeight));
    }
    inside.moveTopLeft(KeepOnScreen(window, inside).topLeft() + QPoint(frame.left(), frame.top()));
    window->setFixedSize(inside.size());
    // setGeometry places a top-level window's inside, not its frame.
    window->setGeometry(inside);
}

} // namespace

void PlaceWindow(QWidget* window, QWidget* client, const TwipsRect& row)
{
    const QRect area = TwipsToPixels(window, row);
    window->setProperty(ClientPlace, area.topLeft());
    sizeWindow(window, client, area.topLeft(), area.size());
}

void ResizeClient(QWidget* window, QWidget* client, const QSize& clientSize)
{
    const QVariant place = window->property(ClientPlace);
    sizeWindow(window, client, place.isValid() ? place.toPoint() : client->mapToGlobal(QPoint(0, 0)), clientSize);
}

int WidenColumn(const QList<QWidget*>& column, int from, int to, const QList<QWidget*>& rightOf)
{
    const int extra = to - from;
    if (extra <= 0)
        return 0;
    for (QWidget* control : column)
        control->resize(to, control->height());
    for (QWidget* control : rightOf)
        control->move(control->x() + extra, control->y());
    return extra;
}

QMargins ExpectedFrame(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    if (handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    // Offscreen windows have no frame at all.
    if (!window->isWindow() || QGuiApplication::platformName() == u"offscreen")
        return {};
    const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return {border, title + border, border, border};
}

QSize RoomOnScreen(const QWidget* window, const QScreen* screen)
{
    if (!screen)
        screen = window->screen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return screen->availableGeometry().size().shrunkBy(ExpectedFrame(window));
}

QRect KeepOnScreen(const QWidget* window, const QRect& inside)
{
    const QMargins frame = ExpectedFrame(window);
    QRect outside = inside.marginsAdded(frame);
    const QScreen* screen = QGuiApplication::screenAt(outside.center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        return outside;
    const QRect available = screen->availableGeometry();
    if (available.contains(outside))
        return outside;
    // Right and bottom first, so that the left and top edges win.
    if (outside.right() > available.right())
        outside.moveRight(available.right());
    if (outside.bottom() > available.bottom())
        outside.moveBottom(available.bottom());
    if (outside.left() < available.left())
        outside.moveLeft(available.left());
    if (outside.top() < available.top())
        outside.moveTop(available.top());
    return outside;
}

namespace {

// Waits for the first paint of the window after it shows: by then a window
// manager has put its frame round the window and the window system can tell
// it. Moves the window back onto the screen if that frame left it, once.
class FrameWatcher : public QObject {
public:
    explicit FrameWatcher(QWidget* window) : QObject(window), window_(window)
    {
        setObjectName(QString::fromLatin1(Name));
        window->installEventFilter(this);
    }

    static constexpr char Name[] = "kcFrameWatcher";

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Paint && window_->isVisible()) {
            window_->removeEventFilter(this);
            deleteLater();
            const QWindow* handle = window_->windowHandle();
            if (handle && !handle->frameMargins().isNull()) {
                // No larger than the room the real frame leaves, where the window can shrink.
                const QSize size = window_->size().boundedTo(RoomOnScreen(window_)).expandedTo(window_->minimumSize());
                const QRect outside = KeepOnScreen(window_, QRect(window_->geometry().topLeft(), size));
                if (outside != window_->frameGeometry())
                    window_->setGeometry(outside.marginsRemoved(handle->frameMargins()));
            }
        }
        return false;
    }

private:
    QWidget* window_;
};

} // namespace

void PlaceOnScreen(QWidget* window, const QRect& inside)
{
    window->setGeometry(KeepOnScreen(window, inside).marginsRemoved(ExpectedFrame(window)));
    const QWindow* handle = window->windowHandle();
    if (!window->isVisible() && !(handle && !handle->frameMargins().isNull()) &&
        !window->findChild<QObject*>(QString::fromLatin1(FrameWatcher::Name), Qt::FindDirectChildrenOnly))
        new FrameWatcher(window);
}

} // namespace kc::platform
