// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PrinterSurface.h"

#include "Twips.h"

#include <QFontMetricsF>

#include <QGuiApplication>
#include <QPageLayout>
#include <QPen>
#include <QPrinter>
#include <cmath>

namespace kc::platform {

namespace {
constexpr double TwipsPerMillimetre = TwipsPerInch / 25.4;
// Rules at half a point: a cosmetic pen prints as a hairline that previews
// and some printers show faint or not at all.
constexpr double RuleWidthPoints = 0.5;
} // namespace

PrinterSurface::PrinterSurface(QPagedPaintDevice& printer) : printer_(printer)
{
    // Millimetres keep a standard paper exact (A4 is 11906 × 16838 twips);
    // device pixels would already be rounded.
    const QRectF area = printer_.pageLayout().paintRect(QPageLayout::Millimeter);
    pageWidth_ = area.width() * TwipsPerMillimetre;
    pageHeight_ = area.height() * TwipsPerMillimetre;
    pixelsPerTwipX_ = printer_.logicalDpiX() / TwipsPerInch;
    pixelsPerTwipY_ = printer_.logicalDpiY() / TwipsPerInch;
    const QFontMetricsF metrics(QGuiApplication::font(), &printer_);
    lineHeight_ = static_cast<float>(metrics.height() / pixelsPerTwipY_);
}

PrinterSurface::~PrinterSurface()
{
    // A job that was begun but never ended is abandoned, not sent half drawn.
    if (painter_.isActive()) {
        if (auto* printer = dynamic_cast<QPrinter*>(&printer_))
            printer->abort();
        painter_.end();
    }
}

double PrinterSurface::TextWidth(const QString& text) const
{
    // Proportional to the scale, as the page measured in memory takes it.
    return QFontMetricsF(QGuiApplication::font(), &printer_).horizontalAdvance(text) / pixelsPerTwipX_ * TextScale();
}

double PrinterSurface::FontPoints() const
{
    return QGuiApplication::font().pointSizeF();
}

bool PrinterSurface::ready()
{
    if (failed_ || finished_)
        return false;
    if (painter_.isActive())
        return true;
    if (!painter_.begin(&printer_)) {
        failed_ = true;
        return false;
    }
    started_ = true;
    // Square caps and mitred corners: ends and corners stay closed where rules meet.
    painter_.setPen(QPen(Qt::black, RuleWidthPoints * printer_.logicalDpiX() / PointsPerInch, Qt::SolidLine,
                         Qt::SquareCap, Qt::MiterJoin));
    ascent_ = QFontMetricsF(painter_.font(), &printer_).ascent();
    return true;
}

QPointF PrinterSurface::toDevice(float x, float y) const
{
    return {x * pixelsPerTwipX_, y * pixelsPerTwipY_};
}

void PrinterSurface::Line(float x1, float y1, float x2, float y2)
{
    if (ready())
        painter_.drawLine(toDevice(x1, y1), toDevice(x2, y2));
}

void PrinterSurface::Rectangle(float x1, float y1, float x2, float y2)
{
    if (!ready())
        return;
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(QRectF(toDevice(x1, y1), toDevice(x2, y2)).normalized());
}

void PrinterSurface::DrawText(float x, float y, const QString& text)
{
    if (!ready())
        return;
    // The position is the text's top-left; Qt draws from the baseline.
    const QPointF topLeft = toDevice(x, y);
    if (TextScale() == 1) {
        painter_.drawText(QPointF(topLeft.x(), topLeft.y() + ascent_), text);
        return;
    }
    painter_.save();
    QFont font = painter_.font();
    font.setPointSizeF(font.pointSizeF() * TextScale());
    painter_.setFont(font);
    painter_.drawText(QPointF(topLeft.x(), topLeft.y() + ascent_ * TextScale()), text);
    painter_.restore();
}

void PrinterSurface::NewPage()
{
    if (ready() && !printer_.newPage())
        failed_ = true;
}

void PrinterSurface::Paint(float x, float y, float width, float height, const Painting& paint)
{
    if (!ready())
        return;
    painter_.save();
    painter_.translate(toDevice(x, y));
    painter_.scale(pixelsPerTwipX_, pixelsPerTwipY_);
    painter_.setClipRect(QRectF(0, 0, width, height));
    // A pixel size in twips: the scale above brings it to the printed size.
    QFont font = painter_.font();
    font.setPixelSize(static_cast<int>(std::lround(font.pointSizeF() * TwipsPerInch / PointsPerInch)));
    painter_.setFont(font);
    paint(painter_);
    painter_.restore();
}

void PrinterSurface::EndDoc()
{
    if (!painter_.isActive())
        return;
    const bool ended = painter_.end();
    const auto* printer = dynamic_cast<const QPrinter*>(&printer_);
    if (!ended || failed_ || (printer && printer->printerState() == QPrinter::Error))
        failed_ = true;
    else
        finished_ = true;
}

} // namespace kc::platform
