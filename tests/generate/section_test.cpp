// SPDX-License-Identifier: GPL-2.0-or-later
#include "generate/generator_sections.h"
#include "machine/choice_lists.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

namespace halconf {
namespace {

// Tests the section writers of GeneratorSections, mostly one at a time into a fresh HalBuffer,
// against exact lines and line-end counts. Helpers such as componentSection wrap one writer and
// return its text. The sections meet through net names: the joint section writes "net home-x =>
// joint.0.home-sw-in", the input routing "net home-x <= hal_gpio.GPIO8-in", and LinuxCNC joins
// both into one signal, so a name changed on one side must change on the other. Conditions that
// reach over several sections are tested through HalGenerator.
std::string componentSection(std::string_view axisCount) {
    MachineConfig config;
    config.axisCount = axisCount;
    HalBuffer buffer;
    GeneratorSections::appendComponentSection(config, buffer);
    return buffer.text();
}

// The inputs of a default MachineConfig hold no functions, so the blocks come out with just the
// home nets that need no row.
std::string jointSection(std::string_view axisCount) {
    HalBuffer buffer;
    GeneratorSections::appendJointSection(axisCount, MachineConfig{}.inputs, buffer);
    return buffer.text();
}

// Counts without overlap, as the search goes on behind the last hit: "\r\n\r\n" occurs once in
// three line ends in a row. The text in what must not be empty, or the position would never move
// and the loop would not end.
std::size_t countOf(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

TEST(ComponentSection, StepTypeListFollowsTheExactAxisCount) {
    // The single digits 2 to 6 get a list with one "0" per joint. A blank before or after, the
    // full-width digit three (U+FF13), a tab or a count of 7 leaves it empty, since the text is
    // compared without trimming or converting.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"2", "0,0"}, {"3", "0,0,0"}, {"4", "0,0,0,0"}, {"5", "0,0,0,0,0"}, {"6", "0,0,0,0,0,0"},
        {"7", ""},    {" 3", ""},     {"3 ", ""},       {"\uFF13", ""},     {"\t", ""},
    };
    // "7" yields an empty list, so cutting the fixed beginning off its text leaves the part behind
    // the list. The loop can then rebuild the whole section for each count from beginning, list
    // and rest.
    const std::string rest =
        componentSection("7").substr(std::string("\r\nloadrt stepgen step_type=").size());
    for (const auto& [axisCount, stepTypes] : cases) {
        EXPECT_EQ(componentSection(axisCount),
                  "\r\nloadrt stepgen step_type=" + std::string(stepTypes) + rest)
            << '"' << axisCount << '"';
    }
    // The fixed part starts by ending the stepgen line and opens no other list.
    EXPECT_TRUE(
        rest.starts_with("\r\n\r\nloadrt pwmgen output_type=1\r\naddf stepgen.make-pulses base-thread"));
}

TEST(ComponentSection, SpindleNetsAreAlignedAndTheSectionEndsItsLastLine) {
    const std::string text = componentSection("3");
    // The samples begin and end with a line end, so they must match whole lines. The scale and the
    // offset are compared with all their digits, which rules out writing them rounded.
    for (std::string_view line : {"\r\nnet spindle-cmd-rpm     <= spindle.0.speed-out\r\n",
                                  "\r\nnet spindle-cmd-rpm-abs <= spindle.0.speed-out-abs\r\n",
                                  "\r\nnet spindle-cmd-rps     <= spindle.0.speed-out-rps\r\n",
                                  "\r\nnet spindle-cmd-rps-abs <= spindle.0.speed-out-rps-abs\r\n",
                                  "\r\nnet spindle-at-speed    => spindle.0.at-speed\r\n",
                                  "\r\nsetp pwmgen.0.scale 1166.6666666666665\r\n",
                                  "\r\nsetp pwmgen.0.offset 0.11428571428571428\r\n"}) {
        ASSERT_NE(text.find(line), std::string::npos) << line;
        // Every arrow of the aligned block stands in column 25.
        if (line.starts_with("\r\nnet spindle-")) {
            // find_first_of stops at '<' or '=', so it serves both arrow directions. The 2 takes
            // off the leading line end: "net spindle-cmd-rpm" has 19 characters and 5 blanks
            // follow, which puts the arrow at index 24, column 25.
            EXPECT_EQ(line.find_first_of("<=") - 2, 25u - 1) << line;
        }
    }
    EXPECT_TRUE(text.ends_with("\r\nnet coolant-flood <= iocontrol.0.coolant-flood\r\n"));
    EXPECT_EQ(countOf(text, "\r\n\r\n"), 4u); // the opening empty line and three separators
}

TEST(JointSection, WritesOneBlockPerAxisWithHomeSwitchesOnXYZA) {
    // A block has 12 lines for X, Y, Z and A, and 11 for B and C, which get no home net without a
    // row: four axes give 4 * 12 = 48, five 48 + 11 = 59, six 59 + 11 = 70.
    const std::pair<std::string_view, std::size_t> cases[] = {
        {"2", 24}, {"3", 36}, {"4", 48}, {"5", 59}, {"6", 70},
    };
    for (const auto& [axisCount, lines] : cases) {
        const std::string text = jointSection(axisCount);
        const std::size_t joints = static_cast<std::size_t>(axisCount[0] - '0');
        // One opening empty line, then each block followed by one.
        EXPECT_TRUE(text.starts_with("\r\nsetp stepgen.0.position-scale [JOINT_0]SCALE\r\n"));
        // For five axes that is 1 + 59 + 5 = 65 line ends: the opening one, one per line, and one
        // for the empty line after each block.
        EXPECT_EQ(countOf(text, "\r\n"), 1 + lines + joints) << axisCount;
        EXPECT_EQ(countOf(text, "\r\n\r\n"), joints) << axisCount;
        EXPECT_EQ(countOf(text, ".home-sw-in\r\n"), std::min<std::size_t>(joints, 4)) << axisCount;
        EXPECT_EQ(countOf(text, "35000\r\n"), 2 * joints);
        EXPECT_EQ(countOf(text, "steplen 1\r\n"), joints);
        EXPECT_EQ(countOf(text, "stepspace 0\r\n"), joints);
    }
    EXPECT_TRUE(jointSection("2").ends_with("net home-y => joint.1.home-sw-in\r\n\r\n"));
    EXPECT_EQ(jointSection("2").find("home-z"), std::string::npos);
    EXPECT_TRUE(jointSection("4").ends_with("net aenable joint.3.amp-enable-out => stepgen.3.enable\r\n"
                                            "net home-a => joint.3.home-sw-in\r\n\r\n"));
    // There is no home function for b and c.
    EXPECT_EQ(jointSection("6").find("joint.4.home-sw-in"), std::string::npos);
    EXPECT_EQ(jointSection("6").find("joint.5.home-sw-in"), std::string::npos);
}

TEST(JointSection, AJointsBlockIsTheSameForEveryAxisCount) {
    const std::string joint3 = "setp stepgen.3.position-scale [JOINT_3]SCALE\r\n"
                               "setp stepgen.3.steplen 1\r\n"
                               "setp stepgen.3.stepspace 0\r\n"
                               "setp stepgen.3.dirhold 35000\r\n"
                               "setp stepgen.3.dirsetup 35000\r\n"
                               "setp stepgen.3.maxaccel [JOINT_3]STEPGEN_MAXACCEL\r\n"
                               "net apos-cmd joint.3.motor-pos-cmd => stepgen.3.position-cmd\r\n"
                               "net apos-fb stepgen.3.position-fb => joint.3.motor-pos-fb\r\n"
                               "net astep <= stepgen.3.step\r\n"
                               "net adir <= stepgen.3.dir\r\n"
                               "net aenable joint.3.amp-enable-out => stepgen.3.enable\r\n"
                               "net home-a => joint.3.home-sw-in\r\n"
                               "\r\n";
    // The line end put in front closes the block of joint 2, so the match has to begin at the
    // start of a line. Joint 3 first exists with four axes, which is why the counts begin there.
    for (std::string_view axisCount : {"4", "5", "6"})
        EXPECT_NE(jointSection(axisCount).find("\r\n" + joint3), std::string::npos) << axisCount;
    EXPECT_NE(jointSection("6").find("net cenable joint.5.amp-enable-out => stepgen.5.enable\r\n"),
              std::string::npos);
}

// The switch nets a joint block joins: each function's net on the pins it feeds, only when a row
// uses it; the home net of X to A without a row unless a home + limits function takes the pin.
TEST(JointSection, JoinsTheSwitchNetsOfTheRows) {
    struct Case {
        const char* what;
        std::vector<std::string> functions;
        std::string_view axisCount;
        std::vector<std::string_view> lines; // of the switch nets, in order, over all blocks
    };
    // Within a block the order is fixed and not that of the rows: maximum X in row 1 and minimum X
    // in row 3 still give min-x before max-x. A home + limits function replaces the home net that
    // X to A get unasked, but an X轴原点 row next to it keeps home-x, so two nets meet on one pin,
    // the kind of clash checkConfig reports. B gets a home net through a row, while C轴原点 with
    // three axes adds nothing, since joint 5 is not written.
    const Case cases[] = {
        {"no switch rows",
         {},
         "6",
         {"net home-x => joint.0.home-sw-in", "net home-y => joint.1.home-sw-in",
          "net home-z => joint.2.home-sw-in", "net home-a => joint.3.home-sw-in"}},
        {"minimum and maximum X, home B",
         {"X轴正限位", "B轴原点", "X轴负限位"},
         "5",
         {"net home-x => joint.0.home-sw-in", "net min-x => joint.0.neg-lim-sw-in",
          "net max-x => joint.0.pos-lim-sw-in", "net home-y => joint.1.home-sw-in",
          "net home-z => joint.2.home-sw-in", "net home-a => joint.3.home-sw-in",
          "net home-b => joint.4.home-sw-in"}},
        {"both limits Y, home + limits X",
         {"Y轴限位", "X轴原点限位"},
         "2",
         {"net both-home-x => joint.0.home-sw-in joint.0.neg-lim-sw-in joint.0.pos-lim-sw-in",
          "net home-y => joint.1.home-sw-in", "net both-y => joint.1.neg-lim-sw-in joint.1.pos-lim-sw-in"}},
        {"home X beside home + limits X: both nets on the home pin",
         {"X轴原点", "X轴原点限位"},
         "2",
         {"net home-x => joint.0.home-sw-in",
          "net both-home-x => joint.0.home-sw-in joint.0.neg-lim-sw-in joint.0.pos-lim-sw-in",
          "net home-y => joint.1.home-sw-in"}},
        {"all limits over the joints written",
         {"全部限位"},
         "2",
         {"net home-x => joint.0.home-sw-in", "net all-limit => joint.0.neg-lim-sw-in joint.0.pos-lim-sw-in",
          "net home-y => joint.1.home-sw-in",
          "net all-limit => joint.1.neg-lim-sw-in joint.1.pos-lim-sw-in"}},
        {"all limits + homes take every home pin",
         {"全部原点限位", "C轴原点"},
         "3",
         {"net all-limit-home => joint.0.home-sw-in joint.0.neg-lim-sw-in joint.0.pos-lim-sw-in",
          "net all-limit-home => joint.1.home-sw-in joint.1.neg-lim-sw-in joint.1.pos-lim-sw-in",
          "net all-limit-home => joint.2.home-sw-in joint.2.neg-lim-sw-in joint.2.pos-lim-sw-in"}},
        {"a function of an axis the count lacks joins nothing",
         {"C轴限位", "A轴原点限位"},
         "3",
         {"net home-x => joint.0.home-sw-in", "net home-y => joint.1.home-sw-in",
          "net home-z => joint.2.home-sw-in"}},
        {"a label with a blank is no function",
         {"X轴原点限位 "},
         "2",
         {"net home-x => joint.0.home-sw-in", "net home-y => joint.1.home-sw-in"}},
    };
    for (const Case& c : cases) {
        MachineConfig config;
        for (std::size_t i = 0; i < c.functions.size(); ++i)
            config.inputs[i] = {c.functions[i], "", "GPIO" + std::to_string(5 + i)};
        HalBuffer buffer;
        GeneratorSections::appendJointSection(c.axisCount, config.inputs, buffer);
        std::vector<std::string_view> lines;
        // This view and the lines collected from it point into the buffer's text and are not
        // copies, so the buffer has to stay unchanged until the comparison.
        std::string_view text = buffer.text();
        for (std::size_t end = text.find("\r\n"); end != std::string_view::npos; end = text.find("\r\n")) {
            const std::string_view line = text.substr(0, end);
            if (line.find("-sw-in") != std::string_view::npos)
                lines.push_back(line);
            text.remove_prefix(end + 2);
        }
        EXPECT_EQ(lines, c.lines) << c.what;
        // Each block still ends with one empty line.
        EXPECT_EQ(countOf(buffer.text(), "\r\n\r\n"), static_cast<std::size_t>(c.axisCount[0] - '0'))
            << c.what;
    }
}

TEST(JointSection, WritesNothingForAnyOtherText) {
    // Not even the opening empty line is written. The count has to be a single digit from 2 to 6,
    // so "03" fails although its value would fit.
    for (std::string_view axisCount : {"", "7", "1", " 3", "3 ", "03", "\uFF13", "three"})
        EXPECT_EQ(jointSection(axisCount), "") << '"' << axisCount << '"';
}

// Spindle direction, mist and the digital outputs have a writer only when a row uses them: one
// line each after the coolant net, in a fixed order, however many rows use it.
TEST(ComponentSection, DrivesTheSignalsOfTheOutputRowsOnce) {
    MachineConfig config;
    config.axisCount = "3";
    // 数字输出3 stands first and twice here but is expected last and once. 喷雾冷却 counts without a GPIO,
    // while 主轴正转 with a blank at its end is no known label, so nothing may read spindle.0.forward.
    const std::pair<std::string_view, std::string_view> rows[] = {{"数字输出3", "GPIO2"},
                                                                  {"主轴反转", "GPIO3"},
                                                                  {"数字输出3", "GPIO4"},
                                                                  {"喷雾冷却", ""},
                                                                  {"主轴正转 ", "GPIO5"}};
    for (std::size_t i = 0; i < std::size(rows); ++i)
        config.outputs[i] = {std::string(rows[i].first), "", std::string(rows[i].second)};
    HalBuffer buffer;
    GeneratorSections::appendComponentSection(config, buffer);
    EXPECT_TRUE(buffer.text().ends_with("\r\nnet coolant-flood <= iocontrol.0.coolant-flood"
                                        "\r\nnet spindle-ccw <= spindle.0.reverse"
                                        "\r\nnet coolant-mist <= iocontrol.0.coolant-mist"
                                        "\r\nnet dout-03 <= motion.digital-out-03\r\n"));
    EXPECT_EQ(countOf(buffer.text(), "spindle.0.forward"), 0u);

    const std::pair<std::string_view, std::string_view> sources[] = {
        {"主轴正转", "net spindle-cw <= spindle.0.forward"},
        {"主轴反转", "net spindle-ccw <= spindle.0.reverse"},
        {"喷雾冷却", "net coolant-mist <= iocontrol.0.coolant-mist"},
        {"数字输出0", "net dout-00 <= motion.digital-out-00"},
        {"数字输出1", "net dout-01 <= motion.digital-out-01"},
        {"数字输出2", "net dout-02 <= motion.digital-out-02"},
        {"数字输出3", "net dout-03 <= motion.digital-out-03"},
    };
    for (const auto& [label, line] : sources) {
        MachineConfig one;
        one.axisCount = "3";
        one.outputs[17] = {std::string(label), "", "GPIO9"};
        // The arrow and the source pin set this line apart from the one that output routing writes
        // for the same net, such as "net spindle-cw => hal_gpio.GPIO9-out". A count of 1 in the
        // full text therefore means one writer.
        EXPECT_EQ(countOf(HalGenerator::textOf(one).value(), std::string(line) + "\r\n"), 1u) << label;
        EXPECT_EQ(componentSection("3") + std::string(line) + "\r\n", [&] {
            HalBuffer b;
            GeneratorSections::appendComponentSection(one, b);
            return b.text();
        }()) << label;
    }
}

TEST(EstopToolMpgSection, IsFixedTextWithItsBlanksAndEmptyLines) {
    HalBuffer buffer;
    GeneratorSections::appendEstopToolMpgSection(MachineConfig{}, buffer);
    const std::string& text = buffer.text();
    EXPECT_TRUE(text.starts_with("\r\nnet estop-out <= iocontrol.0.user-enable-out\r\n"));
    // The blank at the end of both loadrt lines is part of the expected text, so an editor that
    // trims line ends would break it; the count at the end of this test guards it as well.
    EXPECT_NE(text.find("\r\nloadrt encoder num_chan=1 \r\nloadrt mux4 count=1 \r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nsetp axis.a.jog-vel-mode 0\r\n\r\n\r\nsetp mux4.0.in0 0.001\r\n"),
              std::string::npos);
    EXPECT_TRUE(text.ends_with("\r\nnet encoder-counts => axis.a.jog-counts\r\n\r\n"));
    EXPECT_EQ(text.find("axis.b"), std::string::npos);
    EXPECT_EQ(text.find("mux4.0.in3"), std::string::npos);
    // Only the two loadrt lines end in a blank.
    EXPECT_EQ(countOf(text, " \r\n"), 2u);
}

// Routing reads the rows but not the axis count, which its tests leave blank: C轴脉冲 is written
// although no joint is configured. The joint section, by contrast, leaves out functions of axes
// beyond the count.
std::string outputRouting(const MachineConfig& config) {
    HalBuffer buffer;
    GeneratorSections::appendOutputRouting(config, buffer);
    return buffer.text();
}

std::string inputRouting(const MachineConfig& config) {
    HalBuffer buffer;
    GeneratorSections::appendInputRouting(config, buffer);
    return buffer.text();
}

TEST(OutputRouting, OneLinePerKnownLabelInRowOrderThenAnEmptyLine) {
    MachineConfig config;
    // The closing empty line is there even without rows, whereas the input routing of an empty
    // form gives no text at all.
    EXPECT_EQ(outputRouting(config), "\r\n");

    config.outputs[0] = {"急停输出", "", "GPIO17"};
    EXPECT_EQ(outputRouting(config), "net estop-out   => hal_gpio.GPIO17-out\r\n\r\n");

    // Row 1 has no function, the label in row 6 ends in a blank and the one in row 7 begins with a
    // small x, so these write no line: labels match exactly or not at all. Row 5 has a function
    // without a GPIO and still writes its line, with nothing between "hal_gpio." and "-out". The
    // same function in two rows gives two lines on one net.
    config.outputs[0] = {"", "", "GPIO2"};
    config.outputs[1] = {"冷却水", "", "GPIO3"};
    config.outputs[2] = {"急停输出", "", "GPIO4"};
    config.outputs[3] = {"X轴脉冲", "", "GPIO14"};
    config.outputs[4] = {"X轴脉冲", "", ""};
    config.outputs[5] = {"X轴脉冲 ", "", "GPIO15"};
    config.outputs[6] = {"x轴脉冲", "", "GPIO18"};
    config.outputs[7] = {"C轴脉冲", "", "GPIO27"};
    EXPECT_EQ(outputRouting(config), "net coolant-flood  <= hal_gpio.GPIO3-out\r\n"
                                     "net estop-out   => hal_gpio.GPIO4-out\r\n"
                                     "net xstep => hal_gpio.GPIO14-out\r\n"
                                     "net xstep => hal_gpio.-out\r\n"
                                     "net cstep => hal_gpio.GPIO27-out\r\n"
                                     "\r\n");
}

TEST(OutputRouting, EveryLabelHasItsNet) {
    // The arrow and the number of blanks differ from net to net and are compared as they stand.
    // 驱动器使能 goes to xenable, so the enable output follows one net and not one per axis.
    const std::pair<std::string_view, std::string_view> nets[] = {
        {"急停输出", "net estop-out   => "},
        {"X轴脉冲", "net xstep => "},
        {"X轴方向", "net xdir => "},
        {"Y轴脉冲", "net ystep => "},
        {"Y轴方向", "net ydir => "},
        {"Z轴脉冲", "net zstep => "},
        {"Z轴方向", "net zdir => "},
        {"A轴脉冲", "net astep => "},
        {"A轴方向", "net adir => "},
        {"B轴脉冲", "net bstep => "},
        {"B轴方向", "net bdir => "},
        {"C轴脉冲", "net cstep => "},
        {"C轴方向", "net cdir => "},
        {"主轴启动", "net spindle-on  => "},
        {"主轴PWM", "net spindle-pwm     => "},
        {"冷却水", "net coolant-flood  <= "},
        {"驱动器使能", "net xenable => "},
        {"电荷泵", "net charge-pump => "},
        {"主轴正转", "net spindle-cw => "},
        {"主轴反转", "net spindle-ccw => "},
        {"喷雾冷却", "net coolant-mist => "},
        {"数字输出0", "net dout-00 => "},
        {"数字输出1", "net dout-01 => "},
        {"数字输出2", "net dout-02 => "},
        {"数字输出3", "net dout-03 => "},
    };
    for (const auto& [label, net] : nets) {
        MachineConfig config;
        config.outputs[17] = {std::string(label), "", "GPIO9"};
        // The charge pump is the one label here that adds more than its own line: it loads the
        // component, runs it in the base thread and lets estop-out enable it. These lines stand
        // between the row's line and the closing empty line.
        const std::string pumpLines = label == "电荷泵" ? "loadrt charge_pump\r\n"
                                                          "addf charge-pump base-thread\r\n"
                                                          "net charge-pump <= charge-pump.out\r\n"
                                                          "net estop-out => charge-pump.enable\r\n"
                                                        : "";
        EXPECT_EQ(outputRouting(config), std::string(net) + "hal_gpio.GPIO9-out\r\n" + pumpLines + "\r\n")
            << label;
    }
}

TEST(InputRouting, OneLinePerKnownLabelInRowOrder) {
    MachineConfig config;
    EXPECT_EQ(inputRouting(config), "");

    // MPG-A is a phase of the encoder and MPG-A轴 the jog enable of the A axis, so matching by the
    // beginning of a label would confuse them. MPG-A followed by a blank is neither and writes
    // nothing.
    config.inputs[0] = {"MPG-A", "", "GPIO5"};
    config.inputs[1] = {"MPG-A轴", "", "GPIO6"};
    config.inputs[2] = {"MPG-A ", "", "GPIO7"};
    config.inputs[3] = {"X轴原点", "", ""};
    config.inputs[4] = {"X轴原点", "", "GPIO8"};
    config.inputs[15] = {"急停信号", "", "GPIO21"};
    EXPECT_EQ(inputRouting(config), "net mpg-a encoder.0.phase-A <= hal_gpio.GPIO5-in\r\n"
                                    "net mpg-axis-a axis.a.jog-enable <= hal_gpio.GPIO6-in\r\n"
                                    "net home-x <= hal_gpio.-in\r\n"
                                    "net home-x <= hal_gpio.GPIO8-in\r\n"
                                    "net estop-ext       <= hal_gpio.GPIO21-in\r\n");
}

TEST(InputRouting, EveryLabelHasItsNet) {
    // Some nets name the reading pin in the same line, as "net mpg-a encoder.0.phase-A <= " does.
    // Others, such as home-x or estop-ext, carry the net alone and depend on another section to
    // join the reader. For all-home that can be a HALCMD in the INI, "net all-home =>
    // halui.home-all".
    const std::pair<std::string_view, std::string_view> nets[] = {
        {"急停信号", "net estop-ext       <= "},
        {"自动运行", "net din-00 motion.digital-in-00 <= "},
        {"对刀信号", "net probe-in motion.probe-input <= "},
        {"X轴原点", "net home-x <= "},
        {"Y轴原点", "net home-y <= "},
        {"Z轴原点", "net home-z <= "},
        {"A轴原点", "net home-a <= "},
        {"全部回零", "net all-home        <= "},
        {"暂停", "net din-01 motion.digital-in-01 <= "},
        {"MPG-A", "net mpg-a encoder.0.phase-A <= "},
        {"MPG-B", "net mpg-b encoder.0.phase-B <= "},
        {"MPG-X轴", "net mpg-x axis.x.jog-enable <= "},
        {"MPG-Y轴", "net mpg-y axis.y.jog-enable <= "},
        {"MPG-Z轴", "net mpg-z axis.z.jog-enable <= "},
        {"MPG-A轴", "net mpg-axis-a axis.a.jog-enable <= "},
        {"MPG-10X", "net scale1 mux4.0.sel0 <= "},
        {"MPG-100X", "net scale2 mux4.0.sel1 <= "},
        {"B轴原点", "net home-b <= "},
        {"C轴原点", "net home-c <= "},
        {"全部限位", "net all-limit <= "},
        {"全部原点限位", "net all-limit-home <= "},
    };
    auto expectNet = [](std::string_view label, std::string_view net) {
        MachineConfig config;
        config.inputs[15] = {std::string(label), "", "GPIO21"};
        EXPECT_EQ(inputRouting(config), std::string(net) + "hal_gpio.GPIO21-in\r\n") << label;
    };
    for (const auto& [label, net] : nets)
        expectNet(label, net);
    // The limit switches of every axis: min-x, max-x, both-x, both-home-x.
    const std::pair<std::string_view, std::string_view> limits[] = {
        {"轴负限位", "min-"}, {"轴正限位", "max-"}, {"轴限位", "both-"}, {"轴原点限位", "both-home-"}};
    // Six letters times four suffixes make 24 labels. The net takes the small letter: 'X' - 'A' +
    // 'a' is 'x', so X轴原点限位 becomes both-home-x.
    for (const char letter : std::string_view("XYZABC")) {
        for (const auto& [suffix, net] : limits) {
            const char lower = static_cast<char>(letter - 'A' + 'a');
            expectNet(std::string(1, letter) + std::string(suffix),
                      "net " + std::string(net) + lower + " <= ");
        }
    }
}

// Lines that only the use of a function anywhere in the form brings in; a form without those
// functions keeps the plain text.
TEST(ConditionalLines, FollowTheFunctionsTheFormUses) {
    // Both variants run from hal_gpio.write to the first stepgen line behind it, so a reset line
    // that appears unasked, or one that is left out, breaks the match.
    const std::string resetLines =
        "\r\naddf hal_gpio.write base-thread\r\naddf hal_gpio.reset base-thread\r\nsetp hal_gpio.reset_ns 5000\r\n\r\naddf stepgen.capture-position";
    const std::string noResetLines =
        "\r\naddf hal_gpio.write base-thread\r\n\r\naddf stepgen.capture-position";
    // With an e-stop switch in the form, the enable input of iocontrol reads the net of that
    // switch.
    const std::string switchEnable =
        "\r\nnet estop-out <= iocontrol.0.user-enable-out\r\nnet estop-ext => iocontrol.0.emc-enable-in\r\n\r\n";
    // Without a switch, iocontrol's enable output is fed straight back to its enable input.
    // Otherwise nothing would drive emc-enable-in and LinuxCNC could not leave e-stop.
    const std::string loopEnable =
        "\r\nnet estop-out <= iocontrol.0.user-enable-out\r\nnet estop-out => iocontrol.0.emc-enable-in\r\n\r\n";
    // GPIO9 belongs to row 18, the later of the two pump rows, so this text also shows that the
    // component follows the last routing line and not the first.
    const std::string pump = "net charge-pump => hal_gpio.GPIO9-out\r\nloadrt charge_pump\r\n"
                             "addf charge-pump base-thread\r\nnet charge-pump <= charge-pump.out\r\n"
                             "net estop-out => charge-pump.enable\r\n\r\n";
    struct Case {
        const char* what;
        std::function<void(MachineConfig&)> fill;
        bool reset, estopSwitch, chargePump;
    };
    // The step reset asks for a step function together with a GPIO; a direction function does not
    // bring it. C轴脉冲 brings it with three axes too, where no joint 5 is written. The e-stop switch
    // counts even without its GPIO, and the e-stop output does not stand in for it.
    const Case cases[] = {
        {"nothing", [](MachineConfig&) {}, false, false, false},
        {"a step row", [](MachineConfig& c) { c.outputs[4] = {"C轴脉冲", "", "GPIO2"}; }, true, false, false},
        {"a step row without a GPIO", [](MachineConfig& c) { c.outputs[4] = {"X轴脉冲", "", ""}; }, false,
         false, false},
        {"a direction row", [](MachineConfig& c) { c.outputs[4] = {"X轴方向", "", "GPIO2"}; }, false, false,
         false},
        {"an e-stop switch", [](MachineConfig& c) { c.inputs[15] = {"急停信号", "", "GPIO21"}; }, false, true,
         false},
        {"an e-stop switch, even without its GPIO",
         [](MachineConfig& c) { c.inputs[0] = {"急停信号", "", ""}; }, false, true, false},
        {"e-stop out is no switch", [](MachineConfig& c) { c.outputs[0] = {"急停输出", "", "GPIO21"}; },
         false, false, false},
        {"two charge pump rows, the pump once",
         [](MachineConfig& c) {
             c.outputs[0] = {"电荷泵", "", "GPIO8"};
             c.outputs[17] = {"电荷泵", "", "GPIO9"};
         },
         false, false, true},
    };
    for (const Case& c : cases) {
        HalBuffer buffer;
        MachineConfig config;
        config.axisCount = "3";
        c.fill(config);
        ASSERT_FALSE(HalGenerator::generate(config, buffer));
        const std::string& text = buffer.text();
        EXPECT_NE(text.find(c.reset ? resetLines : noResetLines), std::string::npos) << c.what;
        EXPECT_NE(text.find(c.estopSwitch ? switchEnable : loopEnable), std::string::npos) << c.what;
        EXPECT_EQ(countOf(text, "loadrt charge_pump"), c.chargePump ? 1u : 0u) << c.what;
        if (c.chargePump) {
            // After the last routing line, before the output routing's closing empty line.
            EXPECT_NE(text.find(pump), std::string::npos) << c.what;
        }
    }
}

TEST(InputRouting, AnInvertedRowReadsTheInvertedPin) {
    MachineConfig config;
    // The fourth field is the invert box. For an input it selects the pin of hal_gpio that ends in
    // -in-not. Row 4 is inverted too but has no known label and therefore no line.
    config.inputs[0] = {"急停信号", "", "GPIO5", true};
    config.inputs[1] = {"对刀信号", "", "GPIO6", false};
    config.inputs[2] = {"MPG-A轴", "", "GPIO7", true};
    config.inputs[3] = {"no label", "", "GPIO8", true};
    EXPECT_EQ(inputRouting(config), "net estop-ext       <= hal_gpio.GPIO5-in-not\r\n"
                                    "net probe-in motion.probe-input <= hal_gpio.GPIO6-in\r\n"
                                    "net mpg-axis-a axis.a.jog-enable <= hal_gpio.GPIO7-in-not\r\n");
    // Inverted outputs are inverted by the driver: their pin stays.
    config.outputs[0] = {"X轴方向", "", "GPIO17", true};
    EXPECT_EQ(outputRouting(config), "net xdir => hal_gpio.GPIO17-out\r\n\r\n");
}

TEST(Generate, TheTextEndsWithTheLastInputLineOrTheOutputsEmptyLine) {
    HalBuffer buffer;
    MachineConfig config;
    config.axisCount = "2";
    ASSERT_FALSE(HalGenerator::generate(config, buffer));
    // The MPG section ends its last line and adds an empty one, and output routing adds its own
    // empty line, which gives three line ends in a row.
    EXPECT_TRUE(buffer.text().ends_with("axis.a.jog-counts\r\n\r\n\r\n"));
    EXPECT_TRUE(buffer.text().starts_with(
        "loadrt [KINS]KINEMATICS\r\nloadrt [EMCMOT]EMCMOT base_period_nsec=[EMCMOT]BASE_PERIOD servo_period_nsec=[EMCMOT]SERVO_PERIOD num_joints=[KINS]JOINTS\r\n\r\n"
        "#loadrt hal_pi_gpio dir=6402311 exclude=52317272\r\n\r\nloadrt hal_gpio\r\n\r\n"));

    // Input routing comes last, so its single line follows the empty line of the output routing
    // and closes the text. The buffer is used again, so this run must also replace the text of the
    // first.
    config.inputs[3] = {"暂停", "", "GPIO4"};
    ASSERT_FALSE(HalGenerator::generate(config, buffer));
    EXPECT_TRUE(buffer.text().ends_with(
        "axis.a.jog-counts\r\n\r\n\r\nnet din-01 motion.digital-in-01 <= hal_gpio.GPIO4-in\r\n"));
}

} // namespace
} // namespace halconf
