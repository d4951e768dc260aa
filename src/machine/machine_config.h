// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace halconf {

inline constexpr std::size_t kOutputRowCount = 18;
inline constexpr std::size_t kInputRowCount = 16;

// One row of the output or input group: a machine function bound to a header pin.
// `function`, `gpio` and `invert` reach the HAL text: `invert` puts an output line on the
// load line's invert= list and makes an input row read its line's -in-not pin. `headerPin`
// is an aid to filling in `gpio` and never reaches the text; the form check reads it to find
// a pin that disagrees with the row's GPIO or carries no line.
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
    std::string unit;         // shown, read by nothing
    std::string periodJitter; // never in the HAL text; the check gives the base period it needs
    std::array<OutputRow, kOutputRowCount> outputs{};
    std::array<InputRow, kInputRowCount> inputs{};
};

enum class RowGroup { Output, Input };

} // namespace halconf
