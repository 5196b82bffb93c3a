// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PdfFacts.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

// Starts the program and waits up to 30 seconds. A start failure, timeout, crash or nonzero exit
// returns false and puts the program's name and its stderr into error. Otherwise output gets
// stdout decoded as UTF-8.
bool Run(const QString& program, const QStringList& arguments, QString& output, QString& error)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    output = QString::fromUtf8(process.readAllStandardOutput());
    return true;
}

} // namespace

// Runs the poppler tools one after another and stops at the first failure, so every later field
// keeps its default.
PdfFacts ReadPdf(const QString& path)
{
    PdfFacts facts;
    QString info;
    // The || chain short-circuits, so error holds only the first failing tool's message.
    if (!Run(QStringLiteral("pdfinfo"), {path}, info, facts.error) ||
        !Run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")},
             facts.text, facts.error) ||
        !Run(QStringLiteral("pdffonts"), {path}, facts.fonts, facts.error))
        return facts;
    QString boxes;
    // A second pdftotext pass with -bbox lists each word in a tag with its coordinates.
    if (!Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")}, boxes, facts.error))
        return facts;
    // Captures xMin, yMin and the word's text, and needs both attributes in that order at the
    // start of the tag.
    const QRegularExpression word(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>([^<]*)</word>"));
    for (const QRegularExpressionMatch& m : word.globalMatch(boxes))
        facts.words.append({m.captured(3), QPointF(m.captured(1).toDouble(), m.captured(2).toDouble())});

    // If pdfinfo prints no "Pages:" line, the capture is empty and toInt gives 0.
    facts.pages = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
                      .match(info)
                      .captured(1)
                      .toInt();
    // A line such as "Page size: 595.276 x 841.89 pts" gives QSizeF(595.276, 841.89).
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                                            QRegularExpression::MultilineOption)
                                             .match(info);
    facts.pageSize = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    // Runs after the word boxes are read. Without white space, callers can match phrases across
    // line breaks.
    facts.text.remove(QRegularExpression(QStringLiteral("\\s")));
    return facts;
}

QStringList WorkedExampleTexts()
{
    // Written without spaces because ReadPdf strips all white space from the text they are
    // searched in.
    return {
        QStringLiteral("一覧表"),
        QStringLiteral("(縦軸)円ずつ年利5%で(横軸)年ためると"),
        QStringLiteral("(横軸)円ずつ(縦軸)%で10年ためると"),
        QStringLiteral("10000円ずつ(横軸)%で(縦軸)年ためると"),
        // Heads of blocks 1 and 2, the rate heads, and cells of each block.
        QStringLiteral("25000"),
        QStringLiteral("12.5"),
        QStringLiteral("7.5"),
        QStringLiteral("1552822"),
        QStringLiteral("14887742"),
        QStringLiteral("3404298"),
        QStringLiteral("20539165"),
    };
}
