// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The print service (CUPS) as the program uses it: the default printer as
// `lpstat -d` finds it, with its own default paper, and the hand-over of a
// PDF page to a queue, telling whether the queue took it. Every request can
// wait on the service, so each is bounded in time and can be cancelled; the
// user-interface side runs them on a thread of their own (RunBounded).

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
        Queued,       // the queue holds the job (a stopped printer prints it later)
        NotAccepting, // the queue refuses jobs
        NoAnswer,     // the service did not answer in time: the job may or may not be there
        Failed,       // the service refused the job for another reason; detail says which
    };
    Status status = Status::Failed;
    int jobId = 0;
    QString detail; // the service's own words, untranslated
};

// How long one print-service step may wait before the program gives up.
inline constexpr std::chrono::milliseconds ServiceTimeout{5000};

// The default printer. Blocking: meant for a worker thread.
DefaultPrinter FindDefaultPrinter(std::chrono::milliseconds timeout, const std::atomic<bool>& cancel);

// Sends the PDF file `path` to `queue` as a job named `title`, for paper
// `media` (a PWG or PPD name; empty for the queue's default) and `copies`.
// Blocking: meant for a worker thread.
Submission SubmitPdf(const QString& queue, const QString& path, const QString& title, const QString& media, int copies,
                     std::chrono::milliseconds timeout, const std::atomic<bool>& cancel);

// Waits until `ready` holds or `limit` has passed, keeping the windows
// painted; user input waits until then and no window closes meanwhile.
// True when `ready` held.
bool WaitWhilePainting(const std::function<bool()>& ready, std::chrono::milliseconds limit);

// Runs `work` on a thread of its own and waits for its result at most
// `limit` (windows keep painting meanwhile). Empty when the work took longer:
// it is then told to cancel and ends on its own, its result dropped.
template <class R>
std::optional<R> RunBounded(std::function<R(const std::atomic<bool>& cancel)> work, std::chrono::milliseconds limit)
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
    if (!WaitWhilePainting([&state] { return state->done.load(); }, limit)) {
        state->cancel = true;
        return std::nullopt;
    }
    const std::lock_guard lock(state->mutex);
    return std::move(state->result);
}

} // namespace kc::platform
