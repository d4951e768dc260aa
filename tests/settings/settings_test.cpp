// SPDX-License-Identifier: GPL-2.0-or-later
#include "catalog/settings_texts.h"
#include "settings/machine_settings.h"
#include "settings/settings_from_ini.h"
#include "writeini/ini_writer.h"

#include "support/full_config.h"

#include <gtest/gtest.h>

#include <string>

namespace halconf {
namespace {

// Builds the form most tests start from: the example mill with a machine name that raises no issue
// of its own, plus the unit and jitter texts as typed. The unit is "毫米" (millimetres) or "英寸"
// (inches). Jitter left empty still gives a usable base period, so callers that don't care about
// timing can omit both arguments.
MachineOfForm millForm(std::string unit = "毫米", std::string jitter = {}) {
    MachineConfig config = test::exampleMillConfig();
    config.machineName = "mill";
    config.unit = std::move(unit);
    config.periodJitter = std::move(jitter);
    return machineOfForm(config);
}

TEST(MachineSettings, TheFormGivesAxesSwitchesAndBasePeriod) {
    const MachineOfForm form = millForm("毫米", "12000");
    EXPECT_EQ(form.axes, 3u);
    ASSERT_EQ(form.axisFacts.size(), 3u);
    EXPECT_TRUE(form.axisFacts[2].homeSwitch);
    // axisFacts is indexed from 0, so the third entry is Z on this three-axis form.
    EXPECT_EQ(form.axisFacts[2].letter, 'Z');
    EXPECT_EQ(form.basePeriodNs, 25000u);
    EXPECT_EQ(form.axisFacts[0].steplenNs, 1.0);
    EXPECT_EQ(form.axisFacts[0].dirsetupNs, 35000.0);
    // A single space counts as blank, not as unreadable text, and the base period then falls back
    // to the constant.
    EXPECT_EQ(millForm("英寸", " ").jitter, JitterState::Blank);
    EXPECT_EQ(millForm("英寸", " ").basePeriodNs, kBlankJitterBasePeriodNs);
    EXPECT_TRUE(millForm("英寸").inch);
    // The number at the front isn't enough: an unknown unit makes the whole text NotRead instead
    // of passing as 12.
    EXPECT_EQ(millForm("毫米", "12 parsecs").jitter, JitterState::NotRead);
}

TEST(MachineSettings, ScaleFromTheMechanics) {
    struct Case {
        const char* what;
        bool rotary;
        bool inch;
        const char *steps, *micro, *motorTeeth, *screwTeeth, *lead;
        bool reversed;
        double scale;
    };
    // On a linear millimetre axis the scale is steps × microsteps × screw teeth / (motor teeth ×
    // lead): 200 × 8 × 30 / (20 × 4) = 600. On a linear inch axis the lead is threads per inch and
    // multiplies: 200 × 25 × 5 = 25000. A rotary axis divides by its lead whatever the unit, 200 ×
    // 25 × 72 / 360 = 1000, which the last row pins.
    const Case cases[] = {
        {"a 5 mm ball screw", false, false, "200", "25", "1", "1", "5", false, 1000},
        {"a 2:3 belt on a 4 mm screw", false, false, "200", "8", "20", "30", "4", false, 600},
        {"turned round", false, false, "200", "8", "1", "1", "8", true, -200},
        {"5 threads per inch", false, true, "200", "25", "1", "1", "5", false, 25000},
        {"a 72:1 rotary table", true, false, "200", "25", "1", "72", "360", false, 1000},
        {"a rotary table on an inch machine", true, true, "200", "25", "1", "72", "360", false, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AxisSettings axis;
        axis[AxisField::MotorSteps] = c.steps;
        axis[AxisField::Microsteps] = c.micro;
        axis[AxisField::MotorTeeth] = c.motorTeeth;
        axis[AxisField::ScrewTeeth] = c.screwTeeth;
        axis[AxisField::Lead] = c.lead;
        // Reversal changes only the sign of the result, as in 200 × 8 / 8 = 200 becoming -200.
        axis.reversed = c.reversed;
        AxisOfForm facts;
        facts.rotary = c.rotary;
        ASSERT_TRUE(mechanicsScale(axis, facts, c.inch));
        EXPECT_DOUBLE_EQ(*mechanicsScale(axis, facts, c.inch), c.scale);
        // Set only after the mechanics are checked. A typed scale then wins over every row's
        // mechanics, sign included: the reversed row gives 1234.5, not -1234.5.
        axis[AxisField::Scale] = "1234.5";
        EXPECT_DOUBLE_EQ(*scaleOf(axis, facts, c.inch), 1234.5);
    }
}

// The step rate against stepgen's top rate at the base period: with hal_gpio.reset a step in
// every base period, 40,000 steps/s at 25,000 ns.
TEST(MachineSettings, StepRateAgainstTheFilesTiming) {
    const MachineOfForm form = millForm();
    MachineSettings settings = defaultSettings(form);
    const std::optional<StepRate> rate = stepRateOf(settings.axes[0], form.axisFacts[0], form);
    ASSERT_TRUE(rate);
    // The default 30 mm/s at 1000 steps/mm needs 30000 steps/s. The fitting velocity keeps 5 % in
    // reserve: 0.95 × 40000 / 1000 = 38 mm/s.
    EXPECT_DOUBLE_EQ(rate->needed, 30000);
    EXPECT_DOUBLE_EQ(rate->top, 40000);
    EXPECT_DOUBLE_EQ(rate->fittingVelocity, 38);
    EXPECT_TRUE(rate->fits);
    EXPECT_TRUE(checkSettings(settings, form).empty());

    // 30 us jitter: 45,000 ns, 22,222 steps/s; 95 % of it at 1,000 steps/mm is 21.111 mm/s.
    const MachineOfForm slow = millForm("毫米", "30us");
    const std::vector<SettingsIssue> issues = checkSettings(settings, slow);
    // The settings are unchanged and only the form's timing differs, so the same velocities that
    // passed above now fail, once for each of the three axes.
    ASSERT_EQ(issues.size(), 3u);
    EXPECT_EQ(issues[0].field, AxisField::MaxVelocity);
    EXPECT_NE(say(issues[0]).find("21.111"), std::string::npos) << say(issues[0]);
    EXPECT_NE(say(issues[0]).find("30000"), std::string::npos) << say(issues[0]);
    // The velocity quoted in the message must itself pass when typed in: 21.111 × 1000 = 21111
    // steps/s, just below the 21111.1 allowed. Rounding it upwards would bring the issue back. The
    // other two axes keep theirs.
    settings.axes[0][AxisField::MaxVelocity] = "21.111";
    EXPECT_EQ(checkSettings(settings, slow).size(), 2u);
}

TEST(MachineSettings, BadInputIsFramedWithWhatToWrite) {
    struct Case {
        AxisField field;
        const char* text;
        const char* says; // in the English half
    };
    // Each text spoils one field of otherwise valid defaults. A decimal comma is refused outright,
    // not cut to 1, and the bounds quoted for limits and home position come from the axis's own
    // travel of -100 to 100. Home sequence numbers may not leave a gap, so moving this axis to 2
    // leaves 1 unused.
    const Case cases[] = {
        {AxisField::MotorSteps, "", "empty"},
        {AxisField::MotorSteps, "0", "above 0"},
        {AxisField::Microsteps, "-8", "above 0"},
        {AxisField::Microsteps, "2.5", "whole number"},
        {AxisField::Lead, "five", "no number"},
        {AxisField::Lead, "1,5", "no number"},
        {AxisField::Lead, "\xEF\xBC\x95", "no number"}, // a full-width 5
        {AxisField::MaxAcceleration, "0", "above 0"},
        {AxisField::MaxVelocity, "-3", "above 0"},
        {AxisField::MaxLimit, "-200", "above -100.0"},
        {AxisField::HomePosition, "150", "from -100.0 to 100.0"},
        {AxisField::HomeSequence, "-1", "cannot be negative"},
        {AxisField::HomeSequence, "2", "lacks 1"},
        {AxisField::Scale, "0", "cannot be 0"},
        {AxisField::LatchVelocity, "25", "at most 20.0"},
    };
    const MachineOfForm form = millForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        MachineSettings settings = defaultSettings(form);
        // The middle axis is used so that an issue reporting index 0 by default would be caught.
        settings.axes[1][c.field] = c.text;
        const std::vector<SettingsIssue> issues = checkSettings(settings, form);
        // One bad field must give exactly one issue, without follow-up complaints from checks that
        // depend on it.
        ASSERT_EQ(issues.size(), 1u);
        EXPECT_EQ(issues[0].axis, 1u);
        EXPECT_EQ(issues[0].field, c.field);
        EXPECT_NE(say(issues[0]).find(c.says), std::string::npos) << say(issues[0]);
        // An issue blocks writing altogether; the result is empty, not a partial INI.
        EXPECT_FALSE(writeIni(settings, form));
    }
    // Fields of an axis past the count, and homing fields of an axis without a switch, are not read.
    MachineConfig bare = test::exampleMillConfig();
    // Without inputs no axis has a home switch, so the unreadable search velocity below goes
    // unchecked. Index 4 lies past the three axes in use.
    bare.inputs = {};
    const MachineOfForm noSwitch = machineOfForm(bare);
    MachineSettings settings = defaultSettings(noSwitch);
    settings.axes[0][AxisField::SearchVelocity] = "x";
    settings.axes[4][AxisField::MaxVelocity] = "";
    EXPECT_TRUE(checkSettings(settings, noSwitch).empty());
}

TEST(MachineSettings, TheFormsOwnFaultsStopTheIni) {
    MachineConfig config = test::exampleMillConfig();
    // The space makes this name invalid, and it's the form's only fault, hence exactly one issue.
    config.machineName = "my mill";
    EXPECT_EQ(checkSettings(defaultSettings(machineOfForm(config)), machineOfForm(config)).size(), 1u);
    config.machineName = "mill";
    config.axisCount = "7";
    EXPECT_FALSE(checkSettings(defaultSettings(machineOfForm(config)), machineOfForm(config)).empty());
}

// Read back from a written INI the settings are what they were; a SCALE the mechanics do not give
// stays as typed and is written back unchanged.
TEST(MachineSettings, ComeBackFromTheIni) {
    const MachineOfForm form = millForm();
    MachineSettings settings = defaultSettings(form);
    // Gives axis 0 a scale of its own, 200 × 16 / 5 = 640, which the search further down relies on
    // to find its line.
    settings.axes[0][AxisField::Microsteps] = "16";
    settings.axes[1].reversed = true;
    settings.axes[2].searchTowardsMax = true;
    settings.axes[2][AxisField::HomeSwitchAt] = "95.0";
    const std::optional<std::string> text = writeIni(settings, form);
    ASSERT_TRUE(text);
    auto read = readIniFile(*text);
    const MachineSettings back = settingsFromIni(std::get<IniFile>(read), form);
    for (std::size_t j = 0; j < 3; ++j) {
        // Fields are compared as text, so the spelling has to survive as well as the value.
        EXPECT_EQ(back.axes[j].fields, settings.axes[j].fields) << j;
        EXPECT_EQ(back.axes[j].reversed, settings.axes[j].reversed) << j;
        EXPECT_EQ(back.axes[j].searchTowardsMax, settings.axes[j].searchTowardsMax) << j;
    }

    // A hand-written INI: the example's SCALE 1000 is what the default mechanics give; 1234.50 is not.
    std::string hand = *text;
    // The first match is replaced, and 13 is the length of the searched text; changing the
    // microsteps above means changing both.
    const std::size_t at = hand.find("SCALE = 640.0");
    ASSERT_NE(at, std::string::npos) << hand;
    hand.replace(at, 13, "SCALE = 1234.50");
    auto handRead = readIniFile(hand);
    // This refers into handRead, which must stay alive while handIni is used, including through
    // the pointer given to writeIni.
    const IniFile& handIni = std::get<IniFile>(handRead);
    const MachineSettings typed = settingsFromIni(handIni, form);
    EXPECT_EQ(typed.axes[0][AxisField::Scale], "1234.50");
    const std::optional<std::string> again = writeIni(typed, form, &handIni);
    ASSERT_TRUE(again);
    // The trailing zero shows that the typed text is carried through, not a number formatted
    // afresh, and the newline rules out extra digits.
    EXPECT_NE(again->find("SCALE = 1234.50\n"), std::string::npos);
    // Opened and written again, the typed SCALE gives the same bytes.
    auto againRead = readIniFile(*again);
    const IniFile& againIni = std::get<IniFile>(againRead);
    // Writing over its own output must change nothing, or every open and save would alter the
    // file.
    EXPECT_EQ(writeIni(settingsFromIni(againIni, form), form, &againIni), *again);
}

} // namespace
} // namespace halconf
