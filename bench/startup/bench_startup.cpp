// SPDX-FileCopyrightText: 2026 KobutaCalc maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up: the time from process start to the input window's first painted
// frame (what the user sees), and the peak memory of the process up to then,
// side by side with an empty Qt window built the same way, and with that
// window showing one Japanese label. Each iteration starts every probe once;
// the counters are the medians over all iterations and the program's ratios
// to the yardsticks: time_ratio_label and memory_ratio_label are the figures
// to quote, the program against the window with the label.
// QT_QPA_PLATFORM is offscreen unless KC_BENCH_PLATFORM names another.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Sample {
    double ms = 0;       // process start to first painted frame
    double maxRssKb = 0; // peak resident memory of the child
};

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

bool runProbe(const std::string& path, Sample& sample)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    const long long start = monotonicNs();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return false;
    }

    std::string text;
    char buffer[64];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);

    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty())
        return false;
    sample.ms = static_cast<double>(std::atoll(text.c_str()) - start) / 1e6;
    sample.maxRssKb = static_cast<double>(usage.ru_maxrss);
    return true;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void BM_StartupVsEmptyWindow(benchmark::State& state)
{
    const char* platform = std::getenv("KC_BENCH_PLATFORM");
    setenv("QT_QPA_PLATFORM", platform ? platform : "offscreen", 1);
    // The program, the empty window, the empty window with one Japanese label.
    const std::vector<std::string> probes{KC_PROBE_DIR "/probe_kobutacalc", KC_PROBE_DIR "/probe_empty",
                                          KC_PROBE_DIR "/probe_label"};

    // One unmeasured start of each, so that all meet warm file caches.
    for (const std::string& probe : probes) {
        Sample warm;
        if (!runProbe(probe, warm)) {
            state.SkipWithError("a start-up probe failed");
            return;
        }
    }

    std::vector<std::vector<double>> ms(probes.size()), kb(probes.size());
    std::size_t first = 0;
    for (auto _ : state) {
        // Each starts first in turn, so that none gains from the order.
        for (std::size_t k = 0; k < probes.size(); ++k) {
            const std::size_t i = (first + k) % probes.size();
            Sample sample;
            if (!runProbe(probes[i], sample)) {
                state.SkipWithError("a start-up probe failed");
                return;
            }
            ms[i].push_back(sample.ms);
            kb[i].push_back(sample.maxRssKb);
            if (i == 0)
                state.SetIterationTime(sample.ms / 1000.0);
        }
        first = (first + 1) % probes.size();
    }
    const double programMs = median(ms[0]), emptyMs = median(ms[1]), labelMs = median(ms[2]);
    const double programKb = median(kb[0]), emptyKb = median(kb[1]), labelKb = median(kb[2]);
    state.counters["program_ms"] = programMs;
    state.counters["empty_ms"] = emptyMs;
    state.counters["label_ms"] = labelMs;
    state.counters["time_ratio"] = programMs / emptyMs;
    state.counters["time_ratio_label"] = programMs / labelMs;
    state.counters["program_maxrss_kb"] = programKb;
    state.counters["empty_maxrss_kb"] = emptyKb;
    state.counters["label_maxrss_kb"] = labelKb;
    state.counters["memory_ratio"] = programKb / emptyKb;
    state.counters["memory_ratio_label"] = programKb / labelKb;
}

} // namespace

BENCHMARK(BM_StartupVsEmptyWindow)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
