// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up of the main window against a minimal Qt window, measured in the same run.
//
//   startup_bench [runs]
//
// Starts startup_probe alternately as the real program and as an empty window of the same size,
// `runs` times each (default 15), and reports per kind the median time from the spawn to the
// first painted window and the median peak resident memory of the whole process, with the
// ratios of the two kinds. Then it runs Generate-to-text-shown for the full form. Without a
// display the probes use Qt's offscreen platform; under Xvfb or a desktop they use a real one.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Sample {
    double shownMs = 0;
    double peakMiB = 0;
};

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs the probe once; false when it did not report a shown window or failed.
bool runProbe(const char* mode, Sample& sample) {
    int out[2];
    if (pipe(out) != 0)
        return false;
    const std::string spawn = std::to_string(nowNs());
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(HALCONF_STARTUP_PROBE, HALCONF_STARTUP_PROBE, mode, spawn.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string output;
    char buffer[256];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);

    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    const std::size_t at = output.find("shown_ns=");
    if (at == std::string::npos)
        return false;
    sample.shownMs = std::atof(output.c_str() + at + std::strlen("shown_ns=")) / 1e6;
    sample.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::printf("platform: %s\n",
                std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "default");

    // One unmeasured start of each warms the page cache and the font cache.
    Sample warm;
    if (!runProbe("main", warm) || !runProbe("minimal", warm) || !runProbe("labelled", warm)) {
        std::fprintf(stderr, "startup_probe failed to show a window\n");
        return 1;
    }

    std::vector<double> mainMs, mainMiB, minimalMs, minimalMiB, labelledMs;
    for (int run = 0; run < runs; ++run) {
        Sample mainRun, minimalRun, labelledRun;
        if (!runProbe("main", mainRun) || !runProbe("minimal", minimalRun) ||
            !runProbe("labelled", labelledRun)) {
            std::fprintf(stderr, "startup_probe failed in run %d\n", run + 1);
            return 1;
        }
        mainMs.push_back(mainRun.shownMs);
        mainMiB.push_back(mainRun.peakMiB);
        minimalMs.push_back(minimalRun.shownMs);
        minimalMiB.push_back(minimalRun.peakMiB);
        labelledMs.push_back(labelledRun.shownMs);
    }

    const double startMain = median(mainMs), startMinimal = median(minimalMs);
    const double memMain = median(mainMiB), memMinimal = median(minimalMiB);
    std::printf("runs: %d each\n", runs);
    std::printf(
        "start-up to first shown window: main %.1f ms, minimal %.1f ms, ratio %.2f (target <= 1.50)\n",
        startMain, startMinimal, startMain / startMinimal);
    // An empty window never starts the font system; one line of text does.
    const double startLabelled = median(labelledMs);
    std::printf(
        "start-up beside a minimal window with one label: main %.1f ms, labelled %.1f ms, ratio %.2f\n",
        startMain, startLabelled, startMain / startLabelled);
    std::printf("peak memory: main %.1f MiB, minimal %.1f MiB, ratio %.2f (target <= 1.60)\n", memMain,
                memMinimal, memMain / memMinimal);
    std::fflush(stdout);

    const std::string generate = std::string(HALCONF_STARTUP_PROBE) + " generate 50";
    const int status = std::system(generate.c_str());
    return status == 0 ? 0 : 1;
}
