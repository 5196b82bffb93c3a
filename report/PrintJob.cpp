// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PrintJob.h"

#include "MessageBox.h"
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

#include <algorithm>
#include <atomic>

namespace kc::report {

namespace {

using platform::DefaultPrinter;
using platform::lcPrint;
using platform::ServiceNow;
using platform::ServiceTime;
using platform::Submission;

// How long past a worker's own deadline the windows wait for it to report.
constexpr std::chrono::milliseconds ReportMargin{500};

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

struct Composed {
    std::optional<platform::RecordingSurface> page;
    std::optional<CalcError> error;
    QString misfit; // the text that the smallest font cannot hold, where one is to blame
};

// Draws the document in memory on a thread of its own: a long one takes
// seconds, and the windows keep painting and their timers running meanwhile
// (user input waits, as the job is not to be changed under way). The
// composer draws only on the recording surface and measures with
// `measure`, which are not used by the user-interface thread meanwhile; it
// uses no widget.
Composed composeOffThread(const platform::PrintSurface& measure, const Composer& compose)
{
    qCDebug(lcPrint) << "composing on a worker thread";
    const std::optional<Composed> composed = platform::RunBounded<Composed>(
        [&measure, &compose](const std::atomic<bool>&) {
            Composed result;
            try {
                result.page = compose(measure);
            } catch (const CalcError& error) {
                result.error = error;
            } catch (const Misfit& misfit) {
                result.misfit = misfit.text;
            }
            return result;
        },
        ServiceTime::max());
    return composed ? *composed : Composed{};
}

int pageCount(const platform::RecordingSurface& page)
{
    return 1 + static_cast<int>(std::count_if(page.Ops().begin(), page.Ops().end(), [](const platform::PrintOp& op) {
               return op.kind == platform::PrintOp::Kind::NewPage;
           }));
}

// Whether the user wants a document of many pages on paper.
bool pagesAgreed(QWidget* parent, int pages)
{
    if (pages <= PagesPrintedWithoutAsking)
        return true;
    qCDebug(lcPrint) << "asking about" << pages << "pages";
    return platform::AskOkCancel(parent, QStringLiteral("印刷"),
                                 QStringLiteral("%1 ページを印刷します。よろしいですか？").arg(pages));
}

// Draws the page in memory, measured as `device` will print it, then on the
// device; a failure part way or a page too small leaves nothing on paper.
// With `askPages`, a document of many pages is drawn only if the user agrees.
PrintOutcome drawOn(QPagedPaintDevice& device, const QString& name, const Composer& compose, bool askPages = false,
                    QWidget* parent = nullptr)
{
    platform::PrinterSurface surface(device);
    Composed composed = composeOffThread(surface, compose);
    if (composed.error)
        return {PrintStatus::CalcFailed, composed.error, name, {}};
    std::optional<platform::RecordingSurface>& page = composed.page;
    if (!page) {
        PrintOutcome outcome{PrintStatus::PageTooSmall, std::nullopt, name, {}};
        outcome.misfit = composed.misfit;
        outcome.paper = device.pageLayout().pageSize().name();
        return outcome;
    }
    qCDebug(lcPrint) << "composed" << pageCount(*page) << "pages";
    if (askPages && !pagesAgreed(parent, pageCount(*page)))
        return {PrintStatus::Cancelled, std::nullopt, name, {}};
    // A thousand pages take seconds to draw as well: that too on a thread
    // of its own, nothing else using `surface` or the device meanwhile.
    platform::RunBounded<bool>(
        [&page, &surface](const std::atomic<bool>&) {
            page->ReplayOnto(surface);
            return true;
        },
        ServiceTime::max());
    qCDebug(lcPrint) << "drawn on" << name;
    if (!surface.Finished())
        return {surface.Started() ? PrintStatus::NotFinished : PrintStatus::NotStarted, std::nullopt, name, {}};
    return {PrintStatus::Printed, std::nullopt, name, {}};
}

// Draws the document as a PDF of `layout` in memory: a file is written only
// from a whole document, so that a disk that fills up cannot cut it unseen.
PrintOutcome drawPdf(QByteArray& pdf, const QPageLayout& layout, int resolution, const QString& title,
                     const QString& name, const Composer& compose, bool askPages = false, QWidget* parent = nullptr)
{
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("KobutaCalc"));
    writer.setTitle(title);
    writer.setPageLayout(layout);
    if (resolution > 0)
        writer.setResolution(resolution);
    return drawOn(writer, name, compose, askPages, parent);
}

// Draws the page into a PDF file of `layout` and hands it to `queue`,
// waiting on the service for `serviceLeft` at most.
PrintOutcome printToQueue(QWidget* parent, const QString& queue, const QPageLayout& layout, const QString& media,
                          int copies, const QString& title, const Composer& compose,
                          std::chrono::milliseconds serviceLeft)
{
    QByteArray pdf;
    const PrintOutcome drawn = drawPdf(pdf, layout, 0, title, queue, compose, true, parent);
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
    // The time the service may still take, counted from now: composing and
    // the user's answer are not the service's.
    const ServiceTime deadline = ServiceNow() + serviceLeft;
    qCDebug(lcPrint) << "handing over" << title << "to" << queue << "on a worker thread," << serviceLeft.count()
                     << "ms left";
    const std::optional<Submission> sent = platform::RunBounded<Submission>(
        [handOver, queue, media, copies, title, deadline](const std::atomic<bool>& cancel) {
            return platform::SubmitPdf(queue, handOver->path, title, media, copies, deadline, cancel);
        },
        deadline + platform::CancelGrace + ReportMargin);

    PrintOutcome outcome{PrintStatus::Printed, std::nullopt, queue, {}};
    if (!sent) {
        qCInfo(lcPrint) << "the hand-over to" << queue << "did not end by its deadline";
        outcome.status = PrintStatus::NoAnswer;
        outcome.maybeQueued = true;
        return outcome;
    }
    switch (sent->status) {
    case Submission::Status::Queued:
        outcome.waiting = sent->waiting;
        outcome.printerState = sent->printerState;
        break;
    case Submission::Status::NotAccepting: outcome.status = PrintStatus::NotAccepting; break;
    case Submission::Status::NoAnswer:
        outcome.status = PrintStatus::NoAnswer;
        outcome.maybeQueued = sent->maybeQueued;
        break;
    case Submission::Status::Refused:
        outcome.status = PrintStatus::Refused;
        outcome.serviceText = sent->detail;
        break;
    case Submission::Status::NotSent: outcome.status = PrintStatus::NotFinished; break;
    }
    qCDebug(lcPrint) << "job" << sent->jobId << "on" << queue << "outcome" << static_cast<int>(outcome.status)
                     << "waiting" << outcome.waiting << sent->detail;
    return outcome;
}

// A PDF file at `path`: written whole, or not at all and the outcome says
// why (the print dialog's file and the exports alike).
PrintOutcome writePdf(const QString& path, const QPageLayout& layout, int resolution, const QString& title,
                      const Composer& compose)
{
    QByteArray pdf;
    const PrintOutcome drawn = drawPdf(pdf, layout, resolution, title, path, compose);
    if (drawn.status != PrintStatus::Printed)
        return drawn;
    PrintOutcome outcome{PrintStatus::Printed, std::nullopt, path, {}};
    outcome.save = platform::SaveFile(path, pdf);
    if (!outcome.save.ok())
        outcome.status = PrintStatus::NotSaved;
    return outcome;
}

PrintOutcome printToFile(const QPrinter& printer, const QString& title, const Composer& compose)
{
    return writePdf(printer.outputFileName(), printer.pageLayout(), printer.resolution(), title, compose);
}

} // namespace

PrintOutcome PrintTablesOnDefaultPrinter(QWidget* parent, const CalcDataType& plan)
{
    return PrintOnDefaultPrinter(parent, QStringLiteral("一覧表"), [plan](const platform::PrintSurface& printer) {
        QString misfit;
        auto page = ComposePage(printer, plan, &misfit);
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
    // never answers must not freeze the windows. Finding the printer and
    // handing over the job share one deadline.
    const ServiceTime start = ServiceNow();
    const ServiceTime deadline = start + platform::ServiceTimeout;
    qCDebug(lcPrint) << "printing" << title << "; the service may take" << platform::ServiceTimeout.count() << "ms";
    const std::optional<DefaultPrinter> found = platform::RunBounded<DefaultPrinter>(
        [deadline](const std::atomic<bool>& cancel) { return platform::FindDefaultPrinter(deadline, cancel); },
        deadline + ReportMargin);
    const auto serviceLeft = std::max(std::chrono::milliseconds(0),
                                      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ServiceNow()));
    if (!found || found->status == DefaultPrinter::Status::NoAnswer) {
        qCInfo(lcPrint) << "the print service did not answer in time";
        return {PrintStatus::NoAnswer, std::nullopt, {}, {}};
    }

    if (found->status == DefaultPrinter::Status::Found) {
        // Checked first so that no page is drawn for a queue that refuses it;
        // the hand-over checks again, as the queue may change meanwhile.
        if (!found->accepting)
            return {PrintStatus::NotAccepting, std::nullopt, found->name, {}};
        return printToQueue(parent, found->name, found->page, found->media, 1, title, compose, serviceLeft);
    }

    // No default printer: the user picks a printer or a file.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    if (!askForPrinter(printer, parent))
        return {PrintStatus::Cancelled, std::nullopt, {}, {}};
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return printToFile(printer, title, compose);
    const QPageSize paper = printer.pageLayout().pageSize();
    // The user took their time in the dialog: the service gets its whole time again.
    return printToQueue(parent, printer.printerName(), printer.pageLayout(),
                        paper.id() == QPageSize::Custom ? QString() : paper.key(), printer.copyCount(), title, compose,
                        platform::ServiceTimeout);
}

PrintOutcome SavePdf(const QString& path, const QPageLayout& layout, const QString& title, const Composer& compose)
{
    return writePdf(path, layout, 0, title, compose);
}

void SetPrintDialogHook(PrintDialogHook hook)
{
    dialogHook() = std::move(hook);
}

} // namespace kc::report
