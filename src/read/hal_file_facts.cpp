// SPDX-License-Identifier: GPL-2.0-or-later
#include "read/hal_file_facts.h"

#include "halfile/gpio_items.h"
#include "halfile/gpio_pin_name.h"
#include "halfile/load_line.h"
#include "halfile/route_table.h"

#include <algorithm>
#include <optional>

namespace halconf::reading {

namespace {

// The pin suffixes of the routing lines (hal_gpio's pin names).
constexpr std::string_view kOutputPinSuffix = gpioPinSuffix(GpioPinKind::Out);
constexpr std::string_view kInputPinSuffix = gpioPinSuffix(GpioPinKind::In);
constexpr std::string_view kInvertedInputPinSuffix = gpioPinSuffix(GpioPinKind::InNot);

// Whether the words load the module that `loadLine` ("loadrt hal_gpio") loads.
bool isLoadCommand(std::span<const std::string_view> words, std::string_view loadLine) {
    // The load line constant is cut at its first blank into the two words to compare. Words after
    // the second are not looked at here, so a command with any arguments passes.
    const std::size_t blank = loadLine.find(' ');
    return words.size() >= 2 && words[0] == loadLine.substr(0, blank) &&
           words[1] == loadLine.substr(blank + 1);
}

// The fragment must hold at least the four characters of "net ", as remove_prefix past the end is
// undefined. With no second blank the name runs to the fragment's end.
std::string_view netNameOf(std::string_view fragment) {
    // "net <name> ..." in every routing fragment.
    fragment.remove_prefix(4);
    return fragment.substr(0, fragment.find(' '));
}

// Appends views into `list`, so the text behind it must outlive `items`. Empty items are skipped:
// "a,,b" gives "a" and "b". The limit counts what the vector already holds, so several calls for
// one vector share it.
void addItems(std::string_view list, std::vector<std::string_view>& items) {
    // The module loader splits hal_gpio's lists at ASCII commas only.
    std::size_t start = 0;
    while (start <= list.size() && items.size() < kMostListItems) {
        std::size_t comma = list.find(kListSeparator, start);
        if (comma == std::string_view::npos)
            comma = list.size();
        if (comma > start)
            items.emplace_back(list.substr(start, comma - start));
        // For the last item this sets start to size + 1, which ends the loop. An empty list makes
        // one pass and adds nothing.
        start = comma + 1;
    }
}

} // namespace

// A line with nothing after the module name gives four empty lists, not nullopt. The views point
// into `line`.
std::optional<LoadLineLists> splitLoadLine(std::string_view line) {
    if (!line.starts_with(kHalGpioLoadLine))
        return std::nullopt;
    const std::string_view rest = line.substr(kHalGpioLoadLine.size());
    LoadLineLists lists{};
    std::size_t at = 0;
    std::size_t k = 0;
    while (at < rest.size()) {
        // `k` only moves forward, so each list is taken at most once and in table order. A list
        // that is left out is skipped here and its entry stays empty.
        while (k < kLoadLineListCount && !rest.substr(at).starts_with(kLoadLineListStarts[k]))
            ++k;
        if (k == kLoadLineListCount)
            return std::nullopt;
        const std::size_t valueStart = at + kLoadLineListStarts[k].size();
        // The value ends where the nearest later list's start stands, or at the line's end.
        std::size_t end = rest.size();
        // Only later starts end a value: in " outputs=a inputs=b" the outputs value is "a
        // inputs=b". For " inputs=a,b invert=c" the value starts at 8 and " invert=" stands at 11,
        // giving "a,b". A start that is not found yields npos, the largest value, which std::min
        // passes over.
        for (std::size_t later = k + 1; later < kLoadLineListCount; ++later)
            end = std::min(end, rest.find(kLoadLineListStarts[later], valueStart));
        if (end == valueStart)
            return std::nullopt; // a list is never empty
        lists[k] = rest.substr(valueStart, end - valueStart);
        at = end;
        ++k;
    }
    return lists;
}

// Clears first, so this replaces an earlier reading where readCommand appends. The indexes follow
// the order of the list starts in splitLoadLine.
void takeLoadLineLists(const LoadLineLists& lists, Facts& facts) {
    facts.inputs.clear();
    facts.outputs.clear();
    facts.inverted.clear();
    facts.reset.clear();
    addItems(lists[0], facts.inputs);
    addItems(lists[1], facts.outputs);
    addItems(lists[2], facts.inverted);
    addItems(lists[3], facts.reset);
}

// Leaves the facts untouched when it returns false. It does not look at haveLoadLine itself: a
// caller that wants the first load line to win must test that before calling, or the earlier lists
// are replaced.
bool readLoadLineAsWritten(std::string_view line, int lineNumber, Facts& facts) {
    const std::optional<LoadLineLists> lists = splitLoadLine(line);
    if (!lists)
        return false;
    facts.haveLoadLine = true;
    facts.loadLineNumber = lineNumber;
    takeLoadLineLists(*lists, facts);
    return true;
}

// Adds at most one route, from the first table entry that fits. The size test also makes line[4]
// below valid, and a pin suffix with another last letter than these two would be turned away here.
bool readRouteAsWritten(std::string_view line, int lineNumber, Facts& facts) {
    // Most lines end otherwise, and each fragment starts with "net " and a net name whose first
    // letter tells most of them apart.
    if (line.size() < 5 || (line.back() != 't' && line.back() != 'n') || !line.starts_with("net "))
        return false;
    const bool outputPin = line.ends_with(kOutputPinSuffix);
    if (!(outputPin || line.ends_with(kInputPinSuffix) || line.ends_with(kInvertedInputPinSuffix)))
        return false;
    for (const Route& route : OutputRouteTable) {
        // The size test keeps the fragment and the suffix from overlapping in a short line;
        // without it the subtraction below could wrap around. A line of just fragment and suffix
        // passes with an empty GPIO text.
        if (outputPin && route.fragment[4] == line[4] && line.starts_with(route.fragment) &&
            line.size() >= route.fragment.size() + kOutputPinSuffix.size() &&
            line.ends_with(kOutputPinSuffix)) {
            const std::size_t length = line.size() - route.fragment.size() - kOutputPinSuffix.size();
            facts.outputRoutes.push_back(
                {route.label, line.substr(route.fragment.size(), length), false, lineNumber});
            return true;
        }
    }
    for (const Route& route : InputRouteTable) {
        if (route.fragment[4] != line[4] || !line.starts_with(route.fragment))
            continue;
        for (const bool invert : {true, false}) {
            const std::string_view suffix = invert ? kInvertedInputPinSuffix : kInputPinSuffix;
            if (line.size() >= route.fragment.size() + suffix.size() && line.ends_with(suffix)) {
                const std::size_t length = line.size() - route.fragment.size() - suffix.size();
                facts.inputRoutes.push_back(
                    {route.label, line.substr(route.fragment.size(), length), invert, lineNumber});
                return true;
            }
        }
    }
    return false;
}

// Unlike the as-written readers, this accepts arguments in any order and ignores those it does not
// know. One command gives at most one kind of fact.
void readCommand(const HalCommand& command, Facts& facts) {
    const std::span<const std::string_view> w = command.words;
    if (command.refused || w.size() < 2)
        return;
    if (isLoadCommand(w, kHalGpioLoadLine)) {
        // The first load of the module wins, whether it was taken as written or by words; a later
        // one adds nothing.
        if (facts.haveLoadLine)
            return;
        facts.haveLoadLine = true;
        facts.loadLineNumber = command.firstLine;
        for (std::size_t k = 2; k < w.size(); ++k) {
            const std::string_view word = w[k];
            // A word without '=' becomes a key with an empty value, which adds no items. A key
            // given twice in one command appends to the same list.
            const std::size_t equals = word.find('=');
            const std::string_view key = word.substr(0, equals);
            const std::string_view value = equals == std::string_view::npos ? "" : word.substr(equals + 1);
            if (key == loadLineListName(LoadLineList::Inputs))
                addItems(value, facts.inputs);
            else if (key == loadLineListName(LoadLineList::Outputs))
                addItems(value, facts.outputs);
            else if (key == loadLineListName(LoadLineList::Invert))
                addItems(value, facts.inverted);
            else if (key == loadLineListName(LoadLineList::Reset))
                addItems(value, facts.reset);
        }
        return;
    }
    if (isLoadCommand(w, kStepgenLoadLine)) {
        if (facts.haveStepgen)
            return;
        // Set even when no step types follow, so stepTypes may stay 0 beside it.
        facts.haveStepgen = true;
        for (std::size_t k = 2; k < w.size(); ++k) {
            std::string_view word = w[k];
            if (word.starts_with(kStepTypesArgument)) {
                std::vector<std::string_view> types;
                addItems(word.substr(kStepTypesArgument.size()), types);
                // Counts the non-empty items, up to addItems' limit. A repeated argument
                // overwrites the count instead of adding to it.
                facts.stepTypes = types.size();
            }
        }
        return;
    }
    if (w[0] != "net")
        return;
    // Outputs are tried first, so a net name found in both tables counts as an output when the
    // command names an output pin, and otherwise goes on to the input table.
    for (const Route& route : OutputRouteTable) {
        if (netNameOf(route.fragment) != w[1])
            continue;
        for (std::size_t k = 2; k < w.size(); ++k)
            if (const auto pin = gpioPinOf(w[k]); pin && pin->kind == GpioPinKind::Out) {
                facts.outputRoutes.push_back({route.label, pin->gpio, false, command.firstLine});
                return;
            }
    }
    for (const Route& route : InputRouteTable) {
        if (netNameOf(route.fragment) != w[1])
            continue;
        // The first input pin decides the row and its inversion; other words on the net, and their
        // order, do not matter.
        for (std::size_t k = 2; k < w.size(); ++k)
            if (const auto pin = gpioPinOf(w[k]); pin && pin->kind != GpioPinKind::Out) {
                facts.inputRoutes.push_back(
                    {route.label, pin->gpio, pin->kind == GpioPinKind::InNot, command.firstLine});
                return;
            }
    }
}

// Builds a view from halcmd's reading: every line's start, and the commands that may add facts.
class FileViewBuilder final : public HalcmdListener {
public:
    explicit FileViewBuilder(FileView& view) : m_view(view) {}
    void command(const HalCommand& command) override {
        // This filter must let through every command that readCommand and the search for the
        // hal_gpio load act on; another command kind read there has to be added here too.
        if (command.words.size() >= 2 && (command.words[0] == "loadrt" || command.words[0] == "net"))
            m_view.m_commands.add(command);
    }
    void line(const PhysicalLine& line) override {
        // One entry for each line reported, which is what lineCount() counts.
        m_view.m_joinedToNext.push_back(line.joinedToNext);
        m_view.m_anyJoined = m_view.m_anyJoined || line.joinedToNext;
    }

private:
    FileView& m_view;
};

FileView::FileView(std::string_view text) : m_text(text), m_commands(text) {
    // Exactly the room needed, a bit a line: a file of blank lines has as many lines as bytes.
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    m_joinedToNext.reserve(lines);
    FileViewBuilder builder(*this);
    readAsHalcmd(text, builder);
}

// Without a line feed the whole rest is the line and `bytes` becomes empty. Only one carriage
// return is dropped, also on such a last line.
std::string_view takeLine(std::string_view& bytes) {
    const std::size_t feed = bytes.find('\n');
    std::string_view line = bytes.substr(0, feed);
    bytes.remove_prefix(feed == std::string_view::npos ? bytes.size() : feed + 1);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

FileUnit FileView::joinedUnitAt(int firstLine) const {
    int last = firstLine;
    while (last < lineCount() && m_joinedToNext[static_cast<std::size_t>(last - 1)])
        ++last;
    // A backslash on the last line leaves a command that halcmd never runs: no line as it looks.
    const bool comparable = last == firstLine && !m_joinedToNext[static_cast<std::size_t>(last - 1)];
    return {firstLine, last - firstLine + 1, comparable, {}};
}

int FileView::unitStartOf(int number) const {
    while (number > 1 && m_joinedToNext[static_cast<std::size_t>(number - 2)])
        --number;
    return number;
}

// The facts hold views into the text and the words kept by `view`, so they must not outlive it.
Facts gatherFacts(const FileView& view, bool takeLinesAsWritten) {
    Facts facts;
    const std::span<const HalCommand> commands = view.commands();
    std::size_t next = 0;
    view.forEachUnit([&](const FileUnit& unit) {
        // The unit's commands: those that start on its lines.
        const std::size_t first = next;
        // `next` runs once through the commands for all units, which relies on their line order.
        // It moves on before any early return, so the commands of a unit taken as written are not
        // read again with the next unit.
        while (next < commands.size() && commands[next].firstLine < unit.end())
            ++next;
        if (takeLinesAsWritten && unit.comparable) {
            const std::string_view line = unit.firstLineText();
            // A second load line skips this reading, fails as a route and reaches readCommand,
            // which ignores it.
            if (!facts.haveLoadLine && readLoadLineAsWritten(line, unit.firstLine, facts))
                return;
            if (readRouteAsWritten(line, unit.firstLine, facts))
                return;
        }
        for (std::size_t c = first; c < next; ++c)
            readCommand(commands[c], facts);
    });
    return facts;
}

} // namespace halconf::reading
