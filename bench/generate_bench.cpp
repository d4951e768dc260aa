// SPDX-License-Identifier: GPL-2.0-or-later
// Generate on the largest form (six axes, every row set) against copying a buffer of the
// same size, measured in the same run; prints the ratio at the end.
#include "generate/hal_generator.h"
#include "support/full_config.h"

#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace halconf;

std::string fullText() {
    HalBuffer buffer;
    (void)HalGenerator::generate(test::everyRowSetConfig(), buffer);
    return buffer.text();
}

void BM_GenerateFull(benchmark::State& state) {
    const MachineConfig config = test::everyRowSetConfig();
    for (auto _ : state) {
        HalBuffer buffer;
        (void)HalGenerator::generate(config, buffer);
        benchmark::DoNotOptimize(buffer.text().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fullText().size()));
}
BENCHMARK(BM_GenerateFull);

// The baseline: one fresh buffer of the generated size, filled by a copy.
void BM_CopyBaseline(benchmark::State& state) {
    const std::string text = fullText();
    for (auto _ : state) {
        std::string copy = text;
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CopyBaseline);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    halconf::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto times = reporter.timesOf("BM_GenerateFull", "BM_CopyBaseline"))
        std::printf("generate full: %.0f ns, copy baseline: %.0f ns, ratio %.1f\n", times->first,
                    times->second, times->first / times->second);
    benchmark::Shutdown();
    return 0;
}
