// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <functional>

class QPainter;

namespace kc::platform {

// A printer as the report draws on it: lengths in twips (1/1440 inch), origin
// at the top-left corner of the area the printer draws on, y downward.
// Coordinates come in single precision, as the report hands them over.
class PrintSurface {
public:
    virtual ~PrintSurface() = default;

    // The size of the page, read once when the surface is made.
    virtual double PageWidth() const = 0;
    virtual double PageHeight() const = 0;
    // The height of one printed line of the default font.
    virtual float LineHeight() const = 0;
    // The width `text` takes when printed, at the current text scale.
    virtual double TextWidth(const QString& text) const = 0;
    // The size of the default font, in points.
    virtual double FontPoints() const { return LineHeight() / 20.0; }

    // Texts printed from here on are in the default font times `scale`
    // (their lines too); 1 is the default font itself.
    float TextScale() const { return textScale_; }
    void SetTextScale(float scale) { textScale_ = scale; }

    float CurrentX() const { return currentX_; }
    float CurrentY() const { return currentY_; }
    void SetCurrentX(float x) { currentX_ = x; }
    void SetCurrentY(float y) { currentY_ = y; }

    virtual void Line(float x1, float y1, float x2, float y2) = 0;
    // The outline only.
    virtual void Rectangle(float x1, float y1, float x2, float y2) = 0;

    // Prints `text` with its top-left at the current position and ends the
    // line: x back to 0, y down by one line.
    void PrintLine(const QString& text);
    // The same at (x, y).
    void PrintLineAt(float x, float y, const QString& text);

    // Finishes the page and sends the job.
    virtual void EndDoc() = 0;

    // Finishes the page and begins the next one.
    virtual void NewPage() = 0;
    // Paints with QPainter into the `width` × `height` twips at (x, y): the
    // painter's units are twips from that corner, its font the printed one.
    using Painting = std::function<void(QPainter& painter)>;
    virtual void Paint(float x, float y, float width, float height, const Painting& paint) = 0;

protected:
    virtual void DrawText(float x, float y, const QString& text) = 0;

private:
    float currentX_ = 0;
    float currentY_ = 0;
    float textScale_ = 1;
};

} // namespace kc::platform
