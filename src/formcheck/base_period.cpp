// SPDX-License-Identifier: GPL-2.0-or-later
#include "formcheck/base_period.h"

#include "machine/time_units.h"
#include "text/text_utils.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

namespace halconf {

namespace {

// More digits before the point than any time below 10^18 ns has in the largest unit.
constexpr std::size_t kMostWholeDigits = 12;

std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

} // namespace

std::optional<std::uint64_t> readJitterNanoseconds(std::string_view text) {
    text = trimBlanksAndTabs(text);
    std::string whole;
    std::string fraction;
    bool point = false;
    std::size_t at = 0;
    while (at < text.size()) {
        // A sign is no part of a jitter: it ends the number, and the unit that follows is unknown.
        const auto [c, length] = numberCharAt(text, at);
        if (length == 0 || c == '+' || c == '-')
            break;
        at += length;
        if (c == '.') {
            if (point)
                return std::nullopt;
            point = true;
        } else {
            (point ? fraction : whole).push_back(c);
        }
    }
    // Digits on both sides of a point: "12." and ".5" are typing slips, not readings.
    if (whole.empty() || (point && fraction.empty()))
        return std::nullopt;
    while (const std::size_t n = blankOrTabAt(text, at))
        at += n;
    const std::string unit = lowerAscii(text.substr(at));
    const auto known =
        std::find_if(kTimeUnits.begin(), kTimeUnits.end(), [&](const TimeUnit& u) { return u.name == unit; });
    if (known == kTimeUnits.end())
        return std::nullopt;

    // Whole nanoseconds, exactly: the whole part, then as many fraction digits as the unit has
    // nanosecond digits, and one more nanosecond for any fraction of one left over.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    if (whole.size() > kMostWholeDigits)
        return std::numeric_limits<std::uint64_t>::max();
    const auto digits = static_cast<std::size_t>(known->decimalDigits);
    std::uint64_t ns = std::stoull(whole);
    for (std::size_t i = 0; i < digits; ++i)
        ns = ns * 10 + static_cast<std::uint64_t>(i < fraction.size() ? fraction[i] - '0' : 0);
    if (fraction.size() > digits && fraction.find_first_not_of('0', digits) != std::string::npos)
        ++ns;
    return ns;
}

bool holdsNoJitter(std::string_view text) {
    return trimBlanksAndTabs(text).empty();
}

} // namespace halconf
