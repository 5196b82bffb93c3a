// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PrintService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLibrary>
#include <QPageSize>
#include <QSizeF>
#include <QTimer>

#include <cups/cups.h>
#include <cups/pwg.h>

#include <sys/socket.h>

namespace kc::platform {

namespace {

using Clock = std::chrono::steady_clock;

// libcups is loaded on the first use of the print service, not at start:
// it brings some twenty libraries (TLS, Kerberos, service discovery) that a
// start-up without printing should not pay for.
#define KC_CUPS_FUNCTIONS(X)                                                                                           \
    X(cupsAddIntegerOption)                                                                                            \
    X(cupsAddOption)                                                                                                   \
    X(cupsCopyDestInfo)                                                                                                \
    X(cupsEncryption)                                                                                                  \
    X(cupsFindDestDefault)                                                                                             \
    X(cupsFreeDestInfo)                                                                                                \
    X(cupsFreeDests)                                                                                                   \
    X(cupsFreeOptions)                                                                                                 \
    X(cupsGetDestMediaByName)                                                                                          \
    X(cupsGetNamedDest)                                                                                                \
    X(cupsGetOption)                                                                                                   \
    X(cupsLastError)                                                                                                   \
    X(cupsLastErrorString)                                                                                             \
    X(cupsPrintFile2)                                                                                                  \
    X(cupsServer)                                                                                                      \
    X(httpClose)                                                                                                       \
    X(httpConnect2)                                                                                                    \
    X(httpSetTimeout)                                                                                                  \
    X(ippGetString)                                                                                                    \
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
        if (!cups.load())
            return result;
        bool all = true;
#define KC_CUPS_RESOLVE(name)                                                                                          \
    result.name = reinterpret_cast<decltype(&::name)>(cups.resolve(#name));                                            \
    all = all && result.name;
        KC_CUPS_FUNCTIONS(KC_CUPS_RESOLVE)
#undef KC_CUPS_RESOLVE
        result.loaded = all;
        return result;
    }();
    return library;
}

// What the timeout callback of a connection needs to decide whether to go on.
struct Deadline {
    Clock::time_point end;
    const std::atomic<bool>* cancel;

    bool passed() const { return cancel->load() || Clock::now() >= end; }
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
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline.end - Clock::now());
        int cancelConnect = 0;
        http_ = lib().httpConnect2(lib().cupsServer(), lib().ippPort(), nullptr, AF_UNSPEC, lib().cupsEncryption(), 1,
                                   static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 1)),
                                   &cancelConnect);
        // The callback is asked again every quarter second while a request waits.
        if (http_)
            lib().httpSetTimeout(http_, 0.25, keepWaiting, &deadline_);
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
    // destination's options; else the queue's media-default. (The library's
    // own "default media" looks at the locale, not at the queue.)
    QByteArray name = lib().cupsGetOption("media", dest->num_options, dest->options);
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

DefaultPrinter FindDefaultPrinter(std::chrono::milliseconds timeout, const std::atomic<bool>& cancel)
{
    const Deadline deadline{Clock::now() + timeout, &cancel};
    DefaultPrinter result;
    if (!lib().loaded)
        return result; // no print service on this machine
    const Connection connection(deadline);
    if (!connection.get()) {
        result.status = deadline.passed() ? DefaultPrinter::Status::NoAnswer : DefaultPrinter::Status::NoService;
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
        return result;
    }
    result.name = QString::fromUtf8(dest->name);
    const char* accepting = lib().cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    result.accepting = !accepting || QByteArrayView(accepting) != "false";
    result.page = pageOf(connection.get(), dest, result.media);
    lib().cupsFreeDests(1, dest);
    result.status = deadline.passed() ? DefaultPrinter::Status::NoAnswer : DefaultPrinter::Status::Found;
    return result;
}

Submission SubmitPdf(const QString& queue, const QString& path, const QString& title, const QString& media, int copies,
                     std::chrono::milliseconds timeout, const std::atomic<bool>& cancel)
{
    const Deadline deadline{Clock::now() + timeout, &cancel};
    Submission result;
    if (!lib().loaded)
        return result;
    const Connection connection(deadline);
    if (!connection.get()) {
        result.status = deadline.passed() ? Submission::Status::NoAnswer : Submission::Status::Failed;
        result.detail = QString::fromUtf8(lib().cupsLastErrorString());
        return result;
    }
    cups_option_t* options = nullptr;
    int count = 0;
    count = lib().cupsAddOption("document-format", CUPS_FORMAT_PDF, count, &options);
    if (!media.isEmpty())
        count = lib().cupsAddOption("media", media.toUtf8().constData(), count, &options);
    if (copies > 1)
        count = lib().cupsAddIntegerOption("copies", copies, count, &options);
    const int job = lib().cupsPrintFile2(connection.get(), queue.toUtf8().constData(), path.toLocal8Bit().constData(),
                                         title.toUtf8().constData(), count, options);
    lib().cupsFreeOptions(count, options);
    if (job > 0) {
        result.status = Submission::Status::Queued;
        result.jobId = job;
        return result;
    }
    const ipp_status_t error = lib().cupsLastError();
    if (error == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS)
        result.status = Submission::Status::NotAccepting;
    else if (deadline.passed())
        result.status = Submission::Status::NoAnswer;
    else
        result.status = Submission::Status::Failed;
    result.detail = QString::fromUtf8(lib().cupsLastErrorString());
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

bool WaitWhilePainting(const std::function<bool()>& ready, std::chrono::milliseconds limit)
{
    if (ready())
        return true;
    CloseHold hold;
    QCoreApplication::instance()->installEventFilter(&hold);
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (ready() || clock.hasExpired(limit.count()))
            loop.quit();
    });
    poll.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QCoreApplication::instance()->removeEventFilter(&hold);
    return ready();
}

} // namespace kc::platform
