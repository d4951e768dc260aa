// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "machine/choice_lists.h"
#include "machine/function_table.h"
#include "machine/machine_config.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace halconf {

// Everything the file and the check know of one machine axis. Axis n (from 0) is stepgen channel
// n, motion joint n and the INI's [JOINT_n]; an axis count of N writes the joints of the first N
// axes, so a function of axis n needs an axis count above n. The functions are those of the
// function table whose row names the axis, found there at compile time.
struct Axis {
    std::string_view letter;    // "X": the axis as the labels and the messages name it
    std::string_view netLetter; // "x": the start of its nets (xstep, xpos-cmd, home-x)
    std::string_view joint;     // "0": stepgen channel, motion joint and [JOINT_n]
    bool homeNetWithoutRow;     // the joint block joins home-x to home-sw-in with no row for it
    FunctionId step;            // output function: stepgen's step pin
    FunctionId direction;       // output function: stepgen's dir pin
    FunctionId home;            // input function for joint.N.home-sw-in
    FunctionId minLimit;        // joint.N.neg-lim-sw-in
    FunctionId maxLimit;        // joint.N.pos-lim-sw-in
    FunctionId bothLimits;      // one switch on both limit pins
    FunctionId homeAndLimits;   // one switch on the home pin and both limit pins
    FunctionId handWheel;       // input function that lets the hand wheel jog it; None: none
};

namespace detail {

// The function of the table with that role on that axis, or none.
constexpr FunctionId functionOfAxis(std::size_t axis, AxisRole role) {
    for (const MachineFunction& f : kFunctionTable)
        if (f.role == role && f.axis == axis)
            return f.id;
    return FunctionId::None;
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

constexpr Axis axisNamed(std::size_t i) {
    const AxisName& name = kAxisNames[i];
    return {name.letter,
            name.netLetter,
            name.joint,
            name.homeNetWithoutRow,
            functionOfAxis(i, AxisRole::Step),
            functionOfAxis(i, AxisRole::Direction),
            functionOfAxis(i, AxisRole::Home),
            functionOfAxis(i, AxisRole::MinLimit),
            functionOfAxis(i, AxisRole::MaxLimit),
            functionOfAxis(i, AxisRole::BothLimits),
            functionOfAxis(i, AxisRole::HomeAndLimits),
            functionOfAxis(i, AxisRole::HandWheel)};
}

} // namespace detail

inline constexpr std::array<Axis, detail::kAxisNames.size()> kAxisTable = [] {
    std::array<Axis, detail::kAxisNames.size()> axes{};
    for (std::size_t i = 0; i < axes.size(); ++i)
        axes[i] = detail::axisNamed(i);
    return axes;
}();

// The step type list of stepgen's load line for every axis: type 0 (step/dir) on each channel.
// The list for N axes is its first 2 N - 1 characters.
inline constexpr std::string_view kAllStepTypes = "0,0,0,0,0,0";

namespace detail {

// Every axis has a step, direction, home and limit function; the hand wheel selects X to A only.
// Every function that names an axis names one of the table, and its label names the axis's
// letter first (after the hand wheel's "MPG-").
constexpr bool axisTableHolds() {
    for (std::size_t i = 0; i < kAxisTable.size(); ++i) {
        const Axis& axis = kAxisTable[i];
        if (axis.joint.size() != 1 || static_cast<std::size_t>(axis.joint[0] - '0') != i)
            return false;
        if (axis.letter.size() != 1 || axis.netLetter.size() != 1 ||
            axis.netLetter[0] != axis.letter[0] - 'A' + 'a')
            return false;
        for (FunctionId id : {axis.step, axis.direction, axis.home, axis.minLimit, axis.maxLimit,
                              axis.bothLimits, axis.homeAndLimits})
            if (id == FunctionId::None)
                return false;
        if ((axis.handWheel == FunctionId::None) != (i >= 4))
            return false;
    }
    for (const MachineFunction& f : kFunctionTable) {
        if (f.axis == kNoAxis || f.axis == kEveryAxis)
            continue;
        if (f.axis >= kAxisTable.size())
            return false;
        const std::string_view rest = f.label.substr(f.role == AxisRole::HandWheel ? 4 : 0);
        if (!rest.starts_with(kAxisTable[f.axis].letter))
            return false;
    }
    return kAllStepTypes.size() == 2 * kAxisTable.size() - 1;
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

static_assert(detail::axisTableHolds(), "one row per joint, in joint order, with that axis's own functions");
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

// The axis (index into kAxisTable) that a function drives or reads: step and direction of the
// outputs, home and limit switches and hand-wheel select of the inputs; nothing for any other
// function, a switch of every joint among them.
constexpr std::optional<std::size_t> axisOf(FunctionId id) {
    if (id == FunctionId::None)
        return std::nullopt;
    const std::uint8_t axis = functionRow(id).axis;
    if (axis == kNoAxis || axis == kEveryAxis)
        return std::nullopt;
    return axis;
}

// Step outputs, whose items the load line's reset= lists.
constexpr bool isStepPulse(FunctionId id) {
    return id != FunctionId::None && functionRow(id).role == AxisRole::Step;
}

} // namespace halconf
