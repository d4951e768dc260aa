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
#include <span>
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

// The line that `bytes` starts with, without its line feed and the carriage return before it;
// `bytes` moves past it and its line feed.
std::string_view takeLine(std::string_view& bytes);

// A stretch of the file that halcmd reads as a whole: one line, or lines joined by backslashes.
struct FileUnit {
    int firstLine;          // from 1
    int lineCount;          // physical lines
    bool comparable;        // one line as it looks, so that it can equal a generated line
    std::string_view bytes; // its lines as in the file, line feeds included
    int end() const { return firstLine + lineCount; }
    // Its first line without the line end: the whole of a comparable unit.
    std::string_view firstLineText() const {
        std::string_view rest = bytes;
        return takeLine(rest);
    }
};

// The file's lines and units, and the commands of halcmd's reading that may say what the form
// holds (a loadrt or net with its words). A line costs a bit: its units are found by walking the
// text, so that a file of tiny or blank lines stays small. The text must outlive the view.
class FileView {
public:
    explicit FileView(std::string_view text);

    int lineCount() const { return static_cast<int>(m_joinedToNext.size()); }
    // The first line of the unit that holds line `number`, and the line after that unit.
    int unitStartOf(int number) const;
    int unitEndOf(int firstLine) const { return unitAt(firstLine).end(); }
    // loadrt and net commands, refused ones too, in line order.
    std::span<const HalCommand> commands() const { return m_commands.commands(); }

    // Each unit in line order, with its bytes.
    template <class Visit> void forEachUnit(Visit&& visit) const {
        std::string_view rest = m_text;
        for (int first = 1; first <= lineCount();) {
            FileUnit unit = unitAt(first);
            std::size_t size = 0;
            for (int k = 0; k < unit.lineCount; ++k) {
                const std::size_t feed = rest.find('\n', size);
                size = feed == std::string_view::npos ? rest.size() : feed + 1;
            }
            unit.bytes = rest.substr(0, size);
            rest.remove_prefix(size);
            visit(unit);
            first = unit.end();
        }
    }

private:
    friend class FileViewBuilder;
    // The unit that starts at line `firstLine`, without its bytes.
    FileUnit unitAt(int firstLine) const {
        if (!m_anyJoined)
            return {firstLine, 1, true, {}};
        return joinedUnitAt(firstLine);
    }
    FileUnit joinedUnitAt(int firstLine) const;

    std::string_view m_text;
    std::vector<bool> m_joinedToNext; // by line, from 0
    bool m_anyJoined = false;         // a line ends in a backslash continuation
    HalcmdCommands m_commands;
};

// The facts of every unit of the file: with `takeLinesAsWritten`, a one-line unit that is the
// load line or a routing line as Generate writes it is taken so; every other unit by halcmd's
// words.
Facts gatherFacts(const FileView& view, bool takeLinesAsWritten);

} // namespace halconf::reading
