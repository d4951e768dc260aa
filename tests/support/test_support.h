// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "machine/machine_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace halconf::test {

// The form of the typical first use: X step on header pin 11, home X on pin 29.
inline MachineConfig typicalConfig() {
    MachineConfig config;
    config.axisCount = "3";
    config.outputs[0] = {"X轴脉冲", "11", "GPIO17", false};
    config.inputs[0] = {"X轴原点", "29", "GPIO5", false};
    return config;
}

// The lines of a text that ends each with `lineEnd`, without it (a last line without one too).
inline std::vector<std::string> linesOf(std::string_view text, std::string_view lineEnd = "\r\n") {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(lineEnd, at), text.size());
        lines.emplace_back(text.substr(at, end - at));
        at = end + lineEnd.size();
    }
    return lines;
}

// The lines again, each ended with `lineEnd`.
inline std::string joined(const std::vector<std::string>& lines, std::string_view lineEnd = "\r\n") {
    std::string text;
    for (const std::string& line : lines)
        text.append(line).append(lineEnd);
    return text;
}

// A file of tests/data, `name` in UTF-8.
std::filesystem::path testDataPath(std::string_view name);
std::string readGolden(const std::string& name);

// A path that the build gives as UTF-8 (a u8"" literal). A narrow path is read in the ANSI code
// page on Windows and misses a checkout under a folder named in Chinese at code page 936.
std::filesystem::path pathOfUtf8(std::u8string_view utf8);

// The path as UTF-8 for a message, on every system.
std::string utf8Of(const std::filesystem::path& path);

// The bytes of the file at `path` into `bytes`; a failure says `what` cannot be read and names the
// path, so that ASSERT_TRUE(readFixture(...)) ends the test with that one message.
::testing::AssertionResult readFixture(const std::filesystem::path& path, std::string_view what,
                                       std::string& bytes);

} // namespace halconf::test
