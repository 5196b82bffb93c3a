// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PrintReport.h"

#include "RecordingSurface.h"
#include "Tables.h"

#include <algorithm>
#include <array>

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

float toFloat(double twips)
{
    return static_cast<float>(twips);
}

// Prints `text` at (x, y); when texts are kept whole, one that would pass
// `limit` (a line of its column, or the page's edge) is moved left to end
// there, but not left of `floor`.
void printAt(PrintSurface& printer, const Layout& l, double x, double y, const QString& text, double floor,
             double limit)
{
    if (l.placement == TextPlacement::KeptWhole) {
        const double width = printer.TextWidth(text);
        limit = std::min(limit, static_cast<double>(l.PW));
        if (x + width > limit)
            x = std::max(floor, limit - width);
    }
    printer.PrintLineAt(toFloat(x), toFloat(y), text);
}

Layout layoutOf(const PrintSurface& printer, TextPlacement placement = TextPlacement::AsLaidOut)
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

QString toQString(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// The page forms its rate heads itself: it multiplies the rate in another
// order than the table does, which can change the last bit of the text.
QString rateHead(const CalcDataType& p, int step)
{
    return toQString(DoubleText(p.Spread / 2 * 100 * step));
}

QString heading(const CalcDataType& p, int block)
{
    switch (block) {
    case 1:
        return QStringLiteral("(縦軸)円ずつ 年利") + toQString(DoubleText(p.Spread * 100)) +
            QStringLiteral("% で (横軸)年ためると");
    case 2:
        return QStringLiteral("(横軸)円ずつ (縦軸)% で") + toQString(IntegerText(p.Year)) +
            QStringLiteral("年ためると");
    default: return toQString(CurrencyText(p.Save)) + QStringLiteral("円ずつ (横軸)% で (縦軸) 年ためると");
    }
}

// Block 1 holds the rate (installment down, years across), block 2 the years
// (rate down, installment across), block 3 the installment (years down, rate
// across).
void drawBlock(PrintSurface& printer, const Layout& l, const CalcDataType& plan, int number, const HyouTable& table)
{
    const double T = printer.CurrentY();
    const double right = UsedShare * l.PW;
    const double top = T + Gap;

    // Blocks 2 and 3 have their frame 20 twips higher than block 1's.
    if (number == 1)
        printer.Rectangle(0, toFloat(top), toFloat(right), toFloat(T + l.BH));
    else
        printer.Rectangle(0, toFloat(T), toFloat(right), toFloat((T - Gap) + l.BH));

    for (int c = 1; c <= 5; ++c)
        printer.Line(toFloat(c * l.CW), toFloat(top), toFloat(c * l.CW), toFloat(T + l.BH));
    for (int r = 1; r <= 5; ++r)
        printer.Line(0, toFloat(top + r * l.RH), toFloat(right), toFloat(top + r * l.RH));

    // A column head kept whole stays inside its own column.
    const auto columnRight = [&](int c) { return (c + 1) * l.CW - TextPad; };
    const auto at = [](int oneBased) { return static_cast<std::size_t>(oneBased - 1); };
    const auto rowHead = [&](int r) {
        return number == 2 ? rateHead(plan, r) : toQString(HeadText(table.RowHead[at(r)]));
    };
    const auto colHead = [&](int c) {
        return number == 3 ? rateHead(plan, c) : toQString(HeadText(table.ColHead[at(c)]));
    };
    for (int r = 1; r <= 5; ++r)
        printAt(printer, l, 0, (top + r * l.RH) + RowHeadDrop, rowHead(r), 0, l.PW);
    for (int c = 1; c <= 5; ++c)
        printAt(printer, l, c * l.CW + ColHeadIndent, top, colHead(c), c * l.CW, columnRight(c));
    const auto cell = [&](int r, int c) { return toQString(DoubleText(table.Cell[at(r)][at(c)])); };
    std::array<std::array<double, 6>, 6> xs{};
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 5; ++c)
            xs[r][c] = c * l.CW + l.CW / 2;
    if (l.placement == TextPlacement::KeptWhole) {
        // Each row's cells, from the right: a cell that would pass the last
        // column's line or come too near its right neighbour moves left,
        // running over its own column's left line only when it must. A
        // digit's room between neighbours keeps two numbers from reading as one.
        const double apart = printer.TextWidth(QStringLiteral("0"));
        for (int r = 1; r <= 5; ++r) {
            double limit = std::min(columnRight(5), static_cast<double>(l.PW));
            for (int c = 5; c >= 1; --c) {
                xs[r][c] = std::min(xs[r][c], limit - printer.TextWidth(cell(r, c)));
                limit = xs[r][c] - apart;
            }
        }
    }
    // Column by column, each from top to bottom.
    for (int c = 1; c <= 5; ++c) {
        for (int r = 1; r <= 5; ++r) {
            printer.PrintLineAt(toFloat(xs[r][c]), toFloat((T + r * l.RH) + l.RH / 2), cell(r, c));
        }
    }

    if (number < 3)
        printAt(printer, l, 0, (T + l.BH) + Gap, heading(plan, number + 1), 0, l.PW);
}

} // namespace

void PrintTables(PrintSurface& printer, const CalcDataType& plan, TextPlacement placement)
{
    // A failure of the arithmetic surfaces here, before anything is drawn.
    const std::array<HyouTable, 3> tables = BuildTables(plan);
    const Layout l = layoutOf(printer, placement);

    printer.Rectangle(0, 0, toFloat(UsedShare * l.PW), toFloat(TitleBand));
    printAt(printer, l, TitleShare * (UsedShare * l.PW), TitleTop, QStringLiteral("一覧表"), 0, l.PW);

    // The first heading keeps x = 0 from the end of the title line.
    printer.SetCurrentY(toFloat(TitleBand));
    printer.PrintLine(heading(plan, 1));

    for (int number = 1; number <= 3; ++number)
        drawBlock(printer, l, plan, number, tables[static_cast<std::size_t>(number - 1)]);

    printer.EndDoc();
}

void PrintTables(PrintSurface& printer)
{
    PrintTables(printer, CalcData);
}

bool FitsOnPage(const platform::RecordingSurface& page)
{
    const Layout l = layoutOf(page);
    // The tables take one page and no picture.
    const bool tablesOnly = std::none_of(page.Ops().begin(), page.Ops().end(), [](const platform::PrintOp& op) {
        return op.kind == platform::PrintOp::Kind::NewPage || op.kind == platform::PrintOp::Kind::Painting;
    });
    return l.BH > 0 && l.RH > 0 && tablesOnly && page.AllOnPage() && page.TextsApart();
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
