/*
 * Tests how the GPIO texts of the rows become comma-separated pin lists and then the loadrt
 * hal_gpio line. buildPinList is tried on bare rows first, then appendGpioPinLists on whole
 * configurations, where an empty list drops its argument. That call also leaves its results in
 * outputPinList and inputPinList, which the last test reads. Each call replaces them, so a test
 * must read them right after its own call.
 */
#include "halgen/hal_generator.h"
#include "halgen/pin_lists.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace halconf {
namespace {

struct PinListCase {
    const char* what;
    std::map<std::size_t, std::string> gpioByRow; // 1-based rows of an 18-row group
    std::string expected;
};

TEST(BuildPinList, KeepsNoEmptyItem) {
    // Texts are split at both kinds of comma, empty items are dropped and the rest joined with
    // ASCII commas: ",GPIO5,,GPIO6," gives "GPIO5,GPIO6". Blanks are neither trimmed nor dropped.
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
        // Rows missing from the map keep their empty GPIO text.
        for (const auto& [row, gpio] : c.gpioByRow)
            rows[row - 1].gpio = gpio;
        EXPECT_EQ(HalGenerator::buildPinList(rows), c.expected) << c.what;
    }
}

TEST(BuildPinList, ReadsOnlyTheGpioTexts) {
    std::array<PinRow, kInputRowCount> rows{};
    rows[0] = {"X轴原点", "11", "", true};
    rows[1] = {"", "29", "GPIO5", false};
    rows[2] = {"no label", "", "GPIO6", false};
    EXPECT_EQ(HalGenerator::buildPinList(rows), "GPIO5,GPIO6");
}

struct LoadLineCase {
    const char* output1;
    const char* input1;
    const char* loadLine;
};

TEST(AppendGpioPinLists, LeavesOutAnArgumentWithAnEmptyList) {
    // What counts is the finished list, not the text: a row holding just a comma also leaves its
    // argument out.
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
        HalGenerator::appendGpioPinLists(config, buffer);
        EXPECT_EQ(buffer.text(), c.loadLine);
    }
}

TEST(AppendGpioPinLists, KeepsTheListsOfTheLastGenerate) {
    MachineConfig config;
    config.outputs[2].gpio = "GPIO3";
    config.outputs[7].gpio = "GPIO14";
    config.inputs[15].gpio = "GPIO21";
    HalBuffer buffer;
    HalGenerator::appendGpioPinLists(config, buffer);
    EXPECT_EQ(outputPinList, "GPIO3,GPIO14");
    EXPECT_EQ(inputPinList, "GPIO21");
    // An empty configuration must clear both lists rather than keep the earlier pins.
    HalGenerator::appendGpioPinLists(MachineConfig{}, buffer);
    EXPECT_EQ(outputPinList, "");
    EXPECT_EQ(inputPinList, "");
}

} // namespace
} // namespace halconf
