// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up of the main window against two baselines measured in the same run.
//
//   startup_bench [runs]
//
// Starts startup_probe `runs` times (default 21) as each of three kinds, in one shuffled order so
// that no kind always follows another: the program's real entry, a minimal empty window of the
// same size, and that window with one Chinese label in the program's font (the floor for any Qt
// window that shows Chinese text: it pays for fontconfig and the CJK font). It reports per kind
// the median time from the spawn to the first painted window and the median peak resident
// memory of the whole process, with the ratios program / one-label window and program / minimal
// window, then Generate-to-text-shown for the full form.
//
// Without a display the probes use Qt's offscreen platform. Under X, keep the server from
// resetting between probes, or the reset lands on whichever probe follows:
//   xvfb-run -s "-noreset -screen 0 1920x1080x24" build/release/bench/startup_bench
// or start `Xvfb :9 -noreset &` and run with DISPLAY=:9.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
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
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::printf("platform: %s\n",
                std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "default");

    constexpr std::array<const char*, 3> kKinds{"main", "labelled", "minimal"};
    // One unmeasured start of each warms the page cache and the font cache.
    for (const char* kind : kKinds) {
        Sample warm;
        if (!runProbe(kind, warm)) {
            std::fprintf(stderr, "startup_probe %s failed to show a window\n", kind);
            return 1;
        }
    }

    // Every kind `runs` times, in a shuffled order; the seed is fixed so that runs compare.
    std::vector<std::size_t> order;
    for (int run = 0; run < runs; ++run)
        for (std::size_t kind = 0; kind < kKinds.size(); ++kind)
            order.push_back(kind);
    std::shuffle(order.begin(), order.end(), std::mt19937(20261222));
    std::array<std::vector<double>, 3> ms, mib;
    for (std::size_t kind : order) {
        Sample sample;
        if (!runProbe(kKinds[kind], sample)) {
            std::fprintf(stderr, "startup_probe %s failed\n", kKinds[kind]);
            return 1;
        }
        ms[kind].push_back(sample.shownMs);
        mib[kind].push_back(sample.peakMiB);
    }

    std::printf("runs: %d of each kind, shuffled\n", runs);
    std::printf("%-10s %10s %10s %10s %12s\n", "kind", "median ms", "min ms", "max ms", "peak MiB");
    for (std::size_t kind = 0; kind < kKinds.size(); ++kind)
        std::printf("%-10s %10.1f %10.1f %10.1f %12.1f\n", kKinds[kind], median(ms[kind]),
                    *std::min_element(ms[kind].begin(), ms[kind].end()),
                    *std::max_element(ms[kind].begin(), ms[kind].end()), median(mib[kind]));
    const double startMain = median(ms[0]), startLabelled = median(ms[1]), startMinimal = median(ms[2]);
    const double memMain = median(mib[0]), memMinimal = median(mib[2]);
    std::printf("start-up ratio program / one-label window: %.2f (target <= 1.50)\n",
                startMain / startLabelled);
    std::printf("start-up ratio program / minimal window:   %.2f\n", startMain / startMinimal);
    std::printf("peak memory ratio program / minimal window: %.2f (target <= 1.50)\n", memMain / memMinimal);
    std::fflush(stdout);

    const std::string generate = std::string(HALCONF_STARTUP_PROBE) + " generate 50";
    const int status = std::system(generate.c_str());
    return status == 0 ? 0 : 1;
}
