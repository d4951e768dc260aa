// SPDX-License-Identifier: GPL-2.0-or-later
// Generate-to-text-shown in the window for the largest form with every row text field at its
// length limit, against the same form with ordinary GPIO names, measured in the same run; prints
// both times and their ratio at the end.
//
// The capped form: six axes, every row on its own function label, and every header pin and GPIO
// field filled to kRowFieldMaxLength. A function field at the limit would name no function and
// drop its row's lines from the text, so the labels stay: this is the longest text the form can
// make. Each run starts from a short text in the box, as the first Generate replaces the note.
// Without a display it runs on Qt's offscreen platform.
#include "machine/machine_config.h"
#include "support/full_config.h"
#include "ui/choice_box.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "median_reporter.h"
#include "window_bench_application.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

namespace {

using namespace halconf;

// The forms reuse header lines and hold no real line names, so every Generate ends with the
// check's warning, which is part of what is measured; any other message is a fault.
class NoMessages : public MessageSink {
public:
    void showMessage(MessageIcon icon, std::string_view, std::string_view text) override {
        if (icon == MessageIcon::Warning)
            return;
        std::fprintf(stderr, "unexpected message: %.*s\n", static_cast<int>(text.size()), text.data());
        std::abort();
    }
};

QString q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// A distinct line name per row, filled up to the limit.
std::string atLimit(const char* group, std::size_t row) {
    std::string name = std::string(group) + std::to_string(row) + "-";
    name.resize(static_cast<std::size_t>(kRowFieldMaxLength), 'x');
    return name;
}

MachineConfig cappedConfig() {
    MachineConfig config = test::everyRowSetConfig();
    for (std::size_t r = 0; r < kOutputRowCount; ++r)
        config.outputs[r].headerPin = config.outputs[r].gpio = atLimit("out", r);
    for (std::size_t r = 0; r < kInputRowCount; ++r)
        config.inputs[r].headerPin = config.inputs[r].gpio = atLimit("in", r);
    return config;
}

// Types the form into the window's controls, and checks that they hold it as given.
void fillForm(MainWindow& window, const MachineConfig& config) {
    window.findChild<ChoiceBox*>(QStringLiteral("axisCount"))->lineEdit()->setText(q(config.axisCount));
    auto fillRows = [&](const char* group, std::span<const PinRow> rows) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const QString row = QStringLiteral("%1.%2.").arg(QLatin1String(group)).arg(r + 1);
            window.findChild<ChoiceBox*>(row + QStringLiteral("function"))
                ->lineEdit()
                ->setText(q(rows[r].function));
            window.findChild<ChoiceBox*>(row + QStringLiteral("headerPin"))
                ->lineEdit()
                ->setText(q(rows[r].headerPin));
            window.findChild<QLineEdit*>(row + QStringLiteral("gpio"))->setText(q(rows[r].gpio));
        }
    };
    fillRows("outputs", config.outputs);
    fillRows("inputs", config.inputs);
    const MachineConfig shown = window.form().config();
    auto same = [](std::span<const PinRow> a, std::span<const PinRow> b) {
        for (std::size_t r = 0; r < a.size(); ++r)
            if (a[r].function != b[r].function || a[r].headerPin != b[r].headerPin || a[r].gpio != b[r].gpio)
                return false;
        return true;
    };
    if (shown.axisCount != config.axisCount || !same(shown.outputs, config.outputs) ||
        !same(shown.inputs, config.inputs)) {
        std::fprintf(stderr, "the window does not hold the form as given\n");
        std::abort();
    }
}

void generateAndShow(benchmark::State& state, const MachineConfig& config) {
    NoMessages messages;
    MainWindow window(&messages);
    window.show();
    QApplication::processEvents();
    fillForm(window, config);
    auto* generateButton = window.findChild<QPushButton*>(QStringLiteral("generateButton"));
    auto* halText = window.findChild<QPlainTextEdit*>(QStringLiteral("halText"));

    for (auto _ : state) {
        state.PauseTiming();
        halText->setPlainText(QStringLiteral("note"));
        QApplication::processEvents();
        state.ResumeTiming();
        generateButton->click();
        QApplication::processEvents(); // lays out and paints the new text
    }
    state.counters["text_chars"] = static_cast<double>(halText->document()->characterCount());
}

void BM_FullForm(benchmark::State& state) {
    generateAndShow(state, test::everyRowSetConfig());
}
BENCHMARK(BM_FullForm)->Unit(benchmark::kMillisecond);

void BM_FullFormAtLimit(benchmark::State& state) {
    generateAndShow(state, cappedConfig());
}
BENCHMARK(BM_FullFormAtLimit)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    static char name[] = "long_fields_bench";
    const halconf::bench::WindowBenchApplication application(name);

    benchmark::Initialize(&argc, argv);
    halconf::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto times = reporter.timesOf("BM_FullFormAtLimit", "BM_FullForm"))
        std::printf(
            "generate and show, every row field at %d characters: %.1f ms; ordinary full form: %.1f ms; ratio %.1f\n",
            halconf::kRowFieldMaxLength, times->first, times->second, times->first / times->second);
    benchmark::Shutdown();
    return 0;
}
