// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/header_pin_map.h"

#include "text/text_utils.h"

#include <cmath>

namespace halconf {

std::optional<std::string_view> lookupGpioName(double headerPin) {
    for (const HeaderPin& entry : HeaderPinMap) {
        // A NaN or infinite headerPin fails this comparison for each entry, so it ends in nullopt
        // like a power pin.
        if (std::fabs(static_cast<double>(entry.pin) - headerPin) <= 1e-7)
            return entry.gpioName;
    }
    return std::nullopt;
}

std::optional<int> headerPinOfLine(std::string_view lineName) {
    for (const HeaderPin& entry : HeaderPinMap)
        if (entry.gpioName == lineName)
            return entry.pin;
    return std::nullopt;
}

std::optional<std::string_view> gpioNameForPinText(std::string_view headerPinText) {
    // Truncation comes before the lookup, so a parsed 11.9 counts as pin 11 and gives GPIO17.
    return lookupGpioName(std::trunc(textToNumber(headerPinText)));
}

bool applyHeaderPin(PinRow& row, const HeaderPinChange& change) {
    // Leaving a pin field without typing in it finishes the text it already held: no change.
    const bool typedTheSamePin = change.entry == PinEntry::Typed && row.headerPin == change.pinBefore;
    const std::optional<std::string_view> line = gpioNameForPinText(row.headerPin);
    if (!line || typedTheSamePin)
        return false;
    // With pin 11 before and an untyped GPIO17, typing 12 writes GPIO18; an untyped GPIO5 would
    // stay, as it is not pin 11's line. A pinBefore that names no line gives nullopt, which equals
    // no text, so a filled field is kept.
    const bool overwrite = change.entry == PinEntry::Picked || row.gpio.empty() ||
                           (!change.gpioTyped && gpioNameForPinText(change.pinBefore) == row.gpio);
    if (overwrite)
        row.gpio.assign(*line);
    return overwrite;
}

} // namespace halconf
