// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RecordingSurface.h"

#include <QLineF>

namespace kc::platform {

RecordingSurface::RecordingSurface(double pageWidth, double pageHeight, float lineHeight, Measure measure,
                                   double fontPoints)
    : pageWidth_(pageWidth), pageHeight_(pageHeight), lineHeight_(lineHeight), measure_(std::move(measure)),
      fontPoints_(fontPoints)
{
}

double RecordingSurface::FontPoints() const
{
    // A fontPoints of zero or less falls back to the base rule, line height over 20: a 240-twip
    // line gives 12 points.
    return fontPoints_ > 0 ? fontPoints_ : PrintSurface::FontPoints();
}

double RecordingSurface::TextWidth(const QString& text) const
{
    return baseWidth(text) * TextScale();
}

double RecordingSurface::baseWidth(const QString& text) const
{
    // Without a measure, each character below U+0100 counts half a line height and any other a
    // full one: with 240-twip lines, two such characters and one other make 120 + 120 + 240 = 480
    // twips.
    if (measure_)
        return measure_(text);
    double width = 0;
    for (const QChar ch : text)
        width += ch.unicode() < 0x100 ? lineHeight_ / 2.0 : lineHeight_;
    return width;
}

void RecordingSurface::Line(float x1, float y1, float x2, float y2)
{
    // Each drawing call is only recorded, in order; nothing is drawn until ReplayOnto.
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
    // A painting is kept as its two corners, so AllOnPage checks it like a line, with a copy of
    // the callback held by shared pointer.
    ops_.push_back({PrintOp::Kind::Painting, x, y, x + width, y + height, {}, std::make_shared<const Painting>(paint)});
}

void RecordingSurface::DrawText(float x, float y, const QString& text)
{
    // Text keeps the scale in force when it was drawn, so its box and its replay use that scale
    // even after the scale changes.
    ops_.push_back({PrintOp::Kind::Text, x, y, 0, 0, text, {}, TextScale()});
}

namespace {

// Half a twip of tolerance, so texts, rules and page edges may touch or round by this much and
// still pass the checks.
constexpr double Slack = 0.5;

} // namespace

QRectF RecordingSurface::boxOf(const PrintOp& text) const
{
    // The box uses the op's own scale, not the surface's current one.
    return {text.x1, text.y1, baseWidth(text.text) * text.scale, lineHeight_ * double(text.scale)};
}

bool RecordingSurface::AllOnPage() const
{
    // The page widened by Slack on every side, so a box ending exactly at the edge still counts as
    // on it.
    const QRectF page = QRectF(0, 0, pageWidth_, pageHeight_).adjusted(-Slack, -Slack, Slack, Slack);
    for (const PrintOp& op : ops_) {
        switch (op.kind) {
        case PrintOp::Kind::Text:
            if (!page.contains(boxOf(op)))
                return false;
            break;
        case PrintOp::Kind::Line:
        case PrintOp::Kind::Rectangle:
        case PrintOp::Kind::Painting:
            // Only the two corners are tested; for an upright box, both corners inside means all
            // of it is.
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
        // Each text is compared only with the earlier texts of the same page, shrunk by Slack, so
        // lines stacked one line height apart pass.
        if (op.kind == PrintOp::Kind::NewPage)
            texts.clear();
        if (op.kind != PrintOp::Kind::Text)
            continue;
        const QRectF box = boxOf(op);
        for (const QRectF& other : texts)
            if (box.adjusted(Slack, Slack, -Slack, -Slack).intersects(other))
                return false;
        texts.append(box);
    }
    return true;
}

bool RecordingSurface::TextsClearOfRules() const
{
    // Page by page: the rules of one page against its texts.
    const auto pageClear = [this](std::vector<PrintOp>::const_iterator from, std::vector<PrintOp>::const_iterator to) {
        // Rules are gathered first: each line, and each rectangle as its frame plus its four
        // sides.
        QList<QLineF> rules;
        QList<QRectF> frames;
        for (auto op = from; op != to; ++op) {
            const QPointF a(op->x1, op->y1);
            const QPointF b(op->x2, op->y2);
            if (op->kind == PrintOp::Kind::Line)
                rules.append(QLineF(a, b));
            if (op->kind == PrintOp::Kind::Rectangle) {
                const QRectF r = QRectF(a, b).normalized();
                frames.append(r);
                rules.append(QLineF(r.topLeft(), r.topRight()));
                rules.append(QLineF(r.topRight(), r.bottomRight()));
                rules.append(QLineF(r.bottomRight(), r.bottomLeft()));
                rules.append(QLineF(r.bottomLeft(), r.topLeft()));
            }
        }
        for (auto op = from; op != to; ++op) {
            if (op->kind != PrintOp::Kind::Text)
                continue;
            const QRectF box = boxOf(*op);
            const QRectF inner = box.adjusted(Slack, Slack, -Slack, -Slack);
            for (const QLineF& rule : rules) {
                // Rules run across or down the page: one that meets the box
                // strictly inside it crosses the text.
                const QRectF span = QRectF(rule.p1(), rule.p2()).normalized();
                // A rule crosses a text only when it is vertical with x strictly inside the shrunk
                // box and overlapping its height, or horizontal with y inside and overlapping its
                // width; a slanted rule counts as neither.
                const bool across = span.left() < inner.right() && span.right() > inner.left();
                const bool down = span.top() < inner.bottom() && span.bottom() > inner.top();
                const bool vertical = span.width() == 0 && span.left() > inner.left() && span.left() < inner.right();
                const bool horizontal = span.height() == 0 && span.top() > inner.top() && span.top() < inner.bottom();
                if ((vertical && down) || (horizontal && across))
                    return false;
            }
            const QPointF start(op->x1, op->y1);
            for (const QRectF& frame : frames) {
                const QRectF loose = frame.adjusted(-Slack, -Slack, Slack, Slack);
                // A text starting inside a frame must fit in it: one 1200 twips wide, starting
                // inside a 1000-twip frame, fails.
                if (frame.adjusted(Slack, Slack, -Slack, -Slack).contains(start) && !loose.contains(box))
                    return false;
            }
        }
        return true;
    };
    auto from = ops_.cbegin();
    // Ops are cut at each NewPage, which belongs to neither part; the final call checks those
    // after the last.
    for (auto op = ops_.cbegin(); op != ops_.cend(); ++op) {
        if (op->kind == PrintOp::Kind::NewPage) {
            if (!pageClear(from, op))
                return false;
            from = op + 1;
        }
    }
    return pageClear(from, ops_.cend());
}

void RecordingSurface::ReplayOnto(PrintSurface& target) const
{
    for (const PrintOp& op : ops_) {
        switch (op.kind) {
        case PrintOp::Kind::Rectangle: target.Rectangle(op.x1, op.y1, op.x2, op.y2); break;
        case PrintOp::Kind::Line: target.Line(op.x1, op.y1, op.x2, op.y2); break;
        case PrintOp::Kind::Text:
            target.SetTextScale(op.scale);
            // PrintLineAt puts each text at its recorded corner, whatever the target's current
            // position.
            target.PrintLineAt(op.x1, op.y1, op.text);
            break;
        case PrintOp::Kind::EndDoc: target.EndDoc(); break;
        case PrintOp::Kind::NewPage: target.NewPage(); break;
        case PrintOp::Kind::Painting: target.Paint(op.x1, op.y1, op.x2 - op.x1, op.y2 - op.y1, *op.painting); break;
        }
    }
    // The target is left at scale 1 rather than at the last text's scale.
    target.SetTextScale(1);
}

} // namespace kc::platform
