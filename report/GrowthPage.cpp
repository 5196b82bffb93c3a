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
#include <functional>
#include <memory>

namespace kc::report {

namespace {

using platform::PrintSurface;

constexpr double ChartShare = 0.38;  // of the page's height
constexpr double MinChartLines = 20; // the narrowest chart, in lines

void textAt(PrintSurface& printer, double x, double y, const QString& text)
{
    // An empty cell draws nothing: a text of no width is no text on the page.
    if (text.isEmpty())
        return;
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

// Black on white, whatever the screen's palette.
GrowthChartColors paperColors()
{
    QPalette paper;
    paper.setColor(QPalette::Window, Qt::white);
    paper.setColor(QPalette::WindowText, Qt::black);
    return GrowthChartColorsFor(paper);
}

// The widest text of each column, every digit written as the printer's widest.
std::vector<double> columnWidths(const PrintSurface& printer, const QStringList& heads,
                                 const std::vector<QStringList>& cells)
{
    const auto width = [&printer](const QString& text) { return printer.TextWidth(text); };
    const QChar digit = WidestDigit(width);
    std::vector<double> widths;
    for (qsizetype c = 0; c < heads.size(); ++c) {
        double widest = width(heads[c]);
        // Amounts and years are digits and commas: the longest text is the widest.
        QString longest;
        for (const QStringList& row : cells)
            if (c < row.size() && row[c].size() > longest.size())
                longest = row[c];
        for (QChar& ch : longest)
            if (ch.isDigit())
                ch = digit;
        widest = std::max(widest, width(longest));
        widths.push_back(widest);
    }
    return widths;
}

} // namespace

GrowthPageInput GrowthPageInputOf(const GrowthSchedule& schedule, const GrowthPageTexts& texts)
{
    GrowthPageInput input;
    input.chart.Schedule = schedule;
    input.texts = texts;
    const GrowthFigures figures = FiguresOf(schedule);
    for (std::size_t i = 0; i < 3; ++i)
        input.figures.push_back({figures.heads[i], figures.values[i]});
    for (int c = 0; c < GrowthColumns; ++c)
        input.heads << (c == 0 ? GrowthHead(c, schedule) : GrowthHead(c, schedule) + QStringLiteral("（円）"));
    for (const GrowthRow& row : schedule.Rows) {
        QStringList cells;
        for (int c = 0; c < GrowthColumns; ++c)
            cells << GrowthCellText(row, c);
        input.cells.push_back(cells);
    }
    return input;
}

void PrintGrowth(PrintSurface& printer, const GrowthSchedule& schedule, const GrowthPageTexts& texts)
{
    PrintGrowth(printer, GrowthPageInputOf(schedule, texts));
}

void PrintGrowth(PrintSurface& printer, const GrowthPageInput& given)
{
    const GrowthPageInput* in = &given;
    GrowthPageInput filled;
    if (given.heads.isEmpty() || given.figures.empty()) {
        // Without a table or figures of its own, the schedule's.
        filled = given;
        const GrowthPageInput plain = GrowthPageInputOf(given.chart.Schedule, given.texts);
        if (filled.heads.isEmpty()) {
            filled.heads = plain.heads;
            filled.cells = plain.cells;
        }
        if (filled.figures.empty())
            filled.figures = plain.figures;
        in = &filled;
    }
    const GrowthPageInput& input = *in;

    const double W = printer.PageWidth();
    const double H = printer.PageHeight();
    const double L = printer.LineHeight();
    const double margin = L;
    const double foot = H - margin - L; // the page number's line
    const double usable = W - 2 * margin;

    // Every page's drawing is kept until all are laid out, so that each can
    // carry its number of the whole.
    std::vector<std::vector<std::function<void()>>> pages(1);
    double y = margin;
    double top = margin; // below the page's head
    const auto draw = [&pages](std::function<void()> action) { pages.back().push_back(std::move(action)); };
    const auto text = [&](double x, double at, const QString& t) {
        draw([&printer, x, at, t] { textAt(printer, x, at, t); });
    };
    // Each further page names its plan, so that a loose sheet says whose it is.
    const QStringList runningHead = wrapped(printer, QStringLiteral("積立の推移（続き）　") + input.texts.plan, usable);
    const auto newPage = [&] {
        pages.emplace_back();
        y = margin;
        for (const QString& line : runningHead) {
            text(margin, y, line);
            y += L;
        }
        y += 0.5 * L;
        top = y;
    };
    // Room for `height` below y, on a new page where this one has not.
    const auto room = [&](double height) {
        if (y + height > foot - 0.25 * L && y > top)
            newPage();
    };
    const auto para = [&](const QString& t) {
        for (const QString& line : wrapped(printer, t, usable)) {
            room(L);
            text(margin, y, line);
            y += L;
        }
    };

    text(margin, y, QStringLiteral("積立の推移"));
    y += 1.5 * L;
    para(input.texts.plan);
    if (!input.texts.answer.isEmpty())
        para(input.texts.answer);
    y += 0.5 * L;

    // The figures three to a row, each under its head; where one is too
    // wide for a third of the page, one below the other, each after its
    // head, or under it where both do not fit one line.
    const auto figureBlock = [&](const std::vector<GrowthPageFigure>& figures) {
        double widest = 0;
        double widestHead = 0;
        double widestValue = 0;
        for (const GrowthPageFigure& f : figures) {
            widest = std::max({widest, printer.TextWidth(f.head), printer.TextWidth(f.value)});
            widestHead = std::max(widestHead, printer.TextWidth(f.head));
            widestValue = std::max(widestValue, printer.TextWidth(f.value));
        }
        if (widest + L <= usable / 3) {
            for (std::size_t i = 0; i < figures.size(); i += 3) {
                room(2 * L);
                for (std::size_t k = i; k < std::min(figures.size(), i + 3); ++k) {
                    const double x = margin + static_cast<double>(k - i) * usable / 3;
                    text(x, y, figures[k].head);
                    text(x, y + L, figures[k].value);
                }
                y += 2.5 * L;
            }
        } else if (widestHead + L + widestValue <= usable) {
            for (const GrowthPageFigure& f : figures) {
                room(L);
                text(margin, y, f.head);
                text(margin + widestHead + L, y, f.value);
                y += L;
            }
            y += 0.5 * L;
        } else {
            for (const GrowthPageFigure& f : figures) {
                para(f.head);
                const QStringList lines = wrapped(printer, f.value, usable - L);
                for (const QString& line : lines) {
                    room(L);
                    text(margin + L, y, line);
                    y += L;
                }
            }
            y += 0.5 * L;
        }
    };
    figureBlock(input.figures);

    if (!input.conditions.isEmpty())
        para(QStringLiteral("条件：") + input.conditions.join(QStringLiteral("、")));
    if (!input.model.isEmpty())
        para(input.model);
    para(input.texts.convention);
    if (!input.texts.end.isEmpty())
        para(input.texts.end);
    y += 0.5 * L;

    // The pins beside the plan: a column of heads and one column a plan, in
    // as many blocks as the page's width needs.
    if (!input.pins.empty()) {
        const std::vector<GrowthPageFigure>& own = input.ownFigures.empty() ? input.figures : input.ownFigures;
        QStringList heads{QString()};
        std::vector<QStringList> columns{{QString()}};
        for (const GrowthPageFigure& f : own)
            columns.front() << f.head;
        QStringList names{QStringLiteral("この計画")};
        std::vector<std::vector<GrowthPageFigure>> plans{own};
        for (const GrowthPagePin& pin : input.pins) {
            names << pin.name;
            plans.push_back(pin.figures);
        }
        // The rows: every head of any plan, in the order first met.
        QStringList rowHeads;
        for (const auto& figures : plans)
            for (const GrowthPageFigure& f : figures)
                if (!rowHeads.contains(f.head))
                    rowHeads << f.head;
        const auto valueOf = [](const std::vector<GrowthPageFigure>& figures, const QString& head) {
            for (const GrowthPageFigure& f : figures)
                if (f.head == head)
                    return f.value;
            return QStringLiteral("―");
        };
        double headWidth = 0;
        for (const QString& h : rowHeads)
            headWidth = std::max(headWidth, printer.TextWidth(h));
        std::vector<double> widths;
        for (qsizetype p = 0; p < names.size(); ++p) {
            double w = printer.TextWidth(names[p]);
            for (const QString& h : rowHeads)
                w = std::max(w, printer.TextWidth(valueOf(plans[static_cast<std::size_t>(p)], h)));
            widths.push_back(w);
        }
        room(L);
        text(margin, y, QStringLiteral("比較"));
        y += 1.25 * L;
        // Always a grid: where the plans do not fit one, as many blocks as
        // they need, each led by the column of heads.
        qsizetype first = 0;
        while (first < names.size()) {
            double total = headWidth + L + widths[static_cast<std::size_t>(first)];
            qsizetype last = first + 1;
            while (last < names.size() && total + L + widths[static_cast<std::size_t>(last)] <= usable) {
                total += L + widths[static_cast<std::size_t>(last)];
                ++last;
            }
            if (total > usable) {
                // One plan wider than the page (a long name): its figures in a line.
                QStringList parts;
                for (const GrowthPageFigure& f : plans[static_cast<std::size_t>(first)])
                    parts << f.head + QStringLiteral(" ") + f.value;
                para(names[first] + QStringLiteral("：") + parts.join(QStringLiteral("、")));
                first = last;
                continue;
            }
            room((static_cast<double>(rowHeads.size()) + 1.25) * L);
            double right = margin + headWidth;
            std::vector<double> rights;
            for (qsizetype p = first; p < last; ++p) {
                right += L + widths[static_cast<std::size_t>(p)];
                rights.push_back(right);
            }
            for (qsizetype p = first; p < last; ++p)
                draw([&printer, r = rights[static_cast<std::size_t>(p - first)], at = y, t = names[p]] {
                    rightAligned(printer, r, at, t);
                });
            y += L;
            draw([&printer, a = margin, b = rights.back(), at = y] {
                printer.Line(static_cast<float>(a), static_cast<float>(at), static_cast<float>(b),
                             static_cast<float>(at));
            });
            y += 0.25 * L;
            for (const QString& h : rowHeads) {
                text(margin, y, h);
                for (qsizetype p = first; p < last; ++p)
                    draw([&printer, r = rights[static_cast<std::size_t>(p - first)], at = y,
                          t = valueOf(plans[static_cast<std::size_t>(p)], h)] { rightAligned(printer, r, at, t); });
                y += L;
            }
            first = last;
            if (first < names.size())
                y += 0.5 * L;
        }
        y += 0.5 * L;
    }

    const double chartHeight = ChartShare * H;
    room(chartHeight);
    // The painting keeps the data it draws: the page may be replayed later.
    draw([&printer, data = std::make_shared<const GrowthChartData>(input.chart), usable, chartHeight, margin, at = y] {
        printer.Paint(static_cast<float>(margin), static_cast<float>(at), static_cast<float>(usable),
                      static_cast<float>(chartHeight), [data, usable, chartHeight](QPainter& painter) {
                          DrawGrowthChart(painter, QRectF(0, 0, usable, chartHeight), *data, paperColors());
                      });
    });
    y += chartHeight + L;

    // The distributions, drawn as on screen, each with its shape in words.
    for (const GrowthHistogramData& histogram : input.histograms) {
        const double height = ChartShare * H / 2;
        room(height);
        draw([&printer, data = std::make_shared<const GrowthHistogramData>(histogram), usable, height, margin, at = y] {
            printer.Paint(static_cast<float>(margin), static_cast<float>(at), static_cast<float>(usable),
                          static_cast<float>(height), [data, usable, height](QPainter& painter) {
                              DrawGrowthHistogram(painter, QRectF(0, 0, usable, height), *data, paperColors());
                          });
        });
        y += height + 0.25 * L;
        para(GrowthHistogramDescription(histogram));
        y += 0.5 * L;
    }

    // The year table, its head row on every page; columns beyond the page's
    // width go on in further sections, each led by the year column. Where
    // the page is wide enough, a section stands in panels side by side, each
    // filled from the top before the next.
    const std::vector<double> widths = columnWidths(printer, input.heads, input.cells);
    const double gap = 2 * printer.TextWidth(QStringLiteral("0"));
    std::vector<std::vector<qsizetype>> sections;
    for (qsizetype c = 1; c < input.heads.size(); ++c) {
        const auto widthOf = [&](const std::vector<qsizetype>& columns) {
            double w = 0;
            for (qsizetype k : columns)
                w += gap + widths[static_cast<std::size_t>(k)];
            return w;
        };
        if (sections.empty() || widthOf(sections.back()) + gap + widths[static_cast<std::size_t>(c)] > usable)
            sections.push_back({0});
        sections.back().push_back(c);
    }
    if (sections.empty())
        sections.push_back({0});
    const auto rows = static_cast<long long>(input.cells.size());
    const double panelGap = 2 * L;
    for (std::size_t section = 0; section < sections.size(); ++section) {
        const std::vector<qsizetype>& columns = sections[section];
        std::vector<double> rights;
        double x = 0;
        for (qsizetype c : columns) {
            x += gap + widths[static_cast<std::size_t>(c)];
            rights.push_back(x);
        }
        const double tableWidth = x;
        const int panels = std::max(1, static_cast<int>((usable + panelGap) / (tableWidth + panelGap)));
        if (section > 0)
            y += 0.5 * L;
        long long next = 0;
        do {
            // Below the head row: the head, a rule, a quarter line's gap, then rows above the foot.
            auto perPanel = static_cast<long long>((foot - L - y - 1.25 * L) / L);
            if (perPanel < std::min(rows, 3LL) || (rows == 0 && perPanel < 0)) {
                newPage();
                perPanel = std::max(1LL, static_cast<long long>((foot - L - y - 1.25 * L) / L));
            }
            const long long left = rows - next;
            const long long used =
                perPanel <= 0 ? 1 : std::clamp((left + perPanel - 1) / perPanel, 1LL, static_cast<long long>(panels));
            // Rows spread evenly over the panels in use, so that no panel stands nearly empty.
            const long long onPage = std::min(left, perPanel * used);
            const long long inPanel = std::max(1LL, (onPage + used - 1) / used);
            double lowest = y;
            for (long long panel = 0; panel < used; ++panel) {
                const double panelLeft = margin + static_cast<double>(panel) * (tableWidth + panelGap);
                double rowY = y;
                for (std::size_t k = 0; k < columns.size(); ++k)
                    draw([&printer, r = panelLeft + rights[k], at = rowY, t = input.heads[columns[k]]] {
                        rightAligned(printer, r, at, t);
                    });
                rowY += L;
                draw([&printer, a = panelLeft, b = panelLeft + tableWidth, at = rowY] {
                    printer.Line(static_cast<float>(a), static_cast<float>(at), static_cast<float>(b),
                                 static_cast<float>(at));
                });
                rowY += 0.25 * L;
                const long long end = std::min(rows, next + inPanel);
                for (; next < end; ++next, rowY += L) {
                    const QStringList& row = input.cells[static_cast<std::size_t>(next)];
                    for (std::size_t k = 0; k < columns.size(); ++k)
                        if (columns[k] < row.size())
                            draw([&printer, r = panelLeft + rights[k], at = rowY, t = row[columns[k]]] {
                                rightAligned(printer, r, at, t);
                            });
                }
                lowest = std::max(lowest, rowY);
            }
            y = lowest;
            if (next < rows)
                newPage();
        } while (next < rows);
    }

    const auto count = static_cast<long long>(pages.size());
    for (long long page = 1; page <= count; ++page) {
        if (page > 1)
            printer.NewPage();
        for (const auto& action : pages[static_cast<std::size_t>(page - 1)])
            action();
        const QString number = QStringLiteral("%1 / %2").arg(page).arg(count);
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
    return ComposeGrowthPages(printer, GrowthPageInputOf(schedule, texts));
}

std::optional<platform::RecordingSurface> ComposeGrowthPages(const PrintSurface& printer, const GrowthPageInput& input)
{
    // The pages flow onto as many sheets as they need; a sheet narrower than
    // a readable chart holds none.
    if (printer.PageWidth() - 2 * printer.LineHeight() < MinChartLines * printer.LineHeight())
        return std::nullopt;
    platform::RecordingSurface pages(printer.PageWidth(), printer.PageHeight(), printer.LineHeight(),
                                     [&printer](const QString& text) { return printer.TextWidth(text); });
    PrintGrowth(pages, input);
    if (!GrowthFitsOnPages(pages))
        return std::nullopt;
    return pages;
}

PrintOutcome PrintGrowthOnDefaultPrinter(QWidget* parent, const GrowthPageInput& input)
{
    return PrintOnDefaultPrinter(parent, QStringLiteral("積立の推移"),
                                 [input](const PrintSurface& printer) { return ComposeGrowthPages(printer, input); });
}

PrintOutcome PrintGrowthOnDefaultPrinter(QWidget* parent, const GrowthSchedule& schedule, const GrowthPageTexts& texts)
{
    return PrintOnDefaultPrinter(parent, QStringLiteral("積立の推移"), [&](const PrintSurface& printer) {
        return ComposeGrowthPages(printer, schedule, texts);
    });
}

} // namespace kc::report
