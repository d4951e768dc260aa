// SPDX-License-Identifier: GPL-2.0-or-later
#include "halfile/gpio_pin_name.h"

#include <gtest/gtest.h>

namespace halconf {
namespace {

// Checks that a GPIO pin name built from a row's text, group and invert flag can be split again
// into the same text and kind. Names that do not fit the pattern exactly must give no pin.
TEST(GpioPinName, NamesThePinOfEachRowAndReadsItBack) {
    struct Case {
        RowGroup group;
        bool invert;
        std::string_view gpio;
        std::string_view pin;
    };
    const Case cases[] = {
        {RowGroup::Output, false, "GPIO17", "hal_gpio.GPIO17-out"},
        // The driver inverts an output line itself: the pin stays.
        {RowGroup::Output, true, "GPIO17", "hal_gpio.GPIO17-out"},
        {RowGroup::Input, false, "ID_SDA", "hal_gpio.ID_SDA-in"},
        {RowGroup::Input, true, "GPIO5", "hal_gpio.GPIO5-in-not"},
        // Whatever the row holds goes in as written: nothing, a blank, two items.
        {RowGroup::Input, false, "", "hal_gpio.-in"},
        {RowGroup::Output, false, "GPIO17\uFF0CGPIO27 ", "hal_gpio.GPIO17\uFF0CGPIO27 -out"},
        {RowGroup::Input, false, "X-in-not", "hal_gpio.X-in-not-in"},
    };
    // The text "X-in-not" gives "hal_gpio.X-in-not-in", which must be read by its last ending: a
    // plain input pin, not an inverted one.
    for (const Case& c : cases) {
        const GpioPinKind kind = routedPinKind(c.group, c.invert);
        EXPECT_EQ(gpioPinName(c.gpio, kind), c.pin);
        const std::optional<GpioPin> back = gpioPinOf(c.pin);
        // Stops before the empty optional would be read in the next lines.
        ASSERT_TRUE(back) << c.pin;
        EXPECT_EQ(back->gpio, c.gpio);
        EXPECT_EQ(back->kind, kind);
    }
    // These fail by a missing pin ending, another component, a different case or a leading blank.
    for (std::string_view other : {"", "hal_gpio.read", "hal_gpio.reset_ns", "stepgen.0.step",
                                   "hal_gpio.GPIO5-In", "Hal_gpio.GPIO5-in", " hal_gpio.GPIO5-in"})
        EXPECT_FALSE(gpioPinOf(other)) << '"' << other << '"';
}

} // namespace
} // namespace halconf
