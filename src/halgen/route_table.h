// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "config/choice_lists.h"
#include "config/machine_config.h"
#include "halgen/fragments.h"
#include "halgen/gpio_pin_name.h"
#include "halgen/hal_buffer.h"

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

} // namespace halconf
