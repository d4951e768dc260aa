// SPDX-License-Identifier: GPL-2.0-or-later
#include "generate/hal_generator.h"
#include "halfile/function_use.h"
#include "machine/axis_table.h"

#include <array>

namespace halconf {

namespace {

void appendJointBlock(const Axis& axis, HalBuffer& buffer) {
    const std::string_view j = axis.joint;
    const std::string_view l = axis.netLetter;
    auto line = [&buffer](std::initializer_list<std::string_view> pieces) {
        for (std::string_view piece : pieces)
            buffer.append(piece);
        buffer.append("\r\n");
    };
    // Scale and acceleration come from the machine's INI; the step timing (in ns) suits
    // common stepper drivers and is the same for every joint.
    line({"setp stepgen.", j, ".position-scale [JOINT_", j, "]SCALE"});
    line({"setp stepgen.", j, ".steplen 1"});
    line({"setp stepgen.", j, ".stepspace 0"});
    line({"setp stepgen.", j, ".dirhold 35000"});
    line({"setp stepgen.", j, ".dirsetup 35000"});
    line({"setp stepgen.", j, ".maxaccel [JOINT_", j, "]STEPGEN_MAXACCEL"});
    line({"net ", l, "pos-cmd joint.", j, ".motor-pos-cmd => stepgen.", j, ".position-cmd"});
    line({"net ", l, "pos-fb stepgen.", j, ".position-fb => joint.", j, ".motor-pos-fb"});
    line({"net ", l, "step <= stepgen.", j, ".step"});
    line({"net ", l, "dir <= stepgen.", j, ".dir"});
    line({"net ", l, "enable joint.", j, ".amp-enable-out => stepgen.", j, ".enable"});
}

// The nets of the joint's home and limit switches, one line each: "net min-x =>
// joint.0.neg-lim-sw-in". A net on several pins names them all in one line.
void appendSwitchNets(const Axis& axis, const JointSwitchNets& nets, HalBuffer& buffer) {
    for (const JointSwitchNet& net : nets.used()) {
        buffer.append("net ");
        buffer.append(net.net);
        buffer.append(" =>");
        for (const auto& [pin, name] : kJointSwitchPinNames) {
            if ((net.pins & pin) == 0)
                continue;
            buffer.append(" joint.");
            buffer.append(axis.joint);
            buffer.append(name);
        }
        buffer.append("\r\n");
    }
}

// The fixed part of a joint's block never depends on the axis count or the rows, so each is
// written once and reused.
const std::array<HalBuffer, kAxisTable.size()>& jointBlocks() {
    static const std::array<HalBuffer, kAxisTable.size()> blocks = [] {
        std::array<HalBuffer, kAxisTable.size()> built;
        for (std::size_t i = 0; i < kAxisTable.size(); ++i)
            appendJointBlock(kAxisTable[i], built[i]);
        return built;
    }();
    return blocks;
}

} // namespace

void HalGenerator::appendJointSection(std::string_view axisCount, const FormFunctions& functions,
                                      HalBuffer& buffer) {
    const std::optional<std::size_t> joints = jointCountOf(axisCount);
    if (!joints)
        return;
    buffer.append("\r\n");
    for (std::size_t i = 0; i < *joints; ++i) {
        buffer.append(jointBlocks()[i].text());
        appendSwitchNets(kAxisTable[i], switchNetsOfJoint(functions, i), buffer);
        buffer.append("\r\n");
    }
}

} // namespace halconf
