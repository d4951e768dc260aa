// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// An INI file as LinuxCNC 2.9 reads it (src/libnml/inifile/inifile.cc, IniFile::Find), which is how
// the launcher's inivar, halcmd -i's [SECTION]KEY words, motion, task and the displays all look their
// values up:
// - the file is read in fgets() pieces of at most 255 bytes (LINELEN), each counted as a line;
// - a line is blank when its first character after blanks and tabs is '#' or ';' (a comment): a '#'
//   anywhere else is part of the value;
// - a section starts at the first line that begins, after blanks, with "[NAME]"; it ends at the next
//   line that begins with '[' (a later "[NAME]" line is never reached);
// - inside a section a backslash as a line's last character joins the next line (20 at most);
// - a key matches a line that begins with it followed by a blank, a tab or '='; the value is what
//   follows the first '=' after it, leading and trailing blanks, tabs and carriage returns taken
//   off. A key with nothing after its '=' is not found;
// - the n-th line that matches gives the n-th value of a repeated key ([HAL]HALFILE); the launcher
//   asks for 1, 2, ... and stops at the first it does not find;
// - a carriage return that does not end a line makes every look-up that reads past it fail.
// Names compare byte for byte, letter case included.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace halconf {

inline constexpr std::size_t kLargestIniFile = 1024 * 1024; // bytes; a larger file is refused

enum class IniRefusal {
    Empty,
    TooLarge,
    Binary, // a NUL byte
    Utf16,  // a UTF-16 byte-order mark: LinuxCNC reads bytes, not UTF-16
};

// Chinese, then English: why the INI was refused, one sentence.
std::string_view iniRefusalReason(IniRefusal refusal);

// A value as LinuxCNC's look-up returns it, and where it stands.
struct IniValue {
    std::string value;
    int line = 0;     // from 1: the line of the key (the first of a continued line)
    int valueEnd = 0; // the last physical line the value takes
};

class IniFile {
public:
    // Reads the bytes; nothing is refused but the kinds above.
    static std::variant<IniFile, IniRefusal> read(std::string_view bytes);

    // The line of the section's first "[NAME]" line, or nothing when LinuxCNC finds no such section.
    std::optional<int> sectionLine(std::string_view section) const;

    // The `number`-th value of the key in the section (from 1), as LinuxCNC finds it.
    std::optional<IniValue> find(std::string_view section, std::string_view key, int number = 1) const;

    // Every value of a repeated key, in order: the launcher's look-ups for number 1, 2, ... until one
    // finds nothing.
    std::vector<IniValue> findAll(std::string_view section, std::string_view key) const;

    // The line of the first line of the key in the section, whether or not it gives a value: a key
    // written "SCALE =" is not found by LinuxCNC, and the check points at this line.
    std::optional<int> keyLine(std::string_view section, std::string_view key) const;

    // The first line holding a carriage return that ends no line, if any.
    std::optional<int> strayCarriageReturnLine() const { return m_strayCarriageReturn; }

    // The line after the file's last line: where a missing key or section would go.
    int endLine() const { return m_lineCount + 1; }

private:
    // One section's lines as the key search reads them: continued lines joined.
    struct KeyLine {
        int line = 0;
        int lastLine = 0;
        std::string text;
    };
    struct Section {
        std::string name;
        int line = 0;
        std::vector<KeyLine> lines;
    };

    const Section* sectionNamed(std::string_view name) const;
    static bool holdsKey(const KeyLine& line, std::string_view key);
    bool readsPastStrayReturn(int line) const;

    int m_lineCount = 0;
    std::vector<Section> m_sections; // each line that starts a section, in file order
    std::optional<int> m_strayCarriageReturn;
};

} // namespace halconf
