// SPDX-License-Identifier: GPL-2.0-or-later
#include "ini/ini_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace halconf {
namespace {

IniFile readOrFail(std::string_view text) {
    std::variant<IniFile, IniRefusal> read = IniFile::read(text);
    EXPECT_TRUE(std::holds_alternative<IniFile>(read));
    return std::holds_alternative<IniFile>(read) ? std::get<IniFile>(std::move(read)) : IniFile{};
}

struct LookUp {
    const char* rule;
    std::string text;
    const char* section;
    const char* key;
    int number;
    std::optional<std::string> value; // nothing: LinuxCNC finds none
    int line;
};

// What inifile.cc's IniFile::Find returns, rule by rule.
TEST(IniFile, FindsWhatLinuxCncFinds) {
    const std::string longValue(300, 'x');
    const LookUp cases[] = {
        {"plain key", "[EMCMOT]\nBASE_PERIOD = 25000\n", "EMCMOT", "BASE_PERIOD", 1, "25000", 2},
        {"blanks around '=' and at the end", "[A]\nK   =   v w  \t\n", "A", "K", 1, "v w", 2},
        {"no blank before '='", "[A]\nK=v\n", "A", "K", 1, "v", 2},
        {"a '#' inside a value is part of it", "[JOINT_0]\nSCALE = 1000.0 # steps\n", "JOINT_0", "SCALE", 1,
         "1000.0 # steps", 2},
        {"a '#' line is a comment", "[A]\n# K = 1\nK = 2\n", "A", "K", 1, "2", 3},
        {"a ';' line is a comment", "[A]\n  ; K = 1\nK = 2\n", "A", "K", 1, "2", 3},
        {"repeated keys by number", "[HAL]\nHALFILE = a\nHALFILE = b\n", "HAL", "HALFILE", 2, "b", 3},
        {"past the last repeated key", "[HAL]\nHALFILE = a\n", "HAL", "HALFILE", 2, std::nullopt, 0},
        {"a key is a whole word", "[A]\nSCALE2 = 1\nSCALE = 2\n", "A", "SCALE", 1, "2", 3},
        {"letter case counts", "[a]\nk = 1\n", "A", "K", 1, std::nullopt, 0},
        {"a section ends at the next '['", "[A]\n[B]\nK = 1\n", "A", "K", 1, std::nullopt, 0},
        {"the first of two sections of a name", "[A]\nK = 1\n[A]\nK = 2\nL = 3\n", "A", "L", 1, std::nullopt,
         0},
        {"a section line may go on after ']'", "[A] # axes\nK = 1\n", "A", "K", 1, "1", 2},
        {"an empty value is no value", "[A]\nK =\nK = 2\n", "A", "K", 1, std::nullopt, 0},
        {"the next line of the key is number 2", "[A]\nK =\nK = 2\n", "A", "K", 2, "2", 3},
        {"a key without '='", "[A]\nK 5\n", "A", "K", 1, std::nullopt, 0},
        {"CR LF line ends", "[A]\r\nK = 1\r\n", "A", "K", 1, "1", 2},
        {"a byte-order mark hides the first section", "\xEF\xBB\xBF[EMC]\nVERSION = 1.1\n", "EMC", "VERSION",
         1, std::nullopt, 0},
        {"a byte-order mark before a comment is harmless", "\xEF\xBB\xBF# note\n[EMC]\nVERSION = 1.1\n",
         "EMC", "VERSION", 1, "1.1", 3},
        {"a backslash joins the next line", "[A]\nK = a\\\nb\n", "A", "K", 1, "ab", 2},
        {"a stray carriage return before the key", "[A]\nX = 1\r2\nK = 1\n", "A", "K", 1, std::nullopt, 0},
        {"a long line counts as 255-byte lines", "[A]\nL = " + longValue + "\nK = 1\n", "A", "K", 1, "1", 4},
        {"no section at all", "K = 1\n", "A", "K", 1, std::nullopt, 0},
        {"indented lines", "  [A]\n\tK = 1\n", "A", "K", 1, "1", 2},
    };
    for (const LookUp& c : cases) {
        const IniFile ini = readOrFail(c.text);
        const std::optional<IniValue> found = ini.find(c.section, c.key, c.number);
        ASSERT_EQ(found.has_value(), c.value.has_value()) << c.rule;
        if (found) {
            EXPECT_EQ(found->value, *c.value) << c.rule;
            EXPECT_EQ(found->line, c.line) << c.rule;
        }
    }
}

TEST(IniFile, RepeatedKeysInOrderAndTheLinesOfKeysAndSections) {
    const IniFile ini = readOrFail("[EMC]\nVERSION = 1.1\n\n[HAL]\nHALFILE = a.hal\nHALCMD = x\nHALFILE = b\n"
                                   "SCALE =\n");
    const std::vector<IniValue> files = ini.findAll("HAL", "HALFILE");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].value, "a.hal");
    EXPECT_EQ(files[1].value, "b");
    EXPECT_EQ(files[1].line, 7);
    EXPECT_EQ(ini.sectionLine("HAL"), 4);
    EXPECT_EQ(ini.sectionLine("KINS"), std::nullopt);
    EXPECT_EQ(ini.keyLine("HAL", "SCALE"), 8);
    EXPECT_EQ(ini.find("HAL", "SCALE"), std::nullopt);
    EXPECT_EQ(ini.endLine(), 9);
}

TEST(IniFile, RefusesWhatIsNoTextOfLinuxCnc) {
    EXPECT_EQ(std::get<IniRefusal>(IniFile::read("")), IniRefusal::Empty);
    EXPECT_EQ(std::get<IniRefusal>(IniFile::read(std::string("[A]\0", 4))), IniRefusal::Binary);
    EXPECT_EQ(std::get<IniRefusal>(IniFile::read("\xFF\xFE[\0A\0]\0")), IniRefusal::Utf16);
    EXPECT_EQ(std::get<IniRefusal>(IniFile::read(std::string(kLargestIniFile + 1, '#'))),
              IniRefusal::TooLarge);
}

} // namespace
} // namespace halconf
