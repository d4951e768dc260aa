// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// An INI file read as LinuxCNC 2.9 reads it: IniFile::Find of src/libnml/inifile/inifile.cc,
// which halcmd's [SECTION]KEY substitution (replace_vars in src/hal/utils/halcmd.c, through
// iniFind), inivar (the launcher's GetFromIni and its HALFILE and HALCMD loops), task, motion's
// INI loaders and halui all use.
//
// The rules, each from IniFile::Find and its helpers SkipWhite and AfterEqual:
// - a section starts at the first physical line whose first non-blank characters are "[NAME]"
//   (strncmp against "[NAME]", so "[EMC] text" opens [EMC] too; letter case counts); only the
//   first such line of a name counts, a repeated section's keys are never found; the section
//   ends at the next line that starts with "[" after blanks;
// - a line whose first non-blank character is "#" or ";" is a comment (SkipWhite); anywhere
//   else "#" and ";" are part of the value: "SCALE = 1000 # mm" gives "1000 # mm";
// - the key is the line's first word, ended by a blank, tab, CR or "="; the value starts at the
//   line's first "=" after the key (AfterEqual), so "KEY junk = v" gives "v"; blanks, tabs and
//   CRs after "=" and at the value's end are trimmed; a key with nothing after "=" (or no "=")
//   ends the search: LinuxCNC finds no value, even when the key stands again further down;
// - a key standing several times (HALFILE, HALCMD) is found in order by its count (num);
// - a line ending in a backslash continues on the next line (the backslash and the line end
//   are removed), at most 20 times: the 21st continuation fails the search; the backslash must
//   stand right before LF, so in a CR LF file it stays part of the value; a physical line that
//   starts with "[" inside a continued line still opens its section, whose keys then start on the
//   line after it (the section search reads physical lines, the key search joined ones);
// - lines are read 255 bytes at a time (fgets with LINELEN): a longer line reads as several;
// - CR LF line ends are read (check_line_endings warns once), a CR anywhere else fails every
//   search that reads that line;
// - a UTF-8 byte-order mark is three bytes of the first line: "[EMC]" behind it opens no section.
// The launcher's own step before all this, the #INCLUDE expansion of handle_includes, is not
// done: the lines that ask for it are listed.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace halconf {

inline constexpr std::size_t kLargestIniFile = 1024 * 1024; // bytes; a larger file is refused

// Why the reader refused an INI; the catalog words it (iniRefusalReason).
enum class IniRefusal {
    Empty,
    TooLarge,
    NulByte, // a NUL byte: no text file LinuxCNC reads whole
    Utf16    // a UTF-16 byte-order mark (FF FE or FE FF): LinuxCNC finds no key in it
};

// One key line (possibly continued) of the file.
struct IniEntry {
    std::string section;   // the section it stands under, "" before the first
    std::string key;       // the first word
    std::string value;     // what LinuxCNC returns; empty when !hasValue
    bool hasValue = false; // something other than blanks after an "="
    int line = 0;          // the physical line where it starts, from 1
};

// A section header as it stands in the file (repeated names included).
struct IniSection {
    std::string name; // between "[" and the first "]"
    int line = 0;
};

class IniFile {
public:
    // Every header line of the file, in order.
    const std::vector<IniSection>& sections() const { return m_sections; }
    // Every key line, in file order, under the section it stands in.
    const std::vector<IniEntry>& entries() const { return m_entries; }

    // Whether LinuxCNC finds the section, and the line of the header it finds (0: none).
    bool hasSection(std::string_view name) const { return sectionLine(name) != 0; }
    int sectionLine(std::string_view name) const;

    // The n-th (from 1) line of the key that LinuxCNC's search of the section reaches, also
    // when it has no value; nothing when the search ends first.
    const IniEntry* find(std::string_view section, std::string_view key, int n = 1) const;
    // Every line of the key the search reaches, in order.
    std::vector<const IniEntry*> findAll(std::string_view section, std::string_view key) const;
    // What IniFile::Find returns: the n-th line's value, or nothing.
    std::optional<std::string_view> value(std::string_view section, std::string_view key, int n = 1) const;

    int lineCount() const { return m_lineCount; }
    bool startsWithByteOrderMark() const { return m_byteOrderMark; }
    // The header that stands on the first line behind a byte-order mark, which LinuxCNC does
    // not see as one.
    const std::optional<IniSection>& headerBehindByteOrderMark() const { return m_headerBehindMark; }
    // The first line with a CR that ends no line (0: none): searches reading it fail.
    int loneCarriageReturnLine() const { return m_loneCarriageReturnLine; }
    // The lines of a continued key that goes on more than 20 times: searches reaching it fail.
    const std::vector<int>& overExtendedLines() const { return m_overExtendedLines; }
    // Lines starting with "#INCLUDE", which the launcher replaces by another file.
    const std::vector<int>& includeLines() const { return m_includeLines; }

private:
    friend std::variant<IniFile, IniRefusal> readIniFile(std::string_view bytes);
    class Reader; // readIniFile's phases

    // The key search's view of the file: one item per joined line that is a key line, a line
    // starting with "[" (it ends any section) or a line continued too often (it fails a search).
    enum class ItemKind { Entry, SectionEnd, OverExtended };
    struct Item {
        ItemKind kind = ItemKind::Entry;
        std::size_t entry = 0; // into m_entries, for an Entry
        int lastLine = 0;      // the physical line where it ends
        bool side = false;     // the entry is in m_sideEntries
    };
    // Where the key search of the first header of a name starts: a line of its own when the
    // header line is continued, then the items from `begin` on.
    struct SectionStart {
        int line = 0;
        std::optional<Item> ownFirst;
        bool endsAfterOwnFirst = false;
        std::size_t begin = 0;
    };

    // The lines of the key that the search of the section reaches, in order: the header's own
    // first line when it is one, then the items of m_keyItems[key] at [first, last).
    struct Reach {
        const IniEntry* own = nullptr;
        const std::vector<std::size_t>* items = nullptr;
        std::size_t first = 0;
        std::size_t last = 0;
        std::size_t size() const { return (own ? 1 : 0) + last - first; }
    };
    Reach reach(std::string_view section, std::string_view key) const;
    const IniEntry& entryAt(const Reach& reach, std::size_t n) const; // n from 0, below size()

    std::vector<IniSection> m_sections;
    std::vector<IniEntry> m_entries;
    std::vector<IniEntry> m_sideEntries; // first lines of searches that start inside a continuation
    std::vector<Item> m_items;
    std::map<std::string, SectionStart, std::less<>> m_starts;
    // The search's index, so that a search costs no more than the lines it finds: each key's
    // Entry items in file order, and for each item the first item from it on that ends a search
    // (one that is no Entry, or the first read at or after a lone CR).
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    std::unordered_map<std::string, std::vector<std::size_t>, KeyHash, std::equal_to<>> m_keyItems;
    std::vector<std::size_t> m_searchEnd;
    int m_lineCount = 0;
    bool m_byteOrderMark = false;
    std::optional<IniSection> m_headerBehindMark;
    int m_loneCarriageReturnLine = 0;
    std::vector<int> m_overExtendedLines;
    std::vector<int> m_includeLines;
};

// Reads the whole file. The cost is linear in its size.
std::variant<IniFile, IniRefusal> readIniFile(std::string_view bytes);

} // namespace halconf
