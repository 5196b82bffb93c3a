// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "GrowthRiskRunner.h"

#include <QMetaObject>

#include <atomic>

namespace kc::forms {

namespace {

GrowthRiskRunner::WorkerHook& workerHook()
{
    static GrowthRiskRunner::WorkerHook hook;
    return hook;
}

} // namespace

struct GrowthRiskRunner::Run {
    RiskInput Input;
    std::vector<RiskInput> Pins;
    RiskProgress Progress;
    RiskResult Estimate;
    RiskResult Result;
    RiskComparison Comparison;
    std::atomic<bool> Done{false};
};

GrowthRiskRunner::GrowthRiskRunner(QObject* parent) : QObject(parent)
{
}

GrowthRiskRunner::~GrowthRiskRunner()
{
    Cancel();
    reap(true);
}

void GrowthRiskRunner::SetWorkerHook(WorkerHook hook)
{
    workerHook() = std::move(hook);
}

void GrowthRiskRunner::Start(const RiskInput& input, const std::vector<RiskInput>& pins)
{
    Cancel();
    reap(false);
    auto run = std::make_shared<Run>();
    run->Input = input;
    run->Pins = pins;
    current_ = run;
    const WorkerHook hook = workerHook();
    // The thread holds the run, never the runner: the runner joins every
    // thread before it goes, so the queued call below never outlives it.
    std::thread thread([this, run, hook] {
        if (hook)
            hook(run->Progress);
        if (!run->Pins.empty()) {
            run->Comparison = CompareRisk(run->Input, run->Pins, &run->Progress);
            if (!run->Comparison.Results.empty())
                run->Result = run->Comparison.Results.front();
            else
                run->Result.End = RiskEnd::Cancelled;
        } else {
            // The first paths at once, then all of them: the estimate's
            // paths are the run's first ones, so the full run replaces it.
            if (run->Input.Paths > RiskFirstEstimatePaths) {
                run->Estimate = EstimateRisk(run->Input, &run->Progress);
                if (!run->Progress.Cancel && run->Estimate.End == RiskEnd::Complete)
                    QMetaObject::invokeMethod(
                        this, [this, run] { estimated(run); }, Qt::QueuedConnection);
            }
            run->Progress.Done = 0;
            run->Result = SimulateRisk(run->Input, &run->Progress);
        }
        run->Done = true;
        QMetaObject::invokeMethod(
            this, [this, run] { finish(run); }, Qt::QueuedConnection);
    });
    threads_.emplace_back(run, std::move(thread));
}

void GrowthRiskRunner::Cancel()
{
    if (current_)
        current_->Progress.Cancel = true;
    current_.reset();
}

bool GrowthRiskRunner::Running() const
{
    return current_ != nullptr;
}

double GrowthRiskRunner::Share() const
{
    if (!current_)
        return 0;
    const std::int64_t total = current_->Progress.Total;
    return total > 0 ? static_cast<double>(current_->Progress.Done) / static_cast<double>(total) : 0.0;
}

void GrowthRiskRunner::finish(const std::shared_ptr<Run>& run)
{
    reap(false);
    if (run != current_ || run->Progress.Cancel)
        return;
    current_.reset();
    result_ = run->Result;
    comparison_ = run->Comparison;
    emit Finished();
}

void GrowthRiskRunner::estimated(const std::shared_ptr<Run>& run)
{
    if (run != current_ || run->Progress.Cancel)
        return;
    estimate_ = run->Estimate;
    emit Estimated();
}

// Joins the threads whose runs are over (every thread when `all`).
void GrowthRiskRunner::reap(bool all)
{
    for (auto it = threads_.begin(); it != threads_.end();) {
        if (all || it->first->Done) {
            it->second.join();
            it = threads_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace kc::forms
