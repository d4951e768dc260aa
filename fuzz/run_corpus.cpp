// SPDX-License-Identifier: GPL-2.0-or-later
// Runs the fuzz target's code on files without libFuzzer: every file named on the command line,
// and every file of each folder named, so that the normal test suite replays the seed corpus.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <shellapi.h>
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The path as UTF-8, for a message.
std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return {utf8.begin(), utf8.end()};
}

// The files and folders named on the command line. Windows gives argv in the ANSI code page,
// which cannot name every folder, so there they come from the wide command line.
std::vector<std::filesystem::path> pathsOfArguments(int argc, char** argv) {
    std::vector<std::filesystem::path> paths;
#ifdef _WIN32
    (void)argc;
    (void)argv;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; wide && i < count; ++i)
        paths.emplace_back(wide[i]);
    LocalFree(wide);
#else
    for (int i = 1; i < argc; ++i)
        paths.emplace_back(argv[i]);
#endif
    return paths;
}

int runFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", utf8Of(path).c_str());
        return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int failures = 0;
    int files = 0;
    for (const std::filesystem::path& path : pathsOfArguments(argc, argv)) {
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file()) {
                    failures += runFile(entry.path());
                    ++files;
                }
        } else {
            failures += runFile(path);
            ++files;
        }
    }
    std::printf("%d files read\n", files);
    return failures == 0 && files > 0 ? 0 : 1;
}
