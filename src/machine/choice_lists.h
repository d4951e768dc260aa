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

// clang-format off
inline constexpr std::array<FunctionLabel, 25> kOutputFunctionLabels{{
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
    {"主轴正转", "Spindle CW"},
    {"主轴反转", "Spindle CCW"},
    {"喷雾冷却", "Coolant mist"},
    {"数字输出0", "Digital out 0"},
    {"数字输出1", "Digital out 1"},
    {"数字输出2", "Digital out 2"},
    {"数字输出3", "Digital out 3"},
}};
// clang-format on

inline constexpr std::array<FunctionLabel, 45> kInputFunctionLabels{{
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
    {"B轴原点", "Home B"},
    {"C轴原点", "Home C"},
    {"X轴负限位", "Minimum limit X"},
    {"X轴正限位", "Maximum limit X"},
    {"X轴限位", "Both limits X"},
    {"X轴原点限位", "Home + both limits X"},
    {"Y轴负限位", "Minimum limit Y"},
    {"Y轴正限位", "Maximum limit Y"},
    {"Y轴限位", "Both limits Y"},
    {"Y轴原点限位", "Home + both limits Y"},
    {"Z轴负限位", "Minimum limit Z"},
    {"Z轴正限位", "Maximum limit Z"},
    {"Z轴限位", "Both limits Z"},
    {"Z轴原点限位", "Home + both limits Z"},
    {"A轴负限位", "Minimum limit A"},
    {"A轴正限位", "Maximum limit A"},
    {"A轴限位", "Both limits A"},
    {"A轴原点限位", "Home + both limits A"},
    {"B轴负限位", "Minimum limit B"},
    {"B轴正限位", "Maximum limit B"},
    {"B轴限位", "Both limits B"},
    {"B轴原点限位", "Home + both limits B"},
    {"C轴负限位", "Minimum limit C"},
    {"C轴正限位", "Maximum limit C"},
    {"C轴限位", "Both limits C"},
    {"C轴原点限位", "Home + both limits C"},
    {"全部限位", "All limits"},
    {"全部原点限位", "All limits + homes"},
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
inline constexpr std::array<std::string_view, kOutputFunctionLabels.size() + 1> OutputFunction =
    detail::withEmptyFirst(kOutputFunctionLabels);
inline constexpr std::array<std::string_view, kInputFunctionLabels.size()> InputFunction =
    detail::labelsOnly(kInputFunctionLabels);

// Descending, with an empty entry first; the value stays a text and is never parsed.
inline constexpr std::array<std::string_view, 6> AxisCountChoice{"", "6", "5", "4", "3", "2"};

inline constexpr std::array<std::string_view, 2> UnitChoice{"毫米", "英寸"};

} // namespace halconf
