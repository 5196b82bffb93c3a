// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// The growth view of the longest plan (32767 yearly periods). Aims: the
// window open and painted under 50 ms, one paint of the chart under 8 ms
// (one frame at 120 Hz). With risk: the first frame with bands after a change
// of a 40-year monthly plan under 100 ms.

#include "GrowthChart.h"
#include "GrowthChartView.h"
#include "GrowthConditions.h"
#include "Startup.h"
#include "frmGrowth.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

kc::GrowthPlan longestPlan()
{
    kc::CalcDataType plan;
    plan.Save = kc::Currency::fromYen(10000);
    plan.Spread = 0.0001;
    plan.Year = 32767;
    plan.PerYear = 1;
    return kc::GrowthPlanOf(plan);
}

// From nothing to the first painted frame of the window, then closed.
void BM_OpenGrowthWindow(benchmark::State& state)
{
    const kc::GrowthPlan plan = longestPlan();
    for (auto _ : state) {
        kc::forms::frmGrowth* window = kc::forms::frmGrowth::Open(nullptr, plan);
        benchmark::DoNotOptimize(window->grab());
        state.PauseTiming();
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenGrowthWindow)->Unit(benchmark::kMillisecond);

// One paint of the chart, at the window's size, onto the kind of image a
// window's backing store is.
void BM_PaintGrowthChart(benchmark::State& state)
{
    const kc::GrowthSchedule schedule = kc::BuildGrowth(longestPlan());
    QImage image(640, 400, QImage::Format_ARGB32_Premultiplied);
    const kc::report::GrowthChartColors colors = kc::report::GrowthChartColorsFor(QApplication::palette());
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(QApplication::font());
        kc::report::DrawGrowthChart(painter, QRectF(8, 8, 624, 384), schedule, colors);
    }
}
BENCHMARK(BM_PaintGrowthChart)->Unit(benchmark::kMillisecond);

// From a change of the volatility to the chart painted with the new bands:
// 10,000 paths of 40 years of monthly installments, simulated on the
// worker thread while the window waits.
void BM_FirstFrameWithBands(benchmark::State& state)
{
    kc::CalcDataType plan;
    plan.Save = kc::Currency::fromYen(10000);
    plan.Spread = 0.05;
    plan.Year = 40;
    plan.Month = 1;
    plan.PerYear = 12;
    kc::forms::frmGrowth* window = kc::forms::frmGrowth::Open(nullptr, kc::GrowthPlanOf(plan));
    kc::forms::GrowthConditionTexts texts;
    texts.On = true;
    int volatility = 10;
    for (auto _ : state) {
        texts.Risk = QString::number(volatility);
        volatility = volatility == 10 ? 11 : 10;
        QEventLoop loop;
        bool shown = false;
        QObject::connect(window, &kc::forms::frmGrowth::RiskShown, &loop, [&] {
            shown = true;
            loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        window->SetConditionTexts(texts);
        if (!shown)
            loop.exec();
        if (!shown) {
            state.SkipWithError("no figures within 10 s");
            break;
        }
        benchmark::DoNotOptimize(window->chartGrowth->grab());
    }
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_FirstFrameWithBands)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    kc::forms::SetUpApplication();
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
