// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What a HAL file says for the form: the hal_gpio load line's lists, the stepgen line's step
// types and the routing nets, read from the lines as Generate writes them or from halcmd's words.

#include "halfile/halcmd_syntax.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace halconf::reading {

// More items than the largest form can write (18 rows of 255 bytes); the rest of a longer list
// is left unread, and the load line is then reported.
constexpr std::size_t kMostListItems = 4096;

struct RoutedRow {
    std::string_view label;
    std::string_view gpio;
    bool invert = false;
};

// The values of the load line's inputs=, outputs=, invert= and reset= as written.
using LoadLineLists = std::array<std::string_view, 4>;

// What the file says, gathered command by command. The texts are views into the file or into
// halcmd's words of it.
struct Facts {
    bool haveLoadLine = false;
    std::vector<std::string_view> inputs;
    std::vector<std::string_view> outputs;
    std::vector<std::string_view> inverted;
    // The load line when read as written. A GPIO text may hold " outputs=" or another list's
    // start: the line then reads in more than one way, and the lists above are the first.
    std::string_view loadLine;
    bool haveStepgen = false;
    std::size_t stepTypes = 0;
    std::vector<RoutedRow> outputRoutes;
    std::vector<RoutedRow> inputRoutes;
};

// What a load line must hold to be the one Generate wrote with the routing lines read: no list
// has an empty item, each group's list holds its routed rows' items in their order, invert=
// takes items of outputs= in their order, and reset= is the items of the step outputs.
class LoadLineCheck {
public:
    explicit LoadLineCheck(const Facts& facts);

    // List k of `lists`, the lists before it set.
    bool listFits(std::size_t k, const LoadLineLists& lists) const;

    // A whole reading, with the lists it leaves out.
    bool readingFits(const LoadLineLists& lists) const;

private:
    std::vector<std::vector<std::string_view>> m_inputRuns;
    std::vector<std::vector<std::string_view>> m_outputRuns;
    std::string m_resets;
};

// The ways the load line reads as Generate writes it, at most `most`, and with a check only
// those that pass it: "loadrt hal_gpio", then " inputs=", " outputs=", " invert=" and " reset="
// lists in that order, each left out when empty and never empty when written. The lists are
// taken byte for byte, blanks and '#' included, as no halcmd reading would keep them. A list
// ends where a later list's start stands, and the first reading ends each list at the first
// such place; a GPIO text holding " invert=" makes more places.
std::vector<LoadLineLists> readingsOfLoadLine(std::string_view line, const LoadLineCheck* check,
                                              std::size_t most);

// Sets the facts' lists to a reading of the load line.
void takeLoadLineLists(const LoadLineLists& lists, Facts& facts);

// The load line as Generate writes it, the first way it reads: false for any other line.
bool readLoadLineAsWritten(std::string_view line, Facts& facts);

// A routing line as Generate writes it: the fragment, the row's GPIO text as typed, the suffix.
bool readRouteAsWritten(std::string_view line, Facts& facts);

// One command in halcmd's words, for a line that Generate would not write as it stands.
void readCommand(const HalCommand& command, Facts& facts);

// A stretch of the file that halcmd reads as a whole: one line, or lines joined by backslashes.
struct FileUnit {
    int firstLine;         // from 1
    std::size_t lineCount; // physical lines
    bool comparable;       // one line as it looks, so that it can equal a generated line
};

struct FileView {
    std::vector<PhysicalLine> lines;
    std::vector<HalCommand> commands;
    std::vector<FileUnit> units;
    std::vector<std::vector<std::size_t>> commandsOfUnit;
};

// The file's lines, commands and units, from halcmd's reading of it.
FileView viewFile(std::string_view text);

// The facts of every unit of the file: with `takeLinesAsWritten`, a one-line unit that is the
// load line or a routing line as Generate writes it is taken so; every other unit by halcmd's
// words.
Facts gatherFacts(const FileView& view, bool takeLinesAsWritten);

} // namespace halconf::reading
