// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/choice_lists.h"
#include "machine/machine_config.h"

#include <gtest/gtest.h>

#include <set>

namespace halconf {
namespace {

// Pins the sizes of the choice lists and picked entries by index, and checks that a default
// MachineConfig starts with empty texts and cleared invert boxes. Because entries are compared by
// position, inserting or moving one shifts those after it and fails a check even where the size is
// right.
TEST(ChoiceLists, EntriesAndOrder) {
    EXPECT_EQ(OutputFunction.size(), 26u);
    EXPECT_EQ(OutputFunction[0], "");
    EXPECT_EQ(OutputFunction[1], "急停输出");
    EXPECT_EQ(OutputFunction[15], "主轴PWM");
    EXPECT_EQ(OutputFunction[18], "电荷泵");
    EXPECT_EQ(OutputFunction[19], "主轴正转");
    EXPECT_EQ(OutputFunction[21], "喷雾冷却");
    EXPECT_EQ(OutputFunction[25], "数字输出3");
    EXPECT_EQ(InputFunction.size(), 45u);
    EXPECT_EQ(InputFunction[0], "急停信号");
    EXPECT_EQ(InputFunction[9], "MPG-A");
    EXPECT_EQ(InputFunction[14], "MPG-A轴");
    EXPECT_EQ(InputFunction[16], "MPG-100X");
    EXPECT_EQ(InputFunction[17], "B轴原点");
    EXPECT_EQ(InputFunction[19], "X轴负限位");
    EXPECT_EQ(InputFunction[22], "X轴原点限位");
    EXPECT_EQ(InputFunction[42], "C轴原点限位");
    EXPECT_EQ(InputFunction[44], "全部原点限位");
    // Both sides become vectors of views so that one comparison covers the whole order, the empty
    // first entry included.
    EXPECT_EQ((std::vector<std::string_view>(AxisCountChoice.begin(), AxisCountChoice.end())),
              (std::vector<std::string_view>{"", "6", "5", "4", "3", "2"}));
    EXPECT_EQ(UnitChoice[0], "毫米");
    EXPECT_EQ(UnitChoice[1], "英寸");
    // A set drops repeats, so a set as large as the list shows that no label stands twice. The
    // empty first output entry counts as one of the 26.
    EXPECT_EQ(std::set<std::string_view>(InputFunction.begin(), InputFunction.end()).size(), 45u);
    EXPECT_EQ(std::set<std::string_view>(OutputFunction.begin(), OutputFunction.end()).size(), 26u);
}

TEST(MachineConfig, StartsEmpty) {
    const MachineConfig config;
    EXPECT_TRUE(config.machineName.empty() && config.axisCount.empty() && config.unit.empty() &&
                config.periodJitter.empty());
    for (const PinRow& row : config.outputs)
        EXPECT_TRUE(row.function.empty() && row.headerPin.empty() && row.gpio.empty() && !row.invert);
    for (const PinRow& row : config.inputs)
        EXPECT_TRUE(row.function.empty() && row.headerPin.empty() && row.gpio.empty() && !row.invert);
}

} // namespace
} // namespace halconf
