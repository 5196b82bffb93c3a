// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PrintJob.h"

#include "PrintReport.h"
#include "PrintService.h"
#include "PrinterSurface.h"
#include "RecordingSurface.h"
#include "SaveFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>

#include <atomic>

namespace kc::report {

namespace {

using platform::DefaultPrinter;
using platform::Submission;

PrintDialogHook& dialogHook()
{
    static PrintDialogHook instance;
    return instance;
}

// Hand-overs to the print service still running (one that stopped waiting
// for an answer goes on until the service gives up). While one runs, no
// second job is sent, so that a page is never printed twice by accident.
std::atomic<int>& handOversRunning()
{
    static std::atomic<int> count{0};
    return count;
}

bool askForPrinter(QPrinter& printer, QWidget* parent)
{
    if (dialogHook())
        return dialogHook()(printer);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// Draws the page in memory, measured as `device` will print it, then on the
// device; a failure part way or a page too small leaves nothing on paper.
PrintOutcome drawOn(QPagedPaintDevice& device, const QString& name, const Composer& compose)
{
    platform::PrinterSurface surface(device);
    std::optional<platform::RecordingSurface> page;
    try {
        page = compose(surface);
    } catch (const CalcError& error) {
        return {PrintStatus::CalcFailed, error, name, {}};
    } catch (const Misfit& misfit) {
        PrintOutcome outcome{PrintStatus::PageTooSmall, std::nullopt, name, {}};
        outcome.misfit = misfit.text;
        outcome.paper = device.pageLayout().pageSize().name();
        return outcome;
    }
    if (!page) {
        PrintOutcome outcome{PrintStatus::PageTooSmall, std::nullopt, name, {}};
        outcome.paper = device.pageLayout().pageSize().name();
        return outcome;
    }
    page->ReplayOnto(surface);
    if (!surface.Finished())
        return {surface.Started() ? PrintStatus::NotFinished : PrintStatus::NotStarted, std::nullopt, name, {}};
    return {PrintStatus::Printed, std::nullopt, name, {}};
}

// Draws the document as a PDF of `layout` in memory: a file is written only
// from a whole document, so that a disk that fills up cannot cut it unseen.
PrintOutcome drawPdf(QByteArray& pdf, const QPageLayout& layout, int resolution, const QString& title,
                     const QString& name, const Composer& compose)
{
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("KobutaCalc"));
    writer.setTitle(title);
    writer.setPageLayout(layout);
    if (resolution > 0)
        writer.setResolution(resolution);
    return drawOn(writer, name, compose);
}

// Draws the page into a PDF file of `layout` and hands it to `queue`.
PrintOutcome printToQueue(const QString& queue, const QPageLayout& layout, const QString& media, int copies,
                          const QString& title, const Composer& compose)
{
    QByteArray pdf;
    const PrintOutcome drawn = drawPdf(pdf, layout, 0, title, queue, compose);
    if (drawn.status != PrintStatus::Printed)
        return drawn;

    // The name is reserved here; the save then puts the whole file in its
    // place, or leaves nothing for the queue.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/kobutacalc-XXXXXX.pdf"));
    const bool reserved = file.open();
    file.close();
    const platform::SaveResult saved = reserved
        ? platform::SaveFile(file.fileName(), pdf)
        : platform::SaveResult{platform::SaveStep::Open, 0, file.errorString(), file.fileTemplate(), false};
    if (!saved.ok()) {
        PrintOutcome outcome{PrintStatus::NotSpooled, std::nullopt, queue, {}};
        outcome.save = saved;
        return outcome;
    }

    // The worker owns the file from here: it may outlive this call.
    file.setAutoRemove(false);
    const QString path = file.fileName();
    struct HandOver {
        explicit HandOver(const QString& file) : path(file) { ++handOversRunning(); }
        ~HandOver()
        {
            QFile::remove(path);
            --handOversRunning();
        }
        HandOver(const HandOver&) = delete;
        HandOver& operator=(const HandOver&) = delete;
        const QString path;
    };
    const auto handOver = std::make_shared<HandOver>(path);
    const std::optional<Submission> sent = platform::RunBounded<Submission>(
        [handOver, queue, media, copies, title](const std::atomic<bool>& cancel) {
            return platform::SubmitPdf(queue, handOver->path, title, media, copies, 2 * platform::ServiceTimeout,
                                       cancel);
        },
        2 * platform::ServiceTimeout + platform::ServiceTimeout / 5);

    PrintOutcome outcome{PrintStatus::Printed, std::nullopt, queue, {}};
    if (!sent) {
        outcome.status = PrintStatus::NoAnswer;
        outcome.maybeQueued = true;
        return outcome;
    }
    switch (sent->status) {
    case Submission::Status::Queued: break;
    case Submission::Status::NotAccepting: outcome.status = PrintStatus::NotAccepting; break;
    case Submission::Status::NoAnswer:
        outcome.status = PrintStatus::NoAnswer;
        outcome.maybeQueued = true;
        break;
    case Submission::Status::Failed:
        outcome.status = PrintStatus::Refused;
        outcome.serviceText = sent->detail;
        break;
    }
    return outcome;
}

// The PDF file the user chose in the print dialog: written whole, or not at
// all and the user told why.
PrintOutcome printToFile(const QPrinter& printer, const QString& title, const Composer& compose)
{
    const QString path = printer.outputFileName();
    QByteArray pdf;
    const PrintOutcome drawn = drawPdf(pdf, printer.pageLayout(), printer.resolution(), title, path, compose);
    if (drawn.status != PrintStatus::Printed)
        return drawn;
    PrintOutcome outcome{PrintStatus::Printed, std::nullopt, path, {}};
    outcome.save = platform::SaveFile(path, pdf);
    if (!outcome.save.ok())
        outcome.status = PrintStatus::NotSaved;
    return outcome;
}

} // namespace

PrintOutcome PrintTablesOnDefaultPrinter(QWidget* parent)
{
    return PrintOnDefaultPrinter(parent, QStringLiteral("一覧表"), [](const platform::PrintSurface& printer) {
        QString misfit;
        auto page = ComposePage(printer, CalcData, &misfit);
        if (!page && !misfit.isEmpty())
            throw Misfit{misfit};
        return page;
    });
}

PrintOutcome PrintOnDefaultPrinter(QWidget* parent, const QString& title, const Composer& compose)
{
    if (handOversRunning() > 0)
        return {PrintStatus::Busy, std::nullopt, {}, {}};

    // Asked on a thread of its own: a service that takes the connection and
    // never answers must not freeze the windows.
    const std::optional<DefaultPrinter> found = platform::RunBounded<DefaultPrinter>(
        [](const std::atomic<bool>& cancel) { return platform::FindDefaultPrinter(platform::ServiceTimeout, cancel); },
        platform::ServiceTimeout + platform::ServiceTimeout / 5);
    if (!found || found->status == DefaultPrinter::Status::NoAnswer)
        return {PrintStatus::NoAnswer, std::nullopt, {}, {}};

    if (found->status == DefaultPrinter::Status::Found) {
        // Checked first so that no page is drawn for a queue that refuses it;
        // the hand-over checks again, as the queue may change meanwhile.
        if (!found->accepting)
            return {PrintStatus::NotAccepting, std::nullopt, found->name, {}};
        return printToQueue(found->name, found->page, found->media, 1, title, compose);
    }

    // No default printer: the user picks a printer or a file.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    if (!askForPrinter(printer, parent))
        return {PrintStatus::Cancelled, std::nullopt, {}, {}};
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return printToFile(printer, title, compose);
    const QPageSize paper = printer.pageLayout().pageSize();
    return printToQueue(printer.printerName(), printer.pageLayout(),
                        paper.id() == QPageSize::Custom ? QString() : paper.key(), printer.copyCount(), title, compose);
}

void SetPrintDialogHook(PrintDialogHook hook)
{
    dialogHook() = std::move(hook);
}

} // namespace kc::report
