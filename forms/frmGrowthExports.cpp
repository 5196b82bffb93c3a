// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the growth view copies, saves, exports and prints: the year table as
// text and CSV, the pages and their PDF, the chart as a picture. Each reads
// the view's scenario and its models, never its labels.

#include "frmGrowth.h"

#include "FailureText.h"
#include "FileFolders.h"
#include "GrowthChartView.h"
#include "GrowthExport.h"
#include "GrowthHistogramView.h"
#include "GrowthModel.h"
#include "GrowthTexts.h"
#include "Numbers.h"
#include "PrintControl.h"
#include "SaveFile.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <numeric>

namespace kc::forms {

void frmGrowth::cmdPdf_Click()
{
    const QString title = QStringLiteral("PDFで保存");
    const QString name = QFileInfo(CsvFileName()).completeBaseName() + QStringLiteral(".pdf");
    const QString path = AskSaveFile(this, title, QDir(LastFolder()).filePath(name),
                                     {QStringLiteral("PDF ファイル (*.pdf)")}, savePathHook());
    if (path.isEmpty())
        return;
    const QPointer<frmGrowth> self(this);
    const report::PrintOutcome outcome = report::SaveGrowthPdf(path, PageInput());
    ShowPrintOutcome(self.data(), outcome, QStringLiteral("推移"));
}

void frmGrowth::cmdImage_Click()
{
    const QString title = QStringLiteral("画像で保存");
    const QString name = QFileInfo(CsvFileName())
                             .completeBaseName()
                             .replace(QStringLiteral("積立の推移"), QStringLiteral("積立の推移のグラフ")) +
        QStringLiteral(".png");
    const QString path =
        AskSaveFile(this, title, QDir(LastFolder()).filePath(name),
                    {QStringLiteral("PNG 画像 (*.png)"), QStringLiteral("SVG 画像 (*.svg)")}, savePathHook());
    if (path.isEmpty())
        return;
    const bool svg = QFileInfo(path).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0;
    const report::GrowthChartData& data = chartGrowth->chartData();
    const report::GrowthPictureTexts texts = PictureTexts();
    ShowSaveError(this,
                  svg ? report::SaveGrowthChartSvg(path, data, texts) : report::SaveGrowthChartPng(path, data, texts));
}

report::GrowthPictureTexts frmGrowth::PictureTexts() const
{
    return scenario_.PictureTexts();
}

QList<QStringList> frmGrowth::plainLines(const QList<int>& rows) const
{
    QStringList heads;
    for (int c = 0; c < model_->columnCount(); ++c)
        heads << model_->PlainHead(c);
    QList<QStringList> lines = ConditionLines();
    lines << heads;
    lines.reserve(lines.size() + rows.size());
    for (int r : rows) {
        QStringList fields;
        for (int c = 0; c < model_->columnCount(); ++c)
            fields << model_->PlainText(r, c);
        lines << fields;
    }
    return lines;
}

QString frmGrowth::SelectedText() const
{
    QList<int> rows;
    for (const QModelIndex& index : tblGrowth->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty())
        for (int r = 0; r < model_->rowCount(); ++r)
            rows << r;
    return report::CopyText(plainLines(rows));
}

void frmGrowth::CopySelection()
{
    QGuiApplication::clipboard()->setText(SelectedText());
}

QByteArray frmGrowth::CsvBytes() const
{
    QList<int> rows(model_->rowCount());
    std::iota(rows.begin(), rows.end(), 0);
    // The plan first, in one field of its own, so that a file says which
    // plan it holds and a spreadsheet still reads the table below it.
    QList<QStringList> lines{QStringList{scenario_.plan}};
    lines += plainLines(rows);
    return report::CsvBytes(lines);
}

QString frmGrowth::CsvFileName() const
{
    const QString name = QStringLiteral("積立の推移_%1円_年%2回_年利%3%_%4年")
                             .arg(QString::fromStdString(DoubleText(plan_.Installment())))
                             .arg(plan_.PerYear)
                             .arg(QString::fromStdString(DoubleText(plan_.YearlyPercent)))
                             .arg(report::YearText(plan_.YearHalves));
    // Safe on every file system the file may be copied to.
    QString safe;
    for (const QChar c : name)
        safe += c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c) ? QLatin1Char('_') : c;
    return safe + QStringLiteral(".csv");
}

QString WithCsvSuffix(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QStringLiteral(".csv");
}

void frmGrowth::cmdCsv_Click()
{
    const QString suggested = QDir(LastFolder()).filePath(CsvFileName());
    QString path;
    if (savePathHook()) {
        path = savePathHook()(suggested);
    } else {
        // The dialog adds the suffix itself, before it asks about replacing
        // a file of that name.
        QFileDialog dialog(this, QStringLiteral("CSV で保存"), suggested, QStringLiteral("CSV ファイル (*.csv)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        dialog.selectFile(suggested);
        if (dialog.exec() == QDialog::Accepted)
            path = dialog.selectedFiles().value(0);
    }
    path = WithCsvSuffix(path);
    if (path.isEmpty())
        return;
    RememberFolder(path);
    ShowSaveError(this, platform::SaveFile(path, CsvBytes()));
}

report::GrowthPageInput frmGrowth::PageInput() const
{
    report::GrowthPageInput input;
    input.chart = chartGrowth->chartData();
    input.chart.Schedule = Schedule();
    input.texts = {scenario_.plan, scenario_.convention, scenario_.end, QString()};
    if (!life_ && pins_.isEmpty())
        return input; // the schedule's figures and table, as always
    if (life_)
        input.texts.answer = scenario_.answer;
    // The plan's own end of saving, beside the pins' in the same heads.
    const std::vector<report::GrowthPageFigure>& own = scenario_.saving;
    // The pinned plans' figures beside the plan's own, as the pins' table
    // shows them, the outcomes and chances in full.
    if (!pins_.isEmpty()) {
        input.ownFigures = own;
        const QStringList& heads = pinsShown_.heads;
        const qsizetype outcomes = heads.size() - 1;
        for (qsizetype c = 4; c < outcomes; ++c)
            input.ownFigures.push_back({heads[c], scenario_.OwnOutcome(heads[c])});
        for (const PinRow& row : pinsShown_.rows) {
            report::GrowthPagePin pin;
            pin.name = row.name;
            for (qsizetype c = 1; c < outcomes; ++c)
                pin.figures.push_back({c <= 3 ? own[static_cast<std::size_t>(c - 1)].head : heads[c],
                                       row.cells[static_cast<std::size_t>(c - 1)].full});
            input.pins.push_back(pin);
        }
    }
    for (const GrowthHistogramView* view : {chartFinal, chartRunOut})
        if (view->histogram())
            input.histograms.push_back(*view->histogram());
    // The answer's figures exact on paper, then the others the view shows.
    input.figures = scenario_.PaperFigures();
    input.conditions = scenario_.PaperConditions();
    input.model = scenario_.PaperModel();
    if (model_->table() || model_->PinColumnCount() > 0) {
        // The heads as the window shows them: one line with the unit.
        for (int c = 0; c < model_->columnCount(); ++c)
            input.heads << model_->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < model_->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model_->columnCount(); ++c)
                cells << model_->data(model_->index(r, c), Qt::DisplayRole).toString();
            input.cells.push_back(cells);
        }
    }
    return input;
}

void frmGrowth::cmdPrint_Click()
{
    const report::GrowthPageInput input = PageInput();
    // The window may be closed while the print service is waited for.
    const QPointer<frmGrowth> self(this);
    WithPrintControlHeld(cmdPrint, [&] {
        const report::PrintOutcome outcome = report::PrintGrowthOnDefaultPrinter(this, input);
        ShowPrintOutcome(self.data(), outcome, QStringLiteral("推移"));
    });
}

QList<QStringList> frmGrowth::ConditionLines() const
{
    return scenario_.ConditionLines();
}

} // namespace kc::forms
