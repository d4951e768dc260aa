// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "halfile/route_table.h"
#include "machine/axis_table.h"
#include "machine/function_table.h"
#include "machine/machine_config.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

namespace halconf {

// Functions whose use anywhere in the form changes lines beyond the row's own net line: an
// external e-stop switch (iocontrol's enable input then reads the switch instead of the loop back
// from its own user-enable output, so opening the switch leaves the on state), a charge pump
// output (the pump component runs while the machine is out of e-stop), the step outputs (the load
// line's reset= list), the functions with a source pin (below) and the joint switches.

// Output functions whose signal has a writer only when a row uses it: the driving line, written
// once after the spindle and coolant nets, joins the pin of motion or iocontrol (the function's
// source pin) to the net that the function's routing row reads.
struct SignalSource {
    FunctionId id;
    std::string_view net;
    std::string_view pin; // the OUT pin that drives the net
};

inline constexpr auto kOutputSignalSources =
    functionsWhere([](const MachineFunction& f) { return !f.sourcePin.empty(); },
                   [](const MachineFunction& f) { return SignalSource{f.id, f.signal, f.sourcePin}; });

// The pin names after "joint.N", in the order a net lists them. A pin can be on one signal only:
// halcmd refuses a second net on it ("Pin ... was already linked to signal ...").
inline constexpr std::array<std::pair<JointSwitchPin, std::string_view>, 3> kJointSwitchPinNames{{
    {kHomeSwitchPin, ".home-sw-in"},
    {kNegLimitPin, ".neg-lim-sw-in"},
    {kPosLimitPin, ".pos-lim-sw-in"},
}};

// The switch functions of one axis, in the order a joint block writes their nets.
inline constexpr std::array<AxisRole, 5> kAxisSwitchRoles{
    AxisRole::Home, AxisRole::MinLimit, AxisRole::MaxLimit, AxisRole::BothLimits, AxisRole::HomeAndLimits,
};

// The switch functions of every joint the axis count writes, in table order.
inline constexpr auto kAllJointsSwitches =
    functionsWhere([](const MachineFunction& f) { return f.axis == kEveryAxis; },
                   [](const MachineFunction& f) { return f.id; });

// The function of the axis with that switch role.
constexpr FunctionId switchOfAxis(const Axis& axis, AxisRole role) {
    switch (role) {
    case AxisRole::Home:
        return axis.home;
    case AxisRole::MinLimit:
        return axis.minLimit;
    case AxisRole::MaxLimit:
        return axis.maxLimit;
    case AxisRole::BothLimits:
        return axis.bothLimits;
    case AxisRole::HomeAndLimits:
        return axis.homeAndLimits;
    default:
        return FunctionId::None;
    }
}

// One net that a joint block joins to the joint's switch pins: the function, its net (the one
// its routing row writes) and the pins.
struct JointSwitchNet {
    FunctionId id;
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

inline JointSwitchNets switchNetsOfJoint(const FormFunctions& functions, std::size_t axis) {
    const Axis& a = kAxisTable[axis];
    JointSwitchNets result;
    const auto add = [&result](FunctionId id) {
        const MachineFunction& f = functionRow(id);
        result.nets[result.count++] = {id, f.signal, f.jointPins};
    };
    bool homePinTaken = functions.uses(a.homeAndLimits);
    for (const FunctionId all : kAllJointsSwitches)
        homePinTaken =
            homePinTaken || ((functionRow(all).jointPins & kHomeSwitchPin) != 0 && functions.uses(all));
    for (const AxisRole role : kAxisSwitchRoles) {
        const FunctionId id = switchOfAxis(a, role);
        const bool homeWithoutRow = role == AxisRole::Home && a.homeNetWithoutRow && !homePinTaken;
        if (functions.uses(id) || homeWithoutRow)
            add(id);
    }
    for (const FunctionId all : kAllJointsSwitches)
        if (functions.uses(all))
            add(all);
    return result;
}

} // namespace halconf
