// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <string_view>

namespace halconf {

// The units a typed time may end in: what a user writes after the number of a period jitter, in
// English or in Chinese, and how many powers of ten of nanoseconds one unit is.
struct TimeUnit {
    std::string_view name; // letters in lower case
    int decimalDigits;     // 10^decimalDigits ns in one unit
};

inline constexpr std::array<TimeUnit, 9> kTimeUnits{{
    {"", 0},
    {"ns", 0},
    {"纳秒", 0},
    {"us", 3},
    {"\u00B5s", 3}, // micro sign
    {"\u03BCs", 3}, // Greek small letter mu
    {"微秒", 3},
    {"ms", 6},
    {"毫秒", 6},
}};

} // namespace halconf
