// SPDX-License-Identifier: GPL-2.0-or-later
// Reading HAL files back into the form, against Generate of the largest form, measured in the
// same run; prints each reading's time and its ratio to Generate at the end.
//
// The files: the largest one the form can produce (the fast path), the same with one comment
// added (a hand edit: the line-by-line path), and hostile families at 64 KiB, 256 KiB and 1 MiB:
// a load line whose outputs= list is broken by many " invert=" starts beside a long routing line,
// the same with CR LF line ends, lines of one byte each, and one long comment line.
//
// The form is largest_form.h's.
#include "generate/hal_generator.h"
#include "largest_form.h"
#include "median_reporter.h"
#include "read/hal_reader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace halconf;
using bench::largestForm;
using bench::largestText;

// The largest text with "# my mill" after its second line.
std::string handEditedText() {
    std::string text = largestText();
    const std::size_t second = text.find("\r\n", text.find("\r\n") + 2) + 2;
    text.insert(second, "# my mill\r\n");
    return text;
}

// The generated lines with one long load line instead of the real one: an outputs= list of "G"
// items in which every fourth comma is a " invert=" start, and a routing line of as many items.
std::string invertStartsText(std::size_t size, bool crlf) {
    std::string items;
    for (std::size_t i = 0; items.size() < size / 2; ++i)
        items += i % 4 == 3 ? "G invert=" : "G,";
    std::string route = "net xstep => hal_gpio.";
    while (route.size() < size / 2)
        route += "G,";
    route += "G-out";
    const char* end = crlf ? "\r\n" : "\n";
    std::string text = std::string("loadrt hal_gpio outputs=") + items + end + route + end;
    text += "loadrt stepgen step_type=0,0,0" + std::string(end);
    return text.substr(0, std::min(text.size(), kLargestHalFile));
}

// A load line, then lines of one byte each ("a" and a line feed).
std::string tinyLinesText(std::size_t size) {
    std::string text = "loadrt hal_gpio outputs=GPIO17\n";
    while (text.size() + 2 <= size)
        text += "a\n";
    return text;
}

// The typical text with one comment line that fills the file.
std::string longLineText(std::size_t size) {
    std::string text = largestText();
    text += "#";
    text.resize(size - 2, 'c');
    text += "\r\n";
    return text;
}

struct Family {
    std::string name;
    std::string text;
};

std::vector<Family> families() {
    std::vector<Family> all{{"largest", largestText()}, {"hand_edited", handEditedText()}};
    const std::pair<const char*, std::size_t> sizes[] = {
        {"64K", 64 << 10}, {"256K", 256 << 10}, {"1M", 1 << 20}};
    for (const auto& [label, size] : sizes) {
        all.push_back({std::string("invert_starts_") + label, invertStartsText(size, false)});
        all.push_back({std::string("invert_starts_crlf_") + label, invertStartsText(size, true)});
        all.push_back({std::string("tiny_lines_") + label, tinyLinesText(size)});
        all.push_back({std::string("long_line_") + label, longLineText(size)});
    }
    return all;
}

void readFamily(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        auto result = readHalFile(text, "hostile.hal");
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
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
    const std::vector<Family> all = families();
    for (const Family& family : all)
        // Nanoseconds like Generate's, so that the ratio compares one unit.
        benchmark::RegisterBenchmark(("BM_Read/" + family.name).c_str(), readFamily, family.text);
    benchmark::Initialize(&argc, argv);
    halconf::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto times = reporter.timesOf("BM_ReadLargest", "BM_GenerateLargest"))
        std::printf(
            "read largest file (%zu bytes): %.0f ns, generate it: %.0f ns, ratio %.1f (goal: 3.0 or less)\n",
            largestText().size(), times->first, times->second, times->first / times->second);
    for (const Family& family : all)
        if (const auto times = reporter.timesOf("BM_Read/" + family.name, "BM_GenerateLargest"))
            std::printf("read %-24s (%7zu bytes): %12.0f ns, ratio to generate %10.1f\n", family.name.c_str(),
                        family.text.size(), times->first, times->first / times->second);
    benchmark::Shutdown();
    return 0;
}
