// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "halfile/fragments.h"
#include "halfile/gpio_pin_name.h"
#include "halfile/hal_buffer.h"
#include "machine/choice_lists.h"
#include "machine/machine_config.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace halconf {

// A routing row: the function label it answers to and the start of its net line, which
// ends in "hal_gpio." so that the row's GPIO name and the pin suffix complete it.
struct Route {
    std::string_view label;
    std::string_view fragment;
};

// True when the table answers to exactly the labels of the list, each once: the lists and
// the routing cannot drift apart.
template <std::size_t N>
constexpr bool coversEveryLabel(const std::array<Route, N>& routes,
                                const std::array<FunctionLabel, N>& labels) {
    return std::all_of(labels.begin(), labels.end(), [&](const FunctionLabel& label) {
        return std::count_if(routes.begin(), routes.end(),
                             [&](const Route& route) { return route.label == label.label; }) == 1;
    });
}

// True when every fragment ends in the pin name's "hal_gpio.", for the GPIO name and suffix to
// complete.
template <std::size_t N> constexpr bool endsInGpioPinPrefix(const std::array<Route, N>& routes) {
    return std::all_of(routes.begin(), routes.end(),
                       [](const Route& route) { return route.fragment.ends_with(kGpioPinPrefix); });
}

// The net a routing row drives or reads: the word after "net ".
constexpr std::string_view routeNetName(std::string_view fragment) {
    const std::string_view rest = fragment.substr(4);
    return rest.substr(0, rest.find(' '));
}

// The net of the table's row for `label`, or an empty text.
template <std::size_t N>
constexpr std::string_view routeNetOf(const std::array<Route, N>& routes, std::string_view label) {
    for (const Route& route : routes)
        if (route.label == label)
            return routeNetName(route.fragment);
    return {};
}

namespace detail {
template <GpioPinKind kind>
inline constexpr auto kPinSuffixLine = joinFragments<gpioPinSuffix(kind).size() + 2>(
    std::array<std::string_view, 2>{gpioPinSuffix(kind), "\r\n"});
} // namespace detail

// A pin's suffix and the line end after it, as one piece.
constexpr std::string_view pinSuffixLine(GpioPinKind kind) {
    switch (kind) {
    case GpioPinKind::In:
        return asText(detail::kPinSuffixLine<GpioPinKind::In>);
    case GpioPinKind::InNot:
        return asText(detail::kPinSuffixLine<GpioPinKind::InNot>);
    case GpioPinKind::Out:
        break;
    }
    return asText(detail::kPinSuffixLine<GpioPinKind::Out>);
}

// One net line per row whose function is a label of the table, in row order: the fragment, the
// row's GPIO name as typed and the suffix of the pin that a row of `group` names (routedPinKind).
// Any other function text writes nothing; labels compare byte for byte, untrimmed.
// The table is a template argument so that the label lengths stay compile-time constants: the
// search over a table then costs little more than its length compares.
template <const auto& table>
void appendRoutes(std::span<const PinRow> rows, RowGroup group, HalBuffer& buffer) {
    static_assert(endsInGpioPinPrefix(table));
    const std::string_view plainEnd = pinSuffixLine(routedPinKind(group, false));
    const std::string_view invertedEnd = pinSuffixLine(routedPinKind(group, true));
    for (const PinRow& row : rows) {
        const auto route =
            std::find_if(table.begin(), table.end(), [&](const Route& r) { return r.label == row.function; });
        if (route == table.end())
            continue;
        buffer.append(route->fragment);
        buffer.append(row.gpio);
        buffer.append(row.invert ? invertedEnd : plainEnd);
    }
}

// Each output row hangs hal_gpio.<name>-out (an IN pin of the driver, written to the line)
// on a signal that an earlier section drives: stepgen, spindle, iocontrol, motion's digital
// outputs (M62 to M65), or the charge pump of the output routing. Amplifier enable follows
// joint 0 alone.
inline constexpr std::array<Route, 25> OutputRouteTable{{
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
    {"主轴正转", "net spindle-cw => hal_gpio."},
    {"主轴反转", "net spindle-ccw => hal_gpio."},
    {"喷雾冷却", "net coolant-mist => hal_gpio."},
    {"数字输出0", "net dout-00 => hal_gpio."},
    {"数字输出1", "net dout-01 => hal_gpio."},
    {"数字输出2", "net dout-02 => hal_gpio."},
    {"数字输出3", "net dout-03 => hal_gpio."},
}};
static_assert(coversEveryLabel(OutputRouteTable, kOutputFunctionLabels));

// Each input makes hal_gpio.<name>-in the one writer of its net. The e-stop switch feeds
// iocontrol's enable input, the probe motion's probe input, the two digital inputs M66 P0 and
// P1; the home and limit switches feed the joints' switch inputs through the nets that the joint
// blocks join (switchNetsOfJoint); the hand-wheel rows complete the encoder, mux4 and jog
// wiring of the e-stop/tool/MPG section. "MPG-A" (phase A) already owns mpg-a, so the axis-A
// select has a net name of its own. All home has no reader here: only halui can home all joints.
inline constexpr std::array<Route, 45> InputRouteTable{{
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
    {"B轴原点", "net home-b <= hal_gpio."},
    {"C轴原点", "net home-c <= hal_gpio."},
    {"X轴负限位", "net min-x <= hal_gpio."},
    {"X轴正限位", "net max-x <= hal_gpio."},
    {"X轴限位", "net both-x <= hal_gpio."},
    {"X轴原点限位", "net both-home-x <= hal_gpio."},
    {"Y轴负限位", "net min-y <= hal_gpio."},
    {"Y轴正限位", "net max-y <= hal_gpio."},
    {"Y轴限位", "net both-y <= hal_gpio."},
    {"Y轴原点限位", "net both-home-y <= hal_gpio."},
    {"Z轴负限位", "net min-z <= hal_gpio."},
    {"Z轴正限位", "net max-z <= hal_gpio."},
    {"Z轴限位", "net both-z <= hal_gpio."},
    {"Z轴原点限位", "net both-home-z <= hal_gpio."},
    {"A轴负限位", "net min-a <= hal_gpio."},
    {"A轴正限位", "net max-a <= hal_gpio."},
    {"A轴限位", "net both-a <= hal_gpio."},
    {"A轴原点限位", "net both-home-a <= hal_gpio."},
    {"B轴负限位", "net min-b <= hal_gpio."},
    {"B轴正限位", "net max-b <= hal_gpio."},
    {"B轴限位", "net both-b <= hal_gpio."},
    {"B轴原点限位", "net both-home-b <= hal_gpio."},
    {"C轴负限位", "net min-c <= hal_gpio."},
    {"C轴正限位", "net max-c <= hal_gpio."},
    {"C轴限位", "net both-c <= hal_gpio."},
    {"C轴原点限位", "net both-home-c <= hal_gpio."},
    {"全部限位", "net all-limit <= hal_gpio."},
    {"全部原点限位", "net all-limit-home <= hal_gpio."},
}};
static_assert(coversEveryLabel(InputRouteTable, kInputFunctionLabels));

} // namespace halconf
