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

// The servo thread's period that the INI beside the file keeps (SERVO_PERIOD = 1000000). LinuxCNC
// runs the base thread beneath it: a BASE_PERIOD that is not shorter stops it from starting.
inline constexpr std::uint64_t kServoPeriodNs = 1'000'000;

struct BasePeriod {
    std::uint64_t basePeriodNs;
    std::uint64_t stepsPerSecond; // whole steps, rounded down
};

// For any jitter up to 10^18 ns; only one up to kLongestJitterNs gives a base period that runs.
constexpr BasePeriod basePeriodForJitter(std::uint64_t jitterNs) {
    const std::uint64_t tenth = (jitterNs + 9) / 10;
    const std::uint64_t margin = tenth > kLeastMarginNs ? tenth : kLeastMarginNs;
    const std::uint64_t needed = jitterNs + kStepLengthNs + kStepSpaceNs + margin;
    const std::uint64_t period = (needed + kBasePeriodStepNs - 1) / kBasePeriodStepNs * kBasePeriodStepNs;
    return {period, 1'000'000'000 / period};
}

namespace detail {
// The base period grows with the jitter: the longest jitter below the servo period is found by
// halving the range of jitters.
constexpr std::uint64_t longestJitterBelowServoPeriod() {
    std::uint64_t fits = 0;                 // its base period is below the servo period
    std::uint64_t tooLong = kServoPeriodNs; // its base period is not
    while (tooLong - fits > 1) {
        const std::uint64_t middle = fits + (tooLong - fits) / 2;
        (basePeriodForJitter(middle).basePeriodNs < kServoPeriodNs ? fits : tooLong) = middle;
    }
    return fits;
}
} // namespace detail

// The longest jitter that software stepping takes on this machine (895,454 ns: a base period
// of 995,000 ns). A longer one leaves no base period below the servo period.
inline constexpr std::uint64_t kLongestJitterNs = detail::longestJitterBelowServoPeriod();

// A jitter as latency-test reports it, in whole nanoseconds (a fraction rounds up): a number in
// decimal with an optional fraction ("12000", "12.5"), then optionally blanks and a unit of
// machine/time_units.h: "ns" for nanoseconds, "us", "µs" (micro sign) or "μs" (Greek mu) for
// microseconds, "ms" for milliseconds, or the Chinese word of each, in any letter case. Full-width digits and
// point count as their ASCII forms, and blanks (spaces, tabs, the ideographic space) at both ends are
// ignored. Anything else, a sign, an exponent, a thousands separator or another unit, gives nothing. A number
// of more than twelve digits before its point reads as the largest number: a time, and far too long.
std::optional<std::uint64_t> readJitterNanoseconds(std::string_view text);

// Whether the text holds nothing but those blanks: no jitter was typed.
bool holdsNoJitter(std::string_view text);

} // namespace halconf
