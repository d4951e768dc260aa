// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The largest form the window can hold: six axes, every row on its own function label and
// inverted, every GPIO field at the window's limit of 255 characters with a line name of its own,
// so that the load line carries all four lists and every routing line its full name.

#include "generate/hal_generator.h"
#include "support/full_config.h"

#include <cstddef>
#include <string>

namespace halconf::bench {

inline constexpr std::size_t kRowFieldMaxLength = 255; // the window's limit on a row's text fields

inline std::string atLimit(const char* group, std::size_t row) {
    std::string name = std::string(group) + std::to_string(row) + "-";
    name.resize(kRowFieldMaxLength, 'x');
    return name;
}

inline MachineConfig largestForm() {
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

inline std::string textOf(const MachineConfig& config) {
    HalBuffer buffer;
    HalGenerator::writeText(config, buffer);
    return buffer.text();
}

inline std::string largestText() {
    return textOf(largestForm());
}

} // namespace halconf::bench
