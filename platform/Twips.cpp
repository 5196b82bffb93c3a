// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Twips.h"

#include "Font.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kc::platform {

int TwipsToPixels(int twips, int dpi)
{
    return static_cast<int>(std::lround(static_cast<double>(twips) * dpi / TwipsPerInch));
}

LayoutScale MeasureLayoutScale(const QWidget* client, std::span<const ControlPlace> places)
{
    const QFont design = JapaneseFont();
    LayoutScale scale;
    const QFontMetricsF drawn(design, client);
    const auto grow = [&](const QFont& font, const QString& text) {
        if (font == design)
            return;
        const QFontMetricsF wanted(font, client);
        scale.y = std::max({scale.y, wanted.height() / drawn.height(), wanted.lineSpacing() / drawn.lineSpacing()});
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (!line.isEmpty())
                scale.x = std::max(scale.x, wanted.horizontalAdvance(line) / drawn.horizontalAdvance(line));
    };
    // The kinds of characters the captions are made of, for those that are
    // still empty (their texts come later), then every caption as it is.
    grow(client->font(), QStringLiteral("ヶ月毎にいくら貯める？円年利何%間運用縦横軸：；一覧表"));
    for (const ControlPlace& place : places) {
        const auto* control = client->findChild<QWidget*>(QString::fromLatin1(place.name), Qt::FindDirectChildrenOnly);
        if (const auto* label = qobject_cast<const QLabel*>(control))
            grow(label->font(), label->text());
        else if (const auto* button = qobject_cast<const QPushButton*>(control))
            grow(button->font(), button->text());
    }
    return scale;
}

namespace {

// The client's place on the screen as the layout gives it, kept for ResizeClient.
constexpr char ClientPlace[] = "kcClientPlace";

// `rect` in pixels, grown by `scale`: its edges are rounded outwards, so that
// a text that just fitted the layout's size fits the grown one, and a control
// that ended where its window did still does.
QRect scaledPixels(const QWidget* widget, const TwipsRect& rect, LayoutScale scale)
{
    const int dpiX = widget->logicalDpiX();
    const int dpiY = widget->logicalDpiY();
    if (scale.x <= 1.0 && scale.y <= 1.0)
        return QRect(TwipsToPixels(rect.left, dpiX), TwipsToPixels(rect.top, dpiY), TwipsToPixels(rect.width, dpiX),
                     TwipsToPixels(rect.height, dpiY));
    const double x = dpiX / TwipsPerInch * scale.x;
    const double y = dpiY / TwipsPerInch * scale.y;
    // A hair's tolerance, so that a whole pixel in the arithmetic stays whole.
    const auto down = [](double pixels) { return static_cast<int>(std::floor(pixels + 1e-9)); };
    const auto up = [](double pixels) { return static_cast<int>(std::ceil(pixels - 1e-9)); };
    const int left = down(rect.left * x);
    const int top = down(rect.top * y);
    return QRect(left, top, up((rect.left + rect.width) * x) - left, up((rect.top + rect.height) * y) - top);
}

void placeControls(QWidget* client, std::span<const ControlPlace> places, LayoutScale scale)
{
    for (const ControlPlace& place : places) {
        auto* control = client->findChild<QWidget*>(QString::fromLatin1(place.name), Qt::FindDirectChildrenOnly);
        Q_ASSERT_X(control, "PlaceControls", place.name);
        if (control)
            control->setGeometry(scaledPixels(client, place.rect, scale));
    }
}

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

// What a client was laid out by, so that it is laid out again when its
// font changes: the places of its controls, its window and the window's row.
class TwipsLayout : public QObject {
public:
    static TwipsLayout* of(QWidget* client)
    {
        if (TwipsLayout* layout = find(client))
            return layout;
        return new TwipsLayout(client);
    }

    // No meta-object of its own: found by its type.
    static TwipsLayout* find(const QWidget* client)
    {
        for (QObject* child : client->children())
            if (auto* layout = dynamic_cast<TwipsLayout*>(child))
                return layout;
        return nullptr;
    }

    // Measures the client's font and texts and places its controls by them.
    void place(std::span<const ControlPlace> controls)
    {
        places = controls;
        scale = MeasureLayoutScale(client_, places);
        placeControls(client_, places, scale);
    }

    QSize clientSize() const { return scaledPixels(client_, {0, 0, row.width, row.height}, scale).size(); }

    std::span<const ControlPlace> places;
    LayoutScale scale;
    QWidget* window = nullptr;
    TwipsRect row;
    std::vector<std::function<void()>> refits;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Once every control has its new font: the fitting measures them.
        if (event->type() == QEvent::FontChange && !pending_) {
            pending_ = true;
            QTimer::singleShot(0, this, [this] {
                pending_ = false;
                layOutAgain();
            });
        }
        return false;
    }

private:
    explicit TwipsLayout(QWidget* client) : QObject(client), client_(client) { client->installEventFilter(this); }

    void layOutAgain()
    {
        place(places);
        if (window)
            sizeWindow(window, client_, window->property(ClientPlace).toPoint(), clientSize());
        for (const std::function<void()>& refit : refits)
            refit();
    }

    QWidget* client_;
    bool pending_ = false;
};

} // namespace

LayoutScale ScaleOf(const QWidget* client)
{
    const TwipsLayout* layout = TwipsLayout::find(client);
    return layout ? layout->scale : LayoutScale{};
}

QRect TwipsToPixels(const QWidget* widget, const TwipsRect& rect)
{
    return scaledPixels(widget, rect, ScaleOf(widget));
}

void PlaceControls(QWidget* client, std::span<const ControlPlace> places)
{
    TwipsLayout::of(client)->place(places);
}

void PlaceWindow(QWidget* window, QWidget* client, const TwipsRect& row)
{
    TwipsLayout* layout = TwipsLayout::of(client);
    if (layout->places.empty())
        layout->place({});
    layout->window = window;
    layout->row = row;
    // The window's place on the screen is the layout's; its size follows the font.
    const QPoint place = scaledPixels(window, row, {}).topLeft();
    window->setProperty(ClientPlace, place);
    sizeWindow(window, client, place, layout->clientSize());
}

void WhenLaidOutAgain(QWidget* client, std::function<void()> refit)
{
    TwipsLayout::of(client)->refits.push_back(std::move(refit));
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
