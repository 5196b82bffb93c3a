#include "Twips.h"

#include <QLayout>
#include <QWidget>

#include <cmath>

namespace kc::platform {

int TwipsToPixels(int twips, int dpi)
{
    return static_cast<int>(std::lround(static_cast<double>(twips) * dpi / TwipsPerInch));
}

int PixelsToTwips(int pixels, int dpi)
{
    return static_cast<int>(std::lround(static_cast<double>(pixels) * TwipsPerInch / dpi));
}

QRect TwipsToPixels(const QWidget* widget, const TwipsRect& rect)
{
    const int dpiX = widget->logicalDpiX();
    const int dpiY = widget->logicalDpiY();
    return QRect(TwipsToPixels(rect.left, dpiX), TwipsToPixels(rect.top, dpiY),
                 TwipsToPixels(rect.width, dpiX), TwipsToPixels(rect.height, dpiY));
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

void PlaceWindow(QWidget* window, QWidget* client, const TwipsRect& row)
{
    const QRect area = TwipsToPixels(window, row);
    client->setFixedSize(area.size());

    // Lay the window out once so that a menu bar above the client has its height.
    int clientTop = 0;
    if (window != client && window->layout()) {
        window->adjustSize();
        window->layout()->activate();
        clientTop = client->mapTo(window, QPoint(0, 0)).y();
    }
    const QSize windowSize(area.width(), area.height() + clientTop);
    window->setFixedSize(windowSize);
    // setGeometry places a top-level window's inside, not its frame.
    window->setGeometry(QRect(QPoint(area.left(), area.top() - clientTop), windowSize));
}

} // namespace kc::platform
