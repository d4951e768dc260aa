// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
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

// One command as halcmd runs it.
struct HalCommand {
    int firstLine = 0; // physical lines of the file, from 1
    int lastLine = 0;
    std::vector<std::string> words; // quotes stay in a word, as halcmd keeps them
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

struct HalcmdReading {
    std::vector<PhysicalLine> lines;
    std::vector<HalCommand> commands;
};

// Reads `text` (the file without a byte-order mark) as halcmd does. Cost is linear in the size.
HalcmdReading readAsHalcmd(std::string_view text);

} // namespace halconf
