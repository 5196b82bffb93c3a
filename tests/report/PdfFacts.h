// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What poppler's tools read from a PDF file: for checking printed pages.

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

struct PdfFacts {
    QString error; // empty when every tool ran
    int pages = 0;
    QSizeF pageSize;                          // points
    QString text;                             // the page's text, all white space removed
    QString fonts;                            // pdffonts' listing
    QList<std::pair<QString, QPointF>> words; // each word and its top-left, in points from the paper's corner
};

PdfFacts ReadPdf(const QString& path);

// The texts that the page of the worked example (10000 yen a month at 5 %
// for 10 years) must show, white space removed.
QStringList WorkedExampleTexts();

// A4 in points.
inline QSizeF A4Points()
{
    return {595.276, 841.89};
}
