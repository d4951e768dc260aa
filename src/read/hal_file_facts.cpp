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
bool isLoadCommand(const std::vector<std::string>& words, std::string_view loadLine) {
    const std::size_t blank = loadLine.find(' ');
    return words.size() >= 2 && words[0] == loadLine.substr(0, blank) &&
           words[1] == loadLine.substr(blank + 1);
}

std::string_view netNameOf(std::string_view fragment) {
    // "net <name> ..." in every routing fragment.
    fragment.remove_prefix(4);
    return fragment.substr(0, fragment.find(' '));
}

void addItems(std::string_view list, std::vector<std::string_view>& items) {
    // The module loader splits hal_gpio's lists at ASCII commas only.
    std::size_t start = 0;
    while (start <= list.size() && items.size() < kMostListItems) {
        std::size_t comma = list.find(kListSeparator, start);
        if (comma == std::string_view::npos)
            comma = list.size();
        if (comma > start)
            items.emplace_back(list.substr(start, comma - start));
        start = comma + 1;
    }
}

} // namespace

std::optional<LoadLineLists> splitLoadLine(std::string_view line) {
    if (!line.starts_with(kHalGpioLoadLine))
        return std::nullopt;
    const std::string_view rest = line.substr(kHalGpioLoadLine.size());
    LoadLineLists lists{};
    std::size_t at = 0;
    std::size_t k = 0;
    while (at < rest.size()) {
        while (k < kLoadLineListCount && !rest.substr(at).starts_with(kLoadLineListStarts[k]))
            ++k;
        if (k == kLoadLineListCount)
            return std::nullopt;
        const std::size_t valueStart = at + kLoadLineListStarts[k].size();
        // The value ends where the nearest later list's start stands, or at the line's end.
        std::size_t end = rest.size();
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

bool readLoadLineAsWritten(std::string_view line, int lineNumber, Facts& facts) {
    const std::optional<LoadLineLists> lists = splitLoadLine(line);
    if (!lists)
        return false;
    facts.haveLoadLine = true;
    facts.loadLineNumber = lineNumber;
    takeLoadLineLists(*lists, facts);
    return true;
}

bool readRouteAsWritten(std::string_view line, int lineNumber, Facts& facts) {
    // Most lines end otherwise, and each fragment starts with "net " and a net name whose first
    // letter tells most of them apart.
    if (line.size() < 5 || (line.back() != 't' && line.back() != 'n') || !line.starts_with("net "))
        return false;
    const bool outputPin = line.ends_with(kOutputPinSuffix);
    if (!(outputPin || line.ends_with(kInputPinSuffix) || line.ends_with(kInvertedInputPinSuffix)))
        return false;
    for (const Route& route : OutputRouteTable) {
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

void readCommand(const HalCommand& command, Facts& facts) {
    const std::vector<std::string>& w = command.words;
    if (command.refused || w.size() < 2)
        return;
    if (isLoadCommand(w, kHalGpioLoadLine)) {
        if (facts.haveLoadLine)
            return;
        facts.haveLoadLine = true;
        facts.loadLineNumber = command.firstLine;
        for (std::size_t k = 2; k < w.size(); ++k) {
            const std::string_view word = w[k];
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
        facts.haveStepgen = true;
        for (std::size_t k = 2; k < w.size(); ++k) {
            std::string_view word = w[k];
            if (word.starts_with(kStepTypesArgument)) {
                std::vector<std::string_view> types;
                addItems(word.substr(kStepTypesArgument.size()), types);
                facts.stepTypes = types.size();
            }
        }
        return;
    }
    if (w[0] != "net")
        return;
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
        for (std::size_t k = 2; k < w.size(); ++k)
            if (const auto pin = gpioPinOf(w[k]); pin && pin->kind != GpioPinKind::Out) {
                facts.inputRoutes.push_back(
                    {route.label, pin->gpio, pin->kind == GpioPinKind::InNot, command.firstLine});
                return;
            }
    }
}

FileView viewFile(std::string_view text) {
    HalcmdReading reading = readAsHalcmd(text);
    FileView view{std::move(reading.lines), std::move(reading.commands), {}, false};
    view.units.reserve(view.lines.size());
    std::size_t command = 0;
    for (std::size_t i = 0; i < view.lines.size();) {
        std::size_t j = i;
        while (j + 1 < view.lines.size() && view.lines[j].joinedToNext)
            ++j;
        // A backslash on the last line leaves a command that halcmd never runs.
        view.unfinishedAtEnd = view.lines[j].joinedToNext;
        // The unit's commands: those that start on its lines.
        const int lastLine = view.lines[j].number;
        while (command < view.commands.size() && view.commands[command].firstLine <= lastLine)
            ++command;
        view.units.push_back({view.lines[i].number, static_cast<std::uint32_t>(j - i + 1),
                              static_cast<std::uint32_t>(command)});
        i = j + 1;
    }
    if (!view.units.empty())
        view.units.back().commandEnd = static_cast<std::uint32_t>(view.commands.size());
    return view;
}

Facts gatherFacts(const FileView& view, bool takeLinesAsWritten) {
    Facts facts;
    for (std::size_t u = 0; u < view.units.size(); ++u) {
        const FileUnit& unit = view.units[u];
        if (takeLinesAsWritten && view.comparable(u)) {
            const std::string_view line = view.lines[static_cast<std::size_t>(unit.firstLine - 1)].text;
            if (!facts.haveLoadLine && readLoadLineAsWritten(line, unit.firstLine, facts))
                continue;
            if (readRouteAsWritten(line, unit.firstLine, facts))
                continue;
        }
        for (std::size_t c = view.firstCommand(u); c < unit.commandEnd; ++c)
            readCommand(view.commands[c], facts);
    }
    return facts;
}

} // namespace halconf::reading
