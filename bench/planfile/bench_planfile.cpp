// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// Opening a plan file: the reader on a plan with every condition set and
// three pins (parse and check), writing the same plan's bytes, and the menu's
// whole way from the file on disk to the input window filled and its
// question selected.

#include "PlanFiles.h"
#include "Startup.h"
#include "frmGrowth.h"
#include "frmMain.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace kc::planfile;

kc::planfile::GrowthConditions everyCondition()
{
    GrowthConditions c;
    c.Risk = QStringLiteral("１８");
    c.Target = QStringLiteral("20000000");
    c.Probability = 90;
    c.Initial = QStringLiteral("1000000");
    c.HoldYears = QStringLiteral("5");
    c.WithdrawalKind = Withdrawal::Fixed;
    c.WithdrawalAmount = QStringLiteral("100000");
    c.WithdrawalYears = QStringLiteral("25");
    c.Fee = QStringLiteral("0.1");
    c.AccountKind = Account::Taxable;
    c.Inflation = QStringLiteral("2");
    c.TodaysMoney = true;
    c.On = true;
    c.SpendYears = QStringLiteral("20");
    return c;
}

// The largest plan a user makes: every box filled, every condition set, three pins.
PlanDocument fullPlan()
{
    PlanDocument d;
    d.Input.Mode = 2;
    d.Input.Boxes = {QStringLiteral("1"),
                     QStringLiteral("30000"),
                     QStringLiteral("5"),
                     QStringLiteral("40"),
                     QStringLiteral("３"),
                     QStringLiteral("２０"),
                     QStringLiteral("１０００００００"),
                     QStringLiteral("１"),
                     QStringLiteral("１"),
                     QStringLiteral("10000"),
                     QStringLiteral("10"),
                     QStringLiteral("1552823")};
    d.Conditions = everyCondition();
    kc::GrowthPlan plan;
    plan.Save = kc::Currency::fromYen(30000);
    plan.RatePerPeriod = 0.05 / 12;
    plan.YearlyPercent = 5;
    plan.PerYear = 12;
    plan.YearHalves = 80;
    for (int i = 1; i <= MaxPins; ++i)
        d.Pins.append({QStringLiteral("比較%1").arg(i), plan, everyCondition()});
    return d;
}

void BM_ReadPlan(benchmark::State& state)
{
    const QByteArray bytes = WritePlan(fullPlan());
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadPlan(bytes));
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadPlan)->Unit(benchmark::kMicrosecond);

void BM_WritePlan(benchmark::State& state)
{
    const PlanDocument plan = fullPlan();
    for (auto _ : state)
        benchmark::DoNotOptimize(WritePlan(plan));
}
BENCHMARK(BM_WritePlan)->Unit(benchmark::kMicrosecond);

// The file from disk, read and checked, without the window.
void BM_ReadPlanFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.kobuta"));
    kc::forms::SavePlanFile(path, fullPlan());
    for (auto _ : state)
        benchmark::DoNotOptimize(kc::forms::ReadPlanFile(path));
}
BENCHMARK(BM_ReadPlanFile)->Unit(benchmark::kMicrosecond);

// What 開く… does once the user has chosen the file: read it from disk,
// check it, fill the twelve boxes and select the question.
void BM_OpenPlanInWindow(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.kobuta"));
    kc::forms::SavePlanFile(path, fullPlan());
    kc::forms::frmMain* window = kc::forms::frmMain::Show();
    for (auto _ : state) {
        if (!window->OpenPlan(path))
            state.SkipWithError("the plan did not open");
    }
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_OpenPlanInWindow)->Unit(benchmark::kMicrosecond);

// The whole way from the file to the growth view on the screen: the plan
// opened in the input window, then its growth view built with the plan's
// conditions and three pins and shown (the first frame; the simulation of
// the risk goes on in its worker and is cancelled when the view closes).
void BM_OpenPlanShowGrowth(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.kobuta"));
    PlanDocument document = fullPlan();
    // 0: every condition but the risk; 1: the risk too.
    if (state.range(0) == 0)
        document.Conditions.Risk.clear();
    kc::forms::SavePlanFile(path, document);
    kc::forms::frmMain* window = kc::forms::frmMain::Show();
    const kc::GrowthPlan plan = document.Pins.first().Plan;
    for (auto _ : state) {
        if (!window->OpenPlan(path))
            state.SkipWithError("the plan did not open");
        kc::forms::frmGrowth* view = kc::forms::frmGrowth::Open(window, plan);
        view->grab(); // paints every child once, as the first frame does
        state.PauseTiming();
        view->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_OpenPlanShowGrowth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Opening a plan lists it among the recent files: in settings of its own,
    // never the user's.
    QTemporaryDir home;
    setenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))).constData(), 1);
    setenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))).constData(), 1);
    QApplication app(argc, argv);
    kc::forms::SetUpApplication();
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
