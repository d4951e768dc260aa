// SPDX-License-Identifier: GPL-2.0-or-later
// The check of a machine's two files, against Generate of the same form, measured in the same run;
// prints each check's time and its ratio to Generate at the end.
//
// The pair: the largest HAL file the form can write (largest_form.h's) and the plain every-row
// form's file, each beside the example INI set up for six joints ([JOINT_3] to [JOINT_5],
// [AXIS_A] to [AXIS_C], JOINTS = 6, coordinates XYZABC, halui and its HALCMD lines): reading the
// INI, the HAL file check with the launcher's context of the INI, and the INI check against it.
// Then hostile files at 64 KiB, 256 KiB and 1 MiB, so that the cost per byte shows whether it
// stays linear: HAL files of many net lines (each naming a pin that does not exist, each a valid
// net line again, each one long dotted pin name looked up among the prefixes left unchecked),
// INI files of many keys in one section, many sections, and many continued lines, checked against
// the largest file; and a HAL file that reads many keys of one section beside an INI that has them.
#include "catalog/file_check_texts.h"
#include "filecheck/hal_file_check.h"
#include "filecheck/ini_check.h"
#include "ini/ini_file.h"

#include "example_ini_path.h"
#include "largest_form.h"
#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace halconf;

std::string exampleIni() {
    // By its UTF-8 path: a narrow one is read in the ANSI code page on Windows.
    std::ifstream in(std::filesystem::path(HALCONF_EXAMPLE_INI), std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", reinterpret_cast<const char*>(HALCONF_EXAMPLE_INI));
        std::abort();
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void replaceOnce(std::string& text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) {
        std::fprintf(stderr, "the example INI has no \"%.*s\"\n", static_cast<int>(from.size()), from.data());
        std::abort();
    }
    text.replace(at, from.size(), to);
}

// The text of one section of the example, from its header line to the next header line.
std::string sectionText(const std::string& ini, std::string_view name) {
    const std::size_t start = ini.find("\n[" + std::string(name) + "]") + 1;
    const std::size_t end = ini.find("\n[", start);
    return ini.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

// The example INI as a user sets it up for the six-axis form: halui for the all-home, auto-run and
// pause inputs, the stepgen timing lines of every joint, and A, B, C as rotary axes (B and C have
// no home switch in the generated file, so they home where they stand).
std::string sixJointIni() {
    std::string ini = exampleIni();
    replaceOnce(ini, "#HALUI = halui\n#HALCMD = net all-home => halui.home-all\n",
                "HALUI = halui\nHALCMD = net all-home => halui.home-all\n");
    replaceOnce(ini, "#HALCMD = net din-00", "HALCMD = net din-00");
    replaceOnce(ini, "#HALCMD = net din-01", "HALCMD = net din-01");
    std::string timing;
    for (int j = 3; j < 6; ++j)
        for (const char* line : {"steplen 1", "stepspace 0", "dirhold 35000", "dirsetup 35000"})
            timing += "HALCMD = setp stepgen." + std::to_string(j) + "." + line + "\n";
    replaceOnce(ini, "HALCMD = setp stepgen.2.dirsetup 35000\n",
                "HALCMD = setp stepgen.2.dirsetup 35000\n" + timing);
    replaceOnce(ini, "coordinates=XYZ\n", "coordinates=XYZABC\n");
    replaceOnce(ini, "JOINTS = 3\n", "JOINTS = 6\n");
    replaceOnce(ini, "COORDINATES = XYZ\n", "COORDINATES = XYZABC\n");
    const std::string axis = sectionText(ini, "AXIS_Z");
    const std::string joint = sectionText(ini, "JOINT_2");
    if (!ini.ends_with("\n"))
        ini += "\n";
    const char letters[] = {'A', 'B', 'C'};
    for (int j = 3; j < 6; ++j) {
        std::string a = axis;
        replaceOnce(a, "[AXIS_Z]", std::string("[AXIS_") + letters[j - 3] + "]");
        std::string b = joint;
        replaceOnce(b, "[JOINT_2]", "[JOINT_" + std::to_string(j) + "]");
        replaceOnce(b, "TYPE = LINEAR", "TYPE = ANGULAR");
        if (j > 3) {
            replaceOnce(b, "HOME_OFFSET = -5.0", "HOME_OFFSET = 0.0");
            replaceOnce(b, "HOME_SEARCH_VEL = -20.0", "HOME_SEARCH_VEL = 0.0");
            replaceOnce(b, "HOME_LATCH_VEL = -1.0", "HOME_LATCH_VEL = 0.0");
        }
        ini += "\n" + a + "\n" + b;
    }
    return ini;
}

// What the program's check does with the pair: the INI read, the HAL file walked in the
// launcher's context of it, the INI checked against what the walk found. The count of findings.
std::size_t checkPair(const std::string& hal, const std::string& ini) {
    const auto read = readIniFile(ini);
    const auto* file = std::get_if<IniFile>(&read);
    if (file == nullptr)
        return 1;
    const HalFileCheck check = checkHalFile(hal, "my-mill", launchContextOf(*file));
    return check.findings.size() + checkIni(*file, check.machine, "毫米").size();
}

// Says every finding of the pair, so that a benchmark of a pair LinuxCNC would refuse is seen.
void reportFindings(const char* what, const std::string& hal, const std::string& ini) {
    const IniFile file = std::get<IniFile>(readIniFile(ini));
    const HalFileCheck check = checkHalFile(hal, "my-mill", launchContextOf(file));
    for (const FileFinding& finding : check.findings)
        std::fprintf(stderr, "%s: HAL line %d: %s\n", what, finding.line, say(finding).c_str());
    for (const FileFinding& finding : checkIni(file, check.machine, "毫米"))
        std::fprintf(stderr, "%s: INI line %d: %s\n", what, finding.line, say(finding).c_str());
}

// `text`, then lines up to `size` bytes, each made by `line` from its number.
template <typename Line> std::string grownTo(std::size_t size, std::string text, Line&& line) {
    for (std::size_t i = 0;; ++i) {
        const std::string next = line(i);
        if (text.size() + next.size() > size)
            break;
        text += next;
    }
    return text;
}

// The generated text, then net lines up to `size` bytes.
template <typename Line> std::string netLinesText(std::size_t size, Line&& line) {
    return grownTo(size, bench::largestText(), std::forward<Line>(line));
}

// Lines of one long dotted pin name of no component, in a walk that does not know whether the
// launcher starts halui: every beginning of the name that ends in '.' is looked up among the
// prefixes left unchecked.
std::string dottedPinsText(std::size_t size) {
    std::string pin = "no";
    while (pin.size() < 1000)
        pin += ".a";
    return netLinesText(size, [&](std::size_t i) { return "net d" + std::to_string(i) + " " + pin + "\n"; });
}

// The text (the six-joint INI), then lines up to `size` bytes.
template <typename Line>
std::string iniLinesText(std::size_t size, Line&& line, std::string text = sixJointIni()) {
    return grownTo(size, std::move(text), std::forward<Line>(line));
}

struct HalFamily {
    std::string name;
    std::string text;
    LaunchContext context;
};

struct IniFamily {
    std::string name;
    std::string text;
};

const std::pair<const char*, std::size_t> kSizes[] = {
    {"64K", 64 << 10}, {"256K", 256 << 10}, {"1M", 1 << 20}};

std::vector<HalFamily> halFamilies() {
    std::vector<HalFamily> all;
    LaunchContext sixJoints;
    sixJoints.haluiLoaded = true;
    sixJoints.kinsJoints = 6;
    for (const auto& [label, size] : kSizes) {
        all.push_back({std::string("net_no_such_pin_") + label,
                       netLinesText(size,
                                    [](std::size_t i) {
                                        return "net s" + std::to_string(i) + " => no.such.pin" +
                                               std::to_string(i) + "\n";
                                    }),
                       sixJoints});
        all.push_back(
            {std::string("net_again_") + label,
             netLinesText(size, [](std::size_t) { return std::string("net xstep <= stepgen.0.step\n"); }),
             sixJoints});
        all.push_back({std::string("net_dotted_pins_") + label, dottedPinsText(size), LaunchContext{}});
        // Modules of the table, each with as many instances as HAL's memory holds, and halcmd's
        // commands that change what the walk keeps.
        all.push_back({std::string("loadrt_counts_") + label,
                       netLinesText(size,
                                    [](std::size_t i) {
                                        static const char* kModules[] = {"abs", "ddt",  "lowpass", "and2",
                                                                         "or2", "mux2", "limit1",  "not"};
                                        return std::string("loadrt ") + kModules[i % 8] +
                                               " count=" + std::to_string(1000 + i) + "\n";
                                    }),
                       LaunchContext{}});
        all.push_back({std::string("alias_delsig_") + label,
                       netLinesText(size,
                                    [](std::size_t i) {
                                        const std::string n = std::to_string(i);
                                        return "alias pin stepgen.0.enable e" + n + "\nnet s" + n + " e" + n +
                                               "\ndelsig s" + n + "\nunalias pin e" + n + "\n";
                                    }),
                       sixJoints});
    }
    return all;
}

std::vector<IniFamily> iniFamilies() {
    std::vector<IniFamily> all;
    for (const auto& [label, size] : kSizes) {
        all.push_back({std::string("ini_keys_") + label, iniLinesText(size, [](std::size_t i) {
                           return "KEY" + std::to_string(i) + " = " + std::to_string(i) + "\n";
                       })});
        all.push_back({std::string("ini_sections_") + label, iniLinesText(size, [](std::size_t i) {
                           return "[S" + std::to_string(i) + "]\nKEY = 1\n";
                       })});
        all.push_back({std::string("ini_continued_") + label, iniLinesText(size, [](std::size_t i) {
                           return i % 20 == 0 ? "KEY" + std::to_string(i) + " = a\\\n" : std::string("b\\\n");
                       })});
    }
    return all;
}

// A HAL file that reads many keys of one section, beside an INI that has them all there, each
// file of `size` bytes.
struct PairFamily {
    std::string name;
    std::string hal;
    std::string ini;
};

std::vector<PairFamily> pairFamilies() {
    std::vector<PairFamily> all;
    for (const auto& [label, size] : kSizes) {
        std::string hal =
            netLinesText(size, [](std::size_t i) { return "setp p [MANY]K" + std::to_string(i) + "\n"; });
        std::string ini = iniLinesText(
            size, [](std::size_t i) { return "K" + std::to_string(i) + " = 1\n"; },
            sixJointIni() + "\n[MANY]\n");
        all.push_back({std::string("many_references_") + label, std::move(hal), std::move(ini)});
    }
    return all;
}

void checkHalFamily(benchmark::State& state, const HalFamily& family) {
    for (auto _ : state) {
        auto check = checkHalFile(family.text, "hostile.hal", family.context);
        benchmark::DoNotOptimize(check);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * family.text.size()));
}

void checkIniFamily(benchmark::State& state, const std::string& text, const MachineOfFile& machine) {
    for (auto _ : state) {
        const auto read = readIniFile(text);
        auto findings = checkIni(std::get<IniFile>(read), machine, "毫米");
        benchmark::DoNotOptimize(findings);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void checkPairOf(benchmark::State& state, const std::string& hal, const std::string& ini) {
    for (auto _ : state)
        benchmark::DoNotOptimize(checkPair(hal, ini));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (hal.size() + ini.size())));
}

void generateOf(benchmark::State& state, const MachineConfig& config) {
    const std::size_t size = bench::textOf(config).size();
    for (auto _ : state) {
        HalBuffer buffer;
        HalGenerator::writeText(config, buffer);
        benchmark::DoNotOptimize(buffer.text().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

} // namespace

int main(int argc, char** argv) {
    const MachineConfig largest = bench::largestForm();
    const MachineConfig everyRow = test::everyRowSetConfig();
    const std::string largestHal = bench::textOf(largest);
    const std::string everyRowHal = bench::textOf(everyRow);
    const std::string ini = sixJointIni();
    // A pair with findings measures a check that stops short of a machine LinuxCNC starts.
    const std::size_t largestFindings = checkPair(largestHal, ini);
    const std::size_t everyRowFindings = checkPair(everyRowHal, ini);
    if (largestFindings != 0)
        reportFindings("largest", largestHal, ini);
    if (everyRowFindings != 0)
        reportFindings("every_row", everyRowHal, ini);
    const MachineOfFile machine =
        checkHalFile(largestHal, "my-mill", launchContextOf(std::get<IniFile>(readIniFile(ini)))).machine;
    const std::vector<HalFamily> halAll = halFamilies();
    const std::vector<IniFamily> iniAll = iniFamilies();
    const std::vector<PairFamily> pairAll = pairFamilies();

    // Nanoseconds throughout, so that each ratio compares one unit.
    benchmark::RegisterBenchmark("BM_CheckLargest", checkPairOf, largestHal, ini);
    benchmark::RegisterBenchmark("BM_GenerateLargest", generateOf, largest);
    benchmark::RegisterBenchmark("BM_CheckEveryRow", checkPairOf, everyRowHal, ini);
    benchmark::RegisterBenchmark("BM_GenerateEveryRow", generateOf, everyRow);
    for (const HalFamily& family : halAll)
        benchmark::RegisterBenchmark(("BM_CheckHal/" + family.name).c_str(), checkHalFamily, family);
    for (const IniFamily& family : iniAll)
        benchmark::RegisterBenchmark(("BM_CheckIni/" + family.name).c_str(), checkIniFamily, family.text,
                                     machine);
    for (const PairFamily& family : pairAll)
        benchmark::RegisterBenchmark(("BM_CheckPair/" + family.name).c_str(), checkPairOf, family.hal,
                                     family.ini);
    benchmark::Initialize(&argc, argv);
    halconf::bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto times = reporter.timesOf("BM_CheckLargest", "BM_GenerateLargest"))
        std::printf(
            "check largest pair (%zu + %zu bytes, %zu findings): %.0f ns, generate: %.0f ns, ratio %.1f\n",
            largestHal.size(), ini.size(), largestFindings, times->first, times->second,
            times->first / times->second);
    if (const auto times = reporter.timesOf("BM_CheckEveryRow", "BM_GenerateEveryRow"))
        std::printf(
            "check every-row pair (%zu + %zu bytes, %zu findings): %.0f ns, generate: %.0f ns, ratio %.1f\n",
            everyRowHal.size(), ini.size(), everyRowFindings, times->first, times->second,
            times->first / times->second);
    const auto hostile = [&](const std::string& name, std::size_t size) {
        if (const auto times = reporter.timesOf(name, "BM_GenerateLargest"))
            std::printf("%-36s (%7zu bytes): %12.0f ns, %6.1f ns/byte, ratio to generate %10.1f\n",
                        name.c_str(), size, times->first, times->first / static_cast<double>(size),
                        times->first / times->second);
    };
    for (const HalFamily& family : halAll)
        hostile("BM_CheckHal/" + family.name, family.text.size());
    for (const IniFamily& family : iniAll)
        hostile("BM_CheckIni/" + family.name, family.text.size());
    for (const PairFamily& family : pairAll)
        hostile("BM_CheckPair/" + family.name, family.hal.size() + family.ini.size());
    benchmark::Shutdown();
    return 0;
}
