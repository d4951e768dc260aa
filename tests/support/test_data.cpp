// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/test_support.h"
#include "test_data_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace halconf::test {

std::filesystem::path testDataPath(std::string_view name) {
    // The folder comes from the build as UTF-8. A narrow path would be read in the local code page
    // on Windows and miss a checkout under a folder named in Chinese at code page 936.
    std::filesystem::path path(std::u8string(HALCONF_TEST_DATA_DIR));
    path /= std::u8string(name.begin(), name.end());
    return path;
}

std::string readGolden(const std::string& name) {
    std::ifstream in(testDataPath(name), std::ios::binary);
    EXPECT_TRUE(in) << "missing golden file " << name;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace halconf::test
