// SPDX-License-Identifier: GPL-2.0-or-later
#include "check/base_period.h"
#include "check/config_check.h"
#include "generate/hal_generator.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace halconf {
namespace {

// Takes a typed jitter through both steps: the text becomes nanoseconds, and those become a base
// period. The periods below fit jitter plus margin plus a fixed 10,000 ns, rounded up to a
// multiple of 5,000: 12,000 + 2,000 + 10,000 = 24,000 gives 25,000. The rate is one step per
// period, cut to a whole number: 1,000,000,000 / 15,000 gives 66,666. A fraction of a nanosecond
// counts as a whole one, so 12.0001us is 12,001 ns.
TEST(PeriodJitter, GivesTheBasePeriodAndTopStepRate) {
    struct Case {
        std::string_view jitter;
        std::uint64_t ns;
        std::uint64_t basePeriod;
        std::uint64_t stepsPerSecond;
    };
    const Case cases[] = {
        // One reading, written in each way: nanoseconds or microseconds, any case, blanks.
        {"12000", 12000, 25000, 40000},
        {"12000ns", 12000, 25000, 40000},
        {"12us", 12000, 25000, 40000},
        {"12\u00B5s", 12000, 25000, 40000},
        {"12\u03BCs", 12000, 25000, 40000},
        {" 12 US\t", 12000, 25000, 40000},
        {"12000 NS", 12000, 25000, 40000},
        {"\u300012\u00B5S\u3000", 12000, 25000, 40000},
        {"12微秒", 12000, 25000, 40000},
        {"12000 纳秒", 12000, 25000, 40000},
        {"\uFF11\uFF12\uFF10\uFF10\uFF10", 12000, 25000, 40000},
        {"012.000us", 12000, 25000, 40000},
        // Below 20,000 ns the margin is its least, 2,000 ns: 13,000 ns fills 25,000 exactly.
        {"0", 0, 15000, 66666},
        {"13000", 13000, 25000, 40000},
        {"13001", 13001, 30000, 33333},
        {"12.5us", 12500, 25000, 40000},
        {"13000.5", 13001, 30000, 33333},
        {"12.0001us", 12001, 25000, 40000},
        {"12\uFF0E5us", 12500, 25000, 40000},
        // From 20,000 ns on the margin is a tenth of the jitter.
        {"20us", 20000, 35000, 28571},
        {"30us", 30000, 45000, 22222},
        {"50000", 50000, 65000, 15384},
        {"50001", 50001, 70000, 14285},
        {"100us", 100000, 120000, 8333},
        {"1000us", 1000000, 1110000, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.jitter));
        const std::optional<std::uint64_t> ns = readJitterNanoseconds(c.jitter);
        // ASSERT, because the next lines read the optional, which must not be done when it is
        // empty. A failure here ends the whole test, so later cases do not run.
        ASSERT_TRUE(ns);
        EXPECT_EQ(*ns, c.ns);
        const BasePeriod period = basePeriodForJitter(*ns);
        EXPECT_EQ(period.basePeriodNs, c.basePeriod);
        EXPECT_EQ(period.stepsPerSecond, c.stepsPerSecond);
    }
}

// The upper limit is 1,000,000 ns: 1000us passes in the test above, while 1000001 and 1000.001us,
// both 1,000,001 ns, are refused. The row of nines is too large for 64 bits and must be refused,
// not wrapped to a small number. Full-width digits are read, but full-width unit letters are not.
TEST(PeriodJitter, RefusesWhatIsNoTime) {
    for (std::string_view text : {"abc",
                                  "12 000",
                                  "12,000",
                                  "12\uFF0C000",
                                  "-12us",
                                  "+12",
                                  "1e4",
                                  "12ms",
                                  "12 s",
                                  "12.",
                                  ".5us",
                                  "12..5",
                                  "1.2.3",
                                  "12 u s",
                                  "12usx",
                                  "us",
                                  "0x10",
                                  "1000001",
                                  "1000.001us",
                                  "1000000us",
                                  "99999999999999999999999",
                                  "\uFF11\uFF12\uFF55\uFF53"})
        EXPECT_FALSE(readJitterNanoseconds(text)) << '"' << text << '"';
}

TEST(PeriodJitter, NotesTheBasePeriodForTheIniOnly) {
    MachineConfig config = test::typicalConfig();
    // 12,000 ns gives a base period of 25,000 ns, hence the 40,000 steps in the text. The whole
    // message is compared, so the form must have no other finding.
    config.periodJitter = "12us";
    EXPECT_EQ(
        findingsMessage(checkConfig(config)),
        "INI 设置：For the INI:\r\n周期抖动 Period jitter: 请在 INI 的 [EMCMOT] 段写 BASE_PERIOD = 25000：每秒最多 40,000 步。BASE_PERIOD = 25000 in [EMCMOT]: at most 40,000 steps per second！");
    // Nothing typed, or only blanks: the findings of the form without a jitter.
    for (const char* blank : {"", " ", "\u3000", "\t", " \u3000\t "}) {
        // The same form is used again with only the jitter replaced, so an empty result shows that
        // the finding above came from the jitter alone.
        config.periodJitter = blank;
        EXPECT_TRUE(checkConfig(config).empty()) << '"' << blank << '"';
    }
}

// Ties kStepLengthNs to the reset_ns line of the generated HAL file. The expected line is built
// from the constant, so a change to one without the other fails here.
TEST(PeriodJitter, CountsTheStepLengthTheFileSets) {
    HalBuffer buffer;
    // A false result means that generate refused nothing and the buffer holds the file.
    ASSERT_FALSE(HalGenerator::generate(test::typicalConfig(), buffer));
    // The line ends on both sides make this a match of the whole line, so a longer number that
    // merely begins with the same digits does not pass.
    EXPECT_NE(buffer.text().find("\r\nsetp hal_gpio.reset_ns " + std::to_string(kStepLengthNs) + "\r\n"),
              std::string::npos);
}

TEST(PeriodJitter, GroupsThousandsAsTheEnglishTextsDo) {
    // 999 and 1,000 lie on either side of the first comma; 100,000 has a full leading group, which
    // must not get a comma before it.
    const std::pair<std::uint64_t, std::string_view> cases[] = {
        {0, "0"},          {999, "999"},           {1000, "1,000"},
        {40000, "40,000"}, {1234567, "1,234,567"}, {100000, "100,000"},
    };
    for (const auto& [number, text] : cases)
        EXPECT_EQ(withThousandsSeparators(number), text);
}

} // namespace
} // namespace halconf
