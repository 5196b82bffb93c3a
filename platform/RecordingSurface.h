// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "PrintSurface.h"

#include <QList>
#include <QRectF>

#include <functional>
#include <memory>
#include <vector>

namespace kc::platform {

// One operation on a page. A text keeps the point where it began in x1, y1,
// and the scale of its font.
struct PrintOp {
    enum class Kind { Rectangle, Line, Text, EndDoc, NewPage, Painting };

    Kind kind = Kind::EndDoc;
    float x1 = 0;
    float y1 = 0;
    float x2 = 0;
    float y2 = 0;
    QString text;
    std::shared_ptr<const PrintSurface::Painting> painting; // for Painting, into x1, y1 to x2, y2
    float scale = 1;                                        // for Text

    friend bool operator==(const PrintOp&, const PrintOp&) = default;
};

// A page that only remembers what was drawn on it, in order: for tests, and
// to draw a whole page before any of it reaches a real printer.
class RecordingSurface : public PrintSurface {
public:
    // Measures the width of a text in twips.
    using Measure = std::function<double(const QString&)>;

    // Without `measure`, a text is taken as half a line wide per character
    // of Latin-1 and a whole line per other (full-width) character: an
    // estimate for tests, whereas a page for paper takes its printer's measure
    // (of the default font: a scaled text is that width times its scale).
    // `fontPoints` is the default font's size; 0 takes a line as its size.
    RecordingSurface(double pageWidth, double pageHeight, float lineHeight, Measure measure = {},
                     double fontPoints = 0);

    double PageWidth() const override { return pageWidth_; }
    double PageHeight() const override { return pageHeight_; }
    float LineHeight() const override { return lineHeight_; }
    double TextWidth(const QString& text) const override;
    double FontPoints() const override;

    void Line(float x1, float y1, float x2, float y2) override;
    void Rectangle(float x1, float y1, float x2, float y2) override;
    void EndDoc() override;
    void NewPage() override;
    void Paint(float x, float y, float width, float height, const Painting& paint) override;

    const std::vector<PrintOp>& Ops() const { return ops_; }

    // Whether every text, line, rectangle and painting lies whole inside the
    // page, and no two texts printed on one page overlap. Half a twip of
    // slack keeps single-precision rounding from counting.
    bool AllOnPage() const;
    bool TextsApart() const;
    // Whether no line or side of a rectangle crosses a text, and every text
    // that starts inside a rectangle ends inside it: a number struck through
    // or cut by its frame reads wrong.
    bool TextsClearOfRules() const;

    // Draws the recorded operations, in order, on `target`.
    void ReplayOnto(PrintSurface& target) const;

protected:
    void DrawText(float x, float y, const QString& text) override;

private:
    double baseWidth(const QString& text) const;
    QRectF boxOf(const PrintOp& text) const;

    double pageWidth_;
    double pageHeight_;
    float lineHeight_;
    Measure measure_;
    double fontPoints_;
    std::vector<PrintOp> ops_;
};

} // namespace kc::platform
