// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "halfile/fragments.h"
#include "halfile/gpio_pin_name.h"
#include "halfile/hal_buffer.h"
#include "machine/function_table.h"
#include "machine/machine_config.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace halconf {

// A routing row: the function it answers to, its label, and the start of its net line, which
// ends in "hal_gpio." so that the row's GPIO name and the pin suffix complete it.
struct Route {
    FunctionId id;
    std::string_view label;
    std::string_view fragment;
};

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

// The net of a function's routing row; empty for None.
constexpr std::string_view routeNetOf(FunctionId id) {
    return id == FunctionId::None ? std::string_view{} : functionRow(id).signal;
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

// One net line per row that names a function, in row order: the function's fragment, the row's
// GPIO name as typed and the suffix of the pin that a row of `group` names (routedPinKind). A row
// of no function writes nothing.
inline void appendRoutes(std::span<const PinRow> rows, std::span<const FunctionId> functions, RowGroup group,
                         HalBuffer& buffer) {
    const std::string_view plainEnd = pinSuffixLine(routedPinKind(group, false));
    const std::string_view invertedEnd = pinSuffixLine(routedPinKind(group, true));
    for (std::size_t i = 0; i < rows.size() && i < functions.size(); ++i) {
        if (functions[i] == FunctionId::None)
            continue;
        buffer.append(functionRow(functions[i]).fragment);
        buffer.append(rows[i].gpio);
        buffer.append(rows[i].invert ? invertedEnd : plainEnd);
    }
}

// The routing rows of each group, in the function table's order: what the reader matches a net
// line against.
inline constexpr auto OutputRouteTable =
    functionsWhere([](const MachineFunction& f) { return f.group == RowGroup::Output; },
                   [](const MachineFunction& f) { return Route{f.id, f.label, f.fragment}; });
inline constexpr auto InputRouteTable =
    functionsWhere([](const MachineFunction& f) { return f.group == RowGroup::Input; },
                   [](const MachineFunction& f) { return Route{f.id, f.label, f.fragment}; });
static_assert(endsInGpioPinPrefix(OutputRouteTable) && endsInGpioPinPrefix(InputRouteTable));
static_assert(std::all_of(kFunctionTable.begin(), kFunctionTable.end(),
                          [](const MachineFunction& f) { return routeNetName(f.fragment) == f.signal; }));

} // namespace halconf
