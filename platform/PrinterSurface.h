// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "PrintSurface.h"

#include <QPainter>

class QPagedPaintDevice;

namespace kc::platform {

// A print surface on a paged device (a QPrinter, or a QPdfWriter whose file
// goes to a print queue), drawing in twips mapped to the device's resolution.
// The page is the device's printable area in its own set-up (paper,
// orientation, margins); text is in the application's font. The first
// drawing begins the job.
class PrinterSurface : public PrintSurface {
public:
    explicit PrinterSurface(QPagedPaintDevice& printer);
    ~PrinterSurface() override;

    PrinterSurface(const PrinterSurface&) = delete;
    PrinterSurface& operator=(const PrinterSurface&) = delete;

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

    // True once the first drawing began the job.
    bool Started() const { return started_; }
    // True once the job ended and was handed to the printer.
    bool Finished() const { return finished_; }

protected:
    void DrawText(float x, float y, const QString& text) override;

private:
    bool ready();
    QPointF toDevice(float x, float y) const;

    QPagedPaintDevice& printer_;
    QPainter painter_;
    double pageWidth_ = 0;
    double pageHeight_ = 0;
    float lineHeight_ = 0;
    double pixelsPerTwipX_ = 1;
    double pixelsPerTwipY_ = 1;
    double ascent_ = 0; // of the painter's font, in device pixels
    bool started_ = false;
    bool failed_ = false;
    bool finished_ = false;
};

} // namespace kc::platform
