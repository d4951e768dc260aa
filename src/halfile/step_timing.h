// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The step pulse the file makes: hal_gpio.reset ends each step pulse hal_gpio.reset_ns after
// hal_gpio.write set it. The base period check counts the same length.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace halconf {

inline constexpr std::uint64_t kStepLengthNs = 5000;

// kStepLengthNs as the file's setp writes it.
inline constexpr std::string_view kStepLengthNsText = "5000";

namespace detail {
constexpr std::uint64_t decimalValue(std::string_view digits) {
    std::uint64_t value = 0;
    for (const char c : digits)
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    return value;
}
} // namespace detail
static_assert(detail::decimalValue(kStepLengthNsText) == kStepLengthNs);

// The share of the top step rate a joint may need and still leave room for a little more jitter.
inline constexpr double kUsableShareOfTopRate = 0.95;

// The top step rate of one stepgen channel, in steps per second, at a base period in ns: stepgen's
// update_freq rounds steplen (at least 1 ns) and stepspace up to whole base periods, and makes at
// most one step in steplen + stepspace. Without hal_gpio.reset in the base thread the line needs a
// low base period between two pulses. A timing the file does not set is stepgen's default, 1 ns.
inline double topStepRate(double basePeriodNs, std::optional<double> steplenNs,
                          std::optional<double> stepspaceNs, bool resetInBaseThread) {
    const auto periodsOf = [&](std::optional<double> ns) {
        return std::ceil(std::max(ns.value_or(1.0), 0.0) / basePeriodNs);
    };
    const double length = std::max(periodsOf(steplenNs), 1.0);
    double space = periodsOf(stepspaceNs);
    if (!resetInBaseThread)
        space = std::max(space, 1.0);
    return 1e9 / ((length + space) * basePeriodNs);
}

} // namespace halconf
