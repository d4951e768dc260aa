// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "config/choice_lists.h"
#include "halgen/route_table.h"

#include <array>

namespace halconf {

// Each output row hangs hal_gpio.<name>-out (an IN pin of the driver, written to the line)
// on a signal that an earlier section drives: stepgen, spindle, iocontrol, or the charge pump
// of the output routing. Amplifier enable follows joint 0 alone.
inline constexpr std::array<Route, 18> OutputRouteTable{{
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

// Each input makes hal_gpio.<name>-in the one writer of its net. The e-stop switch feeds
// iocontrol's enable input, the probe motion's probe input, the two digital inputs M66 P0 and
// P1, the home switches joints 0 to 3; the hand-wheel rows complete the encoder, mux4 and jog
// wiring of the e-stop/tool/MPG section. "MPG-A" (phase A) already owns mpg-a, so the axis-A
// select has a net name of its own. All home has no reader here: only halui can home all joints.
inline constexpr std::array<Route, 17> InputRouteTable{{
    {"急停信号", "net estop-ext       <= hal_gpio."},
    {"自动运行", "net din-00 motion.digital-in-00 <= hal_gpio."},
    {"对刀信号", "net probe-in motion.probe-input <= hal_gpio."},
    {"X轴原点", "net home-x <= hal_gpio."},
    {"Y轴原点", "net home-y <= hal_gpio."},
    {"Z轴原点", "net home-z <= hal_gpio."},
    {"A轴原点", "net home-a <= hal_gpio."},
    {"全部回零", "net all-home        <= hal_gpio."},
    {"暂停", "net din-01 motion.digital-in-01 <= hal_gpio."},
    {"MPG-A", "net mpg-a encoder.0.phase-A <= hal_gpio."},
    {"MPG-B", "net mpg-b encoder.0.phase-B <= hal_gpio."},
    {"MPG-X轴", "net mpg-x axis.x.jog-enable <= hal_gpio."},
    {"MPG-Y轴", "net mpg-y axis.y.jog-enable <= hal_gpio."},
    {"MPG-Z轴", "net mpg-z axis.z.jog-enable <= hal_gpio."},
    {"MPG-A轴", "net mpg-axis-a axis.a.jog-enable <= hal_gpio."},
    {"MPG-10X", "net scale1 mux4.0.sel0 <= hal_gpio."},
    {"MPG-100X", "net scale2 mux4.0.sel1 <= hal_gpio."},
}};
static_assert(coversEveryLabel(InputRouteTable, kInputFunctionLabels));

} // namespace halconf
