// SPDX-License-Identifier: GPL-2.0-or-later
#include "halgen/hal_generator.h"
#include "halgen/route_table.h"

namespace halconf {

// Each input makes hal_gpio.<name>-in the one writer of its net. The e-stop switch feeds
// iocontrol's enable input, the probe motion's probe input, the two digital inputs M66 P0 and
// P1, the home switches joints 0 to 3; the hand-wheel rows complete the encoder, mux4 and jog
// wiring of the e-stop/tool/MPG section. "MPG-A" (phase A) already owns mpg-a, so the axis-A
// select has a net name of its own. All home has no reader here: only halui can home all joints.
constexpr std::array<Route, 17> InputRouteTable{{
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

void HalGenerator::appendInputRouting(const MachineConfig& config, HalBuffer& buffer) {
    // An inverted input row reads the driver's inverted pin: a normally-closed switch then
    // reads true when it opens.
    appendRoutes<InputRouteTable>(config.inputs, RowGroup::Input, buffer);
}

} // namespace halconf
