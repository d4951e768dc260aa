#pragma once

#include "config/choice_lists.h"

#include <algorithm>
#include <array>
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

} // namespace halconf
