// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GrowthPage.h"

#include "GrowthChart.h"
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

constexpr int Columns = 4;
constexpr double ChartShare = 0.38; // of the page's height

QString yen(std::int64_t amount)
{
    return QString::fromStdString(GroupDigits(IntegerText(amount))) + QStringLiteral("円");
}

QString cellText(const GrowthRow& row, int column)
{
    switch (column) {
    case 0: return QString::fromStdString(YearsText(row.YearHalves));
    case 1: return QString::fromStdString(GroupDigits(IntegerText(row.Principal)));
    case 2: return QString::fromStdString(GroupDigits(IntegerText(row.Gains)));
    default: return QString::fromStdString(GroupDigits(IntegerText(row.Balance)));
    }
}

const std::array<QString, Columns>& heads()
{
    static const std::array<QString, Columns> texts{QStringLiteral("年"), QStringLiteral("積立元本"),
                                                    QStringLiteral("運用収益"), QStringLiteral("残高")};
    return texts;
}

// The right edges of the table's columns: each as wide as its widest text,
// measured as a run of the printer's widest digit, plus a gap.
std::array<double, Columns> columnRights(const PrintSurface& printer, const GrowthSchedule& schedule, double left)
{
    QChar widest = QLatin1Char('0');
    for (char d = '1'; d <= '9'; ++d)
        if (printer.TextWidth(QString(QLatin1Char(d))) > printer.TextWidth(QString(widest)))
            widest = QLatin1Char(d);
    std::array<qsizetype, Columns> longest{};
    std::array<QString, Columns> sample;
    for (const GrowthRow& row : schedule.Rows)
        for (int c = 0; c < Columns; ++c) {
            const QString text = cellText(row, c);
            if (text.size() > longest[static_cast<std::size_t>(c)]) {
                longest[static_cast<std::size_t>(c)] = text.size();
                sample[static_cast<std::size_t>(c)] = text;
            }
        }
    const double gap = 2 * printer.TextWidth(QStringLiteral("0"));
    std::array<double, Columns> rights{};
    double x = left;
    for (int c = 0; c < Columns; ++c) {
        QString pattern = sample[static_cast<std::size_t>(c)];
        for (QChar& ch : pattern)
            if (ch.isDigit())
                ch = widest;
        x += gap + std::max(printer.TextWidth(pattern), printer.TextWidth(heads()[static_cast<std::size_t>(c)]));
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
    textAt(printer, margin, y, texts.plan);
    y += 1.5 * L;

    const bool complete = schedule.End == GrowthEnd::Complete || schedule.Rows.empty();
    const QString balanceHead = complete
        ? QStringLiteral("最終金額")
        : QStringLiteral("%1年目の残高").arg(QString::fromStdString(YearsText(schedule.Rows.back().YearHalves)));
    const std::array<QString, 3> figureHeads{QStringLiteral("積立元本"), QStringLiteral("運用収益"), balanceHead};
    std::array<QString, 3> figures{QStringLiteral("―"), QStringLiteral("―"), QStringLiteral("―")};
    if (!schedule.Rows.empty()) {
        const GrowthRow& last = schedule.Rows.back();
        figures = {yen(last.Principal), yen(last.Gains), yen(last.Balance)};
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const double x = margin + static_cast<double>(i) * usable / 3;
        textAt(printer, x, y, figureHeads[i]);
        textAt(printer, x, y + L, figures[i]);
    }
    y += 2.5 * L;
    textAt(printer, margin, y, texts.convention);
    y += L;
    if (!texts.end.isEmpty()) {
        textAt(printer, margin, y, texts.end);
        y += L;
    }
    y += 0.5 * L;

    const double chartHeight = ChartShare * H;
    // The painting keeps the schedule it draws: the page may be replayed later.
    printer.Paint(
        static_cast<float>(margin), static_cast<float>(y), static_cast<float>(usable), static_cast<float>(chartHeight),
        [schedule = std::make_shared<const GrowthSchedule>(schedule), usable, chartHeight](QPainter& painter) {
            DrawGrowthChart(painter, QRectF(0, 0, usable, chartHeight), *schedule, paperColors());
        });
    y += chartHeight + L;

    // The year table, its head row on every page.
    const std::array<double, Columns> rights = columnRights(printer, schedule, margin);
    const auto rows = static_cast<long long>(schedule.Rows.size());
    // Below a head row at `top`: the head, a rule, a quarter line's gap, then the rows above the foot.
    const auto rowsFrom = [&](double top) {
        return std::max(0LL, static_cast<long long>((foot - L - top - 1.25 * L) / L));
    };
    const long long firstRows = rowsFrom(y);
    const long long otherRows = std::max(1LL, rowsFrom(margin));
    const long long pages = rows <= firstRows ? 1 : 1 + (rows - firstRows + otherRows - 1) / otherRows;

    long long next = 0;
    for (long long page = 1; page <= pages; ++page) {
        if (page > 1) {
            printer.NewPage();
            y = margin;
        }
        if (rows > 0) {
            for (int c = 0; c < Columns; ++c)
                rightAligned(printer, rights[static_cast<std::size_t>(c)], y, heads()[static_cast<std::size_t>(c)]);
            y += L;
            printer.Line(static_cast<float>(margin), static_cast<float>(y), rights.back(), static_cast<float>(y));
            y += 0.25 * L;
            const long long end = std::min(rows, next + (page == 1 ? firstRows : otherRows));
            for (; next < end; ++next, y += L) {
                const GrowthRow& row = schedule.Rows[static_cast<std::size_t>(next)];
                for (int c = 0; c < Columns; ++c)
                    rightAligned(printer, rights[static_cast<std::size_t>(c)], y, cellText(row, c));
            }
        }
        const QString number = QStringLiteral("%1 / %2").arg(page).arg(pages);
        textAt(printer, (W - printer.TextWidth(number)) / 2, foot, number);
    }
    printer.EndDoc();
}

bool GrowthFitsOnPages(const platform::RecordingSurface& pages)
{
    return pages.AllOnPage();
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
