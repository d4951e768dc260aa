// SPDX-License-Identifier: GPL-2.0-or-later
#include "ini/ini_file.h"

#include <algorithm>
#include <utility>

namespace halconf {

namespace {

// LINELEN of src/emc/linuxcnc.h: IniFile::Find reads with fgets(line, LINELEN + 1, fp).
constexpr std::size_t kLineLength = 255;
// MAX_EXTEND_LINES of inifile.cc.
constexpr int kMostContinuations = 20;

// One fgets read: up to kLineLength bytes, through the LF if there is one.
struct Chunk {
    std::string_view raw; // with its LF
    int line = 0;         // the physical line it belongs to
    // IniFile::Find strips the LF, then takes the character before where the LF stood (or
    // before the last character when there is none) as the backslash of a continuation.
    bool continues() const {
        const std::size_t p = raw.size() - 1;
        return p > 0 && raw[p - 1] == '\\';
    }
    std::string_view withoutLf() const { return raw.ends_with('\n') ? raw.substr(0, raw.size() - 1) : raw; }
    // What a continued line adds of it: strncpy(.., line, newLinePos) with the backslash cut
    // off, or the text before the LF position for the line that ends it.
    std::string_view continuedPart() const { return raw.substr(0, raw.size() - 2); }
    std::string_view lastPart() const { return raw.substr(0, raw.size() - 1); }
};

std::vector<Chunk> chunksOf(std::string_view bytes) {
    std::vector<Chunk> chunks;
    chunks.reserve(bytes.size() / 24 + 1);
    int line = 1;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t lf = bytes.find('\n', at);
        const std::size_t lineEnd = lf == std::string_view::npos ? bytes.size() : lf + 1;
        const std::size_t end = std::min(lineEnd, at + kLineLength);
        chunks.push_back({bytes.substr(at, end - at), line});
        if (end == lf + 1)
            ++line;
        at = end;
    }
    return chunks;
}

// SkipWhite of inifile.cc: the first character that is not a blank, tab, CR or LF, or npos
// for a blank line and for one whose first such character is "#" or ";".
std::size_t skipWhite(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ';' || c == '#')
            return std::string_view::npos;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return i;
    }
    return std::string_view::npos;
}

// check_line_endings of inifile.cc: a CR not followed by LF or the end of the read.
bool hasLoneCarriageReturn(std::string_view raw) {
    for (std::size_t i = raw.find('\r'); i != std::string_view::npos; i = raw.find('\r', i + 1))
        if (i + 1 < raw.size() && raw[i + 1] != '\n')
            return true;
    return false;
}

// The section name of a line starting with "[": up to the first "]", or nothing without one.
std::optional<std::string_view> headerName(std::string_view fromBracket) {
    const std::size_t close = fromBracket.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return fromBracket.substr(1, close - 1);
}

bool isKeyEnd(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '=';
}

bool isValueBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A joined line as the key search reads it.
struct LineReading {
    enum { Nothing, Header, Key } kind = Nothing;
    std::string_view name; // the header's section name, "" without a "]"
    IniEntry entry;
};

LineReading readLine(std::string_view line) {
    LineReading reading;
    const std::size_t first = skipWhite(line);
    if (first == std::string_view::npos)
        return reading;
    const std::string_view text = line.substr(first);
    if (text[0] == '[') {
        reading.kind = LineReading::Header;
        reading.name = headerName(text).value_or(std::string_view{});
        return reading;
    }
    // The tag matches when the character after it is a blank, tab, CR, LF or "=": a line that is
    // nothing but a word matches no tag.
    std::size_t keyEnd = 0;
    while (keyEnd < text.size() && !isKeyEnd(text[keyEnd]))
        ++keyEnd;
    if (keyEnd == 0 || keyEnd == text.size())
        return reading;
    reading.kind = LineReading::Key;
    reading.entry.key = std::string(text.substr(0, keyEnd));
    // AfterEqual: the first "=" after the key, then the first character that is no blank.
    const std::size_t equal = text.find('=', keyEnd);
    if (equal == std::string_view::npos)
        return reading;
    std::size_t begin = equal + 1;
    while (begin < text.size() && isValueBlank(text[begin]))
        ++begin;
    if (begin == text.size())
        return reading;
    std::size_t end = text.size();
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
        --end;
    reading.entry.value = std::string(text.substr(begin, end - begin));
    reading.entry.hasValue = true;
    return reading;
}

} // namespace

int IniFile::sectionLine(std::string_view name) const {
    const auto start = m_starts.find(name);
    if (start == m_starts.end())
        return 0;
    // The section search reads every line up to the header: a lone CR before it fails it.
    if (m_loneCarriageReturnLine != 0 && m_loneCarriageReturnLine <= start->second.line)
        return 0;
    return start->second.line;
}

IniFile::Reach IniFile::reach(std::string_view section, std::string_view key) const {
    Reach reach;
    if (sectionLine(section) == 0)
        return reach;
    const SectionStart& start = m_starts.find(section)->second;
    const auto ends = [&](const Item& item) {
        return (m_loneCarriageReturnLine != 0 && item.lastLine >= m_loneCarriageReturnLine) ||
               item.kind != ItemKind::Entry;
    };
    if (start.ownFirst) {
        if (ends(*start.ownFirst) || start.endsAfterOwnFirst)
            return reach;
        const IniEntry& own =
            start.ownFirst->side ? m_sideEntries[start.ownFirst->entry] : m_entries[start.ownFirst->entry];
        if (own.key == key)
            reach.own = &own;
    }
    const auto items = m_keyItems.find(key);
    if (items == m_keyItems.end())
        return reach;
    const std::vector<std::size_t>& at = items->second;
    const std::size_t end = m_searchEnd[start.begin];
    reach.items = &at;
    reach.first = static_cast<std::size_t>(std::lower_bound(at.begin(), at.end(), start.begin) - at.begin());
    reach.last = static_cast<std::size_t>(std::lower_bound(at.begin(), at.end(), end) - at.begin());
    return reach;
}

const IniEntry& IniFile::entryAt(const Reach& reach, std::size_t n) const {
    if (reach.own) {
        if (n == 0)
            return *reach.own;
        --n;
    }
    return m_entries[m_items[(*reach.items)[reach.first + n]].entry];
}

const IniEntry* IniFile::find(std::string_view section, std::string_view key, int n) const {
    const Reach found = reach(section, key);
    const std::size_t index = n > 1 ? static_cast<std::size_t>(n - 1) : 0;
    return index < found.size() ? &entryAt(found, index) : nullptr;
}

std::vector<const IniEntry*> IniFile::findAll(std::string_view section, std::string_view key) const {
    const Reach found = reach(section, key);
    std::vector<const IniEntry*> all;
    all.reserve(found.size());
    for (std::size_t n = 0; n < found.size(); ++n)
        all.push_back(&entryAt(found, n));
    return all;
}

std::optional<std::string_view> IniFile::value(std::string_view section, std::string_view key, int n) const {
    const IniEntry* entry = find(section, key, n);
    if (entry == nullptr || !entry->hasValue)
        return std::nullopt;
    return std::string_view(entry->value);
}

// readIniFile in its phases: the reads of the file, the key search's reading of its joined lines
// and the section search's of its headers, where each name's first header starts its search, and
// the search's index.
class IniFile::Reader {
public:
    Reader(IniFile& file, std::string_view bytes) : m_file(file), m_chunks(chunksOf(bytes)) {}

    void run() {
        readByteOrderMark();
        m_file.m_lineCount = m_chunks.back().line;
        readLines();
        findSectionStarts();
        indexSearches();
    }

private:
    // A byte-order mark is three bytes of the first line: a header behind it is none to LinuxCNC.
    void readByteOrderMark() {
        if (!m_file.m_byteOrderMark)
            return;
        const std::string_view behind = m_chunks.front().withoutLf().substr(3);
        const std::size_t first = skipWhite(behind);
        if (first != std::string_view::npos && behind[first] == '[')
            if (const std::optional<std::string_view> name = headerName(behind.substr(first)))
                m_file.m_headerBehindMark = IniSection{std::string(*name), 1};
    }

    // The item of a joined line: a header ends the section the key search is in.
    std::optional<Item> itemOf(std::string_view line, int firstLine, int lastLine,
                               std::vector<IniEntry>& into) {
        LineReading reading = readLine(line);
        if (reading.kind == LineReading::Nothing)
            return std::nullopt;
        if (reading.kind == LineReading::Header)
            return Item{ItemKind::SectionEnd, 0, lastLine, false};
        reading.entry.section = m_currentSection;
        reading.entry.line = firstLine;
        into.push_back(std::move(reading.entry));
        return Item{ItemKind::Entry, into.size() - 1, lastLine, &into == &m_file.m_sideEntries};
    }

    // The section search's reading of one read: a header line, a lone CR, an #INCLUDE.
    void readOwnLine(std::size_t i) {
        const Chunk& chunk = m_chunks[i];
        if (chunk.raw.starts_with("#INCLUDE") && (i == 0 || m_chunks[i - 1].line != chunk.line))
            m_file.m_includeLines.push_back(chunk.line);
        if (m_file.m_loneCarriageReturnLine == 0 && hasLoneCarriageReturn(chunk.raw))
            m_file.m_loneCarriageReturnLine = chunk.line;
        const std::string_view own = chunk.withoutLf();
        const std::size_t first = skipWhite(own);
        if (first != std::string_view::npos && own[first] == '[') {
            const std::optional<std::string_view> name = headerName(own.substr(first));
            if (name) {
                m_file.m_sections.push_back({std::string(*name), chunk.line});
                m_headerChunks.push_back(i);
            }
        }
    }

    // The key search's reading of the whole file; m_itemsAfter[i] is where a search that starts
    // after chunk i goes on, when chunk i ends a joined line.
    void readLines() {
        m_itemsAfter.resize(m_chunks.size());
        std::string joined;
        int continuations = 0;
        int firstLine = 0;
        bool skipping = false; // the rest of a line continued too often
        for (std::size_t i = 0; i < m_chunks.size(); ++i) {
            const Chunk& chunk = m_chunks[i];
            readOwnLine(i);
            const bool continues = chunk.continues();
            if (skipping) {
                skipping = continues;
            } else if (continues) {
                if (continuations == 0) {
                    joined.assign(chunk.continuedPart());
                    firstLine = chunk.line;
                } else {
                    joined.append(chunk.continuedPart());
                }
                if (++continuations > kMostContinuations) {
                    m_file.m_items.push_back({ItemKind::OverExtended, 0, chunk.line, false});
                    m_file.m_overExtendedLines.push_back(firstLine);
                    continuations = 0;
                    skipping = true;
                }
            } else {
                std::string_view line = chunk.withoutLf();
                if (continuations > 0) {
                    joined.append(chunk.lastPart());
                    line = joined;
                } else {
                    firstLine = chunk.line;
                }
                continuations = 0;
                if (const std::optional<Item> item = itemOf(line, firstLine, chunk.line, m_file.m_entries)) {
                    m_file.m_items.push_back(*item);
                    if (item->kind == ItemKind::SectionEnd) {
                        const std::size_t at = skipWhite(line);
                        m_currentSection =
                            std::string(headerName(line.substr(at)).value_or(std::string_view{}));
                    }
                }
            }
            m_itemsAfter[i] = m_file.m_items.size();
        }
    }

    // Where the key search of each name's first header starts: right after the header when it
    // ends its line; otherwise the search joins the lines after it on its own until the
    // continuation ends, and goes on with the file's reading from there.
    void findSectionStarts() {
        for (const std::size_t h : m_headerChunks) {
            const Chunk& header = m_chunks[h];
            const std::size_t first = skipWhite(header.withoutLf());
            const std::string name(*headerName(header.withoutLf().substr(first)));
            if (m_file.m_starts.contains(name))
                continue;
            SectionStart start;
            start.line = header.line;
            start.begin = m_itemsAfter[h];
            if (header.continues())
                readContinuedHeader(h, name, start);
            m_file.m_starts.emplace(name, std::move(start));
        }
    }

    void readContinuedHeader(std::size_t h, const std::string& name, SectionStart& start) {
        start.begin = m_file.m_items.size(); // a continuation running into the end finds nothing
        std::string own;
        int count = 0;
        for (std::size_t j = h + 1; j < m_chunks.size(); ++j) {
            const Chunk& chunk = m_chunks[j];
            if (chunk.continues()) {
                own.append(chunk.continuedPart());
                if (++count > kMostContinuations) {
                    start.ownFirst = Item{ItemKind::OverExtended, 0, chunk.line, false};
                    break;
                }
                continue;
            }
            std::string_view line = chunk.withoutLf();
            if (count > 0) {
                own.append(chunk.lastPart());
                line = own;
            }
            const std::string saved = std::exchange(m_currentSection, name);
            start.ownFirst = itemOf(line, m_chunks[h + 1].line, chunk.line, m_file.m_sideEntries);
            m_currentSection = saved;
            start.begin = m_itemsAfter[j];
            break;
        }
        start.endsAfterOwnFirst = start.ownFirst && start.ownFirst->kind != ItemKind::Entry;
    }

    // For each item the first item from it on that ends a search, and each key's entries.
    void indexSearches() {
        std::vector<Item>& items = m_file.m_items;
        m_file.m_searchEnd.assign(items.size() + 1, items.size());
        for (std::size_t i = items.size(); i-- > 0;) {
            const Item& item = items[i];
            const bool ends =
                item.kind != ItemKind::Entry ||
                (m_file.m_loneCarriageReturnLine != 0 && item.lastLine >= m_file.m_loneCarriageReturnLine);
            m_file.m_searchEnd[i] = ends ? i : m_file.m_searchEnd[i + 1];
        }
        m_file.m_keyItems.reserve(m_file.m_entries.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].kind == ItemKind::Entry)
                m_file.m_keyItems[m_file.m_entries[items[i].entry].key].push_back(i);
    }

    IniFile& m_file;
    const std::vector<Chunk> m_chunks;
    std::vector<std::size_t> m_itemsAfter;
    std::vector<std::size_t> m_headerChunks;
    std::string m_currentSection;
};

std::variant<IniFile, IniRefusal> readIniFile(std::string_view bytes) {
    if (bytes.empty())
        return IniRefusal::Empty;
    if (bytes.size() > kLargestIniFile)
        return IniRefusal::TooLarge;
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return IniRefusal::Utf16;
    if (bytes.find('\0') != std::string_view::npos)
        return IniRefusal::NulByte;
    IniFile file;
    file.m_byteOrderMark = bytes.starts_with("\xEF\xBB\xBF");
    IniFile::Reader(file, bytes).run();
    return file;
}

} // namespace halconf
