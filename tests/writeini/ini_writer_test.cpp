// SPDX-License-Identifier: GPL-2.0-or-later
#include "catalog/file_check_texts.h"
#include "writeini/ini_writer.h"

#include "example_ini_path.h"
#include "support/full_config.h"
#include "support/test_support.h"

#include "filecheck/hal_file_check.h"
#include "filecheck/ini_check.h"
#include "generate/hal_generator.h"
#include "settings/settings_from_ini.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace halconf {
namespace {

IniFile readIni(const std::string& text) {
    auto read = readIniFile(text);
    EXPECT_TRUE(std::holds_alternative<IniFile>(read));
    return std::holds_alternative<IniFile>(read) ? std::get<IniFile>(read) : IniFile{};
}

// The machines of the launcher runs: three axes in mm with a home switch each, four axes in inch
// with a spindle PWM, all-home and a jitter, one switch that is every joint's home and limits
// beside a home + limits switch of its own, and no switches at all.
MachineConfig threeAxisMm() {
    MachineConfig config = test::exampleMillConfig();
    config.machineName = "my-mill";
    config.unit = "毫米";
    return config;
}

using Rows = std::initializer_list<std::pair<const char*, const char*>>; // function, GPIO

MachineConfig formOf(const char* name, const char* axes, const char* unit, Rows outputs, Rows inputs) {
    MachineConfig config;
    config.machineName = name;
    config.axisCount = axes;
    config.unit = unit;
    std::size_t i = 0;
    for (const auto& [function, gpio] : outputs)
        config.outputs[i++] = {function, "", gpio, false};
    i = 0;
    for (const auto& [function, gpio] : inputs)
        config.inputs[i++] = {function, "", gpio, false};
    return config;
}

constexpr Rows kThreeAxisSteps{{"X轴脉冲", "GPIO17"}, {"X轴方向", "GPIO27"}, {"Y轴脉冲", "GPIO22"},
                               {"Y轴方向", "GPIO23"}, {"Z轴脉冲", "GPIO24"}, {"Z轴方向", "GPIO25"}};

MachineConfig fourAxisInch() {
    MachineConfig config = formOf("inch4", "4", "英寸",
                                  {{"X轴脉冲", "GPIO17"},
                                   {"X轴方向", "GPIO27"},
                                   {"Y轴脉冲", "GPIO22"},
                                   {"Y轴方向", "GPIO23"},
                                   {"Z轴脉冲", "GPIO24"},
                                   {"Z轴方向", "GPIO25"},
                                   {"A轴脉冲", "GPIO12"},
                                   {"A轴方向", "GPIO16"},
                                   {"主轴PWM", "GPIO18"}},
                                  {{"X轴原点", "GPIO5"},
                                   {"Y轴原点", "GPIO6"},
                                   {"Z轴原点", "GPIO13"},
                                   {"A轴原点", "GPIO19"},
                                   {"全部回零", "GPIO26"}});
    config.periodJitter = "8us";
    return config;
}

MachineConfig sharedSwitches() {
    return formOf("shared", "3", "毫米", kThreeAxisSteps, {{"全部原点限位", "GPIO5"}});
}

MachineConfig homeAndLimitsEach() {
    return formOf("own", "3", "毫米", kThreeAxisSteps,
                  {{"X轴原点限位", "GPIO5"}, {"Y轴原点限位", "GPIO6"}, {"Z轴原点限位", "GPIO13"}});
}

MachineConfig noSwitches() {
    return formOf("bare", "3", "毫米", kThreeAxisSteps, {});
}

struct Pair {
    std::string hal;
    std::string ini;
    MachineOfForm form;
};

Pair pairOf(const MachineConfig& config) {
    Pair pair;
    pair.hal = HalGenerator::textOf(config).value_or("");
    pair.form = machineOfForm(config);
    pair.ini = writeIni(defaultSettings(pair.form), pair.form).value_or("");
    return pair;
}

void expectSilent(const MachineConfig& config, const Pair& pair) {
    const IniFile ini = readIni(pair.ini);
    const HalFileCheck hal = checkHalFile(pair.hal, config.machineName, launchContextOf(ini));
    for (const FileFinding& finding : hal.findings)
        ADD_FAILURE() << "HAL line " << finding.line << ": " << say(finding);
    for (const FileFinding& finding : checkIni(ini, hal.machine, config.unit))
        ADD_FAILURE() << "INI line " << finding.line << ": " << say(finding);
}

TEST(IniWriter, TheChecksSayNothingOfAWrittenPair) {
    for (const auto& make : {threeAxisMm, fourAxisInch, sharedSwitches, homeAndLimitsEach, noSwitches}) {
        const MachineConfig config = make();
        SCOPED_TRACE(config.machineName);
        const Pair pair = pairOf(config);
        ASSERT_FALSE(pair.ini.empty());
        EXPECT_EQ(pair.ini.find('\r'), std::string::npos) << "LF line ends only";
        expectSilent(config, pair);
    }
}

TEST(IniWriter, WritesWhatTheFormAndSettingsSay) {
    const Pair inch = pairOf(fourAxisInch());
    const IniFile ini = readIni(inch.ini);
    const auto value = [&](std::string_view section, std::string_view key) {
        return std::string(ini.value(section, key).value_or("(none)"));
    };
    // 8 us jitter: 8,000 + 10,000 + 2,000 = 20,000 ns.
    EXPECT_EQ(value("EMCMOT", "BASE_PERIOD"), "20000");
    EXPECT_EQ(value("HAL", "HALFILE"), "inch4");
    EXPECT_EQ(value("HAL", "HALUI"), "halui");
    EXPECT_EQ(value("KINS", "KINEMATICS"), "trivkins coordinates=XYZA");
    EXPECT_EQ(value("KINS", "JOINTS"), "4");
    EXPECT_EQ(value("TRAJ", "COORDINATES"), "XYZA");
    EXPECT_EQ(value("TRAJ", "LINEAR_UNITS"), "inch");
    EXPECT_EQ(value("SPINDLE_0", "MAX_FORWARD_VELOCITY"), "1000");
    // 200 steps × 25 microsteps × 5 threads per inch; the rotary A through 72:1 over 360 degrees.
    EXPECT_EQ(value("JOINT_0", "SCALE"), "25000.0");
    EXPECT_EQ(value("JOINT_3", "SCALE"), "1000.0");
    EXPECT_EQ(value("JOINT_3", "TYPE"), "ANGULAR");
    EXPECT_EQ(value("JOINT_0", "HOME_SEARCH_VEL"), "-0.8");
    EXPECT_EQ(value("JOINT_0", "STEPGEN_MAXACCEL"), "15.0");
    // 1.2 in/s × 25,000 = 30,000 steps/s, over half of 50,000 at 20,000 ns: set again after start.
    EXPECT_EQ(value("HAL", "HALCMD"), "net all-home => halui.home-all");
    EXPECT_EQ(std::string(ini.value("HAL", "HALCMD", 2).value_or("")), "start");

    // One switch for every joint's home and limits: each joint homes where it stands (LinuxCNC 2.9
    // would stop the others on their limits while one homes on it); a home + limits switch of one
    // joint is homed on, its limits ignored while it homes.
    const IniFile shared = readIni(pairOf(sharedSwitches()).ini);
    for (int j = 0; j < 3; ++j) {
        const std::string section = "JOINT_" + std::to_string(j);
        EXPECT_EQ(std::string(shared.value(section, "HOME_IGNORE_LIMITS").value_or("")), "YES");
        EXPECT_EQ(std::string(shared.value(section, "HOME_SEARCH_VEL").value_or("")), "0.0");
        EXPECT_EQ(std::string(shared.value(section, "HOME_SEQUENCE").value_or("")), "0");
    }
    const IniFile own = readIni(pairOf(homeAndLimitsEach()).ini);
    EXPECT_EQ(std::string(own.value("JOINT_1", "HOME_IGNORE_LIMITS").value_or("")), "YES");
    EXPECT_EQ(std::string(own.value("JOINT_1", "HOME_SEARCH_VEL").value_or("")), "-20.0");
    const IniFile bare = readIni(pairOf(noSwitches()).ini);
    EXPECT_EQ(std::string(bare.value("JOINT_1", "HOME_SEARCH_VEL").value_or("")), "0.0");
    EXPECT_FALSE(bare.value("HAL", "HALUI"));
}

// The example INI users start from by hand is, as LinuxCNC reads it, the INI written for its form
// with the default settings: every key of it, in order, with its value (the written INI's own
// HALCONF_ keys aside, which LinuxCNC does not read).
TEST(IniWriter, TheExampleIniIsTheWrittenOneOfItsForm) {
    std::string exampleText;
    ASSERT_TRUE(test::readFixture(test::pathOfUtf8(HALCONF_EXAMPLE_INI), "the example INI", exampleText));
    const IniFile example = readIni(exampleText);
    const IniFile written = readIni(pairOf(threeAxisMm()).ini);
    using Key = std::tuple<std::string, std::string, std::string>;
    const auto keys = [](const IniFile& ini) {
        std::vector<Key> all;
        for (const IniEntry& e : ini.entries())
            if (!e.key.starts_with("HALCONF_"))
                all.emplace_back(e.section, e.key, e.value);
        return all;
    };
    const std::vector<Key> a = keys(example);
    const std::vector<Key> b = keys(written);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], b[i]) << "entry " << i;
    std::vector<std::string> sections;
    for (const IniSection& s : written.sections())
        sections.push_back(s.name);
    std::vector<std::string> exampleSections;
    for (const IniSection& s : example.sections())
        exampleSections.push_back(s.name);
    EXPECT_EQ(sections, exampleSections);
}

TEST(IniWriter, ASealTellsAnUneditedWrittenIni) {
    const std::string text = pairOf(threeAxisMm()).ini;
    EXPECT_TRUE(isUneditedWrittenIni(text));
    std::string edited = text;
    edited.replace(edited.find("DEBUG = 0"), 9, "DEBUG = 1");
    EXPECT_FALSE(isUneditedWrittenIni(edited));
    EXPECT_FALSE(isUneditedWrittenIni(text.substr(0, text.size() - 1)));
    EXPECT_FALSE(isUneditedWrittenIni("[EMC]\n" + text));
    EXPECT_FALSE(isUneditedWrittenIni(""));
}

TEST(IniWriter, RefusesWhileAFieldIsWrong) {
    const MachineOfForm form = machineOfForm(threeAxisMm());
    MachineSettings settings = defaultSettings(form);
    settings.axes[1][AxisField::MaxAcceleration] = "0";
    EXPECT_FALSE(writeIni(settings, form));
}

// Written again over an INI with hand-added keys and changed values of keys the settings do not
// give, the INI keeps them; the start-up lines and the joints past the axis count go.
TEST(IniWriter, KeepsTheLinesAddedByHand) {
    const Pair first = pairOf(threeAxisMm());
    std::string edited = first.ini;
    const auto replace = [&](std::string_view from, std::string_view to) {
        const std::size_t at = edited.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        edited.replace(at, from.size(), to);
    };
    replace("DISPLAY = axis\n", "DISPLAY = gmoccapy\n");
    replace("[JOINT_0]\n", "[JOINT_0]\nBACKLASH = 0.01\n");
    replace("HALFILE = my-mill\n", "HALFILE = my-mill\nHALFILE = custom.hal\nHALCMD = loadusr -W my_panel\n");
    edited += "\n[PYTHON]\nTOPLEVEL = python/toplevel.py\n\n[JOINT_5]\nSCALE = 5\n";
    const IniFile previous = readIni(edited);
    const MachineOfForm form = machineOfForm(threeAxisMm());
    const std::optional<std::string> again = writeIni(settingsFromIni(previous, form), form, &previous);
    ASSERT_TRUE(again);
    const IniFile ini = readIni(*again);
    EXPECT_EQ(std::string(ini.value("DISPLAY", "DISPLAY").value_or("")), "gmoccapy");
    EXPECT_EQ(std::string(ini.value("JOINT_0", "BACKLASH").value_or("")), "0.01");
    EXPECT_EQ(std::string(ini.value("HAL", "HALFILE", 2).value_or("")), "custom.hal");
    EXPECT_EQ(std::string(ini.value("PYTHON", "TOPLEVEL").value_or("")), "python/toplevel.py");
    EXPECT_FALSE(ini.hasSection("JOINT_5"));
    std::size_t starts = 0;
    for (const IniEntry* e : ini.findAll("HAL", "HALCMD"))
        starts += e->value == "start" ? 1 : 0;
    EXPECT_EQ(starts, 1u);
    bool panel = false;
    for (const IniEntry* e : ini.findAll("HAL", "HALCMD"))
        panel = panel || e->value == "loadusr -W my_panel";
    EXPECT_TRUE(panel);
    // Unchanged settings over an unchanged INI: the same bytes.
    const IniFile firstIni = readIni(first.ini);
    EXPECT_EQ(writeIni(settingsFromIni(firstIni, form), form, &firstIni), first.ini);
}

} // namespace
} // namespace halconf
