// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "halfile/step_timing.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace halconf {

// The base period that a measured jitter needs. The file makes at most one step pulse per base
// period: hal_gpio.reset ends each pulse hal_gpio.reset_ns after hal_gpio.write set it, and the
// drive needs a low time before the next one. So the base period holds the worst jitter, the
// pulse, the low time and a margin:
//
//     base period = jitter + step length + step space + margin, rounded up to a whole 5,000 ns
//     margin      = 10 % of the jitter, at least 2,000 ns
//     top rate    = 1 / base period
// kStepLengthNs (halfile/step_timing.h) is the file's hal_gpio.reset_ns.
inline constexpr std::uint64_t kStepSpaceNs = 5000; // a common drive's minimum low time
inline constexpr std::uint64_t kLeastMarginNs = 2000;
inline constexpr std::uint64_t kBasePeriodStepNs = 5000;

// The longest jitter read: the servo thread runs every millisecond, and a base thread that needs
// more than that cannot run beneath it; a latency test that sees so much measured no real-time
// kernel.
inline constexpr std::uint64_t kLongestJitterNs = 1'000'000;

struct BasePeriod {
    std::uint64_t basePeriodNs;
    std::uint64_t stepsPerSecond; // whole steps, rounded down
};

// A jitter as latency-test reports it, in whole nanoseconds (a fraction rounds up): a number in
// decimal with an optional fraction ("12000", "12.5"), then optionally blanks and a unit, "ns" or
// "纳秒" for nanoseconds, "us", "µs" (micro sign), "μs" (Greek mu) or "微秒" for microseconds, in
// any letter case. Full-width digits and point count as their ASCII forms, and blanks (spaces,
// tabs, the ideographic space) at both ends are ignored. Anything else, a sign, an exponent, a
// thousands separator, another unit or more than kLongestJitterNs among them, gives nothing.
std::optional<std::uint64_t> readJitterNanoseconds(std::string_view text);

// Whether the text holds nothing but those blanks: no jitter was typed.
bool holdsNoJitter(std::string_view text);

BasePeriod basePeriodForJitter(std::uint64_t jitterNs);

} // namespace halconf
