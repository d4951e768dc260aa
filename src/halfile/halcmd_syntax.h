// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halconf {

// How halcmd (LinuxCNC's src/hal/utils/halcmd_main.c and halcmd.c) reads a HAL file, layer by
// layer: fgets() pieces of at most 1023 bytes, a '\' as the very last byte before the line feed
// joining the next piece, the '#' comment cut after the join, then at most 32 words.
inline constexpr std::size_t kHalcmdPieceBytes = 1023;          // fgets() into char[MAX_CMD_LEN = 1024]
inline constexpr std::size_t kHalcmdJoinedBytes = 257 * 21 - 1; // eline[(LINELEN + 2) * (20 + 1)]
inline constexpr std::size_t kHalcmdMaxWords = 32;              // MAX_TOK

// One command as halcmd runs it. Its words are views: into the file's text for a command of one
// fgets() piece, into a copy of the joined pieces for a command continued with a backslash.
struct HalCommand {
    int firstLine = 0; // physical lines of the file, from 1
    int lastLine = 0;
    std::span<const std::string_view> words; // quotes stay in a word, as halcmd keeps them
    // halcmd would not run the command as it looks: too many words, an unterminated quote, a
    // carriage return inside the line, a join past its buffer, or a '\' at the end of the file.
    bool refused = false;
};

// One physical line of the file, without its line feed and the carriage return before it.
struct PhysicalLine {
    int number = 0; // from 1
    std::string_view text;
    // A backslash continuation joins the line to the next one: halcmd runs them as one
    // command, whatever each looks like on its own.
    bool joinedToNext = false;
};

// What halcmd's reading hands over, in the file's order: each command as it is read, and each
// physical line once the commands that end on it are read. A command's words live until
// `command` returns; keep them with HalcmdCommands.
class HalcmdListener {
public:
    virtual void command(const HalCommand& command) = 0;
    virtual void line(const PhysicalLine& line) = 0;

protected:
    ~HalcmdListener() = default;
};

// Reads `text` (the file without a byte-order mark) as halcmd does, without a heap allocation
// for a command of one piece. Cost is linear in the size.
void readAsHalcmd(std::string_view text, HalcmdListener& listener);

// Commands kept beyond the reading: every word in one array, the words of a joined command in a
// copy of its text, those of a one-piece command as views into the text read, which must
// outlive the commands. Moving keeps every view valid; copying would not, so it is not allowed.
class HalcmdCommands {
public:
    explicit HalcmdCommands(std::string_view text) : m_text(text) {}
    HalcmdCommands(HalcmdCommands&&) = default;
    HalcmdCommands& operator=(HalcmdCommands&&) = default;
    HalcmdCommands(const HalcmdCommands&) = delete;
    HalcmdCommands& operator=(const HalcmdCommands&) = delete;

    void add(const HalCommand& command);
    // The commands added, their words viewing this store.
    std::span<const HalCommand> commands() const { return m_commands; }

private:
    std::string_view m_text;
    std::vector<HalCommand> m_commands;
    std::vector<std::string_view> m_words; // the commands' words, each command's in a row
    std::deque<std::string> m_joinedTexts;
};

struct HalcmdReading {
    std::vector<PhysicalLine> lines;
    HalcmdCommands kept;
    std::span<const HalCommand> commands() const { return kept.commands(); }
};

// Reads `text` as halcmd does and keeps every line and command.
HalcmdReading readAsHalcmd(std::string_view text);

} // namespace halconf
