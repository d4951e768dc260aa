// SPDX-License-Identifier: GPL-2.0-or-later
#include "halgen/function_use.h"
#include "halgen/hal_generator.h"
#include "halgen/route_table.h"

namespace halconf {

// Each output row hangs hal_gpio.<name>-out (an IN pin of the driver, written to the line)
// on a signal that an earlier section drives: stepgen, spindle, iocontrol, or the charge pump
// below. Amplifier enable follows joint 0 alone.
constexpr std::array<Route, 18> OutputRouteTable{{
    {"急停输出", "net estop-out   => hal_gpio."},
    {"X轴脉冲", "net xstep => hal_gpio."},
    {"X轴方向", "net xdir => hal_gpio."},
    {"Y轴脉冲", "net ystep => hal_gpio."},
    {"Y轴方向", "net ydir => hal_gpio."},
    {"Z轴脉冲", "net zstep => hal_gpio."},
    {"Z轴方向", "net zdir => hal_gpio."},
    {"A轴脉冲", "net astep => hal_gpio."},
    {"A轴方向", "net adir => hal_gpio."},
    {"B轴脉冲", "net bstep => hal_gpio."},
    {"B轴方向", "net bdir => hal_gpio."},
    {"C轴脉冲", "net cstep => hal_gpio."},
    {"C轴方向", "net cdir => hal_gpio."},
    {"主轴启动", "net spindle-on  => hal_gpio."},
    {"主轴PWM", "net spindle-pwm     => hal_gpio."},
    {"驱动器使能", "net xenable => hal_gpio."},
    {"电荷泵", "net charge-pump => hal_gpio."},
    {"冷却水", "net coolant-flood  <= hal_gpio."},
}};
static_assert(coversEveryLabel(OutputRouteTable, kOutputFunctionLabels));

// The square wave that some breakout boards need before they enable their drives; it runs
// while the machine is out of e-stop.
constexpr std::string_view kChargePumpLines = "loadrt charge_pump\r\n"
                                              "addf charge-pump base-thread\r\n"
                                              "net charge-pump <= charge-pump.out\r\n"
                                              "net estop-out => charge-pump.enable\r\n";

void HalGenerator::appendOutputRouting(const MachineConfig& config, HalBuffer& buffer) {
    // An inverted output line is the driver's business (invert= on the load line): the pin stays.
    appendRoutes<OutputRouteTable>(config.outputs, RowGroup::Output, buffer);
    if (usesFunction(config.outputs, kChargePumpLabel))
        buffer.append(kChargePumpLines);
    // Closes the section with an empty line before the input routing.
    buffer.append("\r\n");
}

} // namespace halconf
