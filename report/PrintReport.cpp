#include "PrintReport.h"

#include "RecordingSurface.h"
#include "TimeValue.h"

#include <QList>
#include <QRectF>

#include <algorithm>
#include <array>
#include <cmath>

namespace kc::report {

namespace {

using platform::PrintSurface;

// Shares of the page and fixed lengths of the layout, in twips.
constexpr double UsedShare = 0.95;
constexpr double TitleShare = 0.4;
constexpr double TitleBand = 250;
constexpr double TitleTop = 50;
constexpr double HeadingsAllowance = 1200;
constexpr double Gap = 20;
constexpr double RowHeadDrop = 30;
constexpr double ColHeadIndent = 10;
// Room kept between a moved text and the line it stops at.
constexpr double TextPad = ColHeadIndent;

struct Layout {
    Int32 PW;
    Int32 PH;
    double BH; // block height
    double CW; // column width
    double RH; // row height
    TextPlacement placement = TextPlacement::AsLaidOut;
};

float F(double twips)
{
    return static_cast<float>(twips);
}

// Prints `text` at (x, y); when texts are kept whole, one that would pass
// `limit` (a line of its column, or the page's edge) is moved left to end
// there, but not left of `floor`.
void PrintAt(PrintSurface& printer, const Layout& l, double x, double y, const QString& text, double floor,
             double limit)
{
    if (l.placement == TextPlacement::KeptWhole) {
        const double width = printer.TextWidth(text);
        limit = std::min(limit, static_cast<double>(l.PW));
        if (x + width > limit)
            x = std::max(floor, limit - width);
    }
    printer.SetCurrentX(F(x));
    printer.SetCurrentY(F(y));
    printer.PrintLine(text);
}

Layout LayoutOf(const PrintSurface& printer, TextPlacement placement = TextPlacement::AsLaidOut)
{
    Layout l{};
    l.placement = placement;
    l.PW = DoubleToInt32(printer.PageWidth());
    l.PH = DoubleToInt32(printer.PageHeight());
    l.BH = (UsedShare * l.PH - HeadingsAllowance) / 3;
    l.CW = (UsedShare * l.PW) / 6;
    l.RH = (l.BH - Gap) / 6;
    return l;
}

QString Text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// The texts of one block: its heading, heads and cells, computed on demand so
// that a failure surfaces at the cell where it arises.
struct Block {
    QString (*rowHead)(const CalcDataType&, int r);
    QString (*colHead)(const CalcDataType&, int c);
    QString (*cell)(const CalcDataType&, int r, int c);
};

double HalfSave(const CalcDataType& p)
{
    return CurrencyToDouble(p.Save) / 2;
}

// PerYear × Year as the 16-bit product, taken as a double.
double Periods(const CalcDataType& p)
{
    return MultiplyInt16(p.PerYear, p.Year);
}

QString YearStep(const CalcDataType& p, int step)
{
    return Text(SingleText(static_cast<Single>(p.Year / 2.0 * step)));
}

QString CellText(double rate, double periods, double payment)
{
    return Text(DoubleText(std::floor(FV(rate, periods, payment))));
}

// Block 1, the rate held: installment down, years across.
const Block RateFixed{
    [](const CalcDataType& p, int r) { return Text(DoubleText(HalfSave(p) * r)); },
    [](const CalcDataType& p, int c) { return YearStep(p, c); },
    [](const CalcDataType& p, int r, int c) {
        const double rate = Divide(p.Spread, p.PerYear);
        return CellText(rate, Periods(p) / 2 * c, -(HalfSave(p) * r));
    },
};

// Block 2, the years held: rate down, installment across.
const Block YearsFixed{
    [](const CalcDataType& p, int r) { return Text(DoubleText(p.Spread / 2 * 100 * r)); },
    [](const CalcDataType& p, int c) { return Text(DoubleText(HalfSave(p) * c)); },
    [](const CalcDataType& p, int r, int c) {
        const double rate = Divide(p.Spread / 2, p.PerYear) * r;
        return CellText(rate, Periods(p), -(HalfSave(p) * c));
    },
};

// Block 3, the installment held: years down, rate across.
const Block SaveFixed{
    [](const CalcDataType& p, int r) { return YearStep(p, r); },
    [](const CalcDataType& p, int c) { return Text(DoubleText(p.Spread * 100 / 2 * c)); },
    [](const CalcDataType& p, int r, int c) {
        const double rate = Divide(p.Spread / 2 * c, p.PerYear);
        return CellText(rate, Periods(p) / 2 * r, CurrencyToDouble(NegateCurrency(p.Save)));
    },
};

QString Heading(const CalcDataType& p, int block)
{
    switch (block) {
    case 1:
        return QStringLiteral("(縦軸)円ずつ 年利") + Text(DoubleText(p.Spread * 100)) +
               QStringLiteral("% で (横軸)年ためると");
    case 2:
        return QStringLiteral("(横軸)円ずつ (縦軸)% で") + Text(IntegerText(p.Year)) +
               QStringLiteral("年ためると");
    default:
        return Text(CurrencyText(p.Save)) + QStringLiteral("円ずつ (横軸)% で (縦軸) 年ためると");
    }
}

void DrawBlock(PrintSurface& printer, const Layout& l, const CalcDataType& plan, int number,
               const Block& block)
{
    const double T = printer.CurrentY();
    const double right = UsedShare * l.PW;
    const double top = T + Gap;

    // Blocks 2 and 3 have their frame 20 twips higher than block 1's.
    if (number == 1)
        printer.Rectangle(0, F(top), F(right), F(T + l.BH));
    else
        printer.Rectangle(0, F(T), F(right), F((T - Gap) + l.BH));

    for (int c = 1; c <= 5; ++c)
        printer.Line(F(c * l.CW), F(top), F(c * l.CW), F(T + l.BH));
    for (int r = 1; r <= 5; ++r)
        printer.Line(0, F(top + r * l.RH), F(right), F(top + r * l.RH));

    // A text kept whole stays inside its own column where it can.
    const auto columnRight = [&](int c) { return (c + 1) * l.CW - TextPad; };
    for (int r = 1; r <= 5; ++r)
        PrintAt(printer, l, 0, (top + r * l.RH) + RowHeadDrop, block.rowHead(plan, r), 0, l.PW);
    for (int c = 1; c <= 5; ++c)
        PrintAt(printer, l, c * l.CW + ColHeadIndent, top, block.colHead(plan, c), c * l.CW, columnRight(c));
    if (l.placement == TextPlacement::AsLaidOut) {
        // Column by column, each from top to bottom.
        for (int c = 1; c <= 5; ++c) {
            for (int r = 1; r <= 5; ++r) {
                const QString cell = block.cell(plan, r, c);
                printer.SetCurrentX(F(c * l.CW + l.CW / 2));
                printer.SetCurrentY(F((T + r * l.RH) + l.RH / 2));
                printer.PrintLine(cell);
            }
        }
    } else {
        // Each row's cells, from the right: a cell that would pass the last
        // column's line or come too near its right neighbour moves left,
        // running over its own column's left line only when it must.
        std::array<std::array<QString, 6>, 6> cells;
        std::array<std::array<double, 6>, 6> xs{};
        // A digit's room between neighbours, so that two numbers never read as one.
        const double apart = printer.TextWidth(QStringLiteral("0"));
        for (int r = 1; r <= 5; ++r) {
            for (int c = 1; c <= 5; ++c)
                cells[r][c] = block.cell(plan, r, c);
            double limit = std::min(columnRight(5), static_cast<double>(l.PW));
            for (int c = 5; c >= 1; --c) {
                xs[r][c] = std::min(c * l.CW + l.CW / 2, limit - printer.TextWidth(cells[r][c]));
                limit = xs[r][c] - apart;
            }
        }
        for (int c = 1; c <= 5; ++c) {
            for (int r = 1; r <= 5; ++r) {
                printer.SetCurrentX(F(xs[r][c]));
                printer.SetCurrentY(F((T + r * l.RH) + l.RH / 2));
                printer.PrintLine(cells[r][c]);
            }
        }
    }

    if (number < 3)
        PrintAt(printer, l, 0, (T + l.BH) + Gap, Heading(plan, number + 1), 0, l.PW);
}

} // namespace

void PrintTables(PrintSurface& printer, const CalcDataType& plan, TextPlacement placement)
{
    const Layout l = LayoutOf(printer, placement);

    printer.Rectangle(0, 0, F(UsedShare * l.PW), F(TitleBand));
    PrintAt(printer, l, TitleShare * (UsedShare * l.PW), TitleTop, QStringLiteral("一覧表"), 0, l.PW);

    // The first heading keeps x = 0 from the end of the title line.
    printer.SetCurrentY(F(TitleBand));
    printer.PrintLine(Heading(plan, 1));

    DrawBlock(printer, l, plan, 1, RateFixed);
    DrawBlock(printer, l, plan, 2, YearsFixed);
    DrawBlock(printer, l, plan, 3, SaveFixed);

    printer.EndDoc();
}

void PrintTables(PrintSurface& printer)
{
    PrintTables(printer, CalcData);
}

bool FitsOnPage(const platform::RecordingSurface& page)
{
    const Layout l = LayoutOf(page);
    if (!(l.BH > 0 && l.RH > 0))
        return false;
    // Rounding of single-precision coordinates must not count as overlap.
    constexpr double Slack = 0.5;
    const QRectF area(0, 0, l.PW, l.PH);
    QList<QRectF> texts;
    for (const platform::PrintOp& op : page.Ops()) {
        switch (op.kind) {
        case platform::PrintOp::Kind::EndDoc:
            continue;
        case platform::PrintOp::Kind::NewPage: // the tables take one page and no picture
        case platform::PrintOp::Kind::Painting:
            return false;
        case platform::PrintOp::Kind::Text:
            texts.append(QRectF(op.x1, op.y1, page.TextWidth(op.text), page.LineHeight()));
            if (!area.adjusted(-Slack, -Slack, Slack, Slack).contains(texts.back()))
                return false;
            break;
        case platform::PrintOp::Kind::Line:
        case platform::PrintOp::Kind::Rectangle:
            if (std::min({op.x1, op.x2, op.y1, op.y2}) < -Slack || std::max(op.x1, op.x2) > l.PW + Slack ||
                std::max(op.y1, op.y2) > l.PH + Slack)
                return false;
            break;
        }
    }
    for (qsizetype i = 0; i < texts.size(); ++i)
        for (qsizetype j = i + 1; j < texts.size(); ++j)
            if (texts[i].adjusted(Slack, Slack, -Slack, -Slack).intersects(texts[j]))
                return false;
    return true;
}

std::optional<platform::RecordingSurface> ComposePage(const platform::PrintSurface& printer, const CalcDataType& plan)
{
    const auto measure = [&printer](const QString& text) { return printer.TextWidth(text); };
    for (const TextPlacement placement : {TextPlacement::AsLaidOut, TextPlacement::KeptWhole}) {
        platform::RecordingSurface page(printer.PageWidth(), printer.PageHeight(), printer.LineHeight(), measure);
        PrintTables(page, plan, placement);
        if (FitsOnPage(page))
            return page;
    }
    return std::nullopt;
}

} // namespace kc::report
