// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "machine/machine_config.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace halconf::test {

// The form of the typical first use: X step on header pin 11, home X on pin 29.
inline MachineConfig typicalConfig() {
    MachineConfig config;
    config.axisCount = "3";
    config.outputs[0] = {"X轴脉冲", "11", "GPIO17", false};
    config.inputs[0] = {"X轴原点", "29", "GPIO5", false};
    return config;
}

// A file of tests/data, `name` in UTF-8.
std::filesystem::path testDataPath(std::string_view name);
std::string readGolden(const std::string& name);

} // namespace halconf::test
