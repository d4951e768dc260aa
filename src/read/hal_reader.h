// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "machine/machine_config.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace halconf {

inline constexpr std::size_t kLargestHalFile = 1024 * 1024; // bytes; a larger file is refused

enum class HalFileRefusal {
    Empty,
    TooLarge,
    Binary,        // a NUL byte
    NotUtf8,       // the caller may decode the ANSI code page and try again
    NotHalGpioFile // no command loads hal_gpio (a commented-out one does not count)
};

// Chinese, then English: why the file was refused, one sentence.
std::string_view refusalReason(HalFileRefusal refusal);

// A line of the file that the form does not explain: Generate would remove or change it, or
// halcmd reads it otherwise than it looks.
struct ForeignLine {
    int lineNumber;   // from 1: the physical line where the command starts
    std::string text; // as in the file, without its line end; the lines of a command continued
                      // with a backslash are joined with "\n", each as in the file
};

struct ReadHalFile {
    MachineConfig config;
    std::vector<ForeignLine> foreignLines; // in line order
};

// Reads an exported HAL file back into the form it was generated from.
//
// `bytes` is the whole file in UTF-8 (a leading byte-order mark allowed); `fileName` is its name
// without the folder, and the machine name is that name less a trailing ".hal" in any letter case.
// For every text that Generate writes, generating the read form gives the same bytes and no line
// is foreign. Where the text does not tell:
// - rows are packed from row 1 in the order of the file; an output item with no routing line
//   becomes a row with no function, one row for each run of neighbours with one invert state,
//   and an input item with no routing line one row with its neighbours; a function that is no
//   label reads as the empty function, and such a row's invert box (which writes nothing) as off;
//   routed rows stand where they leave the fewest stretches of rows with no function; when the
//   invert boxes then need more output rows than the group has, or cannot give invert=, they
//   stand where the rows, invert boxes counted, are fewest;
// - a GPIO text may hold " outputs=" or another list's start: the load line then reads with
//   each list ending at the first place where a later list may start, unless another way of
//   reading it gives back the file's lines;
// - the axis count is the number of step types on the stepgen line as a text: "2" to "6" for the
//   choices, and otherwise a text that is none of them ("0" for no step type, "7" for seven), so
//   that Generate writes the same text and the check names it;
// - the header pin is the one the Pi 5's header gives for the row's line name, empty for a
//   line on no header pin and for a row with more than one item; unit and period jitter stay
//   empty.
// A line Generate writes is taken as written, whatever halcmd's reading of it; any other line is
// read with halcmd's words (so extra blanks are understood) and reported.
std::variant<ReadHalFile, HalFileRefusal> readHalFile(std::string_view bytes, std::string_view fileName);

} // namespace halconf
