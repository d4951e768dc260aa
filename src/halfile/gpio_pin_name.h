// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "machine/machine_config.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace halconf {

// The pins hal_gpio makes for one line: an input line gives hal_gpio.<name>-in and its inverse
// hal_gpio.<name>-in-not (both OUT pins, read from the line), an output line hal_gpio.<name>-out
// (an IN pin, written to the line).
enum class GpioPinKind { In, InNot, Out };

struct GpioPinSuffix {
    GpioPinKind kind;
    std::string_view suffix;
};

inline constexpr std::string_view kGpioPinPrefix = "hal_gpio.";

// Longest suffix first, so that a pin name is matched against "-in-not" before "-in".
inline constexpr std::array<GpioPinSuffix, 3> kGpioPinSuffixes{{
    {GpioPinKind::InNot, "-in-not"},
    {GpioPinKind::In, "-in"},
    {GpioPinKind::Out, "-out"},
}};

constexpr std::string_view gpioPinSuffix(GpioPinKind kind) {
    for (const GpioPinSuffix& entry : kGpioPinSuffixes)
        if (entry.kind == kind)
            return entry.suffix;
    return {};
}

// The pin a routed row's net names. An output row always drives -out: an inverted output line is
// the driver's business (invert= on the load line). An inverted input row reads -in-not, so that
// a normally-closed switch reads true when it opens.
constexpr GpioPinKind routedPinKind(RowGroup group, bool invert) {
    if (group == RowGroup::Output)
        return GpioPinKind::Out;
    return invert ? GpioPinKind::InNot : GpioPinKind::In;
}

// hal_gpio.<gpio><suffix>, with the GPIO text exactly as written.
inline std::string gpioPinName(std::string_view gpio, GpioPinKind kind) {
    std::string name;
    const std::string_view suffix = gpioPinSuffix(kind);
    name.reserve(kGpioPinPrefix.size() + gpio.size() + suffix.size());
    name.append(kGpioPinPrefix).append(gpio).append(suffix);
    return name;
}

struct GpioPin {
    std::string_view gpio;
    GpioPinKind kind;
};

// The other way round: the line name and kind of a hal_gpio pin name, or nothing for a name that
// is no hal_gpio line pin. The line name may be empty ("hal_gpio.-in"), as a row without a GPIO
// writes it.
constexpr std::optional<GpioPin> gpioPinOf(std::string_view pinName) {
    if (!pinName.starts_with(kGpioPinPrefix))
        return std::nullopt;
    pinName.remove_prefix(kGpioPinPrefix.size());
    for (const GpioPinSuffix& entry : kGpioPinSuffixes)
        if (pinName.ends_with(entry.suffix))
            return GpioPin{pinName.substr(0, pinName.size() - entry.suffix.size()), entry.kind};
    return std::nullopt;
}

} // namespace halconf
