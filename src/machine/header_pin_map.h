// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "machine/machine_config.h"
#include "machine/pi5_line_names.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace halconf {

// The Pi 5's line names (RP1 chip), in line order; the first RP1_HEADER_LINE_COUNT are the
// 40-pin header's lines 0 to 27.
inline constexpr std::array<std::string_view, RP1_LINE_COUNT> Rp1LineNames{{RP1_LINE_NAMES}};
inline constexpr std::span<const std::string_view, RP1_HEADER_LINE_COUNT> HeaderLineNames{
    Rp1LineNames.data(), RP1_HEADER_LINE_COUNT};

struct HeaderPin {
    int pin;
    std::string_view gpioName;
};

namespace detail {
constexpr HeaderPin onLine(int pin, int line) {
    return {pin, HeaderLineNames[static_cast<std::size_t>(line)]};
}
} // namespace detail

// Raspberry Pi 40-pin header: the 28 pins that carry a GPIO line, each with the name of its
// line (BCM numbering) on the Pi 5's RP1 chip. Power and ground pins have no entry.
inline constexpr std::array<HeaderPin, 28> HeaderPinMap{{
    detail::onLine(3, 2),   detail::onLine(5, 3),   detail::onLine(7, 4),   detail::onLine(8, 14),
    detail::onLine(10, 15), detail::onLine(11, 17), detail::onLine(12, 18), detail::onLine(13, 27),
    detail::onLine(15, 22), detail::onLine(16, 23), detail::onLine(18, 24), detail::onLine(19, 10),
    detail::onLine(21, 9),  detail::onLine(22, 25), detail::onLine(23, 11), detail::onLine(24, 8),
    detail::onLine(26, 7),  detail::onLine(27, 0),  detail::onLine(28, 1),  detail::onLine(29, 5),
    detail::onLine(31, 6),  detail::onLine(32, 12), detail::onLine(33, 13), detail::onLine(35, 19),
    detail::onLine(36, 16), detail::onLine(37, 26), detail::onLine(38, 20), detail::onLine(40, 21),
}};
static_assert(HeaderPinMap[17].gpioName == "ID_SDA" && HeaderPinMap[18].gpioName == "ID_SCL");

// The header's other 12 pins: power and ground, which carry no line.
struct PowerPin {
    int pin;
    std::string_view supply;          // in English, as the findings name it
    std::string_view supplyInChinese; // the same in Chinese
};

inline constexpr std::array<PowerPin, 12> HeaderPowerPins{{
    {1, "3.3 V", "3.3 V"},
    {2, "5 V", "5 V"},
    {4, "5 V", "5 V"},
    {6, "ground", "地"},
    {9, "ground", "地"},
    {14, "ground", "地"},
    {17, "3.3 V", "3.3 V"},
    {20, "ground", "地"},
    {25, "ground", "地"},
    {30, "ground", "地"},
    {34, "ground", "地"},
    {39, "ground", "地"},
}};

namespace detail {
constexpr bool everyPinOnceOnTheHeader() {
    for (int pin = 1; pin <= 40; ++pin) {
        int found = 0;
        for (const HeaderPin& entry : HeaderPinMap)
            found += entry.pin == pin;
        for (const PowerPin& entry : HeaderPowerPins)
            found += entry.pin == pin;
        if (found != 1)
            return false;
    }
    return true;
}
} // namespace detail
static_assert(detail::everyPinOnceOnTheHeader(), "pins 1 to 40 are each a GPIO line or a power pin");

namespace detail {
template <typename Entry, std::size_t N> constexpr bool ascendingPins(const std::array<Entry, N>& table) {
    for (std::size_t i = 1; i < N; ++i)
        if (table[i - 1].pin >= table[i].pin)
            return false;
    return true;
}
static_assert(ascendingPins(HeaderPinMap) && ascendingPins(HeaderPowerPins), "each table goes up the header");

// A header pin's number as the pin lists show it: one or two digits.
struct PinNumberText {
    std::array<char, 2> digits{};
    std::size_t length = 0;
};

constexpr std::array<PinNumberText, HeaderPinMap.size()> pinNumberTexts() {
    std::array<PinNumberText, HeaderPinMap.size()> texts{};
    for (std::size_t i = 0; i < HeaderPinMap.size(); ++i) {
        const int pin = HeaderPinMap[i].pin;
        PinNumberText& text = texts[i];
        if (pin >= 10)
            text.digits[text.length++] = static_cast<char>('0' + pin / 10);
        text.digits[text.length++] = static_cast<char>('0' + pin % 10);
    }
    return texts;
}
inline constexpr std::array<PinNumberText, HeaderPinMap.size()> kPinNumberTexts = pinNumberTexts();

constexpr std::array<std::string_view, HeaderPinMap.size()> pinChoices() {
    std::array<std::string_view, HeaderPinMap.size()> choices{};
    for (std::size_t i = 0; i < choices.size(); ++i)
        choices[i] = std::string_view(kPinNumberTexts[i].digits.data(), kPinNumberTexts[i].length);
    return choices;
}
} // namespace detail

// The entries of every row's header pin list: the keys of HeaderPinMap as texts, ascending.
inline constexpr std::array<std::string_view, HeaderPinMap.size()> HeaderPinChoice = detail::pinChoices();

// The header pin that carries a line of the header, or nothing for any other name.
std::optional<int> headerPinOfLine(std::string_view lineName);

// The GPIO name of a header pin, or nothing for a power pin or a number off the header.
// The pin comes as a whole number held in a double, so that any text's value fits.
std::optional<std::string_view> lookupGpioName(double headerPin);

// What a pick of `headerPinText` in a pin list writes into the row's GPIO field, or
// nothing when the text names no GPIO pin (the field then keeps what it holds).
std::optional<std::string_view> gpioNameForPinText(std::string_view headerPinText);

// How a row's header pin came to hold its text.
enum class PinEntry {
    Picked, // chosen from the pin list
    Typed,  // typed, and finished with Tab, Enter or leaving the field
};

// A change of a row's header pin to the text that `PinRow::headerPin` now holds.
struct HeaderPinChange {
    PinEntry entry;
    std::string_view pinBefore; // the header pin that the row held before the change
    bool gpioTyped;             // whether the user typed the row's GPIO text
};

// Fills in the row's `gpio` with the line of its header pin, and touches nothing else of it. A
// pick writes the line whatever the field holds. A typed pin writes it only where no GPIO of the
// user's own would be lost: into an empty field, or over the line of the pin before that the
// user did not type. A typed text that is the pin before, and a text that names no GPIO pin,
// leave the field as it is. Returns whether it wrote the field.
bool applyHeaderPin(PinRow& row, const HeaderPinChange& change);

} // namespace halconf
