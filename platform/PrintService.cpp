// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PrintService.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QLibrary>
#include <QPageSize>
#include <QSizeF>
#include <QStringList>
#include <QTimer>

#include <cups/cups.h>
#include <cups/pwg.h>

#include <sys/socket.h>

namespace kc::platform {

Q_LOGGING_CATEGORY(lcPrint, "kobutacalc.print", QtWarningMsg)

namespace {

std::mutex& clockMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<ServiceTime()>& clockHook()
{
    static std::function<ServiceTime()> hook;
    return hook;
}

long long millisecondsUntil(ServiceTime end)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(end - ServiceNow()).count();
}

// libcups is loaded on the first use of the print service, not at start:
// it brings some twenty libraries (TLS, Kerberos, service discovery) that a
// start-up without printing should not pay for.
#define KC_CUPS_FUNCTIONS(X)                                                                                           \
    X(cupsAddIntegerOption)                                                                                            \
    X(cupsAddOption)                                                                                                   \
    X(cupsCancelJob2)                                                                                                  \
    X(cupsCopyDestInfo)                                                                                                \
    X(cupsCreateJob)                                                                                                   \
    X(cupsDoRequest)                                                                                                   \
    X(cupsEncryption)                                                                                                  \
    X(cupsFindDestDefault)                                                                                             \
    X(cupsFreeDestInfo)                                                                                                \
    X(cupsFreeDests)                                                                                                   \
    X(cupsFreeOptions)                                                                                                 \
    X(cupsGetDestMediaByName)                                                                                          \
    X(cupsGetNamedDest)                                                                                                \
    X(cupsGetResponse)                                                                                                 \
    X(cupsGetOption)                                                                                                   \
    X(cupsLastError)                                                                                                   \
    X(cupsLastErrorString)                                                                                             \
    X(cupsServer)                                                                                                      \
    X(cupsStartDocument)                                                                                               \
    X(cupsWriteRequestData)                                                                                            \
    X(httpAssembleURIf)                                                                                                \
    X(httpClose)                                                                                                       \
    X(httpConnect2)                                                                                                    \
    X(httpSetTimeout)                                                                                                  \
    X(ippAddInteger)                                                                                                   \
    X(ippAddString)                                                                                                    \
    X(ippAddStrings)                                                                                                   \
    X(ippDelete)                                                                                                       \
    X(ippFindAttribute)                                                                                                \
    X(ippGetCount)                                                                                                     \
    X(ippGetInteger)                                                                                                   \
    X(ippGetStatusCode)                                                                                                \
    X(ippGetString)                                                                                                    \
    X(ippNewRequest)                                                                                                   \
    X(ippPort)                                                                                                         \
    X(pwgMediaForLegacy)                                                                                               \
    X(pwgMediaForPPD)

struct CupsLibrary {
#define KC_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    KC_CUPS_FUNCTIONS(KC_CUPS_POINTER)
#undef KC_CUPS_POINTER
    bool loaded = false;
};

const CupsLibrary& lib()
{
    static const CupsLibrary library = [] {
        CupsLibrary result;
        QLibrary cups(QStringLiteral("cups"), 2);
        if (!cups.load()) {
            qCInfo(lcPrint) << "cannot load libcups, so no printer can be found:" << cups.errorString();
            return result;
        }
        bool all = true;
#define KC_CUPS_RESOLVE(name)                                                                                          \
    result.name = reinterpret_cast<decltype(&::name)>(cups.resolve(#name));                                            \
    all = all && result.name;
        KC_CUPS_FUNCTIONS(KC_CUPS_RESOLVE)
#undef KC_CUPS_RESOLVE
        result.loaded = all;
        if (all)
            qCDebug(lcPrint) << "loaded" << cups.fileName();
        else
            qCInfo(lcPrint) << cups.fileName() << "lacks functions the program needs";
        return result;
    }();
    return library;
}

// What the timeout callback of a connection needs to decide whether to go on.
struct Deadline {
    ServiceTime end;
    const std::atomic<bool>* cancel;

    bool passed() const { return cancel->load() || ServiceNow() >= end; }
};

int keepWaiting(http_t*, void* data)
{
    return static_cast<const Deadline*>(data)->passed() ? 0 : 1;
}

// A connection to the print service whose every wait ends by the deadline.
class Connection {
public:
    explicit Connection(const Deadline& deadline) : deadline_(deadline)
    {
        const long long left = std::max(millisecondsUntil(deadline.end), 1LL);
        int cancelConnect = 0;
        http_ = lib().httpConnect2(lib().cupsServer(), lib().ippPort(), nullptr, AF_UNSPEC, lib().cupsEncryption(), 1,
                                   static_cast<int>(std::min(left, 3600000LL)), &cancelConnect);
        // Every wait may last as long as the deadline leaves: a slow service
        // is waited for, not given up on part way (a quarter of a second here
        // took replies 0.3 s late for refusals). The callback then ends the
        // wait once the deadline passed or the job was cancelled.
        if (http_)
            lib().httpSetTimeout(http_, static_cast<double>(left) / 1000, keepWaiting, &deadline_);
    }
    ~Connection()
    {
        if (http_)
            lib().httpClose(http_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    http_t* get() const { return http_; }

private:
    Deadline deadline_;
    http_t* http_ = nullptr;
};

QPageLayout pageOf(http_t* http, cups_dest_t* dest, QString& media)
{
    // A4, upright, as a fallback when the queue tells no default paper.
    QPageLayout page(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    cups_dinfo_t* info = lib().cupsCopyDestInfo(http, dest);
    if (!info)
        return page;
    // The user's own paper for the queue (lpoptions) comes with the
    // destination's options, as media= or, as lp also reads it, as the PPD's
    // PageSize=; else the queue's media-default. (The library's own "default
    // media" looks at the locale, not at the queue.)
    QByteArray name = lib().cupsGetOption("media", dest->num_options, dest->options);
    if (name.isEmpty())
        name = lib().cupsGetOption("PageSize", dest->num_options, dest->options);
    if (name.isEmpty()) {
        if (ipp_attribute_t* attribute = lib().cupsFindDestDefault(http, dest, info, "media"))
            name = lib().ippGetString(attribute, 0, nullptr);
    }
    cups_size_t size{};
    bool known = !name.isEmpty() &&
        lib().cupsGetDestMediaByName(http, dest, info, name.constData(), CUPS_MEDIA_FLAGS_DEFAULT, &size);
    if (!known && !name.isEmpty()) {
        // A user's option may carry the PPD or legacy name ("Letter", "a4").
        const pwg_media_t* pwg = lib().pwgMediaForPPD(name.constData());
        if (!pwg)
            pwg = lib().pwgMediaForLegacy(name.constData());
        if (pwg)
            known = lib().cupsGetDestMediaByName(http, dest, info, pwg->pwg, CUPS_MEDIA_FLAGS_DEFAULT, &size);
    }
    if (known && size.width > 0 && size.length > 0) {
        // Hundredths of a millimetre; a standard size keeps its own name.
        const QPageSize paper(QSizeF(size.width / 100.0, size.length / 100.0), QPageSize::Millimeter,
                              QString::fromUtf8(size.media), QPageSize::FuzzyMatch);
        const QMarginsF margins(size.left / 100.0, size.top / 100.0, size.right / 100.0, size.bottom / 100.0);
        page = QPageLayout(paper, QPageLayout::Portrait, margins, QPageLayout::Millimeter);
        media = QString::fromUtf8(size.media);
    }
    lib().cupsFreeDestInfo(info);
    return page;
}

} // namespace

ServiceTime ServiceNow()
{
    {
        const std::lock_guard lock(clockMutex());
        if (clockHook())
            return clockHook()();
    }
    return std::chrono::steady_clock::now();
}

void SetServiceClock(std::function<ServiceTime()> clock)
{
    const std::lock_guard lock(clockMutex());
    clockHook() = std::move(clock);
}

DefaultPrinter FindDefaultPrinter(ServiceTime deadlineEnd, const std::atomic<bool>& cancel)
{
    const Deadline deadline{deadlineEnd, &cancel};
    DefaultPrinter result;
    if (!lib().loaded)
        return result; // no print service on this machine
    qCDebug(lcPrint) << "looking for the default printer at" << lib().cupsServer() << "with"
                     << millisecondsUntil(deadlineEnd) << "ms left";
    const Connection connection(deadline);
    if (!connection.get()) {
        result.status = deadline.passed() ? DefaultPrinter::Status::NoAnswer : DefaultPrinter::Status::NoService;
        qCDebug(lcPrint) << "no connection to the print service:" << lib().cupsLastErrorString();
        return result;
    }
    // The user's default (lpoptions, LPDEST, PRINTER) first, then the server's.
    cups_dest_t* dest = lib().cupsGetNamedDest(connection.get(), nullptr, nullptr);
    if (!dest) {
        if (deadline.passed())
            result.status = DefaultPrinter::Status::NoAnswer;
        else if (lib().cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE ||
                 lib().cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
            result.status = DefaultPrinter::Status::NoDefault;
        else
            result.status = DefaultPrinter::Status::NoService;
        qCDebug(lcPrint) << "no default printer:" << lib().cupsLastErrorString() << "deadline passed"
                         << deadline.passed();
        return result;
    }
    result.name = QString::fromUtf8(dest->name);
    const char* accepting = lib().cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    result.accepting = !accepting || QByteArrayView(accepting) != "false";
    result.page = pageOf(connection.get(), dest, result.media);
    lib().cupsFreeDests(1, dest);
    result.status = deadline.passed() ? DefaultPrinter::Status::NoAnswer : DefaultPrinter::Status::Found;
    qCDebug(lcPrint) << "default printer" << result.name << "paper" << result.media << "accepting" << result.accepting
                     << "deadline passed" << deadline.passed();
    return result;
}

namespace {

// An IPP request for `queue` on the service the program talks to.
ipp_t* requestFor(ipp_op_t operation, const QString& queue)
{
    char uri[1024];
    lib().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", lib().ippPort(),
                           "/printers/%s", queue.toUtf8().constData());
    ipp_t* request = lib().ippNewRequest(operation);
    lib().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    return request;
}

// Whether job `job` holds its document: then the service took the whole
// job, even when its answer to the last step did not arrive.
bool jobIsWhole(http_t* http, const QString& queue, int job)
{
    ipp_t* request = requestFor(IPP_OP_GET_JOB_ATTRIBUTES, queue);
    lib().ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    lib().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                       "number-of-documents");
    ipp_t* response = lib().cupsDoRequest(http, request, "/");
    int documents = 0;
    if (response) {
        if (ipp_attribute_t* attribute = lib().ippFindAttribute(response, "number-of-documents", IPP_TAG_INTEGER))
            documents = lib().ippGetInteger(attribute, 0);
        lib().ippDelete(response);
    }
    return documents > 0;
}

// Whether the printer will print now; else why not, in its own words.
void askPrinterState(http_t* http, const QString& queue, Submission& result)
{
    static const char* const wanted[] = {"printer-state", "printer-state-message", "printer-state-reasons"};
    ipp_t* request = requestFor(IPP_OP_GET_PRINTER_ATTRIBUTES, queue);
    lib().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    ipp_t* response = lib().cupsDoRequest(http, request, "/");
    if (!response)
        return;
    bool stopped = false;
    if (ipp_attribute_t* state = lib().ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
        stopped = lib().ippGetInteger(state, 0) == IPP_PSTATE_STOPPED;
    QString message;
    if (ipp_attribute_t* text = lib().ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
        message = QString::fromUtf8(lib().ippGetString(text, 0, nullptr)).trimmed();
    // Reasons that keep a job from printing; reports and warnings do not.
    QStringList failing;
    if (ipp_attribute_t* reasons = lib().ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
        for (int i = 0; i < lib().ippGetCount(reasons); ++i) {
            const QString reason = QString::fromUtf8(lib().ippGetString(reasons, i, nullptr));
            if (reason.endsWith(u"-error") || reason == u"offline" || reason.startsWith(u"offline-") ||
                (reason == u"paused" && !stopped))
                failing << reason;
        }
    }
    lib().ippDelete(response);
    qCDebug(lcPrint) << "printer" << queue << "stopped" << stopped << "message" << message << "failing" << failing;
    if (!stopped && failing.isEmpty())
        return;
    result.waiting = true;
    result.printerState = !message.isEmpty() ? message : failing.join(QStringLiteral(", "));
}

} // namespace

Submission SubmitPdf(const QString& queue, const QString& path, const QString& title, const QString& media, int copies,
                     ServiceTime deadlineEnd, const std::atomic<bool>& cancel)
{
    const Deadline deadline{deadlineEnd, &cancel};
    Submission result;
    if (!lib().loaded)
        return result;
    qCDebug(lcPrint) << "sending" << path << "to" << queue << "with" << millisecondsUntil(deadlineEnd) << "ms left";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.detail = file.errorString();
        return result;
    }
    const Connection connection(deadline);
    if (!connection.get()) {
        result.status = deadline.passed() ? Submission::Status::NoAnswer : Submission::Status::Refused;
        result.detail = QString::fromUtf8(lib().cupsLastErrorString());
        qCDebug(lcPrint) << "no connection to the print service:" << result.detail;
        return result;
    }
    cups_option_t* options = nullptr;
    int count = 0;
    if (!media.isEmpty())
        count = lib().cupsAddOption("media", media.toUtf8().constData(), count, &options);
    if (copies > 1)
        count = lib().cupsAddIntegerOption("copies", copies, count, &options);
    const int job =
        lib().cupsCreateJob(connection.get(), queue.toUtf8().constData(), title.toUtf8().constData(), count, options);
    lib().cupsFreeOptions(count, options);
    if (job <= 0) {
        const ipp_status_t error = lib().cupsLastError();
        if (error == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS)
            result.status = Submission::Status::NotAccepting;
        else if (deadline.passed()) {
            // The service may have made the job without telling its number.
            result.status = Submission::Status::NoAnswer;
            result.maybeQueued = true;
        } else
            result.status = Submission::Status::Refused;
        result.detail = QString::fromUtf8(lib().cupsLastErrorString());
        qCDebug(lcPrint) << "no job created:" << result.detail << "deadline passed" << deadline.passed();
        return result;
    }
    result.jobId = job;
    qCDebug(lcPrint) << "job" << job << "created on" << queue;

    // The document, in one piece; the job is whole once the service has it all.
    bool sent = lib().cupsStartDocument(connection.get(), queue.toUtf8().constData(), job, title.toUtf8().constData(),
                                        CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE;
    while (sent && !file.atEnd()) {
        const QByteArray chunk = file.read(64 * 1024);
        sent = !chunk.isEmpty() &&
            lib().cupsWriteRequestData(connection.get(), chunk.constData(), static_cast<size_t>(chunk.size())) ==
                HTTP_STATUS_CONTINUE;
    }
    // The service's answer itself, not cupsLastError(): a lost answer can
    // leave an earlier success there.
    ipp_status_t finished = IPP_STATUS_ERROR_INTERNAL;
    if (sent) {
        if (ipp_t* response = lib().cupsGetResponse(connection.get(), ("/printers/" + queue.toUtf8()).constData())) {
            finished = lib().ippGetStatusCode(response);
            lib().ippDelete(response);
        }
    }
    result.detail = QString::fromUtf8(lib().cupsLastErrorString());
    if (sent && finished <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        result.status = Submission::Status::Queued;
        qCDebug(lcPrint) << "job" << job << "queued whole";
        if (!deadline.passed())
            askPrinterState(connection.get(), queue, result);
        return result;
    }

    // A step failed or the deadline passed: the job is either whole already
    // (only the answer was lost) or must not stay in the queue half sent.
    qCDebug(lcPrint) << "job" << job << "not sent whole:" << result.detail << "deadline passed" << deadline.passed();
    const std::atomic<bool> keepOn{false};
    const Deadline grace{ServiceNow() + CancelGrace, &keepOn};
    const Connection again(grace);
    if (again.get() && jobIsWhole(again.get(), queue, job)) {
        result.status = Submission::Status::Queued;
        qCDebug(lcPrint) << "job" << job << "is whole after all";
        return result;
    }
    const bool cancelled = again.get() &&
        lib().cupsCancelJob2(again.get(), queue.toUtf8().constData(), job, 0) <= IPP_STATUS_OK_CONFLICTING;
    qCDebug(lcPrint) << "job" << job << (cancelled ? "cancelled" : "could not be cancelled");
    if (deadline.passed() || !cancelled) {
        result.status = Submission::Status::NoAnswer;
        result.maybeQueued = !cancelled;
    } else {
        result.status = Submission::Status::NotSent;
    }
    return result;
}

namespace {

// Holds off requests to close a window while the program waits on the
// print service: the window being printed from must outlive the wait.
class CloseHold : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

bool WaitWhilePainting(const std::function<bool()>& ready, ServiceTime until)
{
    if (ready())
        return true;
    CloseHold hold;
    QCoreApplication::instance()->installEventFilter(&hold);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (ready() || ServiceNow() >= until)
            loop.quit();
    });
    poll.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QCoreApplication::instance()->removeEventFilter(&hold);
    return ready();
}

} // namespace kc::platform
