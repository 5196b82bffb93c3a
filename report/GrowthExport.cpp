// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GrowthExport.h"

#include "Csv.h"
#include "Font.h"
#include "PrintReport.h"

#include <QBuffer>
#include <QPainter>
#include <QPalette>
#include <QRegularExpression>
#include <QSvgGenerator>

namespace kc::report {

namespace {

// Black on white, as on paper, whatever the screen's palette.
GrowthChartColors pictureColors()
{
    QPalette paper;
    paper.setColor(QPalette::Window, Qt::white);
    paper.setColor(QPalette::WindowText, Qt::black);
    return GrowthChartColorsFor(paper);
}

// A line of a picture's texts: where its baseline starts, its font.
struct PlacedLine {
    QPointF at;
    QString text;
    QFont font;
};

// Draws the picture on `device` of `size` pixels: the title, the plan and
// its conditions above the chart, the model's caveat below it, so that the
// picture says what it shows when it travels alone. The program's font at a
// size that reads at half the picture's width, a margin of two characters.
// The lines of texts are drawn too unless `drawLines` is false; either way
// they are returned where they belong.
std::vector<PlacedLine> paintChart(QPaintDevice& device, const GrowthChartData& data, QSize size,
                                   const GrowthPictureTexts& texts, bool drawLines = true)
{
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    QFont font = platform::JapaneseFont();
    // Pixels of the picture, not points of a screen: the same look at any DPI.
    font.setPixelSize(std::max(8, static_cast<int>(ChartPicturePoints * size.width() / 1600.0 * 96 / 72 + 0.5)));
    painter.setFont(font);
    const double margin = QFontMetricsF(font, &device).averageCharWidth() * 2;
    QRectF area = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(margin, margin, -margin, -margin);
    // Broken into lines by hand, each line kept whole.
    const auto lines = [&device, &area](const QString& text, const QFont& f) {
        const QFontMetricsF metrics(f, &device);
        QStringList out;
        QString line;
        for (const QChar c : text) {
            if (!line.isEmpty() && metrics.horizontalAdvance(line + c) > area.width()) {
                out << line;
                line.clear();
            }
            line += c;
        }
        if (!line.isEmpty())
            out << line;
        return out;
    };
    std::vector<PlacedLine> placed;
    painter.setPen(Qt::black);
    const auto place = [&](const QString& line, const QFont& f, double top) {
        const QPointF at(area.left(), top + QFontMetricsF(f, &device).ascent());
        if (drawLines) {
            painter.setFont(f);
            painter.drawText(at, line);
        }
        placed.push_back({at, line, f});
    };
    const auto paragraph = [&](const QString& text, const QFont& f) {
        const double height = QFontMetricsF(f, &device).height();
        for (const QString& line : lines(text, f)) {
            if (area.height() < height)
                return;
            place(line, f, area.top());
            area.setTop(area.top() + height);
        }
        area.setTop(area.top() + height / 2);
    };
    QFont title = font;
    title.setBold(true);
    title.setPixelSize(font.pixelSize() * 4 / 3);
    paragraph(texts.title, title);
    for (const QString& line : texts.lines)
        paragraph(line, font);
    if (!texts.caveat.isEmpty()) {
        const QStringList caveat = lines(texts.caveat, font);
        const double height = QFontMetricsF(font, &device).height();
        double y = area.bottom() - height * static_cast<double>(caveat.size());
        area.setBottom(y - height / 2);
        for (const QString& line : caveat) {
            place(line, font, y);
            y += height;
        }
    }
    painter.setFont(font);
    if (area.height() > 0)
        DrawGrowthChart(painter, area, data, pictureColors());
    return placed;
}

// The lines as SVG texts of their own: a text drawn through Qt's SVG
// writer is cut into one element a script (積立 | の | 推移), which no
// viewer finds when searched for.
QByteArray withLines(const QByteArray& svg, const std::vector<PlacedLine>& lines)
{
    QString texts;
    for (const PlacedLine& line : lines)
        texts += QStringLiteral("<text x=\"%1\" y=\"%2\" font-family=\"%3\" font-size=\"%4\" "
                                "font-weight=\"%5\" fill=\"#000000\" xml:space=\"preserve\">%6</text>\n")
                     .arg(line.at.x())
                     .arg(line.at.y())
                     .arg(line.font.family().toHtmlEscaped())
                     .arg(line.font.pixelSize())
                     .arg(line.font.bold() ? 700 : 400)
                     .arg(line.text.toHtmlEscaped());
    QByteArray out = svg;
    const qsizetype end = out.lastIndexOf("</svg>");
    if (end >= 0)
        out.insert(end, texts.toUtf8());
    return out;
}

// Qt's SVG writer names the one font it drew with; a viewer without it
// would fall back to a font that may lack Japanese. Each family is followed
// by common Japanese fonts and the generic family.
QByteArray withFallbackFonts(QByteArray svg)
{
    static const QRegularExpression family(QStringLiteral("font-family=\"([^\"]*)\""));
    QString text = QString::fromUtf8(svg);
    QString out;
    qsizetype from = 0;
    for (auto it = family.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        QStringList families{m.captured(1).trimmed()};
        for (const QString& more :
             {QStringLiteral("'Noto Sans CJK JP'"), QStringLiteral("'Noto Sans JP'"), QStringLiteral("'IPAexGothic'"),
              QStringLiteral("'Hiragino Sans'"), QStringLiteral("'Yu Gothic'"), QStringLiteral("Meiryo"),
              QStringLiteral("sans-serif")})
            if (QString(more).remove(QLatin1Char('\'')) != families.front().remove(QLatin1Char('\'')))
                families << more;
        out += QStringLiteral("font-family=\"%1\"").arg(families.join(QStringLiteral(", ")));
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out.toUtf8();
}

std::vector<csv::Fields> utf8Lines(const QList<QStringList>& lines)
{
    std::vector<csv::Fields> converted;
    converted.reserve(static_cast<std::size_t>(lines.size()));
    for (const QStringList& line : lines) {
        csv::Fields fields;
        fields.reserve(static_cast<std::size_t>(line.size()));
        for (const QString& field : line)
            fields.push_back(field.toStdString());
        converted.push_back(std::move(fields));
    }
    return converted;
}

} // namespace

QPageLayout DefaultPdfLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

PrintOutcome SaveGrowthPdf(const QString& path, const GrowthPageInput& input, const QPageLayout& layout)
{
    return SavePdf(path, layout, QStringLiteral("積立の推移"),
                   [input](const platform::PrintSurface& printer) { return ComposeGrowthPages(printer, input); });
}

PrintOutcome SaveTablesPdf(const QString& path, const CalcDataType& plan, const QPageLayout& layout)
{
    return SavePdf(path, layout, QStringLiteral("一覧表"), [plan](const platform::PrintSurface& printer) {
        QString misfit;
        auto page = ComposePage(printer, plan, &misfit);
        if (!page && !misfit.isEmpty())
            throw Misfit{misfit};
        return page;
    });
}

QImage GrowthChartImage(const GrowthChartData& data, QSize size, const GrowthPictureTexts& texts)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    paintChart(image, data, size, texts);
    return image;
}

QByteArray GrowthChartPng(const GrowthChartData& data, QSize size, const GrowthPictureTexts& texts)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!GrowthChartImage(data, size, texts).save(&buffer, "PNG"))
        return {};
    return bytes;
}

QByteArray GrowthChartSvg(const GrowthChartData& data, QSize size, const GrowthPictureTexts& texts)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    std::vector<PlacedLine> lines;
    {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setResolution(96);
        svg.setTitle(texts.title.isEmpty() ? QStringLiteral("積立の推移") : texts.title);
        svg.setDescription(QStringList(texts.lines).join(QLatin1Char('\n')));
        lines = paintChart(svg, data, size, texts, false);
    }
    return withFallbackFonts(withLines(bytes, lines));
}

platform::SaveResult SaveGrowthChartPng(const QString& path, const GrowthChartData& data,
                                        const GrowthPictureTexts& texts, QSize size)
{
    return platform::SaveFile(path, GrowthChartPng(data, size, texts));
}

platform::SaveResult SaveGrowthChartSvg(const QString& path, const GrowthChartData& data,
                                        const GrowthPictureTexts& texts, QSize size)
{
    return platform::SaveFile(path, GrowthChartSvg(data, size, texts));
}

QByteArray CsvBytes(const QList<QStringList>& lines)
{
    const std::string text = csv::FileText(utf8Lines(lines));
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QString CopyText(const QList<QStringList>& lines)
{
    return QString::fromStdString(csv::CopyText(utf8Lines(lines)));
}

} // namespace kc::report
