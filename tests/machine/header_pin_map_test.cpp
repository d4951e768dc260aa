// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/choice_lists.h"
#include "machine/header_pin_map.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace halconf {
namespace {

// Checks the table that joins the header's pin numbers to GPIO line names, the lookups in both
// directions, and applyHeaderPin, which carries a pin change into a row's GPIO text. The first
// tests hold the tables to their order and names; the lookup tests then go from line name to pin,
// from pin text to line name and from a number to line name. The last tests hand applyHeaderPin a
// row that already holds the new pin, together with the pin before, which helps decide whether the
// GPIO text may be replaced.
TEST(HeaderPinMap, KeysAreThePinChoicesAndNamesAreDistinct) {
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < HeaderPinMap.size(); ++i) {
        // Position i must stand for the same pin in both lists: the map holds it as a number, the
        // choice list as text.
        EXPECT_EQ(std::to_string(HeaderPinMap[i].pin), HeaderPinChoice[i]);
        names.insert(HeaderPinMap[i].gpioName);
    }
    // The Pi 5's names of header lines 0 to 27, each once: ID_SDA, ID_SCL, GPIO2 to GPIO27.
    EXPECT_EQ(names.size(), 28u);
    EXPECT_TRUE(names.count("ID_SDA"));
    EXPECT_TRUE(names.count("ID_SCL"));
    for (int line = 2; line < 28; ++line)
        EXPECT_TRUE(names.count("GPIO" + std::to_string(line))) << line;
    EXPECT_FALSE(names.count("GPIO0"));
    EXPECT_FALSE(names.count("GPIO1"));
}

TEST(Rp1LineNames, HeaderLinesComeFirstAndTheBoardsOwnFollow) {
    // Asserted rather than expected, because the checks below index up to 53 and would read past
    // the end of a shorter list.
    ASSERT_EQ(Rp1LineNames.size(), 54u);
    EXPECT_EQ(HeaderLineNames.size(), 28u);
    EXPECT_EQ(HeaderLineNames[0], "ID_SDA");
    EXPECT_EQ(HeaderLineNames[1], "ID_SCL");
    EXPECT_EQ(HeaderLineNames[27], "GPIO27");
    EXPECT_EQ(Rp1LineNames[28], "PCIE_RP1_WAKE");
    EXPECT_EQ(Rp1LineNames[45], "FAN_PWM");
    EXPECT_EQ(Rp1LineNames[53], "-");
}

TEST(HeaderPinOfLine, FindsTheHeaderPinOfEachHeaderLineOnly) {
    EXPECT_EQ(headerPinOfLine("ID_SDA"), 27);
    EXPECT_EQ(headerPinOfLine("ID_SCL"), 28);
    EXPECT_EQ(headerPinOfLine("GPIO21"), 40);
    for (std::string_view other : {"GPIO0", "FAN_PWM", "gpio17", "", "-"})
        EXPECT_FALSE(headerPinOfLine(other).has_value()) << other;
}

TEST(GpioNameForPinText, EveryHeaderPin) {
    const std::pair<std::string_view, std::string_view> pinout[] = {
        {"3", "GPIO2"},   {"5", "GPIO3"},   {"7", "GPIO4"},   {"8", "GPIO14"},  {"10", "GPIO15"},
        {"11", "GPIO17"}, {"12", "GPIO18"}, {"13", "GPIO27"}, {"15", "GPIO22"}, {"16", "GPIO23"},
        {"18", "GPIO24"}, {"19", "GPIO10"}, {"21", "GPIO9"},  {"22", "GPIO25"}, {"23", "GPIO11"},
        {"24", "GPIO8"},  {"26", "GPIO7"},  {"27", "ID_SDA"}, {"28", "ID_SCL"}, {"29", "GPIO5"},
        {"31", "GPIO6"},  {"32", "GPIO12"}, {"33", "GPIO13"}, {"35", "GPIO19"}, {"36", "GPIO16"},
        {"37", "GPIO26"}, {"38", "GPIO20"}, {"40", "GPIO21"},
    };
    for (const auto& [pin, gpio] : pinout)
        EXPECT_EQ(gpioNameForPinText(pin), gpio) << pin;
}

TEST(GpioNameForPinText, ConvertsAndTruncatesLikeTheNumberRule) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"7.9", "GPIO4"},           // truncated toward zero
        {" 11", "GPIO17"},          // leading white space
        {"\uFF11\uFF11", "GPIO17"}, // full-width digits
        {"40abc", "GPIO21"},
        {"2.9e1", "GPIO5"}, // 29
        {"+3", "GPIO2"},
    };
    for (const auto& [text, gpio] : cases)
        EXPECT_EQ(gpioNameForPinText(text), gpio) << text;
}

TEST(GpioNameForPinText, NamesNothingForPowerPinsAndNonNumbers) {
    for (std::string_view text : {"1",  "2",  "4", "6", "9",   "14", "17", "20",  "25",    "30",
                                  "34", "39", "0", "",  "abc", "41", "-3", "-11", "1e999", "GPIO17"})
        EXPECT_FALSE(gpioNameForPinText(text).has_value()) << text;
}

TEST(LookupGpioName, MatchesWithinTheTolerance) {
    EXPECT_EQ(lookupGpioName(11.0), "GPIO17");
    // The distance here is 5e-8 and still matches; the thousandth in the next check is too far.
    EXPECT_EQ(lookupGpioName(11.00000005), "GPIO17");
    EXPECT_FALSE(lookupGpioName(11.001).has_value());
    // NaN compares false with every number, so a lookup that merely rejected large distances would
    // let it through.
    EXPECT_FALSE(lookupGpioName(std::numeric_limits<double>::quiet_NaN()).has_value());
}

TEST(ApplyHeaderPin, WritesOnlyTheRowsGpio) {
    PinRow row{"X轴脉冲", "11", "typed by hand", true};
    EXPECT_TRUE(applyHeaderPin(row, {PinEntry::Picked, "", true}));
    EXPECT_EQ(row.gpio, "GPIO17");
    EXPECT_EQ(row.function, "X轴脉冲");
    EXPECT_EQ(row.headerPin, "11");
    EXPECT_TRUE(row.invert);
}

// What the GPIO field holds after a change of the header pin from `before` to `pin`.
struct PinChangeCase {
    const char* what;
    PinEntry entry;
    std::string_view before;
    std::string_view pin;
    std::string_view gpio;
    // Whether the user typed the GPIO text. When pin 40 gives way to a typed 12, GPIO21 becomes
    // GPIO18 if this is false and stays if it is true; a field the user emptied is filled all the
    // same.
    bool gpioTyped;
    std::string_view expected;
};

constexpr std::array<PinChangeCase, 11> kPinChangeCases{{
    {"a pick writes over a typed GPIO", PinEntry::Picked, "", "40", "GPIO9", true, "GPIO21"},
    {"a pick of a power pin leaves the field", PinEntry::Picked, "", "1", "GPIO9", false, "GPIO9"},
    {"a typed pin fills an empty field", PinEntry::Typed, "", "12", "", false, "GPIO18"},
    {"a typed pin fills a field the user emptied", PinEntry::Typed, "40", "12", "", true, "GPIO18"},
    {"a typed pin replaces the line of the pin before", PinEntry::Typed, "40", "12", "GPIO21", false,
     "GPIO18"},
    {"a typed pin reads as a number", PinEntry::Typed, "40", "１２", "GPIO21", false, "GPIO18"},
    {"a typed pin keeps a GPIO the user typed", PinEntry::Typed, "40", "12", "GPIO21", true, "GPIO21"},
    {"a typed pin keeps another pin's line", PinEntry::Typed, "40", "12", "GPIO9", false, "GPIO9"},
    {"a typed pin keeps a text that is no line", PinEntry::Typed, "", "12", "by hand", false, "by hand"},
    {"a typed power pin leaves the field", PinEntry::Typed, "40", "1", "GPIO21", false, "GPIO21"},
    {"leaving the field with the pin before fills nothing", PinEntry::Typed, "12", "12", "", false, ""},
}};

TEST(ApplyHeaderPin, PickAlwaysTypedOnlyOverTheLineOfThePinBefore) {
    for (const PinChangeCase& c : kPinChangeCases) {
        PinRow row{"", std::string(c.pin), std::string(c.gpio), false};
        const bool wrote = applyHeaderPin(row, {c.entry, c.before, c.gpioTyped});
        EXPECT_EQ(row.gpio, c.expected) << c.what;
        // No case writes the text that is already there, so a difference between the expected and
        // the starting text tells whether a write must be reported.
        EXPECT_EQ(wrote, c.expected != c.gpio) << c.what;
    }
}

} // namespace
} // namespace halconf
