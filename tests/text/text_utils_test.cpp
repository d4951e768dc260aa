// SPDX-License-Identifier: GPL-2.0-or-later
#include "text/text_utils.h"

#include <gtest/gtest.h>

namespace halconf {
namespace {

struct TrimCase {
    std::string_view text;
    std::string_view trimmed;
};

TEST(TrimBlanks, RemovesSpaceAndIdeographicSpaceAtBothEndsOnly) {
    const TrimCase cases[] = {
        {"", ""},
        {"   ", ""},
        {"\u3000\u3000", ""},
        {" \u3000 3\u3000 ", "3"},
        {"\t", "\t"},         // a tab is no blank
        {" \t3\t ", "\t3\t"}, // nor inside the ends
        {"a b", "a b"},       // inner blanks stay
        {"3\u3000", "3"},
        {"\u3001", "\u3001"},     // U+3001 shares two lead bytes with U+3000
        {"\n3\r\n", "\n3\r\n"},   // line breaks stay
        {"\xE3\x80", "\xE3\x80"}, // a cut-off sequence is not a blank
    };
    for (const TrimCase& c : cases)
        EXPECT_EQ(trimBlanks(c.text), c.trimmed) << '"' << c.text << '"';
}

struct NumberCase {
    std::string_view text;
    double value;
};

TEST(TextToNumber, ReadsTheLongestLeadingDecimalNumber) {
    const NumberCase cases[] = {
        {"", 0},
        {"abc", 0},
        {"11", 11},
        {"  \t40", 40},
        {"\u30007", 7}, // ideographic space is white space too
        {"+5", 5},
        {"-3", -3},
        {"7.5", 7.5},
        {".5", 0.5},
        {"3.", 3},
        {"1e1", 10},
        {"1.5E+1", 15},
        {"2e", 2}, // an exponent without digits is not part of the number
        {"2e+", 2},
        {"12abc", 12},
        {"1 2", 1}, // no blanks inside a number
        {"--5", 0},
        {"+-5", 0},
        {"0x1A", 0},
        {"inf", 0},
        {"nan", 0},
        {"\uFF11\uFF11", 11}, // full-width digits
        {"\uFF0D\uFF13", -3}, // full-width minus
        {"\uFF0B\uFF17\uFF0E\uFF15", 7.5},
        {"1\uFF12", 12}, // mixed widths
        {"\uFF41", 0},   // full-width letter
        {"1e999", 0},    // out of range: no number that could name a pin
    };
    for (const NumberCase& c : cases)
        EXPECT_DOUBLE_EQ(textToNumber(c.text), c.value) << '"' << c.text << '"';
}

// The one folding of full-width number characters, which the jitter and the header pin both read.
TEST(NumberCharAt, FoldsFullWidthDigitsSignsAndPointOnly) {
    struct Case {
        std::string_view text;
        char ascii;
        std::size_t length;
    };
    const Case cases[] = {
        {"7", '7', 1},      {".", '.', 1},      {"-", '-', 1},      {"+", '+', 1},
        {"\uFF10", '0', 3}, {"\uFF19", '9', 3}, {"\uFF0E", '.', 3}, {"\uFF0D", '-', 3},
        {"\uFF0B", '+', 3}, {"\uFF0C", 0, 0},   {"\uFF41", 0, 0},   {"\uFF5E", 0, 0},
        {"e", 0, 0},        {"\xEF\xBC", 0, 0}, {"", 0, 0},         {"\u3000", 0, 0},
    };
    for (const Case& c : cases) {
        const NumberChar got = numberCharAt(c.text, 0);
        EXPECT_EQ(got.ascii, c.ascii) << '"' << c.text << '"';
        EXPECT_EQ(got.length, c.length) << '"' << c.text << '"';
    }
}

} // namespace
} // namespace halconf
