// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PrintJob.h"

#include "PrintReport.h"
#include "PrintService.h"
#include "PrinterSurface.h"
#include "RecordingSurface.h"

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

// Draws the page into a PDF file of `layout` and hands it to `queue`.
PrintOutcome printToQueue(const QString& queue, const QPageLayout& layout, const QString& media, int copies,
                          const QString& title, const Composer& compose)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/kobutacalc-XXXXXX.pdf"));
    if (!file.open())
        return {PrintStatus::NotStarted, std::nullopt, queue, {}};
    file.close();
    {
        QPdfWriter writer(file.fileName());
        writer.setCreator(QStringLiteral("KobutaCalc"));
        writer.setTitle(title);
        writer.setPageLayout(layout);
        const PrintOutcome drawn = drawOn(writer, queue, compose);
        if (drawn.status != PrintStatus::Printed)
            return drawn;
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
        return drawOn(printer, printer.outputFileName(), compose);
    const QPageSize paper = printer.pageLayout().pageSize();
    return printToQueue(printer.printerName(), printer.pageLayout(),
                        paper.id() == QPageSize::Custom ? QString() : paper.key(), printer.copyCount(), title, compose);
}

void SetPrintDialogHook(PrintDialogHook hook)
{
    dialogHook() = std::move(hook);
}

} // namespace kc::report
