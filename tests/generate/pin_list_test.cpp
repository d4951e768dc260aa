// SPDX-License-Identifier: GPL-2.0-or-later
#include "generate/generator_sections.h"
#include "generate/pin_lists.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace halconf {
namespace {

// Checks how GPIO texts from the pin rows become comma-separated lists, and how those lists form
// the arguments of the hal_gpio load line. The tests go from buildPinList, which splits and joins
// the texts, to appendGpioPinLists, which writes the line, and then to the two entry points above
// them. HalGenerator::generate stores its input and output lists in the globals outputPinList and
// inputPinList, while writeText only returns them. Tests that read the globals therefore depend on
// which generate call ran last.
struct PinListCase {
    const char* what;
    std::map<std::size_t, std::string> gpioByRow; // 1-based rows of an 18-row group
    std::string expected;
};

// Texts are split at ASCII and full-width commas, empty items are dropped, and the rest is joined
// in row order. For example, ",GPIO5,,GPIO6," in row 1 and two full-width commas in row 2 give
// "GPIO5,GPIO6". Items are neither trimmed nor deduplicated, so a single blank survives as an
// item.
TEST(BuildPinList, KeepsNoEmptyItem) {
    const PinListCase cases[] = {
        {"all empty", {}, ""},
        {"rows 1 to 3", {{1, "GPIO2"}, {2, "GPIO3"}, {3, "GPIO4"}}, "GPIO2,GPIO3,GPIO4"},
        {"empty rows between", {{2, "GPIO3"}, {5, "GPIO14"}}, "GPIO3,GPIO14"},
        {"last row only", {{18, "GPIO21"}}, "GPIO21"},
        {"full-width comma splits", {{1, "GPIO5\uFF0CGPIO6"}}, "GPIO5,GPIO6"},
        {"full-width comma alone", {{1, "\uFF0C"}}, ""},
        {"comma inside a text splits", {{1, "GPIO5,GPIO6"}}, "GPIO5,GPIO6"},
        {"empty items inside a text", {{1, ",GPIO5,,GPIO6,"}, {2, "\uFF0C\uFF0C"}}, "GPIO5,GPIO6"},
        {"leading blank stays", {{1, " GPIO5"}}, " GPIO5"},
        {"duplicates stay", {{1, "GPIO5"}, {4, "GPIO5"}}, "GPIO5,GPIO5"},
        {"a lone blank is an item", {{1, " "}}, " "},
        {"other wide characters stay", {{1, "\uFF10"}}, "\uFF10"},
    };
    for (const PinListCase& c : cases) {
        std::array<PinRow, kOutputRowCount> rows{};
        // Row keys start at 1 and array indexes at 0, so row 18 fills index 17. A key of 0 would
        // wrap around and write outside the array.
        for (const auto& [row, gpio] : c.gpioByRow)
            rows[row - 1].gpio = gpio;
        EXPECT_EQ(GeneratorSections::buildPinList(rows), c.expected) << c.what;
    }
}

// Row 0 has a label, a header pin and the invert flag but no GPIO, and adds nothing. Rows 1 and 2
// show that a missing or unknown label does not keep a GPIO out.
TEST(BuildPinList, ReadsOnlyTheGpioTexts) {
    std::array<PinRow, kInputRowCount> rows{};
    rows[0] = {"X轴原点", "11", "", true};
    rows[1] = {"", "29", "GPIO5", false};
    rows[2] = {"no label", "", "GPIO6", false};
    EXPECT_EQ(GeneratorSections::buildPinList(rows), "GPIO5,GPIO6");
}

struct LoadLineCase {
    const char* output1;
    const char* input1;
    const char* loadLine;
};

// The argument name disappears together with its list, so no bare "inputs=" is written. The last
// case shows that emptiness is judged after splitting: a text made only of commas counts as empty.
// No row here has a label, so reset= never appears.
TEST(AppendGpioPinLists, LeavesOutAnArgumentWithAnEmptyList) {
    const LoadLineCase cases[] = {
        {"GPIO17", "GPIO5", "\r\n\r\nloadrt hal_gpio inputs=GPIO5 outputs=GPIO17\r\n"},
        {"GPIO17", "", "\r\n\r\nloadrt hal_gpio outputs=GPIO17\r\n"},
        {"", "GPIO5", "\r\n\r\nloadrt hal_gpio inputs=GPIO5\r\n"},
        {"", "", "\r\n\r\nloadrt hal_gpio\r\n"},
        {"\uFF0C", ",", "\r\n\r\nloadrt hal_gpio\r\n"},
    };
    for (const LoadLineCase& c : cases) {
        MachineConfig config;
        config.outputs[0].gpio = c.output1;
        config.inputs[0].gpio = c.input1;
        HalBuffer buffer;
        GeneratorSections::appendGpioPinLists(config, buffer);
        EXPECT_EQ(buffer.text(), c.loadLine);
    }
}

// The load line's four lists: inputs=, outputs=, invert= (inverted output rows) and reset=
// (step output rows), each built in row order like the pin lists and left out when empty.
TEST(AppendGpioPinLists, WritesInvertAndResetListsOfTheOutputRows) {
    // The expected line omits the surrounding line breaks, which the comparison below adds.
    struct Case {
        const char* what;
        std::vector<PinRow> outputs; // rows 1, 2, ...
        std::vector<PinRow> inputs;
        const char* loadLine;
    };
    const Case cases[] = {
        {"one step row", {{"X轴脉冲", "", "GPIO17"}}, {}, "loadrt hal_gpio outputs=GPIO17 reset=GPIO17"},
        {"every step label, not the directions",
         {{"X轴脉冲", "", "GPIO2"},
          {"X轴方向", "", "GPIO3"},
          {"Y轴脉冲", "", "GPIO4"},
          {"Z轴脉冲", "", "GPIO14"},
          {"A轴脉冲", "", "GPIO15"},
          {"B轴脉冲", "", "GPIO18"},
          {"C轴脉冲", "", "GPIO27"}},
         {},
         "loadrt hal_gpio outputs=GPIO2,GPIO3,GPIO4,GPIO14,GPIO15,GPIO18,GPIO27 reset=GPIO2,GPIO4,GPIO14,GPIO15,GPIO18,GPIO27"},
        {"a step label that differs by a blank is no step row",
         {{"X轴脉冲 ", "", "GPIO17"}},
         {},
         "loadrt hal_gpio outputs=GPIO17"},
        {"a step row without a GPIO adds no item",
         {{"X轴脉冲", "", ""}, {"急停输出", "", "GPIO4"}},
         {},
         "loadrt hal_gpio outputs=GPIO4"},
        {"a step row's items split like the pin list",
         {{"Y轴脉冲", "", "GPIO5\uFF0C,GPIO6"}},
         {},
         "loadrt hal_gpio outputs=GPIO5,GPIO6 reset=GPIO5,GPIO6"},
        {"inverted outputs in row order, all four lists",
         {{"急停输出", "", "GPIO4", true},
          {"X轴脉冲", "", "GPIO17", true},
          {"", "", "GPIO27", true},
          {"冷却水", "", "GPIO22", false}},
         {{"急停信号", "", "GPIO5", true}},
         "loadrt hal_gpio inputs=GPIO5 outputs=GPIO4,GPIO17,GPIO27,GPIO22 invert=GPIO4,GPIO17,GPIO27 reset=GPIO17"},
        {"an inverted input row stays out of invert=",
         {},
         {{"X轴原点", "", "GPIO5", true}},
         "loadrt hal_gpio inputs=GPIO5"},
        {"an inverted row without a GPIO adds nothing", {{"主轴启动", "", "", true}}, {}, "loadrt hal_gpio"},
    };
    for (const Case& c : cases) {
        MachineConfig config;
        // Fills the rows from the front and leaves the rest at their defaults. The copy checks no
        // bounds, so a case must not list more rows than the config has.
        std::copy(c.outputs.begin(), c.outputs.end(), config.outputs.begin());
        std::copy(c.inputs.begin(), c.inputs.end(), config.inputs.begin());
        HalBuffer buffer;
        GeneratorSections::appendGpioPinLists(config, buffer);
        // The std::string conversion is needed because two C strings cannot be joined with +.
        EXPECT_EQ(buffer.text(), "\r\n\r\n" + std::string(c.loadLine) + "\r\n") << c.what;
    }
}

// The first run stores two outputs and one input from scattered rows; the second has no GPIO at
// all and must leave both lists empty, which shows that old items are not kept.
TEST(AppendGpioPinLists, KeepsTheListsOfTheLastGenerate) {
    MachineConfig config;
    config.axisCount = "2";
    config.outputs[2].gpio = "GPIO3";
    config.outputs[7].gpio = "GPIO14";
    config.inputs[15].gpio = "GPIO21";
    HalBuffer buffer;
    ASSERT_FALSE(HalGenerator::generate(config, buffer));
    EXPECT_EQ(outputPinList, "GPIO3,GPIO14");
    EXPECT_EQ(inputPinList, "GPIO21");
    MachineConfig empty;
    // A blank axis count would make generate refuse, and the assertion below would end the test.
    empty.axisCount = "2";
    ASSERT_FALSE(HalGenerator::generate(empty, buffer));
    EXPECT_EQ(outputPinList, "");
    EXPECT_EQ(inputPinList, "");
}

// Writing a text without Generate (as reading a file back does) returns its lists and leaves
// those of the last Generate alone.
TEST(AppendGpioPinLists, WritingATextLeavesTheKeptListsAlone) {
    HalBuffer kept;
    // Puts GPIO17 and GPIO5 into the globals, as known values to compare with after writeText.
    ASSERT_FALSE(HalGenerator::generate(test::typicalConfig(), kept));
    MachineConfig other;
    other.axisCount = "2";
    other.outputs[0].gpio = "GPIO4";
    other.inputs[0].gpio = "GPIO6\uFF0CGPIO7";
    HalBuffer buffer;
    // The full-width comma in the input text comes back as an ASCII one, so the returned lists are
    // already split and joined.
    const GpioPinLists lists = HalGenerator::writeText(other, buffer);
    EXPECT_EQ(lists.outputs, "GPIO4");
    EXPECT_EQ(lists.inputs, "GPIO6,GPIO7");
    EXPECT_EQ(outputPinList, "GPIO17");
    EXPECT_EQ(inputPinList, "GPIO5");
    HalBuffer generated;
    // The same config through generate gives the same text, but this time the global output list
    // changes from GPIO17 to GPIO4. That is the difference between the two calls.
    ASSERT_FALSE(HalGenerator::generate(other, generated));
    EXPECT_EQ(buffer.text(), generated.text());
    EXPECT_EQ(outputPinList, "GPIO4");
    // Empties the shared globals so that later tests do not start with these pins.
    outputPinList.clear();
    inputPinList.clear();
}

} // namespace
} // namespace halconf
