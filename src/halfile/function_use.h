// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "halfile/route_table.h"
#include "machine/axis_table.h"
#include "machine/choice_lists.h"
#include "machine/machine_config.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

namespace halconf {

// Functions whose use anywhere in the form changes lines beyond the row's own net line.

// An external e-stop switch: iocontrol's enable input then reads the switch instead of the
// loop back from its own user-enable output, so opening the switch leaves the on state.
inline constexpr std::string_view kEstopInLabel = "急停信号";

// A charge pump output: the pump component runs while the machine is out of e-stop.
inline constexpr std::string_view kChargePumpLabel = "电荷泵";

static_assert(isLabelOf(kEstopInLabel, kInputFunctionLabels));
static_assert(isLabelOf(kChargePumpLabel, kOutputFunctionLabels));

// Whether any row's function is exactly `label` (byte for byte, untrimmed).
inline bool usesFunction(std::span<const PinRow> rows, std::string_view label) {
    return std::any_of(rows.begin(), rows.end(), [&](const PinRow& row) { return row.function == label; });
}

// Step outputs (kStepPulseLabels of the axis table), whose items the load line's reset= lists.
// stepgen's stepspace 0 asks for a step in every base period; the line can only carry that when
// hal_gpio's reset function ends each pulse within the period.
inline bool isStepPulseFunction(std::string_view function) {
    return std::find(kStepPulseLabels.begin(), kStepPulseLabels.end(), function) != kStepPulseLabels.end();
}

// Output functions whose signal has a writer only when a row uses it: the driving line, written
// once after the spindle and coolant nets, joins the pin of motion or iocontrol to the net that
// the function's routing row reads.
struct SignalSource {
    std::string_view label;
    std::string_view pin; // the OUT pin that drives the net
};

inline constexpr std::array<SignalSource, 7> kOutputSignalSources{{
    {"主轴正转", "spindle.0.forward"},
    {"主轴反转", "spindle.0.reverse"},
    {"喷雾冷却", "iocontrol.0.coolant-mist"},
    {"数字输出0", "motion.digital-out-00"},
    {"数字输出1", "motion.digital-out-01"},
    {"数字输出2", "motion.digital-out-02"},
    {"数字输出3", "motion.digital-out-03"},
}};

// The switch inputs of a motion joint. A pin can be on one signal only: halcmd refuses a second
// net on it ("Pin ... was already linked to signal ...").
enum JointSwitchPin : unsigned {
    kHomeSwitchPin = 1U,
    kNegLimitPin = 2U,
    kPosLimitPin = 4U,
};
inline constexpr unsigned kHomeAndLimitPins = kHomeSwitchPin | kNegLimitPin | kPosLimitPin;

// The pin names after "joint.N", in the order a net lists them.
inline constexpr std::array<std::pair<JointSwitchPin, std::string_view>, 3> kJointSwitchPinNames{{
    {kHomeSwitchPin, ".home-sw-in"},
    {kNegLimitPin, ".neg-lim-sw-in"},
    {kPosLimitPin, ".pos-lim-sw-in"},
}};

// The switch functions of one axis, and the pins of its joint that each feeds.
struct AxisSwitchRole {
    std::string_view Axis::* label;
    unsigned pins;
};

inline constexpr std::array<AxisSwitchRole, 5> kAxisSwitchRoles{{
    {&Axis::homeLabel, kHomeSwitchPin},
    {&Axis::minLimitLabel, kNegLimitPin},
    {&Axis::maxLimitLabel, kPosLimitPin},
    {&Axis::bothLimitsLabel, kNegLimitPin | kPosLimitPin},
    {&Axis::homeAndLimitsLabel, kHomeAndLimitPins},
}};

// The switch functions of every joint the axis count writes, and the pins of each joint they feed.
struct AllJointsSwitch {
    std::string_view label;
    unsigned pins;
};

inline constexpr std::array<AllJointsSwitch, 2> kAllJointsSwitches{{
    {"全部限位", kNegLimitPin | kPosLimitPin},
    {"全部原点限位", kHomeAndLimitPins},
}};

namespace detail {
template <std::size_t N> constexpr bool everySourceRouted(const std::array<SignalSource, N>& sources) {
    for (const SignalSource& source : sources)
        if (routeNetOf(OutputRouteTable, source.label).empty())
            return false;
    return true;
}
constexpr bool everySwitchRouted() {
    for (const Axis& axis : kAxisTable)
        for (const AxisSwitchRole& role : kAxisSwitchRoles)
            if (routeNetOf(InputRouteTable, axis.*role.label).empty())
                return false;
    for (const AllJointsSwitch& all : kAllJointsSwitches)
        if (routeNetOf(InputRouteTable, all.label).empty())
            return false;
    return true;
}
} // namespace detail

static_assert(detail::everySourceRouted(kOutputSignalSources));
static_assert(detail::everySwitchRouted());

// One net that a joint block joins to the joint's switch pins: the function's label, its net (the
// one its routing row writes) and the pins.
struct JointSwitchNet {
    std::string_view label;
    std::string_view net;
    unsigned pins;
};

// The switch nets of joint `axis`, in the order its block writes them: the axis's own switch
// functions, then those of all joints, each when a row uses it. The home net of X to A is joined
// also without a row, unless a home + limits function of the joint takes the home pin and no
// home row is there.
struct JointSwitchNets {
    std::array<JointSwitchNet, kAxisSwitchRoles.size() + kAllJointsSwitches.size()> nets{};
    std::size_t count = 0;

    std::span<const JointSwitchNet> used() const { return {nets.data(), count}; }
};

inline JointSwitchNets switchNetsOfJoint(std::span<const PinRow> inputs, std::size_t axis) {
    const Axis& a = kAxisTable[axis];
    JointSwitchNets result;
    const auto add = [&result](std::string_view label, unsigned pins) {
        result.nets[result.count++] = {label, routeNetOf(InputRouteTable, label), pins};
    };
    bool homePinTaken = usesFunction(inputs, a.homeAndLimitsLabel);
    for (const AllJointsSwitch& all : kAllJointsSwitches)
        homePinTaken = homePinTaken || ((all.pins & kHomeSwitchPin) != 0 && usesFunction(inputs, all.label));
    for (const AxisSwitchRole& role : kAxisSwitchRoles) {
        const std::string_view label = a.*role.label;
        const bool homeWithoutRow = role.pins == kHomeSwitchPin && a.homeNetWithoutRow && !homePinTaken;
        if (usesFunction(inputs, label) || homeWithoutRow)
            add(label, role.pins);
    }
    for (const AllJointsSwitch& all : kAllJointsSwitches)
        if (usesFunction(inputs, all.label))
            add(all.label, all.pins);
    return result;
}

// Step outputs (kStepPulseLabels of the axis table). stepgen's stepspace 0 asks for a step in
// every base period; the line can only carry that when hal_gpio's reset function ends each
// pulse within the period.
inline bool isStepPulseRow(const PinRow& row) {
    return isStepPulseFunction(row.function);
}

} // namespace halconf
