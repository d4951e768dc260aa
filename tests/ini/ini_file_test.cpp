// SPDX-License-Identifier: GPL-2.0-or-later
#include "catalog/read_texts.h"
#include "ini/ini_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace halconf {
namespace {

// Pins down the INI reader's behaviour by feeding it short texts held in memory, so no file on
// disk is needed. Accepted texts pass through one helper that unwraps the parsed result, and the
// tests then query it by section, key and occurrence. Refused inputs go to the reader directly,
// because there the refusal itself is the expected result. Line numbers are checked along with
// values, since a search can reach an entry and still yield no value.
IniFile read(std::string_view text) {
    auto result = readIniFile(text);
    // This check does not stop the helper: on a refusal, std::get below throws
    // std::bad_variant_access, so no caller goes on with a made-up file.
    EXPECT_TRUE(std::holds_alternative<IniFile>(result));
    return std::get<IniFile>(std::move(result));
}

std::string continuedLines(int continuations) {
    std::string text = "[A]\nK = a\\\n";
    for (int i = 1; i < continuations; ++i)
        text += "b\\\n";
    return text + "c\n";
}

// LinuxCNC's reading of INI text, one rule a row. The rows marked "inivar" gave the same answer
// from LinuxCNC's own `inivar -ini FILE -sec S -var K [-num N]`.
TEST(IniFile, ReadsAsLinuxCncDoes) {
    struct Case {
        const char* rule;
        std::string text;
        std::string_view section;
        std::string_view key;
        // Occurrences count from 1.
        int n;
        std::optional<std::string> value; // what LinuxCNC finds
        int line;                         // the line of the entry its search reaches, 0: none
    };
    const Case cases[] = {
        {"plain", "[A]\nK = v\n", "A", "K", 1, "v", 2},
        {"no blanks", "[A]\nK=v\n", "A", "K", 1, "v", 2},
        {"blanks and tabs trimmed", "[A]\n  K\t=\t v w \t\n", "A", "K", 1, "v w", 2},
        {"inivar: # inside a value is value", "[A]\nK = 10 # mm\n", "A", "K", 1, "10 # mm", 2},
        {"; inside a value is value", "[A]\nK = a;b\n", "A", "K", 1, "a;b", 2},
        {"comments after blanks", "[A]\n  # K = 1\n\t; K = 2\nK = 3\n", "A", "K", 1, "3", 4},
        {"the first = ends the key", "[A]\nK = a = b\n", "A", "K", 1, "a = b", 2},
        {"inivar: words between key and =", "[A]\nK junk = v\n", "A", "K", 1, "v", 2},
        {"a word alone is no key", "[A]\nK\nK = 3\n", "A", "K", 1, "3", 3},
        {"inivar: a key with no = ends the search", "[A]\nK \nK = 3\n", "A", "K", 1, std::nullopt, 2},
        {"inivar: an empty value ends the search", "[A]\nK =  \nK = 3\n", "A", "K", 1, std::nullopt, 2},
        {"keys compared exactly", "[A]\nk = 1\n", "A", "K", 1, std::nullopt, 0},
        {"no prefix of a key", "[A]\nKEY = 1\n", "A", "K", 1, std::nullopt, 0},
        {"sections compared exactly", "[a]\nK = 1\n", "A", "K", 1, std::nullopt, 0},
        {"no blanks inside the brackets", "[ A ]\nK = 1\n", "A", "K", 1, std::nullopt, 0},
        {"text after the header", "[A] x\nK = 1\n", "A", "K", 1, "1", 2},
        {"indented header", "  [A]\nK = 1\n", "A", "K", 1, "1", 2},
        {"a [ line ends the section", "[A]\n[B\nK = 1\n", "A", "K", 1, std::nullopt, 0},
        {"keys before the sections", "K = 1\n[A]\n", "A", "K", 1, std::nullopt, 0},
        {"inivar: a repeated section is not read", "[A]\nK = 1\n[A]\nJ = 3\n", "A", "J", 1, std::nullopt, 0},
        {"repeated keys in order", "[HAL]\nHALFILE = a\nHALFILE = b\n", "HAL", "HALFILE", 2, "b", 3},
        {"a key's count includes lines with no value", "[A]\nK\t\nK = b\n", "A", "K", 2, "b", 3},
        {"continued line", "[A]\nK = a \\\n  b\n", "A", "K", 1, "a   b", 2},
        {"CR LF", "[A]\r\nK = v\r\n", "A", "K", 1, "v", 2},
        {"inivar: CR LF keeps the backslash", "[A]\r\nK = a\\\r\nb\r\n", "A", "K", 1, "a\\", 2},
        {"inivar: a header behind a byte-order mark", "\xEF\xBB\xBF[A]\nK = 1\n", "A", "K", 1, std::nullopt,
         0},
        {"a byte-order mark before a comment", "\xEF\xBB\xBF# c\n[A]\nK = 1\n", "A", "K", 1, "1", 3},
        {"inivar: a lone CR stops searches", "[A]\nJ = a\rb\nK = 2\n", "A", "K", 1, std::nullopt, 0},
        {"a lone CR after the key", "[A]\nK = 1\nJ = a\rb\n", "A", "K", 1, "1", 2},
        {"inivar: a header inside a continuation", "[A]\nK = v\\\n[B]\nJ = x\n", "A", "K", 1, "v[B]", 2},
        {"inivar: its section is read", "[A]\nK = v\\\n[B]\nJ = x\n", "B", "J", 1, "x", 4},
        {"a continued header", "[A]\\\nK = 1\n", "A", "K", 1, "1", 2},
        {"inivar: a backslash before the last character", "[A]\nK = ab\\c", "A", "K", 1, std::nullopt, 0},
        {"no line end at the end", "[A]\nK = v", "A", "K", 1, "v", 2},
        {"inivar: 255 bytes a read", "[A]\nC = " + std::string(251, 'x') + "J = 5\n", "A", "J", 1, "5", 2},
        {"inivar: 20 continuations", continuedLines(20), "A", "K", 1, "a" + std::string(19, 'b') + "c", 2},
        {"inivar: 21 continuations", continuedLines(21), "A", "K", 1, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        // Adds the rule's name to a failure message, as the checks below are the same for every
        // row.
        SCOPED_TRACE(c.rule);
        const IniFile file = read(c.text);
        const std::optional<std::string_view> value = file.value(c.section, c.key, c.n);
        // The found view is turned into an optional string so that both sides have one type and an
        // absent value differs from an empty one.
        EXPECT_EQ(value ? std::optional<std::string>(*value) : std::nullopt, c.value);
        const IniEntry* entry = file.find(c.section, c.key, c.n);
        EXPECT_EQ(entry == nullptr ? 0 : entry->line, c.line);
    }
}

TEST(IniFile, KeepsSectionsAndRepeatedKeysWithTheirLines) {
    const IniFile file = read("# c\n[EMC]\nVERSION = 1.1\n\n[HAL]\nHALFILE = a.hal\nHALCMD = x\n"
                              "HALFILE = b.hal\n[EMC]\n");
    EXPECT_EQ(file.sectionLine("EMC"), 2);
    EXPECT_EQ(file.sectionLine("HAL"), 5);
    EXPECT_FALSE(file.hasSection("TRAJ"));
    ASSERT_EQ(file.sections().size(), 3u);
    // The repeated header keeps its own item in the list, in file order.
    EXPECT_EQ(file.sections()[2].line, 9);
    const std::vector<const IniEntry*> halfiles = file.findAll("HAL", "HALFILE");
    ASSERT_EQ(halfiles.size(), 2u);
    EXPECT_EQ(halfiles[0]->value, "a.hal");
    EXPECT_EQ(halfiles[1]->line, 8);
    EXPECT_EQ(halfiles[1]->section, "HAL");
    // The line end after the last header does not begin a tenth line.
    EXPECT_EQ(file.lineCount(), 9);
}

TEST(IniFile, TellsWhatMakesSearchesFail) {
    const IniFile file = read("\xEF\xBB\xBF[A]\n#INCLUDE more.inc\nK = a\rb\n" + continuedLines(21));
    EXPECT_TRUE(file.startsWithByteOrderMark());
    EXPECT_EQ(file.loneCarriageReturnLine(), 3);
    EXPECT_EQ(file.includeLines(), std::vector<int>{2});
    // A run with too many continuations is reported once, by the line it starts on.
    EXPECT_EQ(file.overExtendedLines(), std::vector<int>{5});
}

TEST(IniFile, RefusesWhatIsNoIniText) {
    struct Case {
        std::string bytes;
        IniRefusal refusal;
    };
    // Rows with NUL bytes pass their length, because a string built from the bare literal would
    // end at the first NUL. The UTF-16 rows contain NULs as well, so they also show that Utf16 is
    // reported ahead of NulByte.
    const Case cases[] = {
        {"", IniRefusal::Empty},
        {std::string(kLargestIniFile + 1, '#'), IniRefusal::TooLarge},
        {std::string("[A]\nK = 1\0\n", 11), IniRefusal::NulByte},
        {std::string("\xFF\xFE[\0A\0]\0", 8), IniRefusal::Utf16},
        {std::string("\xFE\xFF\0[\0A\0]", 8), IniRefusal::Utf16},
    };
    for (const Case& c : cases) {
        const auto result = readIniFile(c.bytes);
        // Must be fatal, since std::get below throws if the text was accepted.
        ASSERT_TRUE(std::holds_alternative<IniRefusal>(result));
        EXPECT_EQ(std::get<IniRefusal>(result), c.refusal);
        EXPECT_FALSE(iniRefusalReason(c.refusal).empty());
    }
    // The limit is inclusive: exactly kLargestIniFile bytes are accepted, while the row above with
    // one more is refused.
    EXPECT_TRUE(std::holds_alternative<IniFile>(readIniFile(std::string(kLargestIniFile, '#'))));
}

} // namespace
} // namespace halconf
