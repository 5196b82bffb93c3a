// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Runs the risk simulation off the window's thread: one run at a time is
// the one that counts; starting another cancels it, and its figures are
// never shown. The window hears of a finished run through Finished, on its
// own thread.

#include "Risk.h"

#include <QObject>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace kc::forms {

class GrowthRiskRunner : public QObject {
    Q_OBJECT

public:
    explicit GrowthRiskRunner(QObject* parent = nullptr);
    // Cancels every run and waits for its thread: a cancelled run ends
    // within one row of its paths.
    ~GrowthRiskRunner() override;

    // Cancels the current run, if any, and starts `input`.
    void Start(const RiskInput& input);
    // Cancels the current run; Finished will not be emitted for it.
    void Cancel();
    bool Running() const;
    // The current run's share done, 0 to 1.
    double Share() const;
    // The last finished run's figures.
    const RiskResult& Result() const { return result_; }

    // For tests: runs on the worker thread before the simulation, with the
    // run's progress (a test may hold the run until it is cancelled).
    using WorkerHook = std::function<void(RiskProgress&)>;
    static void SetWorkerHook(WorkerHook hook);

signals:
    void Finished();

private:
    struct Run;
    void finish(const std::shared_ptr<Run>& run);
    void reap(bool all);

    std::shared_ptr<Run> current_;
    std::vector<std::pair<std::shared_ptr<Run>, std::thread>> threads_;
    RiskResult result_;
};

} // namespace kc::forms
