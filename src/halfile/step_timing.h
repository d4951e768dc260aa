// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The step pulse the file makes: hal_gpio.reset ends each step pulse hal_gpio.reset_ns after
// hal_gpio.write set it. The base period check counts the same length.

#include <cstdint>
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

} // namespace halconf
