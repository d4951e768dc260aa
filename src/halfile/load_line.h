// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The grammar of the two load lines whose arguments the form writes, for the writer and the
// reader alike: hal_gpio's line lists and stepgen's step types.
//
//     loadrt hal_gpio[ inputs=L][ outputs=L][ invert=L][ reset=L]
//     loadrt stepgen step_type=T,T,...
//
// Each list is the items of its rows joined with ASCII commas, in row order, and is left out
// when it has no item (an empty list is one empty line name to the driver). The module loader
// splits the values at ASCII commas only. reset= holds the items of the step outputs
// (isStepPulse in axis_table.h).

#include <array>
#include <cstddef>
#include <string_view>

namespace halconf {

inline constexpr std::string_view kHalGpioLoadLine = "loadrt hal_gpio";

// The lists in the order the load line holds them.
enum class LoadLineList : std::size_t { Inputs, Outputs, Invert, Reset };
inline constexpr std::size_t kLoadLineListCount = 4;

// Each list's start, the blank before its name included, by LoadLineList.
inline constexpr std::array<std::string_view, kLoadLineListCount> kLoadLineListStarts{
    " inputs=",
    " outputs=",
    " invert=",
    " reset=",
};

constexpr std::string_view loadLineListStart(LoadLineList list) {
    return kLoadLineListStarts[static_cast<std::size_t>(list)];
}

// The list's name as a halcmd word holds it before its '=': "inputs" for " inputs=".
constexpr std::string_view loadLineListName(LoadLineList list) {
    const std::string_view start = loadLineListStart(list);
    return start.substr(1, start.size() - 2);
}

inline constexpr char kListSeparator = ',';

inline constexpr std::string_view kStepgenLoadLine = "loadrt stepgen";
inline constexpr std::string_view kStepTypesArgument = "step_type=";

} // namespace halconf
