// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GrowthPage.h"

#include "GrowthChart.h"
#include "GrowthTexts.h"
#include "Numbers.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace kc::report {

namespace {

using platform::PrintSurface;

constexpr double ChartShare = 0.38; // of the page's height

// The right edges of the table's columns: each as wide as its widest text in
// the printer's widest digit, or its head, plus a gap.
std::array<double, GrowthColumns> columnRights(const PrintSurface& printer, const GrowthSchedule& schedule, double left)
{
    const auto width = [&printer](const QString& text) { return printer.TextWidth(text); };
    const QChar digit = WidestDigit(width);
    const double gap = 2 * width(QStringLiteral("0"));
    std::array<double, GrowthColumns> rights{};
    double x = left;
    for (int c = 0; c < GrowthColumns; ++c) {
        x += gap + std::max(width(GrowthWidestText(schedule, c, digit)), width(GrowthHead(c, schedule)));
        rights[static_cast<std::size_t>(c)] = x;
    }
    return rights;
}

void textAt(PrintSurface& printer, double x, double y, const QString& text)
{
    printer.PrintLineAt(static_cast<float>(x), static_cast<float>(y), text);
}

void rightAligned(PrintSurface& printer, double right, double y, const QString& text)
{
    textAt(printer, right - printer.TextWidth(text), y, text);
}

// `text` in lines no wider than `width`: broken after a Japanese comma or
// full stop where one lies in the line, else after the last character that
// fits (Japanese wraps between any two characters); a digit run is kept whole
// where it can be.
QStringList wrapped(const PrintSurface& printer, const QString& text, double width)
{
    QStringList lines;
    QString rest = text;
    while (!rest.isEmpty()) {
        if (printer.TextWidth(rest) <= width) {
            lines << rest;
            break;
        }
        qsizetype fits = 1;
        while (fits < rest.size() && printer.TextWidth(rest.left(fits + 1)) <= width)
            ++fits;
        qsizetype cut = fits;
        for (qsizetype i = fits; i > fits / 2; --i) {
            const QChar last = rest.at(i - 1);
            if (last == u'。' || last == u'、' || last == u'・' || last == u' ') {
                cut = i;
                break;
            }
        }
        if (cut == fits)
            while (cut > 1 && cut < rest.size() && rest.at(cut - 1).isLetterOrNumber() &&
                   rest.at(cut).isLetterOrNumber() && rest.at(cut).unicode() < 0x100 &&
                   rest.at(cut - 1).unicode() < 0x100)
                --cut;
        if (cut <= 1)
            cut = fits;
        lines << rest.left(cut);
        rest = rest.mid(cut);
    }
    return lines;
}

// Prints `text` from (x, y) in lines no wider than `width`; returns the y below it.
double paragraph(PrintSurface& printer, double x, double y, double width, const QString& text)
{
    for (const QString& line : wrapped(printer, text, width)) {
        textAt(printer, x, y, line);
        y += printer.LineHeight();
    }
    return y;
}

// Black on white, whatever the screen's palette.
GrowthChartColors paperColors()
{
    QPalette paper;
    paper.setColor(QPalette::Window, Qt::white);
    paper.setColor(QPalette::WindowText, Qt::black);
    return GrowthChartColorsFor(paper);
}

} // namespace

void PrintGrowth(PrintSurface& printer, const GrowthSchedule& schedule, const GrowthPageTexts& texts)
{
    const double W = printer.PageWidth();
    const double H = printer.PageHeight();
    const double L = printer.LineHeight();
    const double margin = L;
    const double foot = H - margin - L; // the page number's line
    const double usable = W - 2 * margin;

    double y = margin;
    textAt(printer, margin, y, QStringLiteral("積立の推移"));
    y += 1.5 * L;
    y = paragraph(printer, margin, y, usable, texts.plan) + 0.5 * L;

    // The three figures side by side, each under its head; where one is too
    // wide for a third of the page, one below the other, each after its head.
    const GrowthFigures figures = FiguresOf(schedule);
    double widest = 0;
    double widestHead = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        widest = std::max({widest, printer.TextWidth(figures.heads[i]), printer.TextWidth(figures.values[i])});
        widestHead = std::max(widestHead, printer.TextWidth(figures.heads[i]));
    }
    if (widest + L <= usable / 3) {
        for (std::size_t i = 0; i < 3; ++i) {
            const double x = margin + static_cast<double>(i) * usable / 3;
            textAt(printer, x, y, figures.heads[i]);
            textAt(printer, x, y + L, figures.values[i]);
        }
        y += 2.5 * L;
    } else {
        for (std::size_t i = 0; i < 3; ++i, y += L) {
            textAt(printer, margin, y, figures.heads[i]);
            textAt(printer, margin + widestHead + L, y, figures.values[i]);
        }
        y += 0.5 * L;
    }
    y = paragraph(printer, margin, y, usable, texts.convention);
    if (!texts.end.isEmpty())
        y = paragraph(printer, margin, y, usable, texts.end);
    y += 0.5 * L;

    const double chartHeight = ChartShare * H;
    // The painting keeps the schedule it draws: the page may be replayed later.
    printer.Paint(
        static_cast<float>(margin), static_cast<float>(y), static_cast<float>(usable), static_cast<float>(chartHeight),
        [schedule = std::make_shared<const GrowthSchedule>(schedule), usable, chartHeight](QPainter& painter) {
            DrawGrowthChart(painter, QRectF(0, 0, usable, chartHeight), *schedule, paperColors());
        });
    y += chartHeight + L;

    // The year table, its head row on every page; where the page is wide
    // enough, in panels side by side, each filled from the top before the next.
    const std::array<double, GrowthColumns> rights = columnRights(printer, schedule, 0);
    const double tableWidth = rights.back();
    const double panelGap = 2 * L;
    const int panels = std::max(1, static_cast<int>((usable + panelGap) / (tableWidth + panelGap)));
    const auto rows = static_cast<long long>(schedule.Rows.size());
    // Below a head row at `top`: the head, a rule, a quarter line's gap, then the rows above the foot.
    const auto rowsFrom = [&](double top) {
        return std::max(0LL, static_cast<long long>((foot - L - top - 1.25 * L) / L));
    };
    const long long firstRows = rowsFrom(y);
    const long long otherRows = std::max(1LL, rowsFrom(margin));
    // A panel is used only when it has rows: a short table stays in one.
    const auto panelsFor = [&](long long rowsLeft, long long perPanel) {
        return perPanel <= 0 ? 1LL
                             : std::clamp((rowsLeft + perPanel - 1) / perPanel, 1LL, static_cast<long long>(panels));
    };
    const long long firstCapacity = firstRows * panels;
    const long long otherCapacity = otherRows * panels;
    const long long pages = rows <= firstCapacity ? 1 : 1 + (rows - firstCapacity + otherCapacity - 1) / otherCapacity;

    long long next = 0;
    for (long long page = 1; page <= pages; ++page) {
        if (page > 1) {
            printer.NewPage();
            y = margin;
        }
        const long long perPanel = page == 1 ? firstRows : otherRows;
        if (rows > 0) {
            const long long used = panelsFor(rows - next, perPanel);
            // Rows spread evenly over the panels in use, so that no panel stands nearly empty.
            const long long onPage = std::min(rows - next, perPanel * used);
            const long long inPanel = (onPage + used - 1) / used;
            for (long long panel = 0; panel < used; ++panel) {
                const double left = margin + static_cast<double>(panel) * (tableWidth + panelGap);
                double rowY = y;
                for (int c = 0; c < GrowthColumns; ++c)
                    rightAligned(printer, left + rights[static_cast<std::size_t>(c)], rowY, GrowthHead(c, schedule));
                rowY += L;
                printer.Line(static_cast<float>(left), static_cast<float>(rowY), static_cast<float>(left + tableWidth),
                             static_cast<float>(rowY));
                rowY += 0.25 * L;
                const long long end = std::min(rows, next + inPanel);
                for (; next < end; ++next, rowY += L) {
                    const GrowthRow& row = schedule.Rows[static_cast<std::size_t>(next)];
                    for (int c = 0; c < GrowthColumns; ++c)
                        rightAligned(printer, left + rights[static_cast<std::size_t>(c)], rowY, GrowthCellText(row, c));
                }
            }
        }
        const QString number = QStringLiteral("%1 / %2").arg(page).arg(pages);
        textAt(printer, (W - printer.TextWidth(number)) / 2, foot, number);
    }
    printer.EndDoc();
}

bool GrowthFitsOnPages(const platform::RecordingSurface& pages)
{
    return pages.AllOnPage() && pages.TextsApart() && pages.TextsClearOfRules();
}

std::optional<platform::RecordingSurface>
ComposeGrowthPages(const PrintSurface& printer, const GrowthSchedule& schedule, const GrowthPageTexts& texts)
{
    platform::RecordingSurface pages(printer.PageWidth(), printer.PageHeight(), printer.LineHeight(),
                                     [&printer](const QString& text) { return printer.TextWidth(text); });
    PrintGrowth(pages, schedule, texts);
    if (!GrowthFitsOnPages(pages))
        return std::nullopt;
    return pages;
}

PrintOutcome PrintGrowthOnDefaultPrinter(QWidget* parent, const GrowthSchedule& schedule, const GrowthPageTexts& texts)
{
    return PrintOnDefaultPrinter(parent, QStringLiteral("積立の推移"), [&](const PrintSurface& printer) {
        return ComposeGrowthPages(printer, schedule, texts);
    });
}

} // namespace kc::report
