// SPDX-License-Identifier: GPL-2.0-or-later
#include "catalog/finding_texts.h"
#include "formcheck/base_period.h"
#include "formcheck/config_check.h"
#include "formcheck/finding_kinds.h"
#include "generate/hal_generator.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace halconf {
namespace {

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
        {"0.1ms", 100000, 120000, 8333},
        {"0.012 毫秒", 12000, 25000, 40000},
        // The longest jitter whose base period stays below the 1 ms servo period.
        {"895454", 895454, 995000, 1005},
        {"895.454us", 895454, 995000, 1005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.jitter));
        const std::optional<std::uint64_t> ns = readJitterNanoseconds(c.jitter);
        ASSERT_TRUE(ns);
        EXPECT_EQ(*ns, c.ns);
        const BasePeriod period = basePeriodForJitter(*ns);
        EXPECT_EQ(period.basePeriodNs, c.basePeriod);
        EXPECT_EQ(period.stepsPerSecond, c.stepsPerSecond);
    }
}

TEST(PeriodJitter, RefusesWhatIsNoTime) {
    for (std::string_view text :
         {"abc",    "12 000", "12,000", "12\uFF0C000", "-12us", "+12",   "\uFF0D12",
          "1e4",    "12 s",   "12sec",  "12.",         ".5us",  "12..5", "1.2.3",
          "12 u s", "12usx",  "12 m s", "us",          "ms",    "0x10",  "\uFF11\uFF12\uFF55\uFF53"})
        EXPECT_FALSE(readJitterNanoseconds(text)) << '"' << text << '"';
}

// Every time is read, however long: one whose base period would reach the 1 ms servo period is
// too large for software stepping, and the finding names the longest jitter that is not.
TEST(PeriodJitter, ReadsATimeTooLongForTheServoPeriodAsTooLarge) {
    static_assert(kLongestJitterNs == 895454);
    EXPECT_LT(basePeriodForJitter(kLongestJitterNs).basePeriodNs, kServoPeriodNs);
    EXPECT_GE(basePeriodForJitter(kLongestJitterNs + 1).basePeriodNs, kServoPeriodNs);

    const std::pair<std::string_view, std::uint64_t> cases[] = {
        {"895455", 895455},
        {"895.455us", 895455},
        {"895.4541us", 895455}, // a fraction of a nanosecond rounds up, past the limit
        {"1000us", 1000000},
        {"1ms", 1000000},
        {"1 MS", 1000000},
        {"1毫秒", 1000000},
        {"1000001", 1000001},
        {"1000.001us", 1000001},
        {"1000000us", 1000000000},
        {"999999999", 999999999},
        {"12ms", 12000000},
        {"999999999999ms", 999999999999000000},
        {"99999999999999999999999", std::numeric_limits<std::uint64_t>::max()},
    };
    MachineConfig config = test::typicalConfig();
    for (const auto& [text, ns] : cases) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(readJitterNanoseconds(text), ns);
        config.periodJitter = text;
        const std::vector<Finding> findings = checkConfig(config);
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].kind, FindingKind::JitterTooLarge);
        EXPECT_EQ(findings[0].field, FindingField::PeriodJitter);
        EXPECT_EQ(
            say(findings[0]),
            "周期抖动“" + std::string(text) +
                "”太大，这台机器不能用软件产生步进脉冲：BASE_PERIOD 必须小于 1 毫秒的 SERVO_PERIOD，抖动最多只能是 "
                "895,454 纳秒：请在实时内核上重新测量，或改用硬件产生步进脉冲。The period jitter \"" +
                std::string(text) +
                "\" is too large for software stepping on this machine: BASE_PERIOD must stay below the 1 ms "
                "SERVO_PERIOD, so the jitter can be at most 895,454 ns: measure again on a real-time kernel, or "
                "make the step pulses in hardware！");
    }
    // The longest jitter that fits gets its base period, below the servo period.
    config.periodJitter = "895454";
    const std::vector<Finding> fits = checkConfig(config);
    ASSERT_EQ(fits.size(), 1u);
    EXPECT_EQ(fits[0].kind, FindingKind::BasePeriodForJitter);
    EXPECT_NE(say(fits[0]).find("BASE_PERIOD = 995000 in [EMCMOT]"), std::string::npos) << say(fits[0]);
}

// What the no-time text says it takes is read: each example it gives is a time.
TEST(PeriodJitter, TheNoTimeTextGivesOnlyExamplesThatAreRead) {
    const std::string text = say(makeFinding(FindingKind::JitterNotRead, {}, "x"));
    for (std::string_view example : {"12000", "12000ns", "12us", "12µs", "0.012ms"}) {
        EXPECT_NE(text.find(example), std::string::npos) << example;
        EXPECT_TRUE(readJitterNanoseconds(example)) << example;
    }
    EXPECT_EQ(text.find("1000us"), std::string::npos) << text;
    EXPECT_EQ(text.find("at most"), std::string::npos) << text;
}

TEST(PeriodJitter, NotesTheBasePeriodForTheIniOnly) {
    MachineConfig config = test::typicalConfig();
    config.periodJitter = "12us";
    EXPECT_EQ(
        findingsMessage(checkConfig(config)),
        "INI 设置：For the INI:\r\n周期抖动 Period jitter: 请在 INI 的 [EMCMOT] 段写 BASE_PERIOD = 25000：每秒最多 40,000 步。BASE_PERIOD = 25000 in [EMCMOT]: at most 40,000 steps per second！");
    // Nothing typed, or only blanks: the findings of the form without a jitter.
    for (const char* blank : {"", " ", "\u3000", "\t", " \u3000\t "}) {
        config.periodJitter = blank;
        EXPECT_TRUE(checkConfig(config).empty()) << '"' << blank << '"';
    }
}

TEST(PeriodJitter, CountsTheStepLengthTheFileSets) {
    HalBuffer buffer;
    ASSERT_FALSE(HalGenerator::generate(test::typicalConfig(), buffer));
    EXPECT_NE(buffer.text().find("\r\nsetp hal_gpio.reset_ns " + std::to_string(kStepLengthNs) + "\r\n"),
              std::string::npos);
}

TEST(PeriodJitter, GroupsThousandsAsTheEnglishTextsDo) {
    const std::pair<std::uint64_t, std::string_view> cases[] = {
        {0, "0"},          {999, "999"},           {1000, "1,000"},
        {40000, "40,000"}, {1234567, "1,234,567"}, {100000, "100,000"},
    };
    for (const auto& [number, text] : cases)
        EXPECT_EQ(withThousandsSeparators(number), text);
}

} // namespace
} // namespace halconf
