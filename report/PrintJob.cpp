#include "PrintJob.h"

#include "PrintReport.h"
#include "PrinterSurface.h"
#include "RecordingSurface.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace kc::report {

namespace {

PrintDialogHook& dialogHook()
{
    static PrintDialogHook instance;
    return instance;
}

bool AskForPrinter(QPrinter& printer, QWidget* parent)
{
    if (dialogHook())
        return dialogHook()(printer);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QString PrinterName(const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return printer.outputFileName();
    return printer.printerName();
}

} // namespace

PrintOutcome PrintTablesOnDefaultPrinter(QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("一覧表"));

    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (defaultPrinter.isNull()) {
        if (!AskForPrinter(printer, parent))
            return {PrintStatus::Cancelled, std::nullopt, {}};
    } else {
        printer.setPrinterName(defaultPrinter.printerName());
    }

    // The whole page is drawn in memory first, measured as the printer will
    // print it, so that a failure part way or a page too small for the layout
    // leaves nothing half drawn on paper.
    platform::PrinterSurface surface(printer);
    platform::RecordingSurface page(surface.PageWidth(), surface.PageHeight(), surface.LineHeight());
    try {
        PrintTables(page);
    } catch (const CalcError& error) {
        return {PrintStatus::CalcFailed, error, {}};
    }
    if (!FitsOnPage(page))
        return {PrintStatus::PageTooSmall, std::nullopt, {}};

    page.ReplayOnto(surface);
    if (!surface.Finished()) {
        const QString detail = surface.Started() ? QStringLiteral("「%1」へ送れませんでした。")
                                                 : QStringLiteral("「%1」で印刷を始められませんでした。");
        return {PrintStatus::PrinterError, std::nullopt, detail.arg(PrinterName(printer))};
    }
    return {PrintStatus::Printed, std::nullopt, {}};
}

void SetPrintDialogHook(PrintDialogHook hook)
{
    dialogHook() = std::move(hook);
}

} // namespace kc::report
