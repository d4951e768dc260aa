// SPDX-License-Identifier: GPL-2.0-or-later
#include "read/hal_file_facts.h"

#include "halfile/function_use.h"
#include "halfile/gpio_items.h"
#include "halfile/gpio_pin_name.h"
#include "halfile/route_table.h"

#include <algorithm>
#include <optional>

namespace halconf::reading {

namespace {

// The pin suffixes of the routing lines (hal_gpio's pin names).
constexpr std::string_view kOutputPinSuffix = gpioPinSuffix(GpioPinKind::Out);
constexpr std::string_view kInputPinSuffix = gpioPinSuffix(GpioPinKind::In);
constexpr std::string_view kInvertedInputPinSuffix = gpioPinSuffix(GpioPinKind::InNot);

// Steps of the search for readings, each of which may look through a list: fewer for a long line.
constexpr std::size_t kMostLoadLineSteps = std::size_t{1} << 16;
constexpr std::size_t kLoadLineStepBytes = std::size_t{16} << 20;

std::string_view netNameOf(std::string_view fragment) {
    // "net <name> ..." in every routing fragment.
    fragment.remove_prefix(4);
    return fragment.substr(0, fragment.find(' '));
}

void addItems(std::string_view list, std::vector<std::string_view>& items) {
    // The module loader splits hal_gpio's lists at ASCII commas only.
    std::size_t start = 0;
    while (start <= list.size() && items.size() < kMostListItems) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string_view::npos)
            comma = list.size();
        if (comma > start)
            items.emplace_back(list.substr(start, comma - start));
        start = comma + 1;
    }
}

std::vector<std::string_view> itemsOfList(std::string_view list) {
    std::vector<std::string_view> items;
    addItems(list, items);
    return items;
}

// Whether `runs` stand in `items` one after the other, each as a run of neighbours.
bool holdsRunsInOrder(const std::vector<std::string_view>& items,
                      const std::vector<std::vector<std::string_view>>& runs) {
    auto from = items.begin();
    for (const std::vector<std::string_view>& run : runs) {
        if (run.empty())
            continue;
        from = std::search(from, items.end(), run.begin(), run.end());
        if (from == items.end())
            return false;
        from += static_cast<std::ptrdiff_t>(run.size());
    }
    return true;
}

} // namespace

LoadLineCheck::LoadLineCheck(const Facts& facts) {
    const auto runsOf = [](const std::vector<RoutedRow>& routes, std::size_t rows) {
        std::vector<std::vector<std::string_view>> runs;
        for (std::size_t r = 0; r < std::min(routes.size(), rows); ++r) {
            runs.emplace_back();
            forEachGpioItem(routes[r].gpio, [&](std::string_view item) { runs.back().push_back(item); });
        }
        return runs;
    };
    m_inputRuns = runsOf(facts.inputRoutes, kInputRowCount);
    m_outputRuns = runsOf(facts.outputRoutes, kOutputRowCount);
    for (std::size_t r = 0; r < m_outputRuns.size(); ++r)
        if (std::find(kStepPulseLabels.begin(), kStepPulseLabels.end(), facts.outputRoutes[r].label) !=
            kStepPulseLabels.end())
            for (const std::string_view item : m_outputRuns[r]) {
                if (!m_resets.empty())
                    m_resets.push_back(',');
                m_resets.append(item);
            }
}

bool LoadLineCheck::listFits(std::size_t k, const LoadLineLists& lists) const {
    const std::string_view list = lists[k];
    if (list.starts_with(',') || list.ends_with(',') || list.find(",,") != std::string_view::npos)
        return false;
    switch (k) {
    case 0:
        return holdsRunsInOrder(itemsOfList(list), m_inputRuns);
    case 1:
        return holdsRunsInOrder(itemsOfList(list), m_outputRuns);
    case 2: {
        const std::vector<std::string_view> outputs = itemsOfList(lists[1]);
        const std::vector<std::string_view> inverted = itemsOfList(list);
        auto from = outputs.begin();
        for (const std::string_view item : inverted) {
            from = std::find(from, outputs.end(), item);
            if (from == outputs.end())
                return false;
            ++from;
        }
        return true;
    }
    default:
        return list == m_resets;
    }
}

bool LoadLineCheck::readingFits(const LoadLineLists& lists) const {
    return lists[3] == m_resets && holdsRunsInOrder(itemsOfList(lists[0]), m_inputRuns) &&
           holdsRunsInOrder(itemsOfList(lists[1]), m_outputRuns);
}

std::vector<LoadLineLists> readingsOfLoadLine(std::string_view line, const LoadLineCheck* check,
                                              std::size_t most) {
    constexpr std::string_view kStart = "loadrt hal_gpio";
    constexpr std::array<std::string_view, 4> kArguments{" inputs=", " outputs=", " invert=", " reset="};
    std::vector<LoadLineLists> readings;
    if (!line.starts_with(kStart))
        return readings;
    const std::string_view rest = line.substr(kStart.size());
    if (rest.empty()) {
        if (check == nullptr || check->readingFits({}))
            readings.push_back({});
        return readings;
    }
    std::array<std::vector<std::size_t>, 4> places; // where each list's start stands in `rest`
    for (std::size_t at = rest.find(' '); at != std::string_view::npos; at = rest.find(' ', at + 1))
        for (std::size_t k = 0; k < kArguments.size(); ++k)
            if (rest.compare(at, kArguments[k].size(), kArguments[k]) == 0)
                places[k].push_back(at);
    LoadLineLists lists{};
    std::size_t steps = 0;
    const std::size_t mostSteps =
        std::clamp<std::size_t>(kLoadLineStepBytes / line.size(), 16, kMostLoadLineSteps);
    // The lists from `from` on, where list `k` or a later one starts.
    const auto walk = [&](const auto& self, std::size_t from, std::size_t k) -> void {
        while (k < kArguments.size() && rest.compare(from, kArguments[k].size(), kArguments[k]) != 0)
            ++k;
        if (k == kArguments.size())
            return;
        const std::size_t valueStart = from + kArguments[k].size();
        // The places where a later list may start, nearest first, then the line's end.
        std::array<std::size_t, 4> next{};
        for (std::size_t later = k + 1; later < kArguments.size(); ++later)
            next[later] = static_cast<std::size_t>(
                std::upper_bound(places[later].begin(), places[later].end(), valueStart) -
                places[later].begin());
        while (readings.size() < most && ++steps <= mostSteps) {
            std::size_t end = rest.size();
            std::size_t taken = kArguments.size();
            for (std::size_t later = k + 1; later < kArguments.size(); ++later)
                if (next[later] < places[later].size() && places[later][next[later]] < end) {
                    end = places[later][next[later]];
                    taken = later;
                }
            if (end == valueStart)
                break; // a list is never empty
            lists[k] = rest.substr(valueStart, end - valueStart);
            if (check == nullptr || check->listFits(k, lists)) {
                if (taken == kArguments.size()) {
                    if (check == nullptr || check->readingFits(lists))
                        readings.push_back(lists);
                } else {
                    self(self, end, k + 1);
                }
            }
            if (taken == kArguments.size())
                break;
            ++next[taken];
        }
        lists[k] = {};
    };
    walk(walk, 0, 0);
    return readings;
}

void takeLoadLineLists(const LoadLineLists& lists, Facts& facts) {
    facts.inputs.clear();
    facts.outputs.clear();
    facts.inverted.clear();
    addItems(lists[0], facts.inputs);
    addItems(lists[1], facts.outputs);
    addItems(lists[2], facts.inverted);
}

bool readLoadLineAsWritten(std::string_view line, Facts& facts) {
    const std::vector<LoadLineLists> first = readingsOfLoadLine(line, nullptr, 1);
    if (first.empty())
        return false;
    facts.haveLoadLine = true;
    facts.loadLine = line;
    takeLoadLineLists(first.front(), facts);
    return true;
}

bool readRouteAsWritten(std::string_view line, Facts& facts) {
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
            facts.outputRoutes.push_back({route.label, line.substr(route.fragment.size(), length)});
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
                    {route.label, line.substr(route.fragment.size(), length), invert});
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
    if (w[0] == "loadrt" && w[1] == "hal_gpio") {
        if (facts.haveLoadLine)
            return;
        facts.haveLoadLine = true;
        for (std::size_t k = 2; k < w.size(); ++k) {
            const std::string_view word = w[k];
            const std::size_t equals = word.find('=');
            const std::string_view key = word.substr(0, equals);
            const std::string_view value = equals == std::string_view::npos ? "" : word.substr(equals + 1);
            if (key == "inputs")
                addItems(value, facts.inputs);
            else if (key == "outputs")
                addItems(value, facts.outputs);
            else if (key == "invert")
                addItems(value, facts.inverted);
        }
        return;
    }
    if (w[0] == "loadrt" && w[1] == "stepgen") {
        if (facts.haveStepgen)
            return;
        facts.haveStepgen = true;
        for (std::size_t k = 2; k < w.size(); ++k) {
            std::string_view word = w[k];
            if (word.starts_with("step_type=")) {
                std::vector<std::string_view> types;
                addItems(word.substr(10), types);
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
                facts.outputRoutes.push_back({route.label, pin->gpio});
                return;
            }
    }
    for (const Route& route : InputRouteTable) {
        if (netNameOf(route.fragment) != w[1])
            continue;
        for (std::size_t k = 2; k < w.size(); ++k)
            if (const auto pin = gpioPinOf(w[k]); pin && pin->kind != GpioPinKind::Out) {
                facts.inputRoutes.push_back({route.label, pin->gpio, pin->kind == GpioPinKind::InNot});
                return;
            }
    }
}

FileView viewFile(std::string_view text) {
    HalcmdReading reading = readAsHalcmd(text);
    FileView view{std::move(reading.lines), std::move(reading.commands), {}, {}};
    for (std::size_t i = 0; i < view.lines.size();) {
        std::size_t j = i;
        while (j + 1 < view.lines.size() && view.lines[j].joinedToNext)
            ++j;
        // A backslash on the last line leaves a command that halcmd never runs.
        const bool unfinished = view.lines[j].joinedToNext;
        view.units.push_back({view.lines[i].number, j - i + 1, i == j && !unfinished});
        i = j + 1;
    }
    view.commandsOfUnit.resize(view.units.size());
    std::size_t unit = 0;
    for (std::size_t c = 0; c < view.commands.size(); ++c) {
        while (unit + 1 < view.units.size() && view.units[unit + 1].firstLine <= view.commands[c].firstLine)
            ++unit;
        view.commandsOfUnit[unit].push_back(c);
    }
    return view;
}

Facts gatherFacts(const FileView& view, bool takeLinesAsWritten) {
    Facts facts;
    for (std::size_t u = 0; u < view.units.size(); ++u) {
        const FileUnit& unit = view.units[u];
        if (takeLinesAsWritten && unit.comparable) {
            const std::string_view line = view.lines[static_cast<std::size_t>(unit.firstLine - 1)].text;
            if (!facts.haveLoadLine && readLoadLineAsWritten(line, facts))
                continue;
            if (readRouteAsWritten(line, facts))
                continue;
        }
        for (const std::size_t c : view.commandsOfUnit[u])
            readCommand(view.commands[c], facts);
    }
    return facts;
}

} // namespace halconf::reading
