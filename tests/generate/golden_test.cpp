// SPDX-License-Identifier: GPL-2.0-or-later
#include "catalog/generate_texts.h"
#include "generate/hal_generator.h"
#include "generate/pin_lists.h"
#include "machine/choice_lists.h"
#include "machine/header_pin_map.h"
#include "support/full_config.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace halconf::test {

namespace {

// Compares complete generated texts byte for byte with golden files, then checks how
// HalGenerator::generate treats what was there before. Small builder functions supply the forms,
// and GoldenTest runs once per case. generate fills the buffer handed to it and returns an empty
// optional on success, which is why good runs are wrapped in a FALSE check. It also sets
// outputPinList and inputPinList, which the tests share, so a test that seeds them has to clear
// them.
MachineConfig handWheel() {
    MachineConfig config;
    config.axisCount = "4";
    const char* rows[][2] = {{"MPG-A", "GPIO5"},    {"MPG-B", "GPIO6"},    {"MPG-X轴", "GPIO12"},
                             {"MPG-Y轴", "GPIO13"}, {"MPG-Z轴", "GPIO19"}, {"MPG-A轴", "GPIO16"},
                             {"MPG-10X", "GPIO26"}, {"MPG-100X", "GPIO20"}};
    // The bound must match the table above, which pairs a function with its GPIO; the empty middle
    // field leaves the header pin blank.
    for (std::size_t r = 0; r < 8; ++r)
        config.inputs[r] = {rows[r][0], "", rows[r][1]};
    return config;
}

MachineConfig withAxisCount(std::string axisCount) {
    MachineConfig config = typicalConfig();
    config.axisCount = std::move(axisCount);
    return config;
}

// Filled rows with empty ones between them, and a GPIO without a function in row 7, show that
// routing skips rows instead of stopping at the first empty one.
MachineConfig gaps() {
    MachineConfig config;
    config.axisCount = "2";
    config.outputs[1] = {"X轴脉冲", "", "GPIO3"};
    config.outputs[4] = {"Y轴脉冲", "", "GPIO14"};
    config.outputs[6] = {"", "", "GPIO4"};
    config.inputs[2] = {"对刀信号", "", "GPIO21"};
    config.inputs[8] = {"全部回零", "", "GPIO20"};
    return config;
}

struct GoldenCase {
    const char* file;
    // A function and not a ready form, so the form is built when its test runs and not while the
    // suite is being registered.
    std::function<MachineConfig()> config;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GoldenCase. Failures then name the file instead of dumping the object's bytes.
void PrintTo(const GoldenCase& c, std::ostream* out) {
    *out << c.file;
}

class GoldenTest : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenTest, GeneratesTheExactBytes) {
    HalBuffer buffer;
    ASSERT_FALSE(HalGenerator::generate(GetParam().config(), buffer));
    EXPECT_EQ(buffer.text(), readGolden(GetParam().file));
}

INSTANTIATE_TEST_SUITE_P(
    WholeConfigurations, GoldenTest,
    testing::Values(GoldenCase{"typical.hal", typicalConfig},
                    GoldenCase{"axis2_empty.hal",
                               [] {
                                   MachineConfig c;
                                   c.axisCount = "2";
                                   return c;
                               }},
                    GoldenCase{"axis6_full.hal", everyRowSetConfig}, GoldenCase{"mpg.hal", handWheel},
                    GoldenCase{"axis7.hal", [] { return withAxisCount("7"); }},
                    GoldenCase{"axis_space3.hal", [] { return withAxisCount(" 3"); }},
                    GoldenCase{"gaps.hal", gaps},
                    GoldenCase{"axis4_every_function.hal", everyFunctionFourAxesConfig},
                    GoldenCase{"axis6_switches_outputs.hal", switchesAndOutputsSixAxesConfig},
                    GoldenCase{"axis6_all_limits.hal", allLimitsSixAxesConfig}),
    [](const testing::TestParamInfo<GoldenCase>& info) {
        // Names of parameterized tests may hold letters, digits and underscores but no dot, so
        // "mpg.hal" becomes "mpg".
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

TEST(Generate, RefusesABlankAxisCountAndTouchesNothing) {
    for (const char* blank : {"", " ", "   ", "\u3000", "\u3000 \u3000"}) {
        HalBuffer buffer;
        buffer.append("hand-edited text");
        outputPinList = "earlier-out";
        inputPinList = "earlier-in";
        MachineConfig config = typicalConfig();
        config.axisCount = blank;

        EXPECT_EQ(buffer.text(), "hand-edited text");
        EXPECT_EQ(outputPinList, "earlier-out");
        EXPECT_EQ(inputPinList, "earlier-in");
        const std::optional<GenerateRefusal> refusal = HalGenerator::generate(config, buffer);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(say(*refusal), "机床轴数不能为空The number of machine axes cannot be empty！");
    }
    // Emptied again because the lists outlive this test.
    outputPinList.clear();
    inputPinList.clear();
}

TEST(Generate, ATabIsNoBlankForTheAxisCount) {
    HalBuffer buffer;
    MachineConfig config;
    // The tab is not refused as blank, though it is no known count either: the step type list
    // stays empty for it.
    config.axisCount = "\t";
    EXPECT_FALSE(HalGenerator::generate(config, buffer));
}

TEST(Generate, RebuildsFromScratchAndRepeatsByteForByte) {
    HalBuffer buffer;
    buffer.append("text typed by hand");
    ASSERT_FALSE(HalGenerator::generate(typicalConfig(), buffer));
    const std::string first = buffer.text();
    // The second run starts from a full buffer and filled pin lists. If either were added to
    // instead of rebuilt, the text would be doubled or the lists below would name their GPIO
    // twice.
    ASSERT_FALSE(HalGenerator::generate(typicalConfig(), buffer));
    EXPECT_EQ(buffer.text(), first);
    EXPECT_EQ(first, readGolden("typical.hal"));
    EXPECT_EQ(outputPinList, "GPIO17");
    EXPECT_EQ(inputPinList, "GPIO5");
}

TEST(Generate, NameUnitJitterAndHeaderPinsChangeNoByte) {
    HalBuffer plain;
    HalBuffer decorated;
    MachineConfig config = typicalConfig();
    ASSERT_FALSE(HalGenerator::generate(config, plain));
    config.machineName = "CNC1";
    config.unit = "英寸";
    config.periodJitter = "25000";
    config.outputs[0].headerPin = "40";
    config.inputs[5].headerPin = "3";
    // An invert box on a row without a GPIO or a function reaches no list and no line.
    config.inputs[5].invert = true;
    config.outputs[9].invert = true;
    ASSERT_FALSE(HalGenerator::generate(config, decorated));
    EXPECT_EQ(plain.text(), decorated.text());
}

} // namespace
} // namespace halconf::test
