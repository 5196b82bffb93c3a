// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Runs the risk simulation off the window's thread: one run at a time is
// the one that counts; starting another cancels it, and its figures are
// never shown. A plan alone first gives the first estimate (EstimateRisk:
// the first paths of the same run, told through Estimated), then the whole
// run; a plan with pins runs the paired comparison (CompareRisk). The
// window hears of a finished run through Finished, on its own thread.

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

    // Cancels the current run, if any, and starts `input`; with `pins`, the
    // comparison of the plan and its pins on the same paths, without a
    // first estimate.
    void Start(const RiskInput& input, const std::vector<RiskInput>& pins = {});
    // Cancels the current run; Finished will not be emitted for it.
    void Cancel();
    bool Running() const;
    // The current run's share done, 0 to 1.
    double Share() const;
    // The last finished run's figures: the plan's, and with pins the comparison.
    const RiskResult& Result() const { return result_; }
    const RiskComparison& Comparison() const { return comparison_; }
    // The current run's first estimate, once Estimated has come.
    const RiskResult& Estimate() const { return estimate_; }

    // For tests: runs on the worker thread before the simulation, with the
    // run's progress (a test may hold the run until it is cancelled).
    using WorkerHook = std::function<void(RiskProgress&)>;
    static void SetWorkerHook(WorkerHook hook);

signals:
    void Estimated();
    void Finished();

private:
    struct Run;
    void finish(const std::shared_ptr<Run>& run);
    void estimated(const std::shared_ptr<Run>& run);
    void reap(bool all);

    std::shared_ptr<Run> current_;
    std::vector<std::pair<std::shared_ptr<Run>, std::thread>> threads_;
    RiskResult result_;
    RiskResult estimate_;
    RiskComparison comparison_;
};

} // namespace kc::forms
