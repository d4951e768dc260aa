// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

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

inline constexpr std::array<FunctionLabel, 18> kOutputFunctionLabels{{
    {"急停输出", "ESTOP Out"},
    {"X轴脉冲", "X Step"},
    {"X轴方向", "X Direction"},
    {"Y轴脉冲", "Y Step"},
    {"Y轴方向", "Y Direction"},
    {"Z轴脉冲", "Z Step"},
    {"Z轴方向", "Z Direction"},
    {"A轴脉冲", "A Step"},
    {"A轴方向", "A Direction"},
    {"B轴脉冲", "B Step"},
    {"B轴方向", "B Direction"},
    {"C轴脉冲", "C Step"},
    {"C轴方向", "C Direction"},
    {"主轴启动", "Spindle ON"},
    {"主轴PWM", "Spindle PWM"},
    {"冷却水", "Coolant flood"},
    {"驱动器使能", "Amplifier Enable"},
    {"电荷泵", "Charge Pump"},
}};

inline constexpr std::array<FunctionLabel, 17> kInputFunctionLabels{{
    {"急停信号", "ESTOP in"},
    {"自动运行", "Digital in 0"},
    {"对刀信号", "Probe in"},
    {"X轴原点", "Home X"},
    {"Y轴原点", "Home Y"},
    {"Z轴原点", "Home Z"},
    {"A轴原点", "Home A"},
    {"全部回零", "All home"},
    {"暂停", "Digital in 1"},
    {"MPG-A", "MPG phase A"},
    {"MPG-B", "MPG phase B"},
    {"MPG-X轴", "MPG axis X"},
    {"MPG-Y轴", "MPG axis Y"},
    {"MPG-Z轴", "MPG axis Z"},
    {"MPG-A轴", "MPG axis A"},
    {"MPG-10X", "MPG 10X"},
    {"MPG-100X", "MPG 100X"},
}};

// Whether `label` is one of the list's labels, byte for byte.
template <std::size_t N>
constexpr bool isLabelOf(std::string_view label, const std::array<FunctionLabel, N>& labels) {
    for (const FunctionLabel& l : labels)
        if (l.label == label)
            return true;
    return false;
}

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
inline constexpr std::array<std::string_view, 19> OutputFunction =
    detail::withEmptyFirst(kOutputFunctionLabels);
inline constexpr std::array<std::string_view, 17> InputFunction = detail::labelsOnly(kInputFunctionLabels);

// Descending, with an empty entry first; the value stays a text and is never parsed.
inline constexpr std::array<std::string_view, 6> AxisCountChoice{"", "6", "5", "4", "3", "2"};

inline constexpr std::array<std::string_view, 2> UnitChoice{"毫米", "英寸"};

} // namespace halconf
