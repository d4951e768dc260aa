// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "config/machine_config.h"

#include <array>
#include <optional>
#include <string_view>

namespace halconf {

struct HeaderPin {
    int pin;
    std::string_view gpioName;
};

// Raspberry Pi 40-pin header: the 28 pins that carry a GPIO line, with the BCM line name
// (which is also the line's name on the Pi 5's RP1 chip). Power and ground pins have no entry.
inline constexpr std::array<HeaderPin, 28> HeaderPinMap{{
    {3, "GPIO2"},   {5, "GPIO3"},   {7, "GPIO4"},   {8, "GPIO14"},  {10, "GPIO15"}, {11, "GPIO17"},
    {12, "GPIO18"}, {13, "GPIO27"}, {15, "GPIO22"}, {16, "GPIO23"}, {18, "GPIO24"}, {19, "GPIO10"},
    {21, "GPIO9"},  {22, "GPIO25"}, {23, "GPIO11"}, {24, "GPIO8"},  {26, "GPIO7"},  {27, "GPIO0"},
    {28, "GPIO1"},  {29, "GPIO5"},  {31, "GPIO6"},  {32, "GPIO12"}, {33, "GPIO13"}, {35, "GPIO19"},
    {36, "GPIO16"}, {37, "GPIO26"}, {38, "GPIO20"}, {40, "GPIO21"},
}};

// The GPIO name of a header pin, or nothing for a power pin or a number off the header.
// The pin comes as a whole number held in a double, so that any text's value fits.
std::optional<std::string_view> lookupGpioName(double headerPin);

// What a pick of `headerPinText` in a pin list writes into the row's GPIO field, or
// nothing when the text names no GPIO pin (the field then keeps what it holds).
std::optional<std::string_view> gpioNameForPinText(std::string_view headerPinText);

// A pick in the pin list of one row (number from 1): rewrites that row's `gpio` only.
void applyHeaderPin(MachineConfig& config, RowGroup group, int rowNumber);

} // namespace halconf
