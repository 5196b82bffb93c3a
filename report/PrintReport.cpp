// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PrintReport.h"

#include "RecordingSurface.h"
#include "Tables.h"
#include "WhatIf.h"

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
// Room kept between a text and the rule on its left: more than half the
// printed rule's width, so that no stroke touches a digit.
constexpr double TextPad = ColHeadIndent;
// Room kept between a text aligned right and the rule on its right: a small
// margin that keeps the last digit clear of the rule to the eye.
constexpr double RightPad = 60;
// The smallest value font that still reads on paper, in points.
constexpr double MinimumPoints = 6;

struct Layout {
    Int32 PW;
    Int32 PH;
    double BH;       // block height
    double CW;       // column width
    double RH;       // row height
    float scale = 1; // of the heads' and values' font
};

float toFloat(double twips)
{
    return static_cast<float>(twips);
}

// Prints `text` at (x, y), moved left to end at the page's edge if it would
// pass it, but not left of the page.
void printAt(PrintSurface& printer, const Layout& l, double x, double y, const QString& text)
{
    const double width = printer.TextWidth(text);
    if (x + width > l.PW)
        x = std::max(0.0, l.PW - width);
    printer.PrintLineAt(toFloat(x), toFloat(y), text);
}

Layout layoutOf(const PrintSurface& printer)
{
    Layout l{};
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

QString heading(const CalcDataType& p, WhatIfTable table)
{
    switch (table) {
    case WhatIfTable::RateFixed:
        return QStringLiteral("(縦軸)円ずつ 年利") + toQString(DoubleText(p.Spread * 100)) +
            QStringLiteral("% で (横軸)年ためると");
    case WhatIfTable::YearsFixed:
        return QStringLiteral("(横軸)円ずつ (縦軸)% で") + toQString(IntegerText(p.Year)) +
            QStringLiteral("年ためると");
    case WhatIfTable::SaveFixed: break;
    }
    return toQString(CurrencyText(p.Save)) + QStringLiteral("円ずつ (横軸)% で (縦軸) 年ためると");
}

// The heads and values of one block, as printed: [r][c] with row 0 the
// column heads, column 0 the row heads. The blocks stand as the tables do,
// each with the table's axes.
using BlockTexts = std::array<std::array<QString, 6>, 6>;

BlockTexts blockTexts(const CalcDataType& plan, WhatIfTable which, const HyouTable& table)
{
    const auto at = [](int oneBased) { return static_cast<std::size_t>(oneBased - 1); };
    const WhatIfAxes axes = AxesOf(which);
    BlockTexts texts;
    for (int k = 1; k <= 5; ++k) {
        const auto i = static_cast<std::size_t>(k);
        texts[i][0] = axes.Rows == WhatIfAxis::Rate ? rateHead(plan, k) : toQString(HeadText(table.RowHead[at(k)]));
        texts[0][i] = axes.Columns == WhatIfAxis::Rate ? rateHead(plan, k) : toQString(HeadText(table.ColHead[at(k)]));
    }
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 5; ++c)
            texts[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                toQString(DoubleText(table.Cell[at(r)][at(c)]));
    return texts;
}

// Where a block's texts start across the page: each at its layout place
// where it fits its cell from there; where one text of a column (or of the
// head row) does not, all of that column (row) end a pad short of their
// cells' right rules, so that place values line up.
std::array<std::array<double, 6>, 6> textLefts(const PrintSurface& printer, const Layout& l, const BlockTexts& texts)
{
    std::array<std::array<double, 6>, 6> xs{};
    const auto idx = [](int k) { return static_cast<std::size_t>(k); };
    const auto right = [&](int c) { return (c + 1) * l.CW - RightPad; };
    const auto width = [&](int r, int c) { return printer.TextWidth(texts[idx(r)][idx(c)]); };

    // Values, column by column.
    for (int c = 1; c <= 5; ++c) {
        bool fits = true;
        for (int r = 1; r <= 5; ++r) {
            xs[idx(r)][idx(c)] = c * l.CW + l.CW / 2;
            fits = fits && xs[idx(r)][idx(c)] + width(r, c) <= right(c);
        }
        if (!fits)
            for (int r = 1; r <= 5; ++r)
                xs[idx(r)][idx(c)] = right(c) - width(r, c);
    }
    // Row heads, in the first column.
    bool fits = true;
    for (int r = 1; r <= 5; ++r) {
        xs[idx(r)][0] = TextPad;
        fits = fits && TextPad + width(r, 0) <= right(0);
    }
    if (!fits)
        for (int r = 1; r <= 5; ++r)
            xs[idx(r)][0] = right(0) - width(r, 0);
    // Column heads, in the first row.
    fits = true;
    for (int c = 1; c <= 5; ++c) {
        xs[0][idx(c)] = c * l.CW + ColHeadIndent;
        fits = fits && xs[0][idx(c)] + width(0, c) <= right(c);
    }
    if (!fits)
        for (int c = 1; c <= 5; ++c)
            xs[0][idx(c)] = right(c) - width(0, c);
    return xs;
}

void drawBlock(PrintSurface& printer, const Layout& l, const CalcDataType& plan, WhatIfTable which,
               const BlockTexts& texts)
{
    const double T = printer.CurrentY();
    const double right = UsedShare * l.PW;
    const double top = T + Gap;

    // The second and third blocks have their frame 20 twips higher than the
    // first's; the column rules run from the frame's top to its bottom.
    const bool first = which == WhatIfTables.front();
    const double frameTop = first ? top : T;
    const double frameBottom = first ? T + l.BH : (T - Gap) + l.BH;
    printer.Rectangle(0, toFloat(frameTop), toFloat(right), toFloat(frameBottom));

    for (int c = 1; c <= 5; ++c)
        printer.Line(toFloat(c * l.CW), toFloat(frameTop), toFloat(c * l.CW), toFloat(frameBottom));
    for (int r = 1; r <= 5; ++r)
        printer.Line(0, toFloat(top + r * l.RH), toFloat(right), toFloat(top + r * l.RH));

    printer.SetTextScale(l.scale);
    const auto xs = textLefts(printer, l, texts);
    const auto idx = [](int k) { return static_cast<std::size_t>(k); };
    for (int r = 1; r <= 5; ++r)
        printer.PrintLineAt(toFloat(xs[idx(r)][0]), toFloat((top + r * l.RH) + RowHeadDrop), texts[idx(r)][0]);
    for (int c = 1; c <= 5; ++c)
        printer.PrintLineAt(toFloat(xs[0][idx(c)]), toFloat(top), texts[0][idx(c)]);
    // Column by column, each from top to bottom.
    for (int c = 1; c <= 5; ++c)
        for (int r = 1; r <= 5; ++r)
            printer.PrintLineAt(toFloat(xs[idx(r)][idx(c)]), toFloat((T + r * l.RH) + l.RH / 2), texts[idx(r)][idx(c)]);
    printer.SetTextScale(1);

    if (which != WhatIfTables.back())
        printAt(printer, l, 0, (T + l.BH) + Gap, heading(plan, WhatIfTables[static_cast<std::size_t>(which) + 1]));
}

// The page's layout for `plan`: the heads' and values' font made smaller
// where one of them is wider than its cell, down to the smallest readable
// size. `misfit` names the text that even that cannot hold, or a heading
// wider than the page; empty when none.
Layout fitLayout(const PrintSurface& printer, const CalcDataType& plan, const std::array<BlockTexts, 3>& blocks,
                 QString* misfit)
{
    Layout l = layoutOf(printer);
    const double room = l.CW - TextPad - RightPad;
    double widest = 0;
    QString widestText;
    for (const BlockTexts& texts : blocks)
        for (const auto& row : texts)
            for (const QString& text : row) {
                const double width = printer.TextWidth(text);
                if (width > widest) {
                    widest = width;
                    widestText = text;
                }
            }
    const double smallest = std::min(1.0, MinimumPoints / printer.FontPoints());
    if (room > 0 && widest > room) {
        // Whole hundredths, rounded down: a little room to spare for the printed font.
        const double scale = std::floor(100 * room / widest) / 100;
        l.scale = static_cast<float>(std::max(scale, smallest));
        if (scale < smallest && misfit)
            *misfit = widestText;
    }
    if (misfit && misfit->isEmpty())
        for (const WhatIfTable which : WhatIfTables)
            if (printer.TextWidth(heading(plan, which)) > l.PW) {
                *misfit = heading(plan, which);
                break;
            }
    return l;
}

void drawPage(PrintSurface& printer, const CalcDataType& plan, QString* misfit)
{
    // A failure of the arithmetic surfaces here, before anything is drawn.
    const std::array<HyouTable, 3> tables = BuildTables(plan);
    std::array<BlockTexts, 3> blocks;
    for (const WhatIfTable which : WhatIfTables)
        blocks[static_cast<std::size_t>(which)] = blockTexts(plan, which, tables[static_cast<std::size_t>(which)]);
    const Layout l = fitLayout(printer, plan, blocks, misfit);

    printer.Rectangle(0, 0, toFloat(UsedShare * l.PW), toFloat(TitleBand));
    printAt(printer, l, TitleShare * (UsedShare * l.PW), TitleTop, QStringLiteral("一覧表"));

    // The first heading keeps x = 0 from the end of the title line.
    printer.SetCurrentY(toFloat(TitleBand));
    printer.PrintLine(heading(plan, WhatIfTables.front()));

    for (const WhatIfTable which : WhatIfTables)
        drawBlock(printer, l, plan, which, blocks[static_cast<std::size_t>(which)]);

    printer.EndDoc();
}

} // namespace

void PrintTables(PrintSurface& printer, const CalcDataType& plan)
{
    drawPage(printer, plan, nullptr);
}

bool FitsOnPage(const platform::RecordingSurface& page)
{
    const Layout l = layoutOf(page);
    // The tables take one page and no picture.
    const bool tablesOnly = std::none_of(page.Ops().begin(), page.Ops().end(), [](const platform::PrintOp& op) {
        return op.kind == platform::PrintOp::Kind::NewPage || op.kind == platform::PrintOp::Kind::Painting;
    });
    return l.BH > 0 && l.RH > 0 && tablesOnly && page.AllOnPage() && page.TextsApart() && page.TextsClearOfRules();
}

std::optional<platform::RecordingSurface> ComposePage(const platform::PrintSurface& printer, const CalcDataType& plan,
                                                      QString* misfit)
{
    const auto measure = [&printer](const QString& text) { return printer.TextWidth(text); };
    platform::RecordingSurface page(printer.PageWidth(), printer.PageHeight(), printer.LineHeight(), measure,
                                    printer.FontPoints());
    QString tooWide;
    drawPage(page, plan, &tooWide);
    if (misfit)
        *misfit = tooWide;
    if (!tooWide.isEmpty() || !FitsOnPage(page))
        return std::nullopt;
    return page;
}

} // namespace kc::report
