// SPDX-License-Identifier: GPL-2.0-or-later
#include "generate/hal_generator.h"

namespace halconf {

void HalGenerator::appendHeader(HalBuffer& buffer) {
    buffer.append(
        "loadrt [KINS]KINEMATICS\r\nloadrt [EMCMOT]EMCMOT base_period_nsec=[EMCMOT]BASE_PERIOD servo_period_nsec=[EMCMOT]SERVO_PERIOD num_joints=[KINS]JOINTS");
    buffer.append("\r\n");
    // hal_pi_gpio drives the GPIO of the earlier Pis, not the Pi 5's RP1; the line stays a comment.
    buffer.append("\r\n#loadrt hal_pi_gpio dir=6402311 exclude=52317272");
}

} // namespace halconf
