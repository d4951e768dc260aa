// SPDX-License-Identifier: GPL-2.0-or-later
#include "ini/ini_file.h"

namespace halconf {

namespace {

constexpr std::size_t kPieceBytes = 255;   // fgets(line, LINELEN + 1, fp), LINELEN 255
constexpr std::size_t kMostContinued = 20; // MAX_EXTEND_LINES

// IniFile::SkipWhite: blanks, tabs and line ends are skipped; '#' or ';' first makes the line blank.
std::optional<std::string_view> skipWhite(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == ';' || c == '#')
            return std::nullopt;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return text.substr(at);
    }
    return std::nullopt;
}

// IniFile::AfterEqual: what follows the first '=' past its blanks, or nothing.
std::optional<std::string_view> afterEqual(std::string_view text) {
    const std::size_t equal = text.find('=');
    if (equal == std::string_view::npos)
        return std::nullopt;
    const std::size_t start = text.find_first_not_of(" \t\r\n", equal + 1);
    if (start == std::string_view::npos)
        return std::nullopt;
    std::string_view value = text.substr(start);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
        value.remove_suffix(1);
    return value;
}

// check_line_endings(): a carriage return is a line end only right before the line feed or at the
// piece's end.
bool holdsStrayReturn(std::string_view piece) {
    for (std::size_t at = 0; at < piece.size(); ++at)
        if (piece[at] == '\r' && at + 1 < piece.size() && piece[at + 1] != '\n')
            return true;
    return false;
}

struct Piece {
    std::string_view text; // as fgets() gives it, without the line feed
    bool endsWithLineFeed = false;
};

std::vector<Piece> piecesOf(std::string_view bytes) {
    std::vector<Piece> pieces;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t feed = bytes.find('\n', at);
        const std::size_t lineEnd = feed == std::string_view::npos ? bytes.size() : feed + 1;
        if (lineEnd - at > kPieceBytes) {
            pieces.push_back({bytes.substr(at, kPieceBytes), false});
            at += kPieceBytes;
            continue;
        }
        const bool feeds = feed != std::string_view::npos;
        pieces.push_back({bytes.substr(at, lineEnd - at - (feeds ? 1 : 0)), feeds});
        at = lineEnd;
    }
    return pieces;
}

// The piece's text without its continuation backslash when it has one (IniFile::Find: the byte
// before the stripped line feed, or for a piece that ends in none, the byte before its last).
std::optional<std::string_view> continued(const Piece& piece) {
    const std::string_view text = piece.text;
    if (piece.endsWithLineFeed)
        return !text.empty() && text.back() == '\\' ? std::optional(text.substr(0, text.size() - 1))
                                                    : std::nullopt;
    return text.size() >= 2 && text[text.size() - 2] == '\\' ? std::optional(text.substr(0, text.size() - 2))
                                                             : std::nullopt;
}

} // namespace

std::string_view iniRefusalReason(IniRefusal refusal) {
    switch (refusal) {
    case IniRefusal::Empty:
        return "文件是空的。The file is empty.";
    case IniRefusal::TooLarge:
        return "文件大于 1 MiB，不是 LinuxCNC 的 INI 文件。The file is larger than 1 MiB: no LinuxCNC INI file.";
    case IniRefusal::Binary:
        return "文件含有 NUL 字节，不是文本文件。The file holds a NUL byte: it is no text file.";
    case IniRefusal::Utf16:
        break;
    }
    return "文件是 UTF-16 编码的，LinuxCNC 读不了：请存为 UTF-8。"
           "The file is in UTF-16, which LinuxCNC cannot read: save it as UTF-8.";
}

std::variant<IniFile, IniRefusal> IniFile::read(std::string_view bytes) {
    if (bytes.empty())
        return IniRefusal::Empty;
    if (bytes.size() > kLargestIniFile)
        return IniRefusal::TooLarge;
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return IniRefusal::Utf16;
    if (bytes.find('\0') != std::string_view::npos)
        return IniRefusal::Binary;

    IniFile file;
    const std::vector<Piece> pieces = piecesOf(bytes);
    file.m_lineCount = static_cast<int>(pieces.size());
    Section* section = nullptr;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const int line = static_cast<int>(i) + 1;
        if (!file.m_strayCarriageReturn && holdsStrayReturn(pieces[i].text))
            file.m_strayCarriageReturn = line;
        // Continued lines are joined only while a key is looked for, not while a section is.
        const std::optional<std::string_view> start = skipWhite(pieces[i].text);
        if (start && start->starts_with('[')) {
            file.m_sections.push_back({std::string(*start), line, {}});
            section = &file.m_sections.back();
            continue;
        }
        if (!section)
            continue;
        KeyLine joined{line, line, {}};
        std::size_t at = i;
        std::size_t joins = 0;
        for (std::optional<std::string_view> head = continued(pieces[at]);
             head && at + 1 < pieces.size() && joins < kMostContinued; head = continued(pieces[at])) {
            joined.text.append(*head);
            ++at;
            ++joins;
        }
        joined.text.append(pieces[at].text);
        joined.lastLine = static_cast<int>(at) + 1;
        i = at;
        if (skipWhite(joined.text))
            section->lines.push_back(std::move(joined));
    }
    return file;
}

const IniFile::Section* IniFile::sectionNamed(std::string_view name) const {
    for (const Section& section : m_sections) {
        const std::string_view header = section.name;
        if (header.size() >= name.size() + 2 && header[0] == '[' && header.substr(1, name.size()) == name &&
            header[name.size() + 1] == ']')
            return &section;
    }
    return nullptr;
}

// The key matches a line that starts with it and goes on with a blank, a tab, a line end or '='.
bool IniFile::holdsKey(const KeyLine& line, std::string_view key) {
    const std::string_view text = *skipWhite(line.text);
    return text.starts_with(key) && text.size() > key.size() &&
           std::string_view(" \t\r\n=").find(text[key.size()]) != std::string_view::npos;
}

bool IniFile::readsPastStrayReturn(int line) const {
    return m_strayCarriageReturn && *m_strayCarriageReturn <= line;
}

std::optional<int> IniFile::sectionLine(std::string_view section) const {
    const Section* found = sectionNamed(section);
    if (!found || readsPastStrayReturn(found->line))
        return std::nullopt;
    return found->line;
}

std::optional<IniValue> IniFile::find(std::string_view section, std::string_view key, int number) const {
    const Section* found = sectionNamed(section);
    if (!found || key.empty())
        return std::nullopt;
    for (const KeyLine& line : found->lines) {
        if (!holdsKey(line, key) || --number > 0)
            continue;
        const std::optional<std::string_view> value = afterEqual(skipWhite(line.text)->substr(key.size()));
        if (!value || readsPastStrayReturn(line.lastLine))
            return std::nullopt;
        return IniValue{std::string(*value), line.line, line.lastLine};
    }
    return std::nullopt;
}

std::vector<IniValue> IniFile::findAll(std::string_view section, std::string_view key) const {
    // One pass gives what the look-ups for number 1, 2, ... give: each finds the lines of the key in
    // order, and the first one without a value ends them all.
    std::vector<IniValue> values;
    const Section* found = sectionNamed(section);
    if (!found || key.empty())
        return values;
    for (const KeyLine& line : found->lines) {
        if (!holdsKey(line, key))
            continue;
        const std::optional<std::string_view> value = afterEqual(skipWhite(line.text)->substr(key.size()));
        if (!value || readsPastStrayReturn(line.lastLine))
            return values;
        values.push_back({std::string(*value), line.line, line.lastLine});
    }
    return values;
}

std::optional<int> IniFile::keyLine(std::string_view section, std::string_view key) const {
    const Section* found = sectionNamed(section);
    if (!found || key.empty())
        return std::nullopt;
    for (const KeyLine& line : found->lines)
        if (holdsKey(line, key))
            return line.line;
    return std::nullopt;
}

} // namespace halconf
