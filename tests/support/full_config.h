// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "machine/choice_lists.h"
#include "machine/header_pin_map.h"
#include "machine/machine_config.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace halconf::test {

// The machine of the example INI: a three-axis mill, step and direction of X, Y and Z on GPIO17,
// 27, 22, 23, 24 and 25, and a home switch on each axis (GPIO5, 6, 13).
inline MachineConfig exampleMillConfig() {
    MachineConfig config;
    config.axisCount = "3";
    const char* functions[] = {"X轴脉冲", "X轴方向", "Y轴脉冲", "Y轴方向", "Z轴脉冲", "Z轴方向"};
    const char* outputs[] = {"GPIO17", "GPIO27", "GPIO22", "GPIO23", "GPIO24", "GPIO25"};
    for (std::size_t i = 0; i < std::size(outputs); ++i)
        config.outputs[i] = {functions[i], "", outputs[i], false};
    config.inputs[0] = {"X轴原点", "", "GPIO5", false};
    config.inputs[1] = {"Y轴原点", "", "GPIO6", false};
    config.inputs[2] = {"Z轴原点", "", "GPIO13", false};
    return config;
}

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

// Six axes with the switch, spindle direction, mist and digital output functions: home B and C,
// minimum and maximum limits on X and B, both limits on Y and C, home + both limits on Z and A,
// homes of X and Y beside their limits; steps of every axis and directions of X, Y and Z; spindle
// CW and CCW (CCW inverted), mist, digital outputs 0 to 3; all 28 header lines once. No two
// functions feed one joint pin.
inline MachineConfig switchesAndOutputsSixAxesConfig() {
    MachineConfig config;
    config.axisCount = "6";
    const PinRow outputs[] = {
        {"X轴脉冲", "3", "GPIO2"},    {"X轴方向", "5", "GPIO3"},          {"Y轴脉冲", "7", "GPIO4"},
        {"Y轴方向", "8", "GPIO14"},   {"Z轴脉冲", "10", "GPIO15"},        {"Z轴方向", "11", "GPIO17"},
        {"A轴脉冲", "12", "GPIO18"},  {"B轴脉冲", "13", "GPIO27"},        {"C轴脉冲", "15", "GPIO22"},
        {"主轴正转", "16", "GPIO23"}, {"主轴反转", "18", "GPIO24", true}, {"喷雾冷却", "19", "GPIO10"},
        {"数字输出0", "21", "GPIO9"}, {"数字输出1", "22", "GPIO25"},      {"数字输出2", "23", "GPIO11"},
        {"数字输出3", "24", "GPIO8"},
    };
    const PinRow inputs[] = {
        {"B轴原点", "26", "GPIO7"},      {"C轴原点", "29", "GPIO5"},
        {"X轴负限位", "31", "GPIO6"},    {"X轴正限位", "32", "GPIO12", true},
        {"Y轴限位", "33", "GPIO13"},     {"Z轴原点限位", "35", "GPIO19", true},
        {"A轴原点限位", "36", "GPIO16"}, {"B轴负限位", "37", "GPIO26"},
        {"B轴正限位", "38", "GPIO20"},   {"C轴限位", "40", "GPIO21"},
        {"X轴原点", "27", "ID_SDA"},     {"Y轴原点", "28", "ID_SCL"},
    };
    std::copy(std::begin(outputs), std::end(outputs), config.outputs.begin());
    std::copy(std::begin(inputs), std::end(inputs), config.inputs.begin());
    return config;
}

// Six axes whose limit switches are wired in series to one input, with a home switch per axis.
inline MachineConfig allLimitsSixAxesConfig() {
    MachineConfig config;
    config.axisCount = "6";
    const PinRow inputs[] = {
        {"全部限位", "29", "GPIO5", true}, {"X轴原点", "31", "GPIO6"},  {"Y轴原点", "32", "GPIO12"},
        {"Z轴原点", "33", "GPIO13"},       {"A轴原点", "35", "GPIO19"}, {"B轴原点", "36", "GPIO16"},
        {"C轴原点", "37", "GPIO26"},
    };
    config.outputs[0] = {"X轴脉冲", "11", "GPIO17"};
    std::copy(std::begin(inputs), std::end(inputs), config.inputs.begin());
    return config;
}

} // namespace halconf::test
