// SPDX-License-Identifier: GPL-2.0-or-later
// Opening a file in the window, from its path to the text shown and the findings said, for hostile
// files up to the 1 MiB a HAL file may have, against opening the largest file the form can write,
// measured in the same run; prints each time and its ratio to the largest file's at the end.
//
// The families, at 64 KiB, 256 KiB and 1 MiB: a load line and then lines of one byte each ("a"
// and a line feed: a command halcmd does not know, and a line the form does not explain), lines
// of one comment byte, and lines that each name a pin no component makes. The window's message
// box is not shown; each open replaces what the one before showed. Each family is timed twice:
// the whole open, and the longest stretch in which the window served no event (painting, timers),
// which the user sees as a window frozen. Without a display it runs on Qt's offscreen platform.
#include "largest_form.h"
#include "median_reporter.h"
#include "ui/main_window.h"
#include "window_bench_application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace halconf;

// Every open of a file of this program is shown; a refusal measures the wrong thing.
class OpenedMessages : public MessageSink {
public:
    void showMessage(MessageIcon icon, std::string_view, std::string_view text) override {
        if (icon != MessageIcon::Error)
            return;
        std::fprintf(stderr, "the file is refused: %.*s\n", static_cast<int>(text.size()), text.data());
        std::abort();
    }
};

// The load line, then `line` again and again up to `size` bytes.
std::string repeatedLinesText(std::size_t size, const std::string& line) {
    std::string text = "loadrt hal_gpio outputs=GPIO17\n";
    while (text.size() + line.size() <= size)
        text += line;
    return text;
}

struct Family {
    std::string name;
    std::string text;
};

std::vector<Family> families() {
    std::vector<Family> all{{"largest", bench::largestText()}};
    const std::pair<const char*, std::size_t> sizes[] = {
        {"64K", 64 << 10}, {"256K", 256 << 10}, {"1M", 1 << 20}};
    for (const auto& [label, size] : sizes) {
        all.push_back({std::string("tiny_lines_") + label, repeatedLinesText(size, "a\n")});
        all.push_back({std::string("comment_lines_") + label, repeatedLinesText(size, "#\n")});
        all.push_back(
            {std::string("missing_pins_") + label, repeatedLinesText(size, "net s hal_gpio.GPIO9-in\n")});
    }
    return all;
}

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString writtenFile(const Family& family) {
    const QString path = folder().filePath(QString::fromStdString(family.name) + QStringLiteral(".hal"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(family.text.data(), static_cast<qint64>(family.text.size())) !=
            static_cast<qint64>(family.text.size())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

// The window opens the file once an iteration, and lays out and paints the new text. Timed as a
// whole (`still` false), or by the longest stretch in which the window served no event: a timer
// that fires at every turn of the event loop marks the turns.
void openFamily(benchmark::State& state, const Family& family, bool still) {
    const QString path = writtenFile(family);
    OpenedMessages messages;
    MainWindow window(&messages);
    window.show();
    QApplication::processEvents();
    QElapsedTimer clock;
    qint64 lastTurn = 0;
    qint64 longest = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTurn);
        lastTurn = now;
    });
    for (auto _ : state) {
        if (still) {
            turns.start();
            longest = lastTurn = 0;
            clock.start();
        }
        if (!window.openFile(path)) {
            std::fprintf(stderr, "%s does not open\n", family.name.c_str());
            std::abort();
        }
        QApplication::processEvents();
        if (still) {
            longest = std::max(longest, clock.nsecsElapsed() - lastTurn);
            turns.stop();
            state.SetIterationTime(static_cast<double>(longest) / 1e9);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * family.text.size()));
}

} // namespace

int main(int argc, char** argv) {
    static char name[] = "open_bench";
    const halconf::bench::WindowBenchApplication application(name);

    const std::vector<Family> all = families();
    for (const Family& family : all) {
        benchmark::RegisterBenchmark(("BM_Open/" + family.name).c_str(), openFamily, family, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Still/" + family.name).c_str(), openFamily, family, true)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    }
    benchmark::Initialize(&argc, argv);
    halconf::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The window must never stand still for half a second: on this machine that is a ratio of
    // 0.5 s over the largest file's open time.
    for (const Family& family : all) {
        const auto open = reporter.timesOf("BM_Open/" + family.name, "BM_Open/largest");
        const auto still = reporter.timesOf("BM_Still/" + family.name, "BM_Open/largest");
        if (open && still)
            std::printf("open %-20s (%7zu bytes): %8.1f ms, ratio %6.1f; longest still %7.1f ms, ratio %6.1f "
                        "(goal: below %.0f)\n",
                        family.name.c_str(), family.text.size(), open->first, open->first / open->second,
                        still->first, still->first / still->second, 500.0 / open->second);
    }
    benchmark::Shutdown();
    return 0;
}
