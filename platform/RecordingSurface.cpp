// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RecordingSurface.h"

namespace kc::platform {

RecordingSurface::RecordingSurface(double pageWidth, double pageHeight, float lineHeight, Measure measure)
    : pageWidth_(pageWidth), pageHeight_(pageHeight), lineHeight_(lineHeight), measure_(std::move(measure))
{
}

double RecordingSurface::TextWidth(const QString& text) const
{
    if (measure_)
        return measure_(text);
    double width = 0;
    for (const QChar ch : text)
        width += ch.unicode() < 0x100 ? lineHeight_ / 2.0 : lineHeight_;
    return width;
}

void RecordingSurface::Line(float x1, float y1, float x2, float y2)
{
    ops_.push_back({PrintOp::Kind::Line, x1, y1, x2, y2, {}, {}});
}

void RecordingSurface::Rectangle(float x1, float y1, float x2, float y2)
{
    ops_.push_back({PrintOp::Kind::Rectangle, x1, y1, x2, y2, {}, {}});
}

void RecordingSurface::EndDoc()
{
    ops_.push_back({PrintOp::Kind::EndDoc, 0, 0, 0, 0, {}, {}});
}

void RecordingSurface::NewPage()
{
    ops_.push_back({PrintOp::Kind::NewPage, 0, 0, 0, 0, {}, {}});
}

void RecordingSurface::Paint(float x, float y, float width, float height, const Painting& paint)
{
    ops_.push_back({PrintOp::Kind::Painting, x, y, x + width, y + height, {}, std::make_shared<const Painting>(paint)});
}

void RecordingSurface::DrawText(float x, float y, const QString& text)
{
    ops_.push_back({PrintOp::Kind::Text, x, y, 0, 0, text, {}});
}

namespace {

constexpr double Slack = 0.5;

} // namespace

QList<QRectF> RecordingSurface::TextBoxes() const
{
    QList<QRectF> boxes;
    for (const PrintOp& op : ops_)
        if (op.kind == PrintOp::Kind::Text)
            boxes.append(QRectF(op.x1, op.y1, TextWidth(op.text), lineHeight_));
    return boxes;
}

bool RecordingSurface::AllOnPage() const
{
    const QRectF page = QRectF(0, 0, pageWidth_, pageHeight_).adjusted(-Slack, -Slack, Slack, Slack);
    for (const PrintOp& op : ops_) {
        switch (op.kind) {
        case PrintOp::Kind::Text:
            if (!page.contains(QRectF(op.x1, op.y1, TextWidth(op.text), lineHeight_)))
                return false;
            break;
        case PrintOp::Kind::Line:
        case PrintOp::Kind::Rectangle:
        case PrintOp::Kind::Painting:
            if (!page.contains(QPointF(op.x1, op.y1)) || !page.contains(QPointF(op.x2, op.y2)))
                return false;
            break;
        case PrintOp::Kind::NewPage:
        case PrintOp::Kind::EndDoc: break;
        }
    }
    return true;
}

bool RecordingSurface::TextsApart() const
{
    // Compared page by page: a new page starts clear.
    QList<QRectF> texts;
    for (const PrintOp& op : ops_) {
        if (op.kind == PrintOp::Kind::NewPage)
            texts.clear();
        if (op.kind != PrintOp::Kind::Text)
            continue;
        const QRectF box(op.x1, op.y1, TextWidth(op.text), lineHeight_);
        for (const QRectF& other : texts)
            if (box.adjusted(Slack, Slack, -Slack, -Slack).intersects(other))
                return false;
        texts.append(box);
    }
    return true;
}

void RecordingSurface::ReplayOnto(PrintSurface& target) const
{
    for (const PrintOp& op : ops_) {
        switch (op.kind) {
        case PrintOp::Kind::Rectangle: target.Rectangle(op.x1, op.y1, op.x2, op.y2); break;
        case PrintOp::Kind::Line: target.Line(op.x1, op.y1, op.x2, op.y2); break;
        case PrintOp::Kind::Text: target.PrintLineAt(op.x1, op.y1, op.text); break;
        case PrintOp::Kind::EndDoc: target.EndDoc(); break;
        case PrintOp::Kind::NewPage: target.NewPage(); break;
        case PrintOp::Kind::Painting: target.Paint(op.x1, op.y1, op.x2 - op.x1, op.y2 - op.y1, *op.painting); break;
        }
    }
}

} // namespace kc::platform
