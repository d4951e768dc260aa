// SPDX-License-Identifier: GPL-2.0-or-later
#include "catalog/catalog.h"
#include "catalog/command_line_texts.h"
#include "catalog/file_check_texts.h"
#include "catalog/file_texts.h"
#include "catalog/finding_texts.h"
#include "catalog/generate_texts.h"
#include "catalog/launcher_texts.h"
#include "catalog/machine_files_texts.h"
#include "catalog/read_texts.h"
#include "catalog/settings_texts.h"
#include "catalog/window_texts.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace halconf {
namespace {

// A table of two kinds, the second taking two values.
enum class Probe { Plain, TwoValues };
// Rows stand in the order of the enumerators, and the number in each is how many values its text
// takes. {1} occurs twice in the second text, so the tests below also cover a slot that is used
// again.
constexpr std::array<Sentence<Probe>, 2> kProbeTexts{{
    {Probe::Plain, 0, "无值。No values."},
    {Probe::TwoValues, 2, "“{0}”有 {1} 行。\"{0}\" has {1} lines; {1}!"},
}};
// The calls of say and textOf below pass a Probe and not a table; this overload ties that kind to
// kProbeTexts.
constexpr const Sentence<Probe>& sentenceOf(Probe probe) {
    return rowOf(kProbeTexts, probe);
}

TEST(Catalog, FillsEachSlotWithItsValueAndLeavesTheRest) {
    EXPECT_EQ(say(Probe::Plain), "无值。No values.");
    EXPECT_EQ(say(Probe::TwoValues, {"mill", "3"}), "“mill”有 3 行。\"mill\" has 3 lines; 3!");
    // A value is put in as it stands: a slot inside it is not filled again.
    EXPECT_EQ(say(Probe::TwoValues, {"{1}", "7"}), "“{1}”有 7 行。\"{1}\" has 7 lines; 7!");
    // textOf gives the pattern itself, with its slots still unfilled; row 1 is the TwoValues row.
    EXPECT_EQ(textOf(Probe::TwoValues), kProbeTexts[1].text);
}

// A text fits a count when the slots from 0 up to one less than the count all occur in it and no
// other slot does. Repeating a slot is allowed, as {0} is in the second text.
TEST(Catalog, SlotRuleTellsTablesThatDoNotFitTheirValues) {
    EXPECT_TRUE(holdsSlotsUpTo("no slot", 0));
    EXPECT_TRUE(holdsSlotsUpTo("{0} and {1}, {0}", 2));
    EXPECT_FALSE(holdsSlotsUpTo("{0} and {2}", 2)); // a slot no value fills
    EXPECT_FALSE(holdsSlotsUpTo("{1} only", 2));    // a value with no slot
    EXPECT_TRUE(holdsSlotsUpTo("{x} and {10}", 0)); // not slots
    // Both texts fit their counts here, so only the order of the rows can fail this table.
    constexpr std::array<Sentence<Probe>, 2> outOfOrder{
        {{Probe::TwoValues, 2, "{0}{1}"}, {Probe::Plain, 0, "x"}}};
    // The Plain row takes no values and holds no slots, so the slot rule is met and only the empty
    // text can fail it.
    constexpr std::array<Sentence<Probe>, 2> emptyWords{
        {{Probe::Plain, 0, ""}, {Probe::TwoValues, 2, "{0}{1}"}}};
    // The order is right and no text is empty; the second row fails because it promises two values
    // but has no {1}.
    constexpr std::array<Sentence<Probe>, 2> missingSlot{
        {{Probe::Plain, 0, "x"}, {Probe::TwoValues, 2, "{0}"}}};
    EXPECT_FALSE(isSentenceTable(outOfOrder));
    EXPECT_FALSE(isSentenceTable(emptyWords));
    EXPECT_FALSE(isSentenceTable(missingSlot));
    // The good table has to pass, or a check that refuses everything would satisfy the three lines
    // above.
    EXPECT_TRUE(isSentenceTable(kProbeTexts));
}

// Every table of the program: each row filled with values leaves no slot standing.
template <typename Kind, std::size_t N> void expectEveryRowFills(const std::array<Sentence<Kind>, N>& table) {
    // Ten values cover the one-digit slots {0} to {9}. None of them contains a brace, so a slot
    // found in the result can only come from the row's text.
    const std::array<std::string_view, 10> values{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    for (const Sentence<Kind>& row : table) {
        // All ten values go in whatever count the row states, so this pass does not test the
        // count; isSentenceTable does.
        const std::string said =
            sayPattern(row.text, {values[0], values[1], values[2], values[3], values[4], values[5], values[6],
                                  values[7], values[8], values[9]});
        for (std::size_t slot = 0; slot < 10; ++slot)
            EXPECT_EQ(said.find("{" + std::to_string(slot) + "}"), std::string::npos) << row.text;
    }
}

// A table is covered only by being named here, so a new one has to be added by hand. The
// static_asserts stop the build on a bad table, while the calls after them run the real filling
// code.
TEST(Catalog, EveryKindOfTheProgramHasWordsThatItsValuesFill) {
    static_assert(isSentenceTable(kFileTexts));
    static_assert(isSentenceTable(kHalFileRefusalTexts));
    static_assert(isSentenceTable(kAxisFieldCaptions));
    static_assert(isSentenceTable(kSettingsTexts));
    static_assert(isSentenceTable(kIniRefusalTexts));
    static_assert(isSentenceTable(kGenerateRefusalTexts));
    static_assert(isSentenceTable(kFindingTexts));
    static_assert(isSentenceTable(kSettingsIssueTexts));
    static_assert(isSentenceTable(kCommandLineTexts));
    static_assert(isSentenceTable(kWindowTexts));
    static_assert(isSentenceTable(kLauncherTexts));
    static_assert(isSentenceTable(kFileFindingTexts));
    expectEveryRowFills(kFileTexts);
    expectEveryRowFills(kHalFileRefusalTexts);
    expectEveryRowFills(kAxisFieldCaptions);
    expectEveryRowFills(kSettingsTexts);
    expectEveryRowFills(kMachineFileTexts);
    expectEveryRowFills(kIniRefusalTexts);
    expectEveryRowFills(kGenerateRefusalTexts);
    expectEveryRowFills(kFindingTexts);
    expectEveryRowFills(kSettingsIssueTexts);
    expectEveryRowFills(kCommandLineTexts);
    expectEveryRowFills(kWindowTexts);
    expectEveryRowFills(kLauncherTexts);
    expectEveryRowFills(kFileFindingTexts);
}

} // namespace
} // namespace halconf
