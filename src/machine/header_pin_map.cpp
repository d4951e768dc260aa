// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/header_pin_map.h"

#include "machine/text_utils.h"

#include <cmath>

namespace halconf {

std::optional<std::string_view> lookupGpioName(double headerPin) {
    for (const HeaderPin& entry : HeaderPinMap) {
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
    return lookupGpioName(std::trunc(textToNumber(headerPinText)));
}

void applyHeaderPin(MachineConfig& config, RowGroup group, int rowNumber) {
    const bool outputs = group == RowGroup::Output;
    const int rowCount = static_cast<int>(outputs ? kOutputRowCount : kInputRowCount);
    if (rowNumber < 1 || rowNumber > rowCount)
        return;
    PinRow& row = outputs ? config.outputs[rowNumber - 1] : config.inputs[rowNumber - 1];
    if (const auto name = gpioNameForPinText(row.headerPin))
        row.gpio.assign(*name);
}

} // namespace halconf
