// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The print service (CUPS) as the program uses it: the default printer as
// `lpstat -d` finds it, with its own default paper, and the hand-over of a
// PDF file to a queue, telling whether the queue took it and whether it
// waits there. Every request can wait on the service, so all of them are
// bounded by one deadline and can be cancelled; the user-interface side runs
// them on a thread of their own (RunBounded).

#include <QLoggingCategory>
#include <QPageLayout>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace kc::platform {

// What the print path does, for diagnosing a print failure: loading
// libcups, deadlines, worker threads, job ids and outcomes. Quiet below
// warnings unless QT_LOGGING_RULES="kobutacalc.print.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcPrint)

// The clock every deadline of the print service is measured by.
using ServiceTime = std::chrono::steady_clock::time_point;
ServiceTime ServiceNow();
// For tests: a clock of their own in place of the steady clock; empty for it again.
void SetServiceClock(std::function<ServiceTime()> clock);

// How long the print service may keep one print waiting in all: finding the
// printer and handing over the job share it.
inline constexpr std::chrono::milliseconds ServiceTimeout{5000};
// After the deadline or a failure, how long cancelling a job that was left
// half sent may take on top.
inline constexpr std::chrono::milliseconds CancelGrace{2000};

struct DefaultPrinter {
    enum class Status {
        Found,     // name and page hold the default queue
        NoDefault, // the service answered: no default queue
        NoService, // no print service could be reached
        NoAnswer,  // the service took the connection but did not answer in time
    };
    Status status = Status::NoService;
    QString name;
    // The queue's default paper with its printable margins; or the user's own
    // paper for that queue (lpoptions), which the service puts first.
    QPageLayout page;
    QString media;         // the service's name for that paper
    bool accepting = true; // the queue takes new jobs (printer-is-accepting-jobs)
};

struct Submission {
    enum class Status {
        Queued,       // the queue holds the whole job (a stopped printer prints it later)
        NotAccepting, // the queue refuses jobs; nothing queued
        Refused,      // the service refused to create the job; detail says why; nothing queued
        NotSent,      // the job was created but its page could not be sent; it was cancelled
        NoAnswer,     // the service stopped answering before the job was whole
    };
    Status status = Status::Refused;
    int jobId = 0;
    QString detail; // the service's own words, untranslated
    // For NoAnswer: a job may be left in the queue (it could not be cancelled).
    bool maybeQueued = false;
    // For Queued: the printer will not print it now (stopped, or reporting
    // an error), and why in the printer's own words.
    bool waiting = false;
    QString printerState;
};

// The default printer, asking the service until `deadline` at most.
// Blocking: meant for a worker thread.
DefaultPrinter FindDefaultPrinter(ServiceTime deadline, const std::atomic<bool>& cancel);

// Sends the PDF file `path` to `queue` as a job named `title`, for paper
// `media` (a PWG or PPD name; empty for the queue's default) and `copies`,
// then asks how the printer stands. Waits on the service until `deadline`;
// a job it leaves half sent is cancelled, which may take CancelGrace more.
// Blocking: meant for a worker thread.
Submission SubmitPdf(const QString& queue, const QString& path, const QString& title, const QString& media, int copies,
                     ServiceTime deadline, const std::atomic<bool>& cancel);

// Waits until `ready` holds or the service clock reaches `until`, keeping
// the windows painted and timers running; user input waits until then and
// no window closes meanwhile. True when `ready` held.
bool WaitWhilePainting(const std::function<bool()>& ready, ServiceTime until);

// Runs `work` on a thread of its own and waits for its result until `until`
// at most (windows keep painting meanwhile; ServiceTime::max() waits for it
// however long it takes). Empty when the work took longer: it is then told
// to cancel and ends on its own, its result dropped.
template <class R>
std::optional<R> RunBounded(std::function<R(const std::atomic<bool>& cancel)> work, ServiceTime until)
{
    struct State {
        std::atomic<bool> cancel{false};
        std::atomic<bool> done{false};
        std::mutex mutex;
        std::optional<R> result;
    };
    auto state = std::make_shared<State>();
    std::thread([state, work = std::move(work)] {
        R result = work(state->cancel);
        {
            const std::lock_guard lock(state->mutex);
            state->result = std::move(result);
        }
        state->done = true;
    }).detach();
    if (!WaitWhilePainting([&state] { return state->done.load(); }, until)) {
        qCDebug(lcPrint) << "stopped waiting for a worker thread at its deadline; it cancels and ends on its own";
        state->cancel = true;
        return std::nullopt;
    }
    const std::lock_guard lock(state->mutex);
    return std::move(state->result);
}

} // namespace kc::platform
