// SPDX-License-Identifier: GPL-2.0-or-later
#include "catalog/finding_texts.h"
#include "formcheck/config_check.h"
#include "formcheck/finding_kinds.h"
#include "support/check_forms.h"
#include "support/full_config.h"
#include "support/test_support.h"
#include "text/text_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>

namespace halconf {
namespace {

// Runs checkConfig on whole forms and compares the findings: kind, severity, rows, order and
// wording. A test fills a MachineConfig by hand or takes one from the support forms, then gives
// single findings to say or the whole list to findingsMessage, which sorts them into sections. The
// two filters that drop notes an INI already answers take such a list plus a lookup that valuesOf
// builds over a map. Rows are compared through describe, which turns output row 3 and input row 5
// into " O3 I5", so one string covers group, number and order.
std::string describe(const std::vector<RowRef>& rows) {
    std::string text;
    for (const RowRef& r : rows)
        text += std::string(r.group == RowGroup::Output ? " O" : " I") + std::to_string(r.row);
    return text;
}

TEST(CheckConfig, FindsWhatEachFormHolds) {
    for (const test::CheckForm& form : test::checkForms()) {
        SCOPED_TRACE(std::string(form.name));
        const std::vector<Finding> found = checkConfig(form.make());
        // The sizes must agree before the loop, which uses one index for both lists; going on
        // after a mismatch could read past the end of form.findings.
        ASSERT_EQ(found.size(), form.findings.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            const test::ExpectedFinding& expected = form.findings[i];
            EXPECT_EQ(found[i].kind, expected.kind) << i;
            EXPECT_EQ(found[i].severity, expected.severity) << i;
            EXPECT_EQ(describe(found[i].rows), describe(expected.rows)) << i;
            EXPECT_NE(say(found[i]).find(expected.textHolds), std::string::npos) << say(found[i]);
        }
        // The refused forms are exactly those that name a LinuxCNC refusal.
        const bool refused = std::any_of(found.begin(), found.end(), [](const Finding& f) {
            // An empty list makes any_of false, so a form without findings must leave linuxcncSays
            // empty. The comparison works both ways: a refusal without a recorded LinuxCNC answer
            // fails, and so does a recorded answer without a refusal.
            return f.severity == FindingSeverity::RefusedByLinuxCnc;
        });
        EXPECT_EQ(refused, !form.linuxcncSays.empty());
    }
}

TEST(CheckConfig, TextsAreChineseThenEnglishAndSayWhatToDo) {
    MachineConfig config;
    config.axisCount = "3";
    config.outputs[0] = {"X轴脉冲", "", "GPIO17"};
    config.outputs[1] = {"Y轴脉冲", "", "GPIO17"};
    const std::vector<Finding> found = checkConfig(config);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(
        say(found[0]),
        "GPIO17 用在了多行，LinuxCNC 不能两次打开同一条 GPIO 线（用 libgpiod 2 编译的 hal_gpio，如 Debian 13 上的，在一条线既是输入又是输出时让 rtapi_app 直接中止：Assertion `request' failed）：请换一个 GPIO。"
        "GPIO17 is used in more than one row, and LinuxCNC cannot open one GPIO line twice (a hal_gpio built with libgpiod 2, as on Debian 13, makes rtapi_app abort with Assertion `request' failed when the line is both an input and an output): pick another GPIO！");
    // The exact text above pins one kind; this sweep holds the texts of the other forms to the
    // same pattern, so one that ends in an ASCII "!" fails here.
    for (const test::CheckForm& form : test::checkForms()) {
        for (const Finding& finding : checkConfig(form.make())) {
            EXPECT_TRUE(say(finding).ends_with("！")) << say(finding);
            EXPECT_NE(say(finding).find("："), std::string::npos) << say(finding);
        }
    }
}

// The power and ground pins that the text names are those of the header's table, grouped by supply.
TEST(CheckConfig, NamesThePowerPinsOfTheHeaderTable) {
    // makeFinding is called directly, so no form is needed and the row list can stay empty. The
    // pins named are 2 at 3.3 V, 2 at 5 V and 8 at ground, which leaves 40 - 12 = 28 pins for GPIO
    // lines.
    EXPECT_EQ(
        say(makeFinding(FindingKind::PinCarriesNoLine, {}, "99")),
        "排针引脚“99”不是 GPIO 线：40 针排针上，1 和 17 是 3.3 V，2 和 4 是 5 V，6、9、14、20、25、30、34、39 是地，1 到 40 中其余的引脚才接 GPIO 线：请从列表中选择排针引脚。"
        "Header pin \"99\" carries no GPIO line: on the 40-pin header, pins 1 and 17 are 3.3 V, 2 and 4 are 5 V, 6, 9, 14, 20, 25, 30, 34 and 39 are ground, and the other pins from 1 to 40 carry the GPIO lines: pick the header pin from the list！");
}

TEST(CheckConfig, ABlankAxisCountIsLeftToGenerate) {
    // An empty string, an ASCII space and the ideographic space U+3000 all count as blank.
    // HalGenerator::generate refuses the same texts, so a finding here would report one mistake
    // twice.
    for (const char* blank : {"", " ", "\u3000"}) {
        MachineConfig config;
        config.axisCount = blank;
        EXPECT_TRUE(checkConfig(config).empty()) << '"' << blank << '"';
    }
}

TEST(CheckConfig, TheFullFormsAreClean) {
    EXPECT_TRUE(checkConfig(test::typicalConfig()).empty());
    // Every function of a four-axis machine on all 28 lines: only the two HAT EEPROM lines
    // (home X on ID_SDA, home Y on ID_SCL) are worth a look at the wiring.
    const std::vector<Finding> found = checkConfig(test::everyFunctionFourAxesConfig());
    ASSERT_EQ(found.size(), 2u);
    for (const Finding& finding : found) {
        EXPECT_EQ(finding.kind, FindingKind::HatEepromLine);
        EXPECT_EQ(finding.severity, FindingSeverity::CheckWiring);
    }
    EXPECT_EQ(describe(found[0].rows) + describe(found[1].rows), " I4 I5");
}

// Six axes with the switch and output functions: the HAT EEPROM lines of home X and Y, and the
// INI key of the two joints whose home switch is also their limit switch, under the INI heading.
TEST(CheckConfig, TheSwitchFormsSayOnlyWhatTheIniNeeds) {
    EXPECT_TRUE(checkConfig(test::allLimitsSixAxesConfig()).empty());
    const std::vector<Finding> found = checkConfig(test::switchesAndOutputsSixAxesConfig());
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].kind, FindingKind::HomeIgnoreLimits);
    EXPECT_EQ(found[1].kind, FindingKind::HomeIgnoreLimits);
    EXPECT_EQ(found[2].kind, FindingKind::HatEepromLine);
    EXPECT_EQ(found[3].kind, FindingKind::HatEepromLine);
    const std::string message = findingsMessage(found);
    // Rows 6 and 7 stand under a single heading but keep a paragraph each: their texts differ in
    // the section, [JOINT_2] against [JOINT_3], and findingsMessage merges rows only where the
    // text is the same.
    EXPECT_NE(
        message.find("INI 设置：For the INI:\r\n"
                     "输入第 6 行 Input row 6: 请在 INI 的 [JOINT_2] 段写 HOME_IGNORE_LIMITS = YES："
                     "原点开关也是限位开关，回零时不能把它当作限位。"
                     "HOME_IGNORE_LIMITS = YES in [JOINT_2]: the home switch is also a limit switch, so "
                     "homing must not take it for a limit！\r\n\r\n"
                     "输入第 7 行 Input row 7: 请在 INI 的 [JOINT_3] 段写"),
        std::string::npos)
        << message;
    // The INI notes come first in the list but end the message, because findingsMessage groups by
    // severity and puts the INI section after the wiring section that holds the HatEepromLine
    // findings.
    EXPECT_TRUE(message.ends_with("HOME_IGNORE_LIMITS = YES in [JOINT_3]: the home switch is also a limit "
                                  "switch, so homing must not take it for a limit！"))
        << message;
}

TEST(CheckConfig, NamesBothFunctionsOnOneJointPin) {
    MachineConfig config;
    // The three inputs use different GPIOs, so the clashes come from the functions alone. With
    // four axes, 全部原点限位 and 全部限位 feed the switch pins of joints 0 to 3, while A轴负限位 feeds the
    // negative limit of joint 3.
    config.axisCount = "4";
    config.inputs[2] = {"A轴负限位", "", "GPIO5"};
    config.inputs[0] = {"全部原点限位", "", "GPIO6"};
    config.inputs[5] = {"全部限位", "", "GPIO12"};
    const std::vector<Finding> found = checkConfig(config);
    ASSERT_EQ(found.size(), 5u);
    // One finding per pair of functions, at the first pin they share, named in the order the
    // joint blocks write their nets; the findings in the order of their first rows.
    EXPECT_EQ(
        say(found[0]),
        "“全部限位”和“全部原点限位”都接到 joint.0.neg-lim-sw-in，LinuxCNC 不能把一个引脚接到两个信号上："
        "每个关节的开关引脚只用一个功能。"
        "\"全部限位\" and \"全部原点限位\" both feed joint.0.neg-lim-sw-in, and LinuxCNC cannot join one pin "
        "to two signals: feed each switch pin of a joint from one function only！");
    // Rows are listed by number, whatever the order of the names in the text: 全部限位 is named first
    // there but sits in row 6.
    EXPECT_EQ(describe(found[0].rows), " I1 I6");
    // A's limit reaches no joint before joint 3, so that is the first pin this pair shares. The
    // clash at joint 0 still precedes it, although rows 1 and 3 would sort before rows 1 and 6.
    EXPECT_NE(say(found[1]).find("\"A轴负限位\" and \"全部原点限位\" both feed joint.3.neg-lim-sw-in"),
              std::string::npos);
    EXPECT_EQ(describe(found[1].rows), " I1 I3");
    EXPECT_EQ(found[2].kind, FindingKind::HomeIgnoreLimits);
    // One switch function covers four joints, so a single finding lists their INI sections.
    EXPECT_NE(say(found[2]).find("[JOINT_0], [JOINT_1], [JOINT_2], [JOINT_3]:"), std::string::npos);
    EXPECT_EQ(found[3].kind, FindingKind::SharedHomeSwitch);
    EXPECT_EQ(describe(found[3].rows), " I1");
    EXPECT_NE(say(found[4]).find("\"A轴负限位\" and \"全部限位\" both feed joint.3.neg-lim-sw-in"),
              std::string::npos);
    EXPECT_EQ(describe(found[4].rows), " I3 I6");
}

// One switch on every joint's home pin: LinuxCNC homes the joints of one HOME_SEQUENCE at once,
// so the INI must home them one after another and let none start while the switch is closed.
TEST(CheckConfig, SaysHowToHomeJointsOfOneSwitch) {
    MachineConfig config;
    config.axisCount = "2";
    config.inputs[3] = {"全部原点限位", "", "GPIO6"};
    const std::vector<Finding> found = checkConfig(config);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].kind, FindingKind::HomeIgnoreLimits);
    EXPECT_EQ(found[1].kind, FindingKind::SharedHomeSwitch);
    EXPECT_EQ(found[1].severity, FindingSeverity::ForTheIni);
    EXPECT_EQ(found[1].field, FindingField::Function);
    EXPECT_EQ(describe(found[1].rows), " I4");
    // Both speeds at 0.0 are also what makes findingsBesideCheckedIni drop this note, so the
    // advice in this text and that filter have to change together.
    EXPECT_EQ(
        say(found[1]),
        "[JOINT_0]、[JOINT_1] 共用一个开关作原点和限位：LinuxCNC 只对正在回零的关节忽略限位，一个关节回零压下开关时，"
        "其余关节报“joint N on limit switch error”而停止（HOME_IS_SHARED 和 HOME_SEQUENCE 都无济于事）：请在 INI "
        "中让这些关节原地回零（HOME_SEARCH_VEL = 0.0，HOME_LATCH_VEL = 0.0），或给每个轴接一个自己的原点开关。"
        "[JOINT_0], [JOINT_1] share one switch as their home and limits: LinuxCNC ignores the limits only of the "
        "joint that is homing, so when one joint homes onto the switch the others stop on \"joint N on limit "
        "switch error\" (neither HOME_IS_SHARED nor HOME_SEQUENCE helps): home these joints where they stand in "
        "the INI (HOME_SEARCH_VEL = 0.0, HOME_LATCH_VEL = 0.0), or wire a home switch of its own to each axis！");
    // A joint's own home switch homes that joint alone.
    config.inputs[3] = {"Y轴原点限位", "", "GPIO6"};
    // The list need not be empty: a home switch that is also the limit of Y still calls for
    // HOME_IGNORE_LIMITS. Just the shared-switch kind must be gone.
    for (const Finding& finding : checkConfig(config))
        EXPECT_NE(finding.kind, FindingKind::SharedHomeSwitch) << say(finding);
}

using IniKeys = std::map<std::string, std::string>; // "JOINT_0 HOME_SEQUENCE" -> "0", "HAL HALCMD 2" -> ...

// Plays the part of an INI: the returned function answers from the map. It keeps a reference to
// keys and hands out views of the stored strings, so the map must outlive both and stay unchanged
// meanwhile. The case arrays below live through their whole test, which meets this.
IniValueOf valuesOf(const IniKeys& keys) {
    return [&keys](std::string_view section, std::string_view key, int n) -> std::optional<std::string_view> {
        // A repeated key carries its number from 2 on: HALCMD in [HAL] is looked up as "HAL
        // HALCMD" for n = 1 and as "HAL HALCMD 2" for n = 2.
        const std::string name =
            std::string(section) + " " + std::string(key) + (n > 1 ? " " + std::to_string(n) : "");
        const auto found = keys.find(name);
        // A key not in the map gives nullopt, which differs from a key with an empty value. The
        // type is spelled out because nullopt and a std::string have no common type for the
        // conditional.
        return found == keys.end() ? std::nullopt : std::optional<std::string_view>(found->second);
    };
}

// Beside the INI read with an opened file, no note asks for what that INI has: HOME_IGNORE_LIMITS
// and halui are the INI check's to judge at the INI's lines, and the advice on one switch that is
// the home and the limits of every joint goes once every joint homes where it stands.
TEST(CheckConfig, NotesBesideAnIniAskOnlyForWhatItLacks) {
    MachineConfig config;
    config.axisCount = "3";
    // This row brings the notes on HOME_IGNORE_LIMITS and on the shared switch, and the next one
    // the note on halui: the three that the filter may drop.
    config.inputs[0] = {"全部原点限位", "", "GPIO5"};
    config.inputs[1] = {"全部回零", "", "GPIO6"};
    config.inputs[2] = {"X轴原点", "", "GPIO5"}; // a GPIO twice: refused whatever the INI says
    using Keys = IniKeys;
    auto homing = [](const char* search, const char* latch) {
        Keys keys;
        for (const char* joint : {"JOINT_0", "JOINT_1", "JOINT_2"}) {
            if (search)
                keys[std::string(joint) + " HOME_SEARCH_VEL"] = search;
            if (latch)
                keys[std::string(joint) + " HOME_LATCH_VEL"] = latch;
        }
        return keys;
    };
    auto oneAfterAnother = [] {
        return Keys{{"JOINT_0 HOME_SEQUENCE", "0"},     {"JOINT_1 HOME_SEQUENCE", "1"},
                    {"JOINT_2 HOME_SEQUENCE", "2"},     {"JOINT_0 HOME_IS_SHARED", "1"},
                    {"JOINT_1 HOME_IS_SHARED", "1"},    {"JOINT_2 HOME_IS_SHARED", "1"},
                    {"JOINT_0 HOME_SEARCH_VEL", "-20"}, {"JOINT_1 HOME_SEARCH_VEL", "-20"},
                    {"JOINT_2 HOME_SEARCH_VEL", "-20"}};
    };
    struct Case {
        const char* what;
        Keys keys;
        bool advised;
    };
    // The note goes when the search and latch speeds of all joints are zero or absent, compared as
    // numbers: "0", "-0" and "0.0" are alike. One joint at 5 beside two at 0 keeps it, and so does
    // text that is no number, as it cannot show that the joint stays in place.
    const Case cases[] = {
        {"nothing: LinuxCNC's defaults home in place", {}, false},
        {"in place", homing("0.0", "0.0"), false},
        {"in place, written as 0 and -0", homing("0", "-0"), false},
        {"searching", homing("-20.0", "-1.0"), true},
        {"latching only", homing("0.0", "1.0"), true},
        {"one after another with HOME_IS_SHARED: the others still trip", oneAfterAnother(), true},
        {"a search speed that is no number", homing("fast", "0"), true},
        {"one joint searching",
         Keys{{"JOINT_0 HOME_SEARCH_VEL", "0"},
              {"JOINT_1 HOME_SEARCH_VEL", "5"},
              {"JOINT_2 HOME_SEARCH_VEL", "0"}},
         true},
    };
    const std::vector<Finding> all = checkConfig(config);
    auto count = [](const std::vector<Finding>& findings, FindingKind kind) {
        return std::count_if(findings.begin(), findings.end(),
                             [&](const Finding& f) { return f.kind == kind; });
    };
    // Each note must be there exactly once beforehand, or a count of 0 after filtering would prove
    // nothing and the size sum below would be off.
    ASSERT_EQ(count(all, FindingKind::HomeIgnoreLimits), 1);
    ASSERT_EQ(count(all, FindingKind::AllHomeNeedsHalui), 1);
    ASSERT_EQ(count(all, FindingKind::SharedHomeSwitch), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case has no keys at all, and the ignore-limits and halui notes must still go:
        // this filter drops them without asking the INI, unlike findingsBesideIni in the next
        // test.
        const std::vector<Finding> beside = findingsBesideCheckedIni(all, config, valuesOf(c.keys));
        EXPECT_EQ(count(beside, FindingKind::HomeIgnoreLimits), 0);
        EXPECT_EQ(count(beside, FindingKind::AllHomeNeedsHalui), 0);
        EXPECT_EQ(count(beside, FindingKind::SharedHomeSwitch), c.advised ? 1 : 0);
        // Everything else stays, in its order.
        EXPECT_EQ(beside.size(), all.size() - (c.advised ? 2 : 3));
        EXPECT_EQ(beside.front().kind, FindingKind::SharedGpioLine);
    }
}

// Beside the INI alone (Generate after an INI was opened), a note goes only when the INI does
// what it asks.
TEST(CheckConfig, NotesBesideTheIniOfTheLastOpenGoOnlyWhenItHasThem) {
    MachineConfig config;
    config.axisCount = "3";
    // Y's own switch concerns JOINT_1 alone, so no shared-switch note arises and two findings
    // remain: HOME_IGNORE_LIMITS for that joint and halui for 全部回零.
    config.inputs[0] = {"Y轴原点限位", "", "GPIO5"};
    config.inputs[1] = {"全部回零", "", "GPIO6"};
    const std::vector<Finding> all = checkConfig(config);
    ASSERT_EQ(all.size(), 2u);
    struct Case {
        const char* what;
        IniKeys keys;
        std::vector<FindingKind> kept;
    };
    // HOME_IGNORE_LIMITS has to be YES in [JOINT_1], the joint of Y; the same key in [JOINT_0] or
    // the value NO changes nothing. The halui note needs both HALUI and a HALCMD that joins
    // all-home to halui.home-all. That command may be the second one, so the filter must read on
    // past the first HALCMD.
    const Case cases[] = {
        {"nothing", {}, {FindingKind::HomeIgnoreLimits, FindingKind::AllHomeNeedsHalui}},
        {"HOME_IGNORE_LIMITS of another joint",
         {{"JOINT_0 HOME_IGNORE_LIMITS", "YES"}},
         {FindingKind::HomeIgnoreLimits, FindingKind::AllHomeNeedsHalui}},
        {"HOME_IGNORE_LIMITS of Y",
         {{"JOINT_1 HOME_IGNORE_LIMITS", "YES"}},
         {FindingKind::AllHomeNeedsHalui}},
        {"HOME_IGNORE_LIMITS off",
         {{"JOINT_1 HOME_IGNORE_LIMITS", "NO"}},
         {FindingKind::HomeIgnoreLimits, FindingKind::AllHomeNeedsHalui}},
        {"halui without its HALCMD",
         {{"HAL HALUI", "halui"}, {"HAL HALCMD", "net din-00 => halui.program.run"}},
         {FindingKind::HomeIgnoreLimits, FindingKind::AllHomeNeedsHalui}},
        {"halui with it, second",
         {{"HAL HALUI", "halui"},
          {"HAL HALCMD", "net din-00 => halui.program.run"},
          {"HAL HALCMD 2", "net all-home => halui.home-all"}},
         {FindingKind::HomeIgnoreLimits}},
        {"the HALCMD without halui",
         {{"HAL HALCMD", "net all-home => halui.home-all"}},
         {FindingKind::HomeIgnoreLimits, FindingKind::AllHomeNeedsHalui}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FindingKind> kept;
        for (const Finding& finding : findingsBesideIni(all, config, valuesOf(c.keys)))
            kept.push_back(finding.kind);
        // Both lists are sorted, so the comparison is about which notes are kept and not about
        // their order.
        std::sort(kept.begin(), kept.end());
        std::vector<FindingKind> expected = c.kept;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(kept, expected);
    }
}

TEST(CheckConfig, GivesThePi5NameOfGpio0AndGpio1) {
    MachineConfig config;
    config.axisCount = "3";
    config.outputs[0] = {"X轴脉冲", "", "GPIO0"};
    const std::vector<Finding> found = checkConfig(config);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, FindingKind::LineCalledOtherwise);
    EXPECT_EQ(
        say(found[0]),
        "树莓派 5 没有叫“GPIO0”的线，这条线在树莓派 5 上叫 ID_SDA（排针引脚 27），而用 libgpiod 2 编译的 hal_gpio（如 Debian 13 上的）对“GPIO0”什么也不说，只是不做它的引脚：请选排针引脚 27，或把名字改成 ID_SDA。"
        "The Raspberry Pi 5 has no line \"GPIO0\": on the Raspberry Pi 5 this line is called ID_SDA (header pin 27), and a hal_gpio built with libgpiod 2 (as on Debian 13) says nothing of \"GPIO0\" but makes no pin for it: pick header pin 27 or write ID_SDA！");
}

TEST(FindingsMessage, SaysTheSameTextOnceForAllItsRows) {
    MachineConfig config;
    config.axisCount = "3";
    // Rows with a GPIO but no function are checked too. The 18 output rows and input rows 2, 3, 4
    // and 9 make 22 rows with one unknown name.
    for (PinRow& row : config.outputs)
        row = {"", "", "GPIO99"};
    for (int r : {2, 3, 4, 9})
        config.inputs[r - 1] = {"", "", "GPIO99"};
    const std::string message = findingsMessage(checkConfig(config));
    const std::string unknown = "“GPIO99”不是树莓派 5 的 GPIO 线名";
    const std::size_t at = message.find(unknown);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(message.find(unknown, at + 1), std::string::npos) << message;
    // Neighbouring rows fold into a range and a lone row stands by itself: 2, 3, 4 and 9 become
    // "2–4" and "9". Outputs come before inputs, and the line end in front shows that the
    // paragraph starts its own line.
    EXPECT_NE(
        message.find(
            "\r\n输出第 1–18 行、输入第 2–4 行、输入第 9 行 Output rows 1–18, input rows 2–4, input row 9: " +
            unknown),
        std::string::npos)
        << message;
    // One paragraph a finding, an empty line between them.
    EXPECT_NE(
        message.find(
            "correct the name！\r\n\r\n输出第 1–18 行、输入第 2–4 行、输入第 9 行 Output rows 1–18, input rows 2–4, input row 9: GPIO99 用在了多行"),
        std::string::npos)
        << message;
}

TEST(FindingsMessage, PutsRefusalsFirstAndNamesEachRow) {
    MachineConfig config;
    config.axisCount = "2";
    // Output row 3 comes before row 5, but its finding lands in the second section: Z on a
    // two-axis machine does nothing, while GPIO27 in two rows makes LinuxCNC refuse the file.
    // Severity decides before the row number.
    config.outputs[2] = {"Z轴脉冲", "", "GPIO17"};
    config.outputs[4] = {"X轴方向", "", "GPIO27"};
    config.inputs[4] = {"Y轴原点", "", "GPIO27"};
    const std::string message = findingsMessage(checkConfig(config));
    EXPECT_EQ(
        message,
        "LinuxCNC 会拒绝载入这个文件：LinuxCNC will refuse to load this file:\r\n"
        "输出第 5 行、输入第 5 行 Output row 5, input row 5: GPIO27 用在了多行，LinuxCNC 不能两次打开同一条 GPIO 线（用 libgpiod 2 编译的 hal_gpio，如 Debian 13 上的，在一条线既是输入又是输出时让 rtapi_app 直接中止：Assertion `request' failed）：请换一个 GPIO。GPIO27 is used in more than one row, and LinuxCNC cannot open one GPIO line twice (a hal_gpio built with libgpiod 2, as on Debian 13, makes rtapi_app abort with Assertion `request' failed when the line is both an input and an output): pick another GPIO！\r\n\r\n"
        "这些设置在机床上不起作用：These settings do nothing on the machine:\r\n"
        "输出第 3 行 Output row 3: 功能“Z轴脉冲”需要 Z 轴，轴数配置里没有这个轴：请增加轴数，或换一个功能。The function \"Z轴脉冲\" needs axis Z, which the axis configuration does not have: raise the axis count or pick another function！");
    // No findings give no text at all, not even a heading.
    EXPECT_EQ(findingsMessage({}), "");

    // The wiring to check comes last, under its own heading.
    config.inputs[5] = {"Z轴原点", "28", "ID_SCL"};
    EXPECT_TRUE(
        findingsMessage(checkConfig(config))
            .ends_with(
                "请核对接线：Check the wiring:\r\n输入第 6 行 Input row 6: ID_SCL 是 HAT 的 ID EEPROM 总线（ID_SDA、ID_SCL），树莓派开机时会读取它：只在没有这种 HAT 时使用这条线。ID_SCL is on the bus of a HAT's ID EEPROM (ID_SDA, ID_SCL), which the Pi reads at boot: use this line only without such a HAT！"));
    config.inputs[5] = {};

    // The machine's own finding comes before the rows of its severity.
    config.axisCount = "8";
    // With both rows on GPIO27 cleared, no refusal is left to head the message. The count 8
    // belongs to no row, so its paragraph is labelled with the axis setting instead of a row
    // number.
    config.outputs[4] = {};
    config.inputs[4] = {};
    EXPECT_TRUE(
        findingsMessage(checkConfig(config))
            .starts_with(
                "这些设置在机床上不起作用：These settings do nothing on the machine:\r\n轴数配置 Axis configuration: "));
}

TEST(FindingsMessage, TakesASectionOfItsOwnAfterTheFindings) {
    const std::string lines = "3: setp x 1\r\n9: net y";
    // The typical form has no findings, so the message starts empty and no empty line may come
    // before the section.
    std::string message = findingsMessage(checkConfig(test::typicalConfig()));
    appendMessageSection(message, "Heading:", lines);
    EXPECT_EQ(message, "Heading:\r\n" + lines);

    MachineConfig config;
    config.axisCount = "3";
    // A GPIO without a function is enough for a finding, so the message is not empty and the
    // separator becomes visible. appendMessageSection itself adds the line ends before and after
    // the heading.
    config.outputs[0] = {"", "", "GPIO17"};
    const std::string findings = findingsMessage(checkConfig(config));
    message = findings;
    appendMessageSection(message, "Heading:", lines);
    EXPECT_EQ(message, findings + "\r\n\r\nHeading:\r\n" + lines);
}

} // namespace
} // namespace halconf
