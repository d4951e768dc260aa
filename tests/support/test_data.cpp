// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/test_support.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace halconf::test {

std::filesystem::path pathOfUtf8(std::u8string_view utf8) {
    // The char8_t type is what makes the library read the text as UTF-8.
    return std::filesystem::path(utf8);
}

std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return {utf8.begin(), utf8.end()};
}

std::filesystem::path testDataPath(std::string_view name) {
    // The folder comes from the build as UTF-8, and so does the name.
    std::filesystem::path path = pathOfUtf8(HALCONF_TEST_DATA_DIR);
    // An absolute `name` would replace the folder instead of extending it.
    path /= std::u8string(name.begin(), name.end());
    return path;
}

::testing::AssertionResult readFixture(const std::filesystem::path& path, std::string_view what,
                                       std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream read;
    if (in)
        read << in.rdbuf();
    // The state of `read` is not consulted: inserting an empty file sets its failbit, yet an empty
    // file is a valid fixture. On failure `bytes` keeps its old value.
    if (!in || in.bad())
        return ::testing::AssertionFailure() << "cannot read " << what << " " << utf8Of(path);
    bytes = read.str();
    return ::testing::AssertionSuccess();
}

std::string readGolden(const std::string& name) {
    std::string bytes;
    // ASSERT_TRUE needs a function returning void, so a failed read marks the test failed and it
    // continues with an empty string.
    EXPECT_TRUE(readFixture(testDataPath(name), "the golden file", bytes));
    return bytes;
}

} // namespace halconf::test
