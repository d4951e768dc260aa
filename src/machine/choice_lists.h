// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "machine/function_table.h"
// HeaderPinChoice, the header pin list of every row, is made from the pin map it names.
#include "machine/header_pin_map.h"

#include <array>
#include <string_view>

namespace halconf {

// A machine function label as the lists show it, with the English name the pin legend
// pairs it with.
struct FunctionLabel {
    std::string_view label;
    std::string_view english;
};

// The labels of each group, in the function table's order.
inline constexpr auto kOutputFunctionLabels =
    functionsWhere([](const MachineFunction& f) { return f.group == RowGroup::Output; },
                   [](const MachineFunction& f) { return FunctionLabel{f.label, f.english}; });
inline constexpr auto kInputFunctionLabels =
    functionsWhere([](const MachineFunction& f) { return f.group == RowGroup::Input; },
                   [](const MachineFunction& f) { return FunctionLabel{f.label, f.english}; });

namespace detail {
template <std::size_t N>
constexpr std::array<std::string_view, N + 1> withEmptyFirst(const std::array<FunctionLabel, N>& labels) {
    std::array<std::string_view, N + 1> entries{};
    for (std::size_t i = 0; i < N; ++i)
        entries[i + 1] = labels[i].label;
    return entries;
}
template <std::size_t N>
constexpr std::array<std::string_view, N> labelsOnly(const std::array<FunctionLabel, N>& labels) {
    std::array<std::string_view, N> entries{};
    for (std::size_t i = 0; i < N; ++i)
        entries[i] = labels[i].label;
    return entries;
}
} // namespace detail

// The entries of each drop-down list, in the order the list shows them. The output list
// starts with an empty entry so that a row can be cleared by picking; the input list has none.
inline constexpr std::array<std::string_view, kOutputFunctionLabels.size() + 1> OutputFunction =
    detail::withEmptyFirst(kOutputFunctionLabels);
inline constexpr std::array<std::string_view, kInputFunctionLabels.size()> InputFunction =
    detail::labelsOnly(kInputFunctionLabels);

// Descending, with an empty entry first; the value stays a text and is never parsed.
inline constexpr std::array<std::string_view, 6> AxisCountChoice{"", "6", "5", "4", "3", "2"};

inline constexpr std::array<std::string_view, 2> UnitChoice{"毫米", "英寸"};

} // namespace halconf
