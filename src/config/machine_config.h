// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace halconf {

inline constexpr std::size_t kOutputRowCount = 18;
inline constexpr std::size_t kInputRowCount = 16;

// One row of the output or input group: a machine function bound to a header pin.
// Only `function` and `gpio` reach the HAL text; `headerPin` is an aid to filling in
// `gpio`, and `invert` is shown but read by nothing.
struct PinRow {
    std::string function;
    std::string headerPin;
    std::string gpio;
    bool invert = false;
};

using OutputRow = PinRow;
using InputRow = PinRow;

// The whole form. Every value is a text as typed (UTF-8); nothing is checked here.
struct MachineConfig {
    std::string machineName;
    std::string axisCount;
    std::string unit;
    std::string periodJitter;
    std::array<OutputRow, kOutputRowCount> outputs{};
    std::array<InputRow, kInputRowCount> inputs{};
};

enum class RowGroup { Output, Input };

} // namespace halconf
