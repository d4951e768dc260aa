// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "machine/choice_lists.h"
#include "machine/machine_config.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace halconf {

// Everything the file and the check know of one machine axis. Axis n (from 0) is stepgen channel
// n, motion joint n and the INI's [JOINT_n]; an axis count of N writes the joints of the first N
// axes, so a function of axis n needs an axis count above n.
struct Axis {
    std::string_view letter;         // "X": the axis as the labels and the messages name it
    std::string_view netLetter;      // "x": the start of its nets (xstep, xpos-cmd, home-x)
    std::string_view joint;          // "0": stepgen channel, motion joint and [JOINT_n]
    std::string_view stepLabel;      // output function: stepgen's step pin
    std::string_view directionLabel; // output function: stepgen's dir pin
    std::string_view homeLabel;      // input function for joint.N.home-sw-in; empty: none (b, c)
    std::string_view handWheelLabel; // input function that lets the hand wheel jog it; empty: none
};

inline constexpr std::array<Axis, 6> kAxisTable{{
    {"X", "x", "0", "X轴脉冲", "X轴方向", "X轴原点", "MPG-X轴"},
    {"Y", "y", "1", "Y轴脉冲", "Y轴方向", "Y轴原点", "MPG-Y轴"},
    {"Z", "z", "2", "Z轴脉冲", "Z轴方向", "Z轴原点", "MPG-Z轴"},
    {"A", "a", "3", "A轴脉冲", "A轴方向", "A轴原点", "MPG-A轴"},
    {"B", "b", "4", "B轴脉冲", "B轴方向", "", ""},
    {"C", "c", "5", "C轴脉冲", "C轴方向", "", ""},
}};

// The step type list of stepgen's load line for every axis: type 0 (step/dir) on each channel.
// The list for N axes is its first 2 N - 1 characters.
inline constexpr std::string_view kAllStepTypes = "0,0,0,0,0,0";

namespace detail {

// A label of the axis: its letter, "轴", and what the function is ("脉冲", "原点"...), or the
// hand wheel's "MPG-" before them.
constexpr bool namesAxis(std::string_view label, std::string_view prefix, const Axis& axis,
                         std::string_view suffix) {
    return label.starts_with(prefix) && label.substr(prefix.size()).starts_with(axis.letter) &&
           label.substr(prefix.size() + axis.letter.size()) == suffix;
}

constexpr bool axisTableHolds() {
    for (std::size_t i = 0; i < kAxisTable.size(); ++i) {
        const Axis& axis = kAxisTable[i];
        if (axis.joint.size() != 1 || static_cast<std::size_t>(axis.joint[0] - '0') != i)
            return false;
        if (axis.letter.size() != 1 || axis.netLetter.size() != 1 ||
            axis.netLetter[0] != axis.letter[0] - 'A' + 'a')
            return false;
        if (!namesAxis(axis.stepLabel, "", axis, "轴脉冲") ||
            !namesAxis(axis.directionLabel, "", axis, "轴方向"))
            return false;
        if (!isLabelOf(axis.stepLabel, kOutputFunctionLabels) ||
            !isLabelOf(axis.directionLabel, kOutputFunctionLabels))
            return false;
        if (!axis.homeLabel.empty() && (!namesAxis(axis.homeLabel, "", axis, "轴原点") ||
                                        !isLabelOf(axis.homeLabel, kInputFunctionLabels)))
            return false;
        if (!axis.handWheelLabel.empty() && (!namesAxis(axis.handWheelLabel, "MPG-", axis, "轴") ||
                                             !isLabelOf(axis.handWheelLabel, kInputFunctionLabels)))
            return false;
    }
    return kAllStepTypes.size() == 2 * kAxisTable.size() - 1;
}

// Every label of the lists that names an axis ("Z轴方向", "MPG-A轴") is in the table: a new axis
// function in a list cannot be left out of the axis checks.
template <std::size_t N> constexpr bool everyAxisLabelListed(const std::array<FunctionLabel, N>& labels) {
    for (const FunctionLabel& l : labels) {
        for (const Axis& axis : kAxisTable) {
            for (std::string_view prefix : {std::string_view{}, std::string_view{"MPG-"}}) {
                const std::string_view rest = l.label.substr(std::min(prefix.size(), l.label.size()));
                if (!l.label.starts_with(prefix) || !rest.starts_with(axis.letter) ||
                    !rest.substr(axis.letter.size()).starts_with("轴"))
                    continue;
                if (l.label != axis.stepLabel && l.label != axis.directionLabel &&
                    l.label != axis.homeLabel && l.label != axis.handWheelLabel)
                    return false;
            }
        }
    }
    return true;
}

// The axis counts that write joints: the non-empty choices of the list, each one digit.
constexpr bool axisCountsFitTheTable() {
    for (std::string_view choice : AxisCountChoice) {
        if (choice.empty())
            continue;
        if (choice.size() != 1 || choice[0] < '1' ||
            static_cast<std::size_t>(choice[0] - '0') > kAxisTable.size())
            return false;
    }
    return true;
}

} // namespace detail

static_assert(detail::axisTableHolds(), "one row per joint, in joint order, with that axis's own labels");
static_assert(detail::everyAxisLabelListed(kOutputFunctionLabels));
static_assert(detail::everyAxisLabelListed(kInputFunctionLabels));
static_assert(detail::axisCountsFitTheTable());

// How many joints the axis count writes: the count of a choice of the list, compared byte for
// byte and untrimmed (" 3" and "7" write none), or nothing.
constexpr std::optional<std::size_t> jointCountOf(std::string_view axisCount) {
    for (std::string_view choice : AxisCountChoice)
        if (!choice.empty() && axisCount == choice)
            return static_cast<std::size_t>(choice[0] - '0');
    return std::nullopt;
}

// stepgen's step_type= list for that many joints.
constexpr std::string_view stepTypesFor(std::size_t jointCount) {
    return kAllStepTypes.substr(0, jointCount * 2 - 1);
}

// The axis (index into kAxisTable) that a row's function drives or reads: step and direction for
// output rows, home switch and hand-wheel select for input rows; nothing for any other text.
constexpr std::optional<std::size_t> axisOfFunction(RowGroup group, std::string_view function) {
    for (std::size_t i = 0; i < kAxisTable.size(); ++i) {
        const Axis& axis = kAxisTable[i];
        const bool matches =
            group == RowGroup::Output
                ? function == axis.stepLabel || function == axis.directionLabel
                : !function.empty() && (function == axis.homeLabel || function == axis.handWheelLabel);
        if (matches)
            return i;
    }
    return std::nullopt;
}

// The step output labels, in axis order.
inline constexpr std::array<std::string_view, kAxisTable.size()> kStepPulseLabels = [] {
    std::array<std::string_view, kAxisTable.size()> labels{};
    for (std::size_t i = 0; i < kAxisTable.size(); ++i)
        labels[i] = kAxisTable[i].stepLabel;
    return labels;
}();

} // namespace halconf
