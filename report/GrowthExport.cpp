// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GrowthExport.h"

#include "Csv.h"
#include "Font.h"
#include "PrintReport.h"

#include <QBuffer>
#include <QPainter>
#include <QPalette>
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

// Draws the chart on `device` of `size` pixels: the program's font at a
// size that reads at half the picture's width, a margin of a character.
void paintChart(QPaintDevice& device, const GrowthChartData& data, QSize size)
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
    DrawGrowthChart(painter, QRectF(QPointF(0, 0), QSizeF(size)).adjusted(margin, margin, -margin, -margin), data,
                    pictureColors());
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

QImage GrowthChartImage(const GrowthChartData& data, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    paintChart(image, data, size);
    return image;
}

QByteArray GrowthChartPng(const GrowthChartData& data, QSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!GrowthChartImage(data, size).save(&buffer, "PNG"))
        return {};
    return bytes;
}

QByteArray GrowthChartSvg(const GrowthChartData& data, QSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setResolution(96);
        svg.setTitle(QStringLiteral("積立の推移"));
        paintChart(svg, data, size);
    }
    return bytes;
}

platform::SaveResult SaveGrowthChartPng(const QString& path, const GrowthChartData& data, QSize size)
{
    return platform::SaveFile(path, GrowthChartPng(data, size));
}

platform::SaveResult SaveGrowthChartSvg(const QString& path, const GrowthChartData& data, QSize size)
{
    return platform::SaveFile(path, GrowthChartSvg(data, size));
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
