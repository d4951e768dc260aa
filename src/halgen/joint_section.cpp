// SPDX-License-Identifier: GPL-2.0-or-later
#include "halgen/hal_generator.h"

#include <array>

namespace halconf {

namespace {

struct Joint {
    std::string_view number; // stepgen channel, motion joint and [JOINT_n] section
    std::string_view letter; // prefix of the block's net names
    bool homeSwitch;         // b and c have no home switch function
};

constexpr std::array<Joint, 6> kJointTable{{
    {"0", "x", true},
    {"1", "y", true},
    {"2", "z", true},
    {"3", "a", true},
    {"4", "b", false},
    {"5", "c", false},
}};

struct AxisCountJoints {
    std::string_view axisCount;
    std::size_t jointCount;
};

constexpr std::array<AxisCountJoints, 5> kAxisCountJoints{{
    {"2", 2},
    {"3", 3},
    {"4", 4},
    {"5", 5},
    {"6", 6},
}};

void appendJointBlock(const Joint& joint, HalBuffer& buffer) {
    const std::string_view j = joint.number;
    const std::string_view l = joint.letter;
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
    if (joint.homeSwitch)
        line({"net home-", l, " => joint.", j, ".home-sw-in"});
}

// A joint's block never depends on the axis count, so each is written once and reused.
const std::array<HalBuffer, kJointTable.size()>& jointBlocks() {
    static const std::array<HalBuffer, kJointTable.size()> blocks = [] {
        std::array<HalBuffer, kJointTable.size()> built;
        for (std::size_t i = 0; i < kJointTable.size(); ++i)
            appendJointBlock(kJointTable[i], built[i]);
        return built;
    }();
    return blocks;
}

} // namespace

void HalGenerator::appendJointSection(std::string_view axisCount, HalBuffer& buffer) {
    for (const AxisCountJoints& entry : kAxisCountJoints) {
        if (axisCount != entry.axisCount)
            continue;
        buffer.append("\r\n");
        for (std::size_t i = 0; i < entry.jointCount; ++i) {
            buffer.append(jointBlocks()[i].text());
            buffer.append("\r\n");
        }
    }
}

} // namespace halconf
