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
// axes, so a function of axis n needs an axis count above n. The labels are those of the function
// lists that name the axis (its letter, "轴" and what the function is), found there at compile
// time: a label is written once, in choice_lists.h.
struct Axis {
    std::string_view letter;             // "X": the axis as the labels and the messages name it
    std::string_view netLetter;          // "x": the start of its nets (xstep, xpos-cmd, home-x)
    std::string_view joint;              // "0": stepgen channel, motion joint and [JOINT_n]
    bool homeNetWithoutRow;              // the joint block joins home-x to home-sw-in with no row for it
    std::string_view stepLabel;          // output function: stepgen's step pin
    std::string_view directionLabel;     // output function: stepgen's dir pin
    std::string_view homeLabel;          // input function for joint.N.home-sw-in
    std::string_view minLimitLabel;      // joint.N.neg-lim-sw-in
    std::string_view maxLimitLabel;      // joint.N.pos-lim-sw-in
    std::string_view bothLimitsLabel;    // one switch on both limit pins
    std::string_view homeAndLimitsLabel; // one switch on the home pin and both limit pins
    std::string_view handWheelLabel;     // input function that lets the hand wheel jog it; empty: none
};

namespace detail {

// A label of the axis: its letter, "轴", and what the function is ("脉冲", "原点"...), or the
// hand wheel's "MPG-" before them.
constexpr bool namesAxis(std::string_view label, std::string_view prefix, std::string_view letter,
                         std::string_view suffix) {
    return label.starts_with(prefix) && label.substr(prefix.size()).starts_with(letter) &&
           label.substr(prefix.size() + letter.size()) == suffix;
}

// The label of the list that names the axis so, or an empty one.
template <std::size_t N>
constexpr std::string_view axisLabelIn(const std::array<FunctionLabel, N>& labels, std::string_view prefix,
                                       std::string_view letter, std::string_view suffix) {
    for (const FunctionLabel& l : labels)
        if (namesAxis(l.label, prefix, letter, suffix))
            return l.label;
    return {};
}

struct AxisName {
    std::string_view letter;
    std::string_view netLetter;
    std::string_view joint;
    bool homeNetWithoutRow;
};

// The home switch nets of X to A are part of every file's joint blocks; B and C join theirs only
// when a row reads the switch.
inline constexpr std::array<AxisName, 6> kAxisNames{{
    {"X", "x", "0", true},
    {"Y", "y", "1", true},
    {"Z", "z", "2", true},
    {"A", "a", "3", true},
    {"B", "b", "4", false},
    {"C", "c", "5", false},
}};

constexpr Axis axisNamed(const AxisName& name) {
    const std::string_view l = name.letter;
    return {name.letter,
            name.netLetter,
            name.joint,
            name.homeNetWithoutRow,
            axisLabelIn(kOutputFunctionLabels, "", l, "轴脉冲"),
            axisLabelIn(kOutputFunctionLabels, "", l, "轴方向"),
            axisLabelIn(kInputFunctionLabels, "", l, "轴原点"),
            axisLabelIn(kInputFunctionLabels, "", l, "轴负限位"),
            axisLabelIn(kInputFunctionLabels, "", l, "轴正限位"),
            axisLabelIn(kInputFunctionLabels, "", l, "轴限位"),
            axisLabelIn(kInputFunctionLabels, "", l, "轴原点限位"),
            axisLabelIn(kInputFunctionLabels, "MPG-", l, "轴")};
}

} // namespace detail

inline constexpr std::array<Axis, detail::kAxisNames.size()> kAxisTable = [] {
    std::array<Axis, detail::kAxisNames.size()> axes{};
    for (std::size_t i = 0; i < axes.size(); ++i)
        axes[i] = detail::axisNamed(detail::kAxisNames[i]);
    return axes;
}();

// The step type list of stepgen's load line for every axis: type 0 (step/dir) on each channel.
// The list for N axes is its first 2 N - 1 characters.
inline constexpr std::string_view kAllStepTypes = "0,0,0,0,0,0";

namespace detail {

// Every axis has a step, direction, home and limit label; the hand wheel selects X to A only.
constexpr bool axisTableHolds() {
    for (std::size_t i = 0; i < kAxisTable.size(); ++i) {
        const Axis& axis = kAxisTable[i];
        if (axis.joint.size() != 1 || static_cast<std::size_t>(axis.joint[0] - '0') != i)
            return false;
        if (axis.letter.size() != 1 || axis.netLetter.size() != 1 ||
            axis.netLetter[0] != axis.letter[0] - 'A' + 'a')
            return false;
        for (std::string_view label :
             {axis.stepLabel, axis.directionLabel, axis.homeLabel, axis.minLimitLabel, axis.maxLimitLabel,
              axis.bothLimitsLabel, axis.homeAndLimitsLabel})
            if (label.empty())
                return false;
        if (axis.handWheelLabel.empty() != (i >= 4))
            return false;
    }
    return kAllStepTypes.size() == 2 * kAxisTable.size() - 1;
}

// Every label of the lists that names an axis ("Z轴方向", "MPG-A轴") is one of the table's: a new
// axis function in a list cannot be left out of the axis checks.
template <std::size_t N> constexpr bool everyAxisLabelListed(const std::array<FunctionLabel, N>& labels) {
    for (const FunctionLabel& l : labels) {
        for (const Axis& axis : kAxisTable) {
            for (std::string_view prefix : {std::string_view{}, std::string_view{"MPG-"}}) {
                const std::string_view rest = l.label.substr(std::min(prefix.size(), l.label.size()));
                if (!l.label.starts_with(prefix) || !rest.starts_with(axis.letter) ||
                    !rest.substr(axis.letter.size()).starts_with("轴"))
                    continue;
                if (l.label != axis.stepLabel && l.label != axis.directionLabel &&
                    l.label != axis.homeLabel && l.label != axis.minLimitLabel &&
                    l.label != axis.maxLimitLabel && l.label != axis.bothLimitsLabel &&
                    l.label != axis.homeAndLimitsLabel && l.label != axis.handWheelLabel)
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
// output rows, home and limit switches and hand-wheel select for input rows; nothing for any
// other text.
constexpr std::optional<std::size_t> axisOfFunction(RowGroup group, std::string_view function) {
    for (std::size_t i = 0; i < kAxisTable.size(); ++i) {
        const Axis& axis = kAxisTable[i];
        const bool matches =
            group == RowGroup::Output
                ? function == axis.stepLabel || function == axis.directionLabel
                : !function.empty() &&
                      (function == axis.homeLabel || function == axis.minLimitLabel ||
                       function == axis.maxLimitLabel || function == axis.bothLimitsLabel ||
                       function == axis.homeAndLimitsLabel || function == axis.handWheelLabel);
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
