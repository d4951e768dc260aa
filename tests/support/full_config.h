// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "machine/choice_lists.h"
#include "machine/header_pin_map.h"
#include "machine/machine_config.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace halconf::test {

// The largest form: six axes, every output row on its own label and line, every input row on
// one of the first 16 input labels; rows 1 to 10 take the last ten header lines, rows 11 to 16
// the first six again.
inline MachineConfig everyRowSetConfig() {
    MachineConfig config;
    config.axisCount = "6";
    for (std::size_t r = 0; r < kOutputRowCount; ++r)
        config.outputs[r] = {std::string(kOutputFunctionLabels[r].label), "",
                             std::string(HeaderPinMap[r].gpioName)};
    for (std::size_t r = 0; r < kInputRowCount; ++r)
        config.inputs[r] = {std::string(kInputFunctionLabels[r].label), "",
                            std::string(HeaderPinMap[(kOutputRowCount + r) % HeaderPinMap.size()].gpioName)};
    return config;
}

// Four axes with every function whose use changes more than its own line (e-stop switch,
// probe, digital inputs, home A, hand wheel, charge pump, step outputs), some rows inverted,
// all 28 header lines used once.
inline MachineConfig everyFunctionFourAxesConfig() {
    MachineConfig config;
    config.axisCount = "4";
    const PinRow outputs[] = {
        {"急停输出", "3", "GPIO2", true},    {"X轴脉冲", "5", "GPIO3", false},
        {"X轴方向", "7", "GPIO4", true},     {"Y轴脉冲", "8", "GPIO14", false},
        {"Y轴方向", "10", "GPIO15", false},  {"Z轴脉冲", "11", "GPIO17", false},
        {"Z轴方向", "12", "GPIO18", false},  {"A轴脉冲", "13", "GPIO27", false},
        {"A轴方向", "15", "GPIO22", false},  {"主轴启动", "16", "GPIO23", false},
        {"主轴PWM", "18", "GPIO24", false},  {"冷却水", "19", "GPIO10", false},
        {"驱动器使能", "21", "GPIO9", true}, {"电荷泵", "22", "GPIO25", false},
    };
    const PinRow inputs[] = {
        {"急停信号", "23", "GPIO11", true}, {"自动运行", "24", "GPIO8", false},
        {"对刀信号", "26", "GPIO7", true},  {"X轴原点", "27", "ID_SDA", false},
        {"Y轴原点", "28", "ID_SCL", false}, {"Z轴原点", "29", "GPIO5", false},
        {"A轴原点", "31", "GPIO6", false},  {"暂停", "32", "GPIO12", false},
        {"MPG-A", "33", "GPIO13", false},   {"MPG-B", "35", "GPIO19", false},
        {"MPG-X轴", "36", "GPIO16", false}, {"MPG-A轴", "37", "GPIO26", false},
        {"MPG-10X", "38", "GPIO20", false}, {"MPG-100X", "40", "GPIO21", false},
    };
    std::copy(std::begin(outputs), std::end(outputs), config.outputs.begin());
    std::copy(std::begin(inputs), std::end(inputs), config.inputs.begin());
    return config;
}

} // namespace halconf::test
