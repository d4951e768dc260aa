// SPDX-License-Identifier: GPL-2.0-or-later
// Reading the largest file the form can produce back into the form, against Generate of the
// same form, measured in the same run; prints both times and their ratio at the end.
//
// The form: six axes, every row on its own function label and inverted, every GPIO field at the
// window's limit of 255 characters with a line name of its own, so that the load line carries
// all four lists and every routing line its full name.
#include "generate/hal_generator.h"
#include "read/hal_reader.h"
#include "support/full_config.h"

#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace halconf;

constexpr std::size_t kRowFieldMaxLength = 255; // the window's limit on a row's text fields

std::string atLimit(const char* group, std::size_t row) {
    std::string name = std::string(group) + std::to_string(row) + "-";
    name.resize(kRowFieldMaxLength, 'x');
    return name;
}

MachineConfig largestForm() {
    MachineConfig config = test::everyRowSetConfig();
    for (std::size_t r = 0; r < kOutputRowCount; ++r) {
        config.outputs[r].gpio = atLimit("out", r);
        config.outputs[r].invert = true;
    }
    for (std::size_t r = 0; r < kInputRowCount; ++r) {
        config.inputs[r].gpio = atLimit("in", r);
        config.inputs[r].invert = true;
    }
    return config;
}

std::string largestText() {
    HalBuffer buffer;
    HalGenerator::writeText(largestForm(), buffer);
    return buffer.text();
}

void BM_ReadLargest(benchmark::State& state) {
    const std::string text = largestText();
    // A reading that does not give the text back measures the wrong thing.
    const auto check = readHalFile(text, "largest.hal");
    const auto* read = std::get_if<ReadHalFile>(&check);
    HalBuffer again;
    if (read == nullptr || !read->foreignLines.empty() ||
        (HalGenerator::writeText(read->config, again), again.text() != text)) {
        std::fprintf(stderr, "the largest file does not read back to itself\n");
        std::abort();
    }
    for (auto _ : state) {
        auto result = readHalFile(text, "largest.hal");
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadLargest);

void BM_GenerateLargest(benchmark::State& state) {
    const MachineConfig config = largestForm();
    for (auto _ : state) {
        HalBuffer buffer;
        HalGenerator::writeText(config, buffer);
        benchmark::DoNotOptimize(buffer.text().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * largestText().size()));
}
BENCHMARK(BM_GenerateLargest);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    halconf::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto times = reporter.timesOf("BM_ReadLargest", "BM_GenerateLargest"))
        std::printf(
            "read largest file (%zu bytes): %.0f ns, generate it: %.0f ns, ratio %.1f (goal: 3.0 or less)\n",
            largestText().size(), times->first, times->second, times->first / times->second);
    benchmark::Shutdown();
    return 0;
}
