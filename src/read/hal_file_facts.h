// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What a HAL file says for the form: the hal_gpio load line's lists, the stepgen line's step
// types and the routing nets, read from the lines as Generate writes them or from halcmd's words.

#include "halfile/halcmd_syntax.h"
#include "read/work_budgets.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halconf::reading {

struct RoutedRow {
    std::string_view label;
    std::string_view gpio;
    bool invert = false;
    int lineNumber = 0; // where the routing line starts; 0 on the fast path
};

// The values of the load line's inputs=, outputs=, invert= and reset= as written.
using LoadLineLists = std::array<std::string_view, 4>;

// What the file says, gathered command by command. The texts are views into the file or into
// halcmd's words of it.
struct Facts {
    bool haveLoadLine = false;
    int loadLineNumber = 0; // 0 on the fast path
    std::vector<std::string_view> inputs;
    std::vector<std::string_view> outputs;
    std::vector<std::string_view> inverted;
    std::vector<std::string_view> reset;
    bool haveStepgen = false;
    std::size_t stepTypes = 0;
    std::vector<RoutedRow> outputRoutes;
    std::vector<RoutedRow> inputRoutes;
};

// The load line as Generate writes it, split at the list starts: "loadrt hal_gpio", then the
// " inputs=", " outputs=", " invert=" and " reset=" lists in that order, each left out when
// empty and never empty when written, each ending where the first later list's start stands.
// The lists are taken byte for byte, blanks and '#' included, as no halcmd reading would keep
// them. A GPIO text with no '=' holds no list's start, so this is the one reading of a load line
// of such texts; nothing for a line that does not split so.
std::optional<LoadLineLists> splitLoadLine(std::string_view line);

// Sets the facts' lists to a reading of the load line.
void takeLoadLineLists(const LoadLineLists& lists, Facts& facts);

// The load line as Generate writes it (splitLoadLine): false for any other line.
bool readLoadLineAsWritten(std::string_view line, int lineNumber, Facts& facts);

// A routing line as Generate writes it: the fragment, the row's GPIO text as typed, the suffix.
bool readRouteAsWritten(std::string_view line, int lineNumber, Facts& facts);

// One command in halcmd's words, for a line that Generate would not write as it stands.
void readCommand(const HalCommand& command, Facts& facts);

// A stretch of the file that halcmd reads as a whole: one line, or lines joined by backslashes.
// Twelve bytes, so that a file of blank lines stays small.
struct FileUnit {
    int firstLine;            // from 1
    std::uint32_t lineCount;  // physical lines
    std::uint32_t commandEnd; // its commands are those from the previous unit's end to this
    bool comparable() const { return lineCount == 1; }
};

struct FileView {
    std::vector<PhysicalLine> lines;
    std::vector<HalCommand> commands;
    std::vector<FileUnit> units;
    bool unfinishedAtEnd = false; // a backslash on the last line: halcmd never runs that command

    // One line as it looks, so that it can equal a generated line.
    bool comparable(std::size_t unit) const {
        return units[unit].comparable() && !(unfinishedAtEnd && unit + 1 == units.size());
    }
    std::size_t firstCommand(std::size_t unit) const { return unit == 0 ? 0 : units[unit - 1].commandEnd; }
};

// The file's lines, commands and units, from halcmd's reading of it.
FileView viewFile(std::string_view text);

// The facts of every unit of the file: with `takeLinesAsWritten`, a one-line unit that is the
// load line or a routing line as Generate writes it is taken so; every other unit by halcmd's
// words.
Facts gatherFacts(const FileView& view, bool takeLinesAsWritten);

} // namespace halconf::reading
