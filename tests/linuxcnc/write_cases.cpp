// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the configurations that the LinuxCNC check loads: their names, in order, in cases.txt,
// and for each one a directory with the generated HAL file (config.hal, byte for byte as the
// generator made it, CR LF included) and expect.txt, which tells the driver what LinuxCNC
// must make of it.
//
// expect.txt, one record per line, fields separated by one blank:
//   axes N                      the axis count; the driver writes a matching INI
//   outcome load                halcmd must accept the file
//   outcome refuse TEXT...      halcmd must fail, and its output must contain TEXT
//   gpio-in NAME...             the hal_gpio input lines the load must open (maybe none)
//   gpio-out NAME...            the hal_gpio output lines the load must open (maybe none)
//   net NAME WRITER READER...   the signal that WRITER or the first READER is linked to must
//                               be called NAME ("?" when any name will do), have WRITER as
//                               its writer ("-" for none) and exactly these readers
//
// The expected nets come from this file's own tables, written from the HAL wiring that each
// function label stands for, not from the generator's route tables, so that a wrong route
// shows up as a wrong net in LinuxCNC.

#include "generated_file.h"
#include "machine/choice_lists.h"
#include "machine/header_pin_map.h"
#include "machine/machine_config.h"
#include "support/check_forms.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using halconf::kInputFunctionLabels;
using halconf::kOutputFunctionLabels;

namespace {

// What an output label's net holds besides the GPIO pin. The writer is a fixed pin ("-" for
// none) or, for step and direction, an output of one stepgen channel; the nets of an axis the
// machine lacks have no writer, since no stepgen channel feeds them. The e-stop loop's readers
// depend on the form (estopOutReaders).
struct OutputWiring {
    std::string_view label;
    std::string_view net;
    std::string_view writer;
    int stepgenChannel = -1;
    std::string_view otherReader = "";
};

constexpr std::array<OutputWiring, 25> OutputWiringTable{{
    {"急停输出", "estop-out", "iocontrol.0.user-enable-out"},
    {"X轴脉冲", "xstep", "step", 0},
    {"X轴方向", "xdir", "dir", 0},
    {"Y轴脉冲", "ystep", "step", 1},
    {"Y轴方向", "ydir", "dir", 1},
    {"Z轴脉冲", "zstep", "step", 2},
    {"Z轴方向", "zdir", "dir", 2},
    {"A轴脉冲", "astep", "step", 3},
    {"A轴方向", "adir", "dir", 3},
    {"B轴脉冲", "bstep", "step", 4},
    {"B轴方向", "bdir", "dir", 4},
    {"C轴脉冲", "cstep", "step", 5},
    {"C轴方向", "cdir", "dir", 5},
    {"主轴启动", "spindle-on", "spindle.0.on", -1, "pwmgen.0.enable"},
    {"主轴PWM", "spindle-pwm", "pwmgen.0.pwm"},
    {"冷却水", "coolant-flood", "iocontrol.0.coolant-flood"},
    {"驱动器使能", "xenable", "joint.0.amp-enable-out", -1, "stepgen.0.enable"},
    {"电荷泵", "charge-pump", "charge-pump.out"},
    {"主轴正转", "spindle-cw", "spindle.0.forward"},
    {"主轴反转", "spindle-ccw", "spindle.0.reverse"},
    {"喷雾冷却", "coolant-mist", "iocontrol.0.coolant-mist"},
    {"数字输出0", "dout-00", "motion.digital-out-00"},
    {"数字输出1", "dout-01", "motion.digital-out-01"},
    {"数字输出2", "dout-02", "motion.digital-out-02"},
    {"数字输出3", "dout-03", "motion.digital-out-03"},
}};

std::string writerPin(const OutputWiring& wiring, int axes) {
    if (wiring.stepgenChannel < 0)
        return std::string(wiring.writer);
    if (wiring.stepgenChannel >= axes)
        return "-";
    return "stepgen." + std::to_string(wiring.stepgenChannel) + "." + std::string(wiring.writer);
}

// An input's GPIO pin is the one writer of its net; these are the net's readers. The home
// switches of joints the machine lacks have none. The axis-A select may have any net name
// of its own, so "?" stands for it.
struct InputWiring {
    std::string_view label;
    std::string_view net;
    std::string_view reader = ""; // empty: no reader
    int readerNeedsAxes = 0;      // the reader exists from this axis count on
};

constexpr std::array<InputWiring, 19> InputWiringTable{{
    {"急停信号", "estop-ext", "iocontrol.0.emc-enable-in"},
    {"自动运行", "din-00", "motion.digital-in-00"},
    {"对刀信号", "probe-in", "motion.probe-input"},
    {"X轴原点", "home-x", "joint.0.home-sw-in"},
    {"Y轴原点", "home-y", "joint.1.home-sw-in"},
    {"Z轴原点", "home-z", "joint.2.home-sw-in", 3},
    {"A轴原点", "home-a", "joint.3.home-sw-in", 4},
    {"全部回零", "all-home"},
    {"暂停", "din-01", "motion.digital-in-01"},
    {"MPG-A", "mpg-a", "encoder.0.phase-A"},
    {"MPG-B", "mpg-b", "encoder.0.phase-B"},
    {"MPG-X轴", "mpg-x", "axis.x.jog-enable"},
    {"MPG-Y轴", "mpg-y", "axis.y.jog-enable"},
    {"MPG-Z轴", "mpg-z", "axis.z.jog-enable"},
    {"MPG-A轴", "?", "axis.a.jog-enable"},
    {"MPG-10X", "scale1", "mux4.0.sel0"},
    {"MPG-100X", "scale2", "mux4.0.sel1"},
    {"B轴原点", "home-b", "joint.4.home-sw-in", 5},
    {"C轴原点", "home-c", "joint.5.home-sw-in", 6},
}};

// The limit switches of one axis, and the switches of all joints: the net and the pins of each
// joint it feeds ("neg-lim-sw-in" of joint.N), on the joints the axis count has.
struct SwitchWiring {
    std::string_view suffix; // after the axis letter: "轴负限位"
    std::string_view net;    // the net's name before the axis letter: "min-"
    std::vector<std::string_view> pins;
};

const std::array<SwitchWiring, 4>& axisSwitchWiring() {
    static const std::array<SwitchWiring, 4> table{{
        {"轴负限位", "min-", {"neg-lim-sw-in"}},
        {"轴正限位", "max-", {"pos-lim-sw-in"}},
        {"轴限位", "both-", {"neg-lim-sw-in", "pos-lim-sw-in"}},
        {"轴原点限位", "both-home-", {"home-sw-in", "neg-lim-sw-in", "pos-lim-sw-in"}},
    }};
    return table;
}

const std::array<SwitchWiring, 2>& allJointsSwitchWiring() {
    static const std::array<SwitchWiring, 2> table{{
        {"全部限位", "all-limit", {"neg-lim-sw-in", "pos-lim-sw-in"}},
        {"全部原点限位", "all-limit-home", {"home-sw-in", "neg-lim-sw-in", "pos-lim-sw-in"}},
    }};
    return table;
}

constexpr std::string_view kAxisLetters = "XYZABC";

// The net and readers of a switch label, or nothing for any other label.
std::optional<std::pair<std::string, std::vector<std::string>>> switchNet(const std::string& label,
                                                                          int axes) {
    auto pinsOf = [](int joint, const std::vector<std::string_view>& pins,
                     std::vector<std::string>& readers) {
        for (std::string_view pin : pins)
            readers.push_back("joint." + std::to_string(joint) + "." + std::string(pin));
    };
    for (const SwitchWiring& all : allJointsSwitchWiring()) {
        if (label != all.suffix)
            continue;
        std::vector<std::string> readers;
        for (int joint = 0; joint < axes; ++joint)
            pinsOf(joint, all.pins, readers);
        return std::pair{std::string(all.net), readers};
    }
    for (std::size_t axis = 0; axis < kAxisLetters.size(); ++axis) {
        for (const SwitchWiring& wiring : axisSwitchWiring()) {
            if (label != std::string(1, kAxisLetters[axis]) + std::string(wiring.suffix))
                continue;
            std::vector<std::string> readers;
            if (static_cast<int>(axis) < axes)
                pinsOf(static_cast<int>(axis), wiring.pins, readers);
            const char lower = static_cast<char>(kAxisLetters[axis] - 'A' + 'a');
            return std::pair{std::string(wiring.net) + lower, readers};
        }
    }
    return std::nullopt;
}

// The wiring of a row's label, or nothing for an empty function. A label that the table lacks
// is a fault of this file: a silently skipped row would check nothing.
template <typename Wiring, std::size_t N>
const Wiring* wiringOf(const std::array<Wiring, N>& table, const std::string& label) {
    if (label.empty())
        return nullptr;
    for (const Wiring& wiring : table)
        if (wiring.label == label)
            return &wiring;
    throw std::runtime_error("no expected wiring for the label " + label);
}

// One filled-in row of a case: row number from 1, label (may be empty) and the header pin
// whose GPIO name the row holds, or a raw GPIO text for the cases that must be refused.
struct RowFill {
    int row;
    std::string_view label;
    int headerPin = 0;
    std::string_view rawGpio{};
    bool invert = false;
};

struct Case {
    std::string name;
    std::string axisCount;
    std::vector<RowFill> outputs;
    std::vector<RowFill> inputs;
    std::string refusal{}; // empty: the file must load
};

std::string gpioNameOfPin(int pin) {
    for (const halconf::HeaderPin& entry : halconf::HeaderPinMap)
        if (entry.pin == pin)
            return std::string(entry.gpioName);
    throw std::runtime_error("no GPIO on header pin " + std::to_string(pin));
}

void fillRows(std::span<halconf::PinRow> rows, const std::vector<RowFill>& fills) {
    for (const RowFill& fill : fills) {
        halconf::PinRow& row = rows[static_cast<std::size_t>(fill.row - 1)];
        row.function = fill.label;
        row.invert = fill.invert;
        if (fill.headerPin != 0) {
            row.headerPin = std::to_string(fill.headerPin);
            row.gpio = gpioNameOfPin(fill.headerPin);
        } else {
            row.gpio = fill.rawGpio;
        }
    }
}

std::string joinPins(std::string_view head, const std::vector<std::string>& items) {
    std::string line(head);
    for (const std::string& item : items)
        line += " " + item;
    return line;
}

std::vector<std::string> usedGpios(std::span<const halconf::PinRow> rows) {
    std::vector<std::string> names;
    for (const halconf::PinRow& row : rows)
        if (!row.gpio.empty())
            names.push_back(row.gpio);
    return names;
}

bool usesLabel(std::span<const halconf::PinRow> rows, std::string_view label) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const halconf::PinRow& row) { return row.function == label; });
}

// iocontrol's enable input reads the e-stop switch when there is one, else the loop back; the
// charge pump runs while the machine is out of e-stop.
std::vector<std::string> estopOutReaders(const halconf::MachineConfig& cfg) {
    std::vector<std::string> readers;
    if (!usesLabel(cfg.inputs, "急停信号"))
        readers.emplace_back("iocontrol.0.emc-enable-in");
    if (usesLabel(cfg.outputs, "电荷泵"))
        readers.emplace_back("charge-pump.enable");
    return readers;
}

std::string expectations(const Case& c, const halconf::MachineConfig& cfg) {
    const int axes = std::stoi(c.axisCount);
    std::string out = "axes " + c.axisCount + "\n";
    if (!c.refusal.empty())
        return out + "outcome refuse " + c.refusal + "\n";
    out += "outcome load\n";
    out += joinPins("gpio-in", usedGpios(cfg.inputs)) + "\n";
    out += joinPins("gpio-out", usedGpios(cfg.outputs)) + "\n";
    for (const halconf::OutputRow& row : cfg.outputs) {
        const OutputWiring* wiring = wiringOf(OutputWiringTable, row.function);
        if (wiring == nullptr)
            continue;
        std::vector<std::string> readers{"hal_gpio." + row.gpio + "-out"};
        if (!wiring->otherReader.empty())
            readers.emplace_back(wiring->otherReader);
        if (wiring->net == "estop-out") {
            const std::vector<std::string> loop = estopOutReaders(cfg);
            readers.insert(readers.end(), loop.begin(), loop.end());
        }
        out += joinPins("net " + std::string(wiring->net) + " " + writerPin(*wiring, axes), readers) + "\n";
    }
    for (const halconf::InputRow& row : cfg.inputs) {
        // An inverted row reads the driver's inverted pin.
        const std::string pin = "hal_gpio." + row.gpio + (row.invert ? "-in-not" : "-in");
        if (const auto switchWiring = switchNet(row.function, axes)) {
            out += joinPins("net " + switchWiring->first + " " + pin, switchWiring->second) + "\n";
            continue;
        }
        const InputWiring* wiring = wiringOf(InputWiringTable, row.function);
        if (wiring == nullptr)
            continue;
        std::vector<std::string> readers;
        if (!wiring->reader.empty() && axes >= wiring->readerNeedsAxes)
            readers.emplace_back(wiring->reader);
        out += joinPins("net " + std::string(wiring->net) + " " + pin, readers) + "\n";
    }
    return out;
}

// The 28 header pins that carry a GPIO line, in header order.
std::vector<int> allGpioPins() {
    std::vector<int> pins;
    for (const halconf::HeaderPin& entry : halconf::HeaderPinMap)
        pins.push_back(entry.pin);
    std::sort(pins.begin(), pins.end());
    return pins;
}

// The first 18 output labels (as many as the group has rows) and the first ten input labels,
// each on a line of its own: 28 rows on the 28 lines of the header.
Case everyOutputLabel(const std::string& axisCount) {
    const std::vector<int> pins = allGpioPins();
    Case c{"axes-" + axisCount, axisCount, {}, {}};
    std::size_t next = 0;
    for (std::size_t i = 0; i < halconf::kOutputRowCount; ++i)
        c.outputs.push_back({static_cast<int>(i + 1), kOutputFunctionLabels[i].label, pins[next++]});
    for (std::size_t i = 0; i < 10; ++i)
        c.inputs.push_back({static_cast<int>(i + 1), kInputFunctionLabels[i].label, pins[next++]});
    return c;
}

std::vector<Case> matrix() {
    std::vector<Case> cases;
    for (const char* axes : {"2", "3", "4", "5", "6"})
        cases.push_back(everyOutputLabel(axes));

    // The input labels from the eleventh on, before the switch labels.
    Case rest{"other-input-labels", "3", {}, {}};
    for (std::size_t i = 10; i < 17; ++i)
        rest.inputs.push_back({static_cast<int>(i - 9), kInputFunctionLabels[i].label, allGpioPins()[i]});
    cases.push_back(rest);

    // The output labels after the first 18: spindle direction, mist, the digital outputs.
    Case outputs{"other-output-labels", "3", {}, {}};
    for (std::size_t i = halconf::kOutputRowCount; i < kOutputFunctionLabels.size(); ++i)
        outputs.outputs.push_back({static_cast<int>(i - halconf::kOutputRowCount + 1),
                                   kOutputFunctionLabels[i].label, allGpioPins()[i]});
    cases.push_back(outputs);

    // Every switch label of six axes, in forms where no two feed one joint pin: minimum and
    // maximum on X, Y, Z and both on A, B, C with homes B and C; the other way round; home +
    // limits on all six; all limits beside the homes; all limits + homes, beside the limits of
    // an axis the machine lacks.
    cases.push_back({"switches-min-max-xyz",
                     "6",
                     {{1, "X轴脉冲", 11}},
                     {{1, "X轴负限位", 3},
                      {2, "X轴正限位", 5, {}, true},
                      {3, "Y轴负限位", 7},
                      {4, "Y轴正限位", 8},
                      {5, "Z轴负限位", 10},
                      {6, "Z轴正限位", 12},
                      {7, "A轴限位", 13},
                      {8, "B轴限位", 15, {}, true},
                      {9, "C轴限位", 16},
                      {10, "B轴原点", 18},
                      {11, "C轴原点", 19}}});
    cases.push_back({"switches-min-max-abc",
                     "6",
                     {},
                     {{1, "A轴负限位", 3},
                      {2, "A轴正限位", 5},
                      {3, "B轴负限位", 7},
                      {4, "B轴正限位", 8},
                      {5, "C轴负限位", 10},
                      {6, "C轴正限位", 12},
                      {7, "X轴限位", 13},
                      {8, "Y轴限位", 15},
                      {9, "Z轴限位", 16},
                      {10, "X轴原点", 18}}});
    cases.push_back({"switches-home-and-limits",
                     "6",
                     {},
                     {{1, "X轴原点限位", 3},
                      {2, "Y轴原点限位", 5},
                      {3, "Z轴原点限位", 7, {}, true},
                      {4, "A轴原点限位", 8},
                      {5, "B轴原点限位", 10},
                      {6, "C轴原点限位", 12}}});
    cases.push_back(
        {"switches-all-limits", "5", {}, {{1, "全部限位", 3}, {2, "X轴原点", 5}, {3, "B轴原点", 7}}});
    cases.push_back({"switches-all-limits-homes", "3", {}, {{1, "全部原点限位", 3}, {2, "C轴限位", 5}}});

    // The user's typical first machine: X step on header pin 11, X home on pin 29.
    cases.push_back({"typical", "3", {{1, "X轴脉冲", 11}}, {{1, "X轴原点", 29}}});

    cases.push_back({"outputs-only",
                     "3",
                     {{1, "X轴脉冲", 11},
                      {2, "X轴方向", 12},
                      {3, "Y轴脉冲", 13},
                      {4, "Y轴方向", 15},
                      {5, "Z轴脉冲", 16},
                      {6, "Z轴方向", 18},
                      {7, "主轴PWM", 32},
                      {8, "冷却水", 33}},
                     {}});

    cases.push_back({"inputs-only",
                     "3",
                     {},
                     {{1, "X轴原点", 29},
                      {2, "Y轴原点", 31},
                      {3, "Z轴原点", 36},
                      {4, "急停信号", 37},
                      {5, "对刀信号", 38}}});

    // Used rows with empty rows between them, the last rows of both groups included, and one
    // output row with a GPIO but no function: its line is opened and joins no net.
    cases.push_back({"rows-with-gaps",
                     "4",
                     {{2, "急停输出", 7}, {5, "A轴脉冲", 11}, {9, "", 13}, {18, "驱动器使能", 40}},
                     {{1, "全部回零", 3}, {8, "暂停", 5}, {16, "A轴原点", 29}}});

    cases.push_back({"hand-wheel",
                     "4",
                     {},
                     {{1, "MPG-A", 3},
                      {2, "MPG-B", 5},
                      {3, "MPG-X轴", 7},
                      {4, "MPG-Y轴", 8},
                      {5, "MPG-Z轴", 10},
                      {6, "MPG-A轴", 11},
                      {7, "MPG-10X", 12},
                      {8, "MPG-100X", 13}}});

    // Inverted rows: outputs through the driver's invert=, inputs through their -in-not pins; a
    // charge pump, and an e-stop switch that takes over iocontrol's enable input.
    cases.push_back({"inverted-rows",
                     "4",
                     {{1, "急停输出", 7, {}, true},
                      {2, "A轴脉冲", 11},
                      {3, "A轴方向", 12, {}, true},
                      {4, "电荷泵", 13},
                      {5, "驱动器使能", 15, {}, true}},
                     {{1, "急停信号", 29, {}, true},
                      {2, "对刀信号", 31, {}, true},
                      {3, "A轴原点", 32},
                      {4, "MPG-A", 33, {}, true}}});

    cases.push_back({"no-rows", "3", {}, {}});

    // Two cases that LinuxCNC must refuse, so that the check is seen to fail on a bad file.
    cases.push_back({"refuse-same-gpio-twice",
                     "3",
                     {{1, "X轴脉冲", 11}, {2, "Y轴脉冲", 11}},
                     {},
                     "Failed to register output pin collection"});
    cases.push_back({"refuse-no-header-line",
                     "3",
                     {{1, "X轴脉冲", 11}},
                     {{1, "X轴原点", 0, "GPIO28"}},
                     "The GPIO line GPIO28 can not be found"});
    return cases;
}

using halconf::test::writeBytes;

// A form of the configuration check: LinuxCNC must refuse it, with the words the table gives,
// exactly when the check finds a refusal, and load it otherwise. Its nets are the business of
// the matrix above; here only the outcome and the opened lines count.
std::string checkFormExpectations(const halconf::test::CheckForm& form, const halconf::MachineConfig& cfg) {
    // An axis count that is none of the choices still needs an INI: three joints.
    const bool choice = cfg.axisCount.size() == 1 && cfg.axisCount[0] >= '2' && cfg.axisCount[0] <= '6';
    std::string out = "axes " + (choice ? cfg.axisCount : std::string("3")) + "\n";
    if (!form.linuxcncSays.empty())
        return out + "outcome refuse " + std::string(form.linuxcncSays) + "\n";
    out += "outcome load\n";
    out += joinPins("gpio-in", usedGpios(cfg.inputs)) + "\n";
    out += joinPins("gpio-out", usedGpios(cfg.outputs)) + "\n";
    return out;
}

bool writeCase(const fs::path& root, const std::string& name, const halconf::MachineConfig& cfg,
               const std::string& expected) {
    std::string said;
    const std::optional<std::string> text = halconf::test::generatedText(cfg, said);
    if (!text) {
        std::cerr << name << ": the generator refused the configuration: " << said << "\n";
        return false;
    }
    const fs::path dir = root / name;
    fs::create_directories(dir);
    if (!writeBytes(dir / "config.hal", *text) || !writeBytes(dir / "expect.txt", expected)) {
        std::cerr << name << ": cannot write into " << dir << "\n";
        return false;
    }
    return true;
}

int writeCases(const fs::path& root) {
    fs::create_directories(root);
    std::string names;
    for (const Case& c : matrix()) {
        halconf::MachineConfig cfg;
        cfg.machineName = "halconf-" + c.name;
        cfg.axisCount = c.axisCount;
        fillRows(cfg.outputs, c.outputs);
        fillRows(cfg.inputs, c.inputs);
        if (!writeCase(root, c.name, cfg, expectations(c, cfg)))
            return 1;
        names += c.name + "\n";
    }
    for (const halconf::test::CheckForm& form : halconf::test::checkForms()) {
        const std::string name = "check-" + std::string(form.name);
        const halconf::MachineConfig cfg = form.make();
        if (!writeCase(root, name, cfg, checkFormExpectations(form, cfg)))
            return 1;
        names += name + "\n";
    }
    if (!writeBytes(root / "cases.txt", names)) {
        std::cerr << "cannot write into " << root << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " OUTPUT-DIRECTORY\n";
        return 2;
    }
    try {
        return writeCases(argv[1]);
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
