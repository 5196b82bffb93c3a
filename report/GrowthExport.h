// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Exports of the growth view and the what-if page: the pages as a PDF file
// (the same drawing as printing), the chart as PNG and SVG pictures, the
// table as a CSV file and as a tab-separated copy. Every file is written
// whole through the one save path, or not at all.

#include "GrowthChart.h"
#include "GrowthPage.h"
#include "Module1.h"
#include "PrintJob.h"
#include "SaveFile.h"

#include <QByteArray>
#include <QImage>
#include <QPageLayout>
#include <QSize>
#include <QStringList>

namespace kc::report {

// The size a picture of the chart is drawn at, in pixels, and its text's
// size: twice a screen's, readable when the picture is shown smaller.
inline constexpr QSize ChartPictureSize{1600, 1000};
inline constexpr double ChartPicturePoints = 18;

// A4 upright with the printer's usual margins: the paper of a PDF export
// unless the caller gives another.
QPageLayout DefaultPdfLayout();

// The growth pages, and the what-if page of `plan`, as a PDF file at `path`.
PrintOutcome SaveGrowthPdf(const QString& path, const GrowthPageInput& input,
                           const QPageLayout& layout = DefaultPdfLayout());
PrintOutcome SaveTablesPdf(const QString& path, const CalcDataType& plan,
                           const QPageLayout& layout = DefaultPdfLayout());

// What a picture says around its chart: the title, the plan, its
// conditions and its answer above, the model's caveat below.
struct GrowthPictureTexts {
    QString title;
    QStringList lines;
    QString caveat;
};

// The chart on a white ground in paper colours, `size` pixels, under its texts.
QImage GrowthChartImage(const GrowthChartData& data, QSize size = ChartPictureSize,
                        const GrowthPictureTexts& texts = {});
// The picture as PNG and as SVG bytes (the SVG's fonts with fallbacks), and saved to a file.
QByteArray GrowthChartPng(const GrowthChartData& data, QSize size = ChartPictureSize,
                          const GrowthPictureTexts& texts = {});
QByteArray GrowthChartSvg(const GrowthChartData& data, QSize size = ChartPictureSize,
                          const GrowthPictureTexts& texts = {});
platform::SaveResult SaveGrowthChartPng(const QString& path, const GrowthChartData& data,
                                        const GrowthPictureTexts& texts = {}, QSize size = ChartPictureSize);
platform::SaveResult SaveGrowthChartSvg(const QString& path, const GrowthChartData& data,
                                        const GrowthPictureTexts& texts = {}, QSize size = ChartPictureSize);

// Lines of fields as a CSV file (UTF-8 with a byte-order mark) and as a
// tab-separated copy, by the rules of core/Csv.h.
QByteArray CsvBytes(const QList<QStringList>& lines);
QString CopyText(const QList<QStringList>& lines);

} // namespace kc::report
