// SPDX-License-Identifier: GPL-2.0-or-later
#include "check/config_check.h"
#include "check/finding_text.h"
#include "support/check_forms.h"
#include "support/full_config.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace halconf {
namespace {

// Turns row references into short text so that a failed comparison prints readable rows. Each
// entry starts with a blank, so results can be joined: output row 5 and input row 5 give " O5 I5",
// and an empty list gives "". The order is kept, so comparing two results also compares the order
// of the rows.
std::string describe(const std::vector<RowRef>& rows) {
    std::string text;
    for (const RowRef& r : rows)
        text += std::string(r.group == RowGroup::Output ? " O" : " I") + std::to_string(r.row);
    return text;
}

// Runs the shared forms through checkConfig and compares the findings by position, so their order
// is part of what is tested, not just which ones appear.
TEST(CheckConfig, FindsWhatEachFormHolds) {
    for (const test::CheckForm& form : test::checkForms()) {
        SCOPED_TRACE(std::string(form.name));
        const std::vector<Finding> found = checkConfig(form.make());
        // ASSERT, because the loop below uses one index for both lists and would read past the end
        // of the shorter one.
        ASSERT_EQ(found.size(), form.findings.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            const test::ExpectedFinding& expected = form.findings[i];
            EXPECT_EQ(found[i].kind, expected.kind) << i;
            EXPECT_EQ(found[i].severity, expected.severity) << i;
            EXPECT_EQ(describe(found[i].rows), describe(expected.rows)) << i;
            // Only a fragment of the text is looked for, so a form need not repeat the full
            // wording; the tests below compare some texts in full.
            EXPECT_NE(found[i].text.find(expected.textHolds), std::string::npos) << found[i].text;
        }
        // The refused forms are exactly those that name a LinuxCNC refusal.
        const bool refused = std::any_of(found.begin(), found.end(), [](const Finding& f) {
            return f.severity == FindingSeverity::RefusedByLinuxCnc;
        });
        EXPECT_EQ(refused, !form.linuxcncSays.empty());
    }
}

// Compares one text in full, then checks two marks of the common form on the findings of all
// shared forms: the full-width colon before the advice and the full-width exclamation mark at the
// end.
TEST(CheckConfig, TextsAreChineseThenEnglishAndSayWhatToDo) {
    MachineConfig config;
    config.axisCount = "3";
    config.outputs[0] = {"X轴脉冲", "", "GPIO17"};
    config.outputs[1] = {"Y轴脉冲", "", "GPIO17"};
    const std::vector<Finding> found = checkConfig(config);
    // Two rows on GPIO17 give one finding for the shared line, not one for each row.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(
        found[0].text,
        "GPIO17 用在了多行，LinuxCNC 不能两次打开同一条 GPIO 线（用 libgpiod 2 编译的 hal_gpio，如 Debian 13 上的，在一条线既是输入又是输出时让 rtapi_app 直接中止：Assertion `request' failed）：请换一个 GPIO。"
        "GPIO17 is used in more than one row, and LinuxCNC cannot open one GPIO line twice (a hal_gpio built with libgpiod 2, as on Debian 13, makes rtapi_app abort with Assertion `request' failed when the line is both an input and an output): pick another GPIO！");
    for (const test::CheckForm& form : test::checkForms()) {
        for (const Finding& finding : checkConfig(form.make())) {
            EXPECT_TRUE(finding.text.ends_with("！")) << finding.text;
            EXPECT_NE(finding.text.find("："), std::string::npos) << finding.text;
        }
    }
}

// The power and ground pins that the text names are those of the header's table, grouped by supply.
TEST(CheckConfig, NamesThePowerPinsOfTheHeaderTable) {
    // The finding is made directly, with no rows and "99" as its value, so no form is needed. The
    // value has to appear in both the Chinese and the English half.
    EXPECT_EQ(
        makeFinding(FindingKind::PinCarriesNoLine, {}, "99").text,
        "排针引脚“99”不是 GPIO 线：40 针排针上，1 和 17 是 3.3 V，2 和 4 是 5 V，6、9、14、20、25、30、34、39 是地，1 到 40 中其余的引脚才接 GPIO 线：请从列表中选择排针引脚。"
        "Header pin \"99\" carries no GPIO line: on the 40-pin header, pins 1 and 17 are 3.3 V, 2 and 4 are 5 V, 6, 9, 14, 20, 25, 30, 34 and 39 are ground, and the other pins from 1 to 40 carry the GPIO lines: pick the header pin from the list！");
}

// A blank count is no finding here, and the ideographic space U+3000 counts as blank too. The rest
// of the form is left at its defaults, so a finding could only come from the count.
TEST(CheckConfig, ABlankAxisCountIsLeftToGenerate) {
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
    // The two lines give a finding each, although kind and severity are the same. ASSERT guards
    // the indexing further down.
    ASSERT_EQ(found.size(), 2u);
    for (const Finding& finding : found) {
        EXPECT_EQ(finding.kind, FindingKind::HatEepromLine);
        EXPECT_EQ(finding.severity, FindingSeverity::CheckWiring);
    }
    // Home X is in input row 4 and home Y in row 5. As each description begins with a blank, the
    // two join into one string that also fixes their order.
    EXPECT_EQ(describe(found[0].rows) + describe(found[1].rows), " I4 I5");
}

// Six axes with the switch and output functions: the HAT EEPROM lines of home X and Y, and the
// INI key of the two joints whose home switch is also their limit switch, under the INI heading.
TEST(CheckConfig, TheSwitchFormsSayOnlyWhatTheIniNeeds) {
    EXPECT_TRUE(checkConfig(test::allLimitsSixAxesConfig()).empty());
    const std::vector<Finding> found = checkConfig(test::switchesAndOutputsSixAxesConfig());
    // Two kinds with two findings each. In the list the INI findings come before those of the HAT
    // lines, which is not the order of the message checked below.
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].kind, FindingKind::HomeIgnoreLimits);
    EXPECT_EQ(found[1].kind, FindingKind::HomeIgnoreLimits);
    EXPECT_EQ(found[2].kind, FindingKind::HatEepromLine);
    EXPECT_EQ(found[3].kind, FindingKind::HatEepromLine);
    // findingsMessage groups the findings under headings, so the text can be in another order than
    // the list. Joints count from 0: [JOINT_2] is the third joint.
    const std::string message = findingsMessage(found);
    EXPECT_NE(
        message.find("INI 设置：For the INI:\r\n"
                     "输入第 6 行 Input row 6: 请在 INI 的 [JOINT_2] 段写 HOME_IGNORE_LIMITS = YES："
                     "原点开关也是限位开关，回零时不能把它当作限位。"
                     "HOME_IGNORE_LIMITS = YES in [JOINT_2]: the home switch is also a limit switch, so "
                     "homing must not take it for a limit！\r\n\r\n"
                     "输入第 7 行 Input row 7: 请在 INI 的 [JOINT_3] 段写"),
        std::string::npos)
        << message;
    // The message ends with the INI text for [JOINT_3], though the HAT findings come later in the
    // list: the section for the INI is placed after the wiring section.
    EXPECT_TRUE(message.ends_with("HOME_IGNORE_LIMITS = YES in [JOINT_3]: the home switch is also a limit "
                                  "switch, so homing must not take it for a limit！"))
        << message;
}

// Three functions that all reach the negative limit pin of joint 3, the A axis, make three pairs
// and so three conflicts. The fourth finding is about the home switches that are also limit
// switches. The rows are filled out of order, so the result cannot depend on the order of
// assignment.
TEST(CheckConfig, NamesBothFunctionsOnOneJointPin) {
    MachineConfig config;
    config.axisCount = "4";
    config.inputs[2] = {"A轴负限位", "", "GPIO5"};
    config.inputs[0] = {"全部原点限位", "", "GPIO6"};
    config.inputs[5] = {"全部限位", "", "GPIO12"};
    const std::vector<Finding> found = checkConfig(config);
    ASSERT_EQ(found.size(), 4u);
    // One finding per pair of functions, at the first pin they share, named in the order the
    // joint blocks write their nets; the findings in the order of their first rows.
    EXPECT_EQ(
        found[0].text,
        "“全部限位”和“全部原点限位”都接到 joint.0.neg-lim-sw-in，LinuxCNC 不能把一个引脚接到两个信号上："
        "每个关节的开关引脚只用一个功能。"
        "\"全部限位\" and \"全部原点限位\" both feed joint.0.neg-lim-sw-in, and LinuxCNC cannot join one pin "
        "to two signals: feed each switch pin of a joint from one function only！");
    // The rows are listed by number, not in the order the text names the functions: \"全部限位\" is
    // named first but sits in row 6. The two functions meet on other joints as well, yet only
    // joint 0 is reported.
    EXPECT_EQ(describe(found[0].rows), " I1 I6");
    EXPECT_NE(found[1].text.find("\"A轴负限位\" and \"全部原点限位\" both feed joint.3.neg-lim-sw-in"),
              std::string::npos);
    // The pair with the A axis function first meets on joint 3, since that function feeds no other
    // joint.
    EXPECT_EQ(describe(found[1].rows), " I1 I3");
    EXPECT_EQ(found[2].kind, FindingKind::HomeIgnoreLimits);
    // One input serves as home and limit switch for all four joints, so a single finding lists the
    // four INI sections instead of repeating itself.
    EXPECT_NE(found[2].text.find("[JOINT_0], [JOINT_1], [JOINT_2], [JOINT_3]:"), std::string::npos);
    EXPECT_NE(found[3].text.find("\"A轴负限位\" and \"全部限位\" both feed joint.3.neg-lim-sw-in"),
              std::string::npos);
    // This conflict comes last because its first row is 3, while the two conflicts above begin at
    // row 1.
    EXPECT_EQ(describe(found[3].rows), " I3 I6");
}

// The old name must lead to the name and header pin that the Raspberry Pi 5 uses for the line:
// GPIO0 becomes ID_SDA on pin 27.
TEST(CheckConfig, GivesThePi5NameOfGpio0AndGpio1) {
    MachineConfig config;
    config.axisCount = "3";
    config.outputs[0] = {"X轴脉冲", "", "GPIO0"};
    const std::vector<Finding> found = checkConfig(config);
    // The name is the only thing reported. The line belongs to the HAT EEPROM bus, but no second
    // finding about that is given for this row.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, FindingKind::LineCalledOtherwise);
    EXPECT_EQ(
        found[0].text,
        "树莓派 5 没有叫“GPIO0”的线，这条线在树莓派 5 上叫 ID_SDA（排针引脚 27），而用 libgpiod 2 编译的 hal_gpio（如 Debian 13 上的）对“GPIO0”什么也不说，只是不做它的引脚：请选排针引脚 27，或把名字改成 ID_SDA。"
        "The Raspberry Pi 5 has no line \"GPIO0\": on the Raspberry Pi 5 this line is called ID_SDA (header pin 27), and a hal_gpio built with libgpiod 2 (as on Debian 13) says nothing of \"GPIO0\" but makes no pin for it: pick header pin 27 or write ID_SDA！");
}

TEST(FindingsMessage, SaysTheSameTextOnceForAllItsRows) {
    MachineConfig config;
    config.axisCount = "3";
    // The function stays blank in all these rows, so the findings come from the GPIO name alone.
    // Filling every output row gives the unbroken range 1–18 in the message.
    for (PinRow& row : config.outputs)
        row = {"", "", "GPIO99"};
    // The list holds row numbers as the user sees them, counted from 1, hence r - 1 for the index.
    // Rows 2, 3 and 4 must merge into one range while 9 stands alone.
    for (int r : {2, 3, 4, 9})
        config.inputs[r - 1] = {"", "", "GPIO99"};
    const std::string message = findingsMessage(checkConfig(config));
    // Only the start of the Chinese half is used, enough to recognise the paragraph and to count
    // how often it occurs.
    const std::string unknown = "“GPIO99”不是树莓派 5 的 GPIO 线名";
    const std::size_t at = message.find(unknown);
    ASSERT_NE(at, std::string::npos);
    // Searching again from just past the first match shows that the text is not repeated for the
    // other rows.
    EXPECT_EQ(message.find(unknown, at + 1), std::string::npos) << message;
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
    // With two axes there is no Z, so this row does nothing. It lies above the rows that share
    // GPIO27, yet the message must begin with the refusal: severity decides before row number.
    config.outputs[2] = {"Z轴脉冲", "", "GPIO17"};
    // One line as output and as input. Both functions fit a two-axis machine, so the shared GPIO27
    // is the only thing reported for the two rows.
    config.outputs[4] = {"X轴方向", "", "GPIO27"};
    config.inputs[4] = {"Y轴原点", "", "GPIO27"};
    const std::string message = findingsMessage(checkConfig(config));
    EXPECT_EQ(
        message,
        "LinuxCNC 会拒绝载入这个文件：LinuxCNC will refuse to load this file:\r\n"
        "输出第 5 行、输入第 5 行 Output row 5, input row 5: GPIO27 用在了多行，LinuxCNC 不能两次打开同一条 GPIO 线（用 libgpiod 2 编译的 hal_gpio，如 Debian 13 上的，在一条线既是输入又是输出时让 rtapi_app 直接中止：Assertion `request' failed）：请换一个 GPIO。GPIO27 is used in more than one row, and LinuxCNC cannot open one GPIO line twice (a hal_gpio built with libgpiod 2, as on Debian 13, makes rtapi_app abort with Assertion `request' failed when the line is both an input and an output): pick another GPIO！\r\n\r\n"
        "这些设置在机床上不起作用：These settings do nothing on the machine:\r\n"
        "输出第 3 行 Output row 3: 功能“Z轴脉冲”需要 Z 轴，轴数配置里没有这个轴：请增加轴数，或换一个功能。The function \"Z轴脉冲\" needs axis Z, which the axis configuration does not have: raise the axis count or pick another function！");
    // No findings give an empty string without any heading, so a caller can test the message for
    // emptiness.
    EXPECT_EQ(findingsMessage({}), "");

    // The wiring to check comes last, under its own heading.
    config.inputs[5] = {"Z轴原点", "28", "ID_SCL"};
    // The form is kept from above and gains one row. Only the end of the message is compared, so
    // the sections before it are left out of this check.
    EXPECT_TRUE(
        findingsMessage(checkConfig(config))
            .ends_with(
                "请核对接线：Check the wiring:\r\n输入第 6 行 Input row 6: ID_SCL 是 HAT 的 ID EEPROM 总线（ID_SDA、ID_SCL），树莓派开机时会读取它：只在没有这种 HAT 时使用这条线。ID_SCL is on the bus of a HAT's ID EEPROM (ID_SDA, ID_SCL), which the Pi reads at boot: use this line only without such a HAT！"));
    // Clears the row again, so that the wiring finding plays no part in the next step.
    config.inputs[5] = {};

    // The machine's own finding comes before the rows of its severity.
    config.axisCount = "8";
    // Emptying the two GPIO27 rows removes the refusal, whose section would otherwise come first
    // and make starts_with fail.
    config.outputs[4] = {};
    config.inputs[4] = {};
    EXPECT_TRUE(
        findingsMessage(checkConfig(config))
            .starts_with(
                "这些设置在机床上不起作用：These settings do nothing on the machine:\r\n轴数配置 Axis configuration: "));
}

// Covers both cases of adding a section: to an empty message and to one that already has text.
TEST(FindingsMessage, TakesASectionOfItsOwnAfterTheFindings) {
    const std::string lines = "3: setp x 1\r\n9: net y";
    // The typical form has no findings, so the message starts out empty and the added section must
    // not begin with blank lines.
    std::string message = findingsMessage(checkConfig(test::typicalConfig()));
    appendMessageSection(message, "Heading:", lines);
    EXPECT_EQ(message, "Heading:\r\n" + lines);

    MachineConfig config;
    config.axisCount = "3";
    // A GPIO with no function is enough to give a finding, so this message is not empty.
    config.outputs[0] = {"", "", "GPIO17"};
    const std::string findings = findingsMessage(checkConfig(config));
    // Works on a copy, as appendMessageSection changes its argument and the original text is
    // needed for the comparison.
    message = findings;
    appendMessageSection(message, "Heading:", lines);
    // Existing text is kept unchanged and parted from the new heading by one empty line; the
    // heading and its lines are parted by a single line end.
    EXPECT_EQ(message, findings + "\r\n\r\nHeading:\r\n" + lines);
}

} // namespace
} // namespace halconf
