// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "machine/machine_config.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace halconf {

inline constexpr std::size_t kLargestHalFile = 1024 * 1024; // bytes; a larger file is refused

// Why the reader takes a file for no exported HAL file; the catalog gives each its words.
enum class HalFileRefusal {
    Empty,
    TooLarge,
    Binary,                // a NUL byte
    NotUtf8,               // kept for the caller's own decoding; readHalFile reads such bytes replaced
    NotHalGpioFile,        // no command loads hal_gpio (a commented-out one does not count)
    Utf16,                 // a UTF-16 byte-order mark, or NUL bytes beside ASCII ones
    CarriageReturnLineEnds // lines end in CR alone: halcmd reads the whole file as one line
};

// A line of the file that the form does not explain: Generate would remove or change it, or
// halcmd reads it otherwise than it looks.
struct ForeignLine {
    int lineNumber;        // from 1: the physical line where the command starts
    std::string_view text; // as in the file, without its line end; the lines of a command continued
                           // with a backslash are joined with "\n", each as in the file. A view into
                           // the ListedLines that holds the line.
};

// Numbered lines, their texts in one buffer that the list owns: four bytes a line besides its
// text, and eight for each break in the numbers' run, so that a file of tiny or blank lines that
// are all reported stays small. Copies hold their own texts.
class ListedLines {
public:
    class Iterator {
    public:
        // The line a `->` reads, made on the spot.
        struct Arrow {
            ForeignLine line;
            const ForeignLine* operator->() const { return &line; }
        };
        using iterator_category = std::input_iterator_tag;
        using value_type = ForeignLine;
        using difference_type = std::ptrdiff_t;
        using reference = ForeignLine;
        using pointer = Arrow;

        Iterator() = default;
        Iterator(const ListedLines* lines, std::size_t at) : m_lines(lines), m_at(at) {}
        ForeignLine operator*() const { return (*m_lines)[m_at]; }
        Arrow operator->() const { return {**this}; }
        Iterator& operator++() {
            ++m_at;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++m_at;
            return before;
        }
        bool operator==(const Iterator& other) const { return m_at == other.m_at; }

    private:
        const ListedLines* m_lines = nullptr;
        std::size_t m_at = 0;
    };

    // Room for `lines` lines of `textBytes` bytes in all.
    void reserve(std::size_t lines, std::size_t textBytes);
    void add(int lineNumber, std::string_view text);

    std::size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    ForeignLine operator[](std::size_t at) const;
    ForeignLine front() const { return (*this)[0]; }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

private:
    // Lines numbered one after another from `firstLine`, starting at line `firstIndex` of the list.
    struct Run {
        std::uint32_t firstIndex;
        int firstLine;
    };
    std::string m_texts;
    std::vector<std::uint32_t> m_ends; // where each line's text ends in m_texts
    std::vector<Run> m_runs;
};

// A line that Generate writes for the form read and that the file lacks.
struct MissingLine {
    int beforeLine;   // the file's line it would stand before; one past the last line for the end
    std::string text; // as Generate writes it, without its line end
};

struct ReadHalFile {
    MachineConfig config;
    ListedLines foreignLines;              // in line order
    std::vector<MissingLine> missingLines; // in line order
    // Lines whose row text the form cannot hold: longer than the window's row field (255
    // characters; the row keeps the items that fit, or the first characters of one long item),
    // or holding a load-line list's start such as " outputs=" (the row keeps the text before it).
    ListedLines linesTooLongForRow;
    // Lines holding a byte that begins no UTF-8 character: read, and shown, with U+FFFD for
    // each such byte; each is among the foreign lines, with that text.
    std::vector<int> linesWithMalformedBytes;
};

// Reads an exported HAL file back into the form it was generated from.
//
// `bytes` is the whole file (UTF-8, a leading byte-order mark allowed); `fileName` is its name
// without the folder, and the machine name is that name less a trailing ".hal" in any letter
// case. The contract: for every form whose GPIO texts are line names or lists of halcmd words
// without '=', generating the read form gives the file's bytes back and no line is reported.
// A load line that holds any other text is read as halcmd reads it, and reported.
// Where the text does not tell:
// - rows are packed from row 1 in the order of the load line's lists; an output item with no
//   routing line becomes a row with no function, one row for each run of neighbours with one
//   invert state, and an input item with no routing line one row with its neighbours; a
//   function that is no label reads as the empty function, and such a row's invert box (which
//   writes nothing) as off;
// - routed rows stand where their items stand in the list, leaving the fewest stretches of rows
//   with no function, in the file's order of routing lines, or in the list's order when the
//   lines are swapped; a routing line whose items the list holds but whose place another row
//   takes (a line written twice) makes no row and is reported; one whose items the list lacks
//   names a pin the load line does not make (a hand edit of one of the two lines): when as many
//   list items of no routing line stand between the routed rows around it as there are such
//   lines there, those items take the lines' functions in order and keep the load line's pins,
//   so that the routing line is reported, unless the load line names the line's pin in reset=
//   or invert= and not the item's (outputs= was edited: the row keeps the line's pin, and the
//   load line is reported); otherwise such a line makes no row and is reported. When the invert
//   boxes then need more output rows than the group has, or cannot give invert=, the rows stand
//   where they, invert boxes counted, are fewest;
// - the axis count is the number of step types on the stepgen line as a text: "2" to "6" for the
//   choices, and otherwise a text that is none of them ("0" for no step type, "7" for seven), so
//   that Generate writes the same text and the check names it;
// - the header pin is the one the Pi 5's header gives for the row's line name, empty for a
//   line on no header pin and for a row with more than one item; unit and period jitter stay
//   empty.
// A line Generate writes is taken as written, whatever halcmd's reading of it; any other line is
// read with halcmd's words (so extra blanks are understood) and reported. Reading costs time and
// memory that grow linearly with the file.
std::variant<ReadHalFile, HalFileRefusal> readHalFile(std::string_view bytes, std::string_view fileName);

// The refusal readHalFile gives the bytes, found without reading the form: nothing for a file
// it reads. Costs halcmd's reading of the lines, no more.
std::optional<HalFileRefusal> refusalOf(std::string_view bytes);

// What the reader's first stage, from bytes to text, refuses of the bytes (empty, over 1 MiB, UTF-16,
// a NUL byte, CR line ends); nothing for bytes it takes as text. Costs one pass over the bytes.
std::optional<HalFileRefusal> textRefusalOf(std::string_view bytes);

// Whether the bytes are exactly what Generate writes for some form (CR LF line ends, no byte-
// order mark): the reader's fast path alone, without laying out a hand-edited file. The name
// does not change the answer (the machine name is no part of the text).
bool isExactlyGenerated(std::string_view bytes, std::string_view fileName);

} // namespace halconf
