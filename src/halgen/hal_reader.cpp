// SPDX-License-Identifier: GPL-2.0-or-later
#include "halgen/hal_reader.h"

#include "config/header_pin_map.h"
#include "halgen/function_use.h"
#include "halgen/gpio_items.h"
#include "halgen/hal_generator.h"
#include "halgen/halcmd_syntax.h"
#include "halgen/route_tables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <span>
#include <unordered_map>

namespace halconf {

namespace {

// The pin suffixes of the routing lines (hal_gpio's pin names).
constexpr std::string_view kOutputPinSuffix = "-out";
constexpr std::string_view kInputPinSuffix = "-in";
constexpr std::string_view kInvertedInputPinSuffix = "-in-not";
constexpr std::string_view kGpioPinPrefix = "hal_gpio.";

// More items than the largest form can write (18 rows of 255 bytes); the rest of a longer list
// is left unread, and the load line is then reported.
constexpr std::size_t kMostListItems = 4096;

// Cells of the line alignment solved exactly; a larger stretch between two anchor lines is
// matched greedily (only a hand-made file comes near this).
constexpr std::size_t kMostAlignmentCells = std::size_t{1} << 20;

// Cells of the invert placement solved exactly (three bytes each): the largest form needs under
// 6 Mi; past this the invert boxes stay off and the load line is reported.
constexpr std::size_t kMostInvertCells = std::size_t{6} << 20;

// Cells of the joint placement of routed rows and invert boxes (one byte each), tried only when
// the placement above leaves the group too small: a form of short row texts needs a few
// thousand.
constexpr std::size_t kMostJointCells = std::size_t{8} << 20;

// Ways of reading the load line tried, each by writing its form: at most this many, and fewer
// for a long line so that the bytes written stay under the budget.
constexpr std::size_t kMostLoadLineReadings = 32;
constexpr std::size_t kLoadLineReadingBytes = std::size_t{1} << 20;
// Steps of the search for readings, each of which may look through a list: fewer for a long line.
constexpr std::size_t kMostLoadLineSteps = std::size_t{1} << 16;
constexpr std::size_t kLoadLineStepBytes = std::size_t{16} << 20;

// Eight bytes at a time, for the ASCII stretches that make up nearly all of a HAL file.
std::uint64_t eightBytesAt(std::string_view bytes, std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    return word;
}

bool isValidUtf8(std::string_view bytes) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    std::size_t at = 0;
    const std::size_t size = bytes.size();
    while (at < size) {
        while (at + 32 <= size && ((eightBytesAt(bytes, at) | eightBytesAt(bytes, at + 8) |
                                    eightBytesAt(bytes, at + 16) | eightBytesAt(bytes, at + 24)) &
                                   kHighBits) == 0)
            at += 32;
        while (at + 8 <= size && (eightBytesAt(bytes, at) & kHighBits) == 0)
            at += 8;
        if (at == size)
            break;
        const auto b0 = static_cast<unsigned char>(bytes[at]);
        if (b0 < 0x80) {
            ++at;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3;
            if (b0 == 0xE0)
                low = 0xA0; // no overlong form
            else if (b0 == 0xED)
                high = 0x9F; // no surrogate
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4;
            if (b0 == 0xF0)
                low = 0x90;
            else if (b0 == 0xF4)
                high = 0x8F; // nothing above U+10FFFF
        } else {
            return false;
        }
        if (at + length > size)
            return false;
        const auto b1 = static_cast<unsigned char>(bytes[at + 1]);
        if (b1 < low || b1 > high)
            return false;
        for (std::size_t k = 2; k < length; ++k) {
            const auto b = static_cast<unsigned char>(bytes[at + k]);
            if (b < 0x80 || b > 0xBF)
                return false;
        }
        at += length;
    }
    return true;
}

std::string_view netNameOf(std::string_view fragment) {
    // "net <name> ..." in every routing fragment.
    fragment.remove_prefix(4);
    return fragment.substr(0, fragment.find(' '));
}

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

// What a load line must hold to be the one Generate wrote with the routing lines read: no list
// has an empty item, each group's list holds its routed rows' items in their order, invert=
// takes items of outputs= in their order, and reset= is the items of the step outputs.
class LoadLineCheck {
public:
    explicit LoadLineCheck(const Facts& facts) {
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

    // List k of `lists`, the lists before it set.
    bool listFits(std::size_t k, const LoadLineLists& lists) const {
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

    // A whole reading, with the lists it leaves out.
    bool readingFits(const LoadLineLists& lists) const {
        return lists[3] == m_resets && holdsRunsInOrder(itemsOfList(lists[0]), m_inputRuns) &&
               holdsRunsInOrder(itemsOfList(lists[1]), m_outputRuns);
    }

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

// A routing line as Generate writes it: the fragment, the row's GPIO text as typed, the suffix.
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

std::optional<std::string_view> gpioOfPin(std::string_view word, std::string_view suffix) {
    if (word.size() < kGpioPinPrefix.size() + suffix.size() || !word.starts_with(kGpioPinPrefix) ||
        !word.ends_with(suffix))
        return std::nullopt;
    return word.substr(kGpioPinPrefix.size(), word.size() - kGpioPinPrefix.size() - suffix.size());
}

// One command in halcmd's words, for a line that Generate would not write as it stands.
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
            if (const auto gpio = gpioOfPin(w[k], kOutputPinSuffix)) {
                facts.outputRoutes.push_back({route.label, *gpio});
                return;
            }
    }
    for (const Route& route : InputRouteTable) {
        if (netNameOf(route.fragment) != w[1])
            continue;
        for (std::size_t k = 2; k < w.size(); ++k)
            for (const bool invert : {true, false})
                if (const auto gpio = gpioOfPin(w[k], invert ? kInvertedInputPinSuffix : kInputPinSuffix)) {
                    facts.inputRoutes.push_back({route.label, *gpio, invert});
                    return;
                }
    }
}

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

// Items as numbers, so that runs compare cheaply; an unknown text gets a number of its own.
// Open addressing on a hash of an item's length and its first and last 16 bytes, which tells
// apart the items of any form; when a file puts many items on one such hash, the table turns
// to a hash of all bytes, seeded per run of the program so that no file can aim at it.
class ItemIds {
public:
    int idOf(std::string_view item) {
        if ((static_cast<std::size_t>(m_count) + 1) * 2 > m_slots.size())
            rebuild(std::max<std::size_t>(64, m_slots.size() * 2));
        std::optional<std::size_t> at = slotOf(item);
        if (!at) {
            m_wholeItems = true;
            rebuild(m_slots.size());
            at = slotOf(item);
        }
        Slot& slot = m_slots[*at];
        if (slot.id < 0)
            slot = {item, m_count++};
        return slot.id;
    }
    int find(std::string_view item) const {
        if (m_slots.empty())
            return -1;
        const std::optional<std::size_t> at = slotOf(item);
        return at ? m_slots[*at].id : -1; // a long probe here ends on no item of the table
    }

private:
    struct Slot {
        std::string_view item;
        int id = -1;
    };

    // Probes past this many slots turn the table to whole-item hashes.
    static constexpr std::size_t kLongestProbe = 32;

    static std::uint64_t mix(std::uint64_t hash, std::uint64_t word) {
        constexpr std::uint64_t kMultiplier = 0xFF51AFD7ED558CCD;
        return std::rotl((hash ^ word) * kMultiplier, 29);
    }

    static std::uint64_t bytesAt(std::string_view item, std::size_t at, std::size_t count) {
        std::uint64_t word = 0;
        if (count > 0)
            std::memcpy(&word, item.data() + at, std::min<std::size_t>(count, 8));
        return word;
    }

    std::uint64_t hashOf(std::string_view item) const {
        static const int anchor = 0;
        static const std::uint64_t seed = reinterpret_cast<std::uintptr_t>(&anchor) * 0x9E3779B97F4A7C15;
        std::uint64_t hash = mix(seed, item.size());
        if (!m_wholeItems || item.size() <= 32) {
            const std::size_t size = item.size();
            const std::size_t head = std::min<std::size_t>(size, 16);
            const std::size_t tail = std::min<std::size_t>(size, 16);
            hash = mix(hash, bytesAt(item, 0, head));
            hash = mix(hash, bytesAt(item, 8, head > 8 ? head - 8 : 0));
            hash = mix(hash, bytesAt(item, size - tail, tail));
            hash = mix(hash, bytesAt(item, size - tail + 8, tail > 8 ? tail - 8 : 0));
        } else {
            std::size_t at = 0;
            for (; at + 8 <= item.size(); at += 8)
                hash = mix(hash, eightBytesAt(item, at));
            hash = mix(hash, bytesAt(item, at, item.size() - at));
        }
        return hash ^ (hash >> 31);
    }

    std::optional<std::size_t> slotOf(std::string_view item) const {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t at = hashOf(item) & mask;
        for (std::size_t probe = 0; m_wholeItems || probe < kLongestProbe; ++probe, at = (at + 1) & mask)
            if (m_slots[at].id < 0 || m_slots[at].item == item)
                return at;
        return std::nullopt;
    }

    void rebuild(std::size_t slots) {
        const std::vector<Slot> old = std::move(m_slots);
        for (;;) {
            m_slots.assign(slots, Slot{});
            const bool placed = std::all_of(old.begin(), old.end(), [&](const Slot& slot) {
                if (slot.id < 0)
                    return true;
                const std::optional<std::size_t> at = slotOf(slot.item);
                if (at)
                    m_slots[*at] = slot;
                return at.has_value();
            });
            if (placed)
                return;
            m_wholeItems = true; // whole-item probes never give up
        }
    }

    std::vector<Slot> m_slots;
    int m_count = 0;
    bool m_wholeItems = false;
};

// The items of one row's GPIO text, as forEachGpioItem gives them; most rows hold one item and
// no comma of either kind (0xEF begins the full-width one).
template <typename Visit> void forEachItemOfRow(std::string_view gpio, Visit&& visit) {
    if (gpio.find(',') == std::string_view::npos && gpio.find('\xEF') == std::string_view::npos) {
        if (!gpio.empty())
            visit(gpio);
        return;
    }
    forEachGpioItem(gpio, visit);
}

std::vector<int> itemIdsOfRow(std::string_view gpio, ItemIds& ids) {
    std::vector<int> items;
    forEachItemOfRow(gpio, [&](std::string_view item) {
        if (items.size() < kMostListItems)
            items.push_back(ids.idOf(item));
    });
    return items;
}

// Every place where each routed row's items stand in `list` as one run (Knuth-Morris-Pratt),
// as a flag per route and start, in one table.
class RunPlaces {
public:
    RunPlaces(const std::vector<int>& list, const std::vector<std::vector<int>>& runs)
        : m_width(list.size() + 1), m_flags(runs.size() * m_width, 0) {
        std::vector<std::size_t> fail;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const std::vector<int>& run = runs[r];
            std::uint8_t* places = m_flags.data() + r * m_width;
            if (run.empty()) {
                std::fill(places, places + m_width, 1);
                continue;
            }
            fail.assign(run.size(), 0);
            for (std::size_t i = 1, k = 0; i < run.size(); ++i) {
                while (k > 0 && run[i] != run[k])
                    k = fail[k - 1];
                if (run[i] == run[k])
                    ++k;
                fail[i] = k;
            }
            for (std::size_t i = 0, k = 0; i < list.size(); ++i) {
                while (k > 0 && list[i] != run[k])
                    k = fail[k - 1];
                if (list[i] == run[k])
                    ++k;
                if (k == run.size()) {
                    places[i + 1 - run.size()] = 1;
                    k = fail[k - 1];
                }
            }
        }
    }

    bool at(std::size_t route, std::size_t start) const { return m_flags[route * m_width + start] != 0; }

private:
    std::size_t m_width;
    std::vector<std::uint8_t> m_flags;
};

// A piece of a group's list in row order: a routed row's items, or one item of no routed row.
struct ListPiece {
    std::size_t route;   // index into the routes, or kUnrouted
    std::size_t first;   // first item in the list
    std::size_t count;   // items
    bool invert = false; // chosen below for the output group
};
constexpr std::size_t kUnrouted = static_cast<std::size_t>(-1);

// Lays the routed rows over the list in their order, each where its items stand in one run,
// so that the fewest stretches of unrouted items lie between them: each stretch is at least
// one row of no function, and the group has only so many rows. A routed row whose items are
// not in the list (a hand edit) stands where it comes, with no place in the list.
std::vector<ListPiece> layOut(const std::vector<int>& list, const std::vector<std::vector<int>>& routeItems) {
    const std::size_t size = list.size();
    const std::size_t routes = routeItems.size();
    // A list that is the routed rows' items one after another, as when every row has a
    // function, leaves no stretch at all in that one way.
    std::vector<ListPiece> pieces;
    std::size_t at = 0;
    for (std::size_t r = 0; r < routes && at <= size; ++r) {
        const std::vector<int>& run = routeItems[r];
        if (run.size() > size - at ||
            !std::equal(run.begin(), run.end(), list.begin() + static_cast<std::ptrdiff_t>(at)))
            break;
        pieces.push_back({r, at, run.size()});
        at += run.size();
    }
    if (pieces.size() == routes && at == size)
        return pieces;
    pieces.clear();
    at = 0;

    constexpr std::uint32_t kNoWay = static_cast<std::uint32_t>(-1) / 2;
    constexpr std::uint32_t kUnplaced = 1 << 16;
    const RunPlaces places(list, routeItems);
    const std::size_t width = size + 1;
    // stretches[r][i]: the fewest stretches for routes r.. over list[i..].
    std::vector<std::uint32_t> stretchTable((routes + 1) * width);
    const auto stretches = [&](std::size_t r) { return stretchTable.data() + r * width; };
    for (std::size_t i = 0; i <= size; ++i)
        stretches(routes)[i] = i < size ? 1 : 0;
    // next[r][i]: where route r goes from i (size + 1 for no place at all).
    std::vector<std::size_t> nextTable(routes * width, size + 1);
    const auto next = [&](std::size_t r) { return nextTable.data() + r * width; };
    for (std::size_t r = routes; r-- > 0;) {
        const std::size_t length = routeItems[r].size();
        std::uint32_t laterBest = kNoWay; // over places after i, a stretch before them
        std::size_t laterPlace = size + 1;
        for (std::size_t i = size + 1; i-- > 0;) {
            std::uint32_t best = kNoWay;
            std::size_t place = size + 1;
            if (places.at(r, i) && i + length <= size) {
                best = stretches(r + 1)[i + length];
                place = i;
            }
            if (laterBest != kNoWay && laterBest + 1 < best) {
                best = laterBest + 1;
                place = laterPlace;
            }
            // No place: the row stands in the list's order only, which any placing beats.
            if (place == size + 1)
                best = stretches(r + 1)[i] + kUnplaced;
            stretches(r)[i] = best;
            next(r)[i] = place;
            if (places.at(r, i) && i + length <= size && stretches(r + 1)[i + length] <= laterBest) {
                laterBest = stretches(r + 1)[i + length];
                laterPlace = i;
            }
        }
    }
    for (std::size_t r = 0; r < routes; ++r) {
        const std::size_t place = next(r)[at];
        if (place == size + 1) {
            pieces.push_back({r, at, 0});
            continue;
        }
        for (; at < place; ++at)
            pieces.push_back({kUnrouted, at, 1});
        pieces.push_back({r, place, routeItems[r].size()});
        at = place + routeItems[r].size();
    }
    for (; at < size; ++at)
        pieces.push_back({kUnrouted, at, 1});
    return pieces;
}

// invert= lists the items of the inverted output rows in row order. Chooses which pieces are
// inverted so that their items, in order, are exactly that list: a routed row's items all or
// none, each unrouted item on its own. Among the ways, the one with the fewest rows of no
// function: neighbouring unrouted items of one state share a row.
// False when no choice gives the list (or it is too long to solve): the boxes then stay off.
bool chooseInverted(std::vector<ListPiece>& pieces, const std::vector<int>& list,
                    const std::vector<int>& inverted) {
    const std::size_t n = pieces.size();
    const std::size_t k = inverted.size();
    if ((n + 1) * (k + 1) > kMostInvertCells)
        return false;
    // No inverted item, or every item inverted: the pieces cover the list, so there is one way.
    if (inverted.empty() || inverted == list) {
        for (ListPiece& piece : pieces)
            piece.invert = !inverted.empty() && piece.count > 0;
        return true;
    }
    const auto fits = [&](const ListPiece& piece, std::size_t from) {
        if (piece.count == 0 || from + piece.count > k)
            return false;
        for (std::size_t i = 0; i < piece.count; ++i)
            if (list[piece.first + i] != inverted[from + i])
                return false;
        return true;
    };
    // rows[s][p][m]: the fewest unrouted rows for pieces p.. to take exactly inverted[m..], when
    // the piece before p is routed or none (s = 0), unrouted and kept (1) or inverted (2).
    constexpr std::uint8_t kNoWay = 255;
    const std::size_t width = k + 1;
    std::array<std::vector<std::uint8_t>, 3> rows;
    for (auto& table : rows)
        table.assign((n + 1) * width, kNoWay);
    for (auto& table : rows)
        table[n * width + k] = 0;
    const auto add = [](std::uint8_t cost, int extra) {
        return cost == kNoWay ? kNoWay : static_cast<std::uint8_t>(std::min(254, cost + extra));
    };
    const auto step = [&](std::size_t p, std::size_t m, int s, bool invert) -> std::uint8_t {
        const ListPiece& piece = pieces[p];
        if (invert && !fits(piece, m))
            return kNoWay;
        const std::size_t next = (p + 1) * width + m + (invert ? piece.count : 0);
        if (piece.route != kUnrouted)
            return rows[0][next];
        const int state = invert ? 2 : 1;
        return add(rows[state][next], s == state ? 0 : 1);
    };
    for (std::size_t p = n; p-- > 0;)
        for (std::size_t m = 0; m <= k; ++m)
            for (int s = 0; s < 3; ++s)
                rows[s][p * width + m] = std::min(step(p, m, s, false), step(p, m, s, true));
    if (rows[0][0] == kNoWay)
        return false;
    std::size_t m = 0;
    int s = 0;
    for (std::size_t p = 0; p < n; ++p) {
        ListPiece& piece = pieces[p];
        piece.invert = step(p, m, s, true) < step(p, m, s, false);
        if (piece.invert)
            m += piece.count;
        s = piece.route != kUnrouted ? 0 : piece.invert ? 2 : 1;
    }
    return true;
}

// The rows that the pieces fill: one for each routed row, one for each run of neighbouring
// unrouted pieces with one invert state.
std::size_t rowsOf(const std::vector<ListPiece>& pieces) {
    std::size_t rows = 0;
    for (std::size_t p = 0; p < pieces.size(); ++p)
        if (pieces[p].route != kUnrouted || p == 0 || pieces[p - 1].route != kUnrouted ||
            pieces[p - 1].invert != pieces[p].invert)
            ++rows;
    return rows;
}

// Places the routed rows and chooses the invert boxes in one step, with the fewest rows: laid
// out first for the fewest stretches of unrouted items, a full group can need one row more than
// it has once the invert boxes split a stretch. Nothing when a routed row has no place in the
// list or the table would pass its bound.
std::optional<std::vector<ListPiece>> layOutWithInverts(const std::vector<int>& list,
                                                        const std::vector<int>& inverted,
                                                        const std::vector<std::vector<int>>& routeItems) {
    const std::size_t size = list.size();
    const std::size_t k = inverted.size();
    const std::size_t routes = routeItems.size();
    if ((routes + 1) * (size + 1) * (k + 1) * 3 > kMostJointCells)
        return std::nullopt;
    const RunPlaces places(list, routeItems);
    // rows[r][i][m][s]: the fewest rows for routes r.. over list[i..] that take exactly
    // inverted[m..]; s as in chooseInverted.
    constexpr std::uint8_t kNoWay = 255;
    std::vector<std::uint8_t> rows((routes + 1) * (size + 1) * (k + 1) * 3, kNoWay);
    const auto at = [&](std::size_t r, std::size_t i, std::size_t m, int s) -> std::uint8_t& {
        return rows[((r * (size + 1) + i) * (k + 1) + m) * 3 + static_cast<std::size_t>(s)];
    };
    const auto add = [](std::uint8_t cost, int extra) {
        return cost == kNoWay ? kNoWay : static_cast<std::uint8_t>(std::min(254, cost + extra));
    };
    const auto invertible = [&](std::size_t i, std::size_t m, std::size_t count) {
        return m + count <= k && std::equal(list.begin() + static_cast<std::ptrdiff_t>(i),
                                            list.begin() + static_cast<std::ptrdiff_t>(i + count),
                                            inverted.begin() + static_cast<std::ptrdiff_t>(m));
    };
    // The ways on from one cell, in the order of preference: the next routed row here, kept
    // or inverted, then item i in a row of no function, kept or inverted.
    struct Way {
        std::uint8_t cost;
        ListPiece piece;
        std::size_t r, i, m;
        int s;
    };
    const auto ways = [&](std::size_t r, std::size_t i, std::size_t m, int s, auto&& visit) {
        if (r < routes && places.at(r, i) && i + routeItems[r].size() <= size) {
            const std::size_t count = routeItems[r].size();
            visit(Way{add(at(r + 1, i + count, m, 0), 1), {r, i, count, false}, r + 1, i + count, m, 0});
            if (count > 0 && invertible(i, m, count))
                visit(Way{add(at(r + 1, i + count, m + count, 0), 1),
                          {r, i, count, true},
                          r + 1,
                          i + count,
                          m + count,
                          0});
        }
        if (i < size) {
            visit(Way{add(at(r, i + 1, m, 1), s == 1 ? 0 : 1), {kUnrouted, i, 1, false}, r, i + 1, m, 1});
            if (invertible(i, m, 1))
                visit(Way{add(at(r, i + 1, m + 1, 2), s == 2 ? 0 : 1),
                          {kUnrouted, i, 1, true},
                          r,
                          i + 1,
                          m + 1,
                          2});
        }
    };
    for (std::size_t r = routes + 1; r-- > 0;)
        for (std::size_t i = size + 1; i-- > 0;)
            for (std::size_t m = k + 1; m-- > 0;)
                for (int s = 0; s < 3; ++s) {
                    if (r == routes && i == size && m == k) {
                        at(r, i, m, s) = 0;
                        continue;
                    }
                    std::uint8_t best = kNoWay;
                    ways(r, i, m, s, [&](const Way& way) { best = std::min(best, way.cost); });
                    at(r, i, m, s) = best;
                }
    if (at(0, 0, 0, 0) == kNoWay)
        return std::nullopt;
    std::vector<ListPiece> pieces;
    std::size_t r = 0;
    std::size_t i = 0;
    std::size_t m = 0;
    int s = 0;
    while (r < routes || i < size) {
        const std::uint8_t here = at(r, i, m, s);
        std::optional<Way> taken;
        ways(r, i, m, s, [&](const Way& way) {
            if (!taken && way.cost == here)
                taken = way;
        });
        pieces.push_back(taken->piece);
        r = taken->r;
        i = taken->i;
        m = taken->m;
        s = taken->s;
    }
    return pieces;
}

// No line name of the header holds a list separator, so a row of two items has no header pin.
static_assert(std::none_of(HeaderPinMap.begin(), HeaderPinMap.end(), [](const HeaderPin& entry) {
    return entry.gpioName.find(',') != std::string_view::npos ||
           entry.gpioName.find("\uFF0C") != std::string_view::npos;
}));
std::string headerPinOf(std::string_view gpio) {
    const auto pin = headerPinOfLine(gpio);
    return pin ? std::to_string(*pin) : std::string{};
}

std::string joinItems(const std::vector<std::string_view>& items, std::size_t first, std::size_t count) {
    std::string text;
    for (std::size_t i = first; i < first + count; ++i) {
        if (!text.empty())
            text.push_back(',');
        text.append(items[i]);
    }
    return text;
}

// Rows of one group from its list and its routing lines, packed from row 1; rows past the
// group's last are left out (and their lines reported).
template <std::size_t N>
void recoverRows(const std::vector<std::string_view>& listItems,
                 const std::vector<std::string_view>* invertedItems, const std::vector<RoutedRow>& routes,
                 std::array<PinRow, N>& rows) {
    ItemIds ids;
    std::vector<int> list;
    list.reserve(listItems.size());
    for (const std::string_view item : listItems)
        list.push_back(ids.idOf(item));
    std::vector<std::vector<int>> routeItems;
    routeItems.reserve(N);
    const std::size_t routeCount = std::min(routes.size(), N);
    for (std::size_t r = 0; r < routeCount; ++r)
        routeItems.push_back(itemIdsOfRow(routes[r].gpio, ids));
    std::vector<ListPiece> pieces = layOut(list, routeItems);
    if (invertedItems) {
        std::vector<int> inverted;
        for (const std::string_view item : *invertedItems)
            inverted.push_back(ids.find(item));
        const bool invertsMet = chooseInverted(pieces, list, inverted);
        if (!invertsMet || rowsOf(pieces) > N) {
            auto joint = layOutWithInverts(list, inverted, routeItems);
            if (joint && (!invertsMet || rowsOf(*joint) < rowsOf(pieces)))
                pieces = std::move(*joint);
        }
    }

    std::size_t row = 0;
    for (std::size_t p = 0; p < pieces.size() && row < N; ++p) {
        const ListPiece& piece = pieces[p];
        PinRow& target = rows[row++];
        if (piece.route != kUnrouted) {
            const RoutedRow& route = routes[piece.route];
            target.function = std::string(route.label);
            target.gpio = std::string(route.gpio);
            // An output row's invert box shows only through its items in invert=.
            target.invert = invertedItems ? (piece.invert && piece.count > 0) : route.invert;
        } else {
            // Neighbouring items of no routed row, with one invert state, make one row.
            std::size_t count = piece.count;
            while (p + 1 < pieces.size() && pieces[p + 1].route == kUnrouted &&
                   pieces[p + 1].invert == piece.invert) {
                ++p;
                count += pieces[p].count;
            }
            target.gpio = joinItems(listItems, piece.first, count);
            target.invert = invertedItems && piece.invert;
        }
        target.headerPin = headerPinOf(target.gpio);
    }
}

MachineConfig recoverForm(const Facts& facts) {
    MachineConfig config;
    // The stepgen line has one step type per axis; a count that is no choice stays such a text.
    config.axisCount = std::to_string(facts.stepTypes);
    recoverRows(facts.outputs, &facts.inverted, facts.outputRoutes, config.outputs);
    recoverRows(facts.inputs, nullptr, facts.inputRoutes, config.inputs);
    return config;
}

std::vector<std::string_view> generatedLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// When the load line reads in more than one way and the first does not give the file back:
// the first reading that passes the check and whose form writes the file back, as `writesFile`
// tells of a text. The facts then hold that reading; otherwise they keep the first.
template <typename WritesFile>
std::optional<MachineConfig> settleLoadLine(Facts& facts, WritesFile&& writesFile) {
    if (facts.loadLine.empty() || readingsOfLoadLine(facts.loadLine, nullptr, 2).size() < 2)
        return std::nullopt;
    const LoadLineCheck check(facts);
    // Each reading is tried by writing its form, so a long line is read in fewer ways.
    const std::size_t most =
        std::clamp<std::size_t>(kLoadLineReadingBytes / facts.loadLine.size(), 1, kMostLoadLineReadings);
    for (const LoadLineLists& reading : readingsOfLoadLine(facts.loadLine, &check, most)) {
        takeLoadLineLists(reading, facts);
        MachineConfig config = recoverForm(facts);
        HalBuffer buffer;
        HalGenerator::writeText(config, buffer);
        if (writesFile(buffer.text()))
            return config;
    }
    takeLoadLineLists(readingsOfLoadLine(facts.loadLine, nullptr, 1).front(), facts);
    return std::nullopt;
}

// Which units of the file the generated lines hold, in order: a longest common subsequence,
// anchored on lines that stand once in both texts and solved exactly between anchors.
std::vector<bool> alignToGenerated(const FileView& view, const std::vector<std::string_view>& generated) {
    std::vector<bool> matched(view.units.size(), false);
    std::unordered_map<std::string_view, std::vector<std::size_t>> where;
    for (std::size_t g = 0; g < generated.size(); ++g)
        where[generated[g]].push_back(g);

    struct Candidate {
        std::size_t unit;
        std::string_view text;
        const std::vector<std::size_t>* places;
    };
    std::vector<Candidate> candidates;
    std::unordered_map<std::string_view, std::size_t> fileCount;
    for (std::size_t u = 0; u < view.units.size(); ++u) {
        if (!view.units[u].comparable)
            continue;
        const std::string_view text = view.lines[static_cast<std::size_t>(view.units[u].firstLine - 1)].text;
        const auto it = where.find(text);
        if (it == where.end())
            continue;
        candidates.push_back({u, text, &it->second});
        ++fileCount[text];
    }

    // Anchors: lines once in each text, kept where their order agrees (longest increasing run
    // of generated places, patience sorting).
    std::vector<std::pair<std::size_t, std::size_t>> unique; // candidate index, generated line
    for (std::size_t c = 0; c < candidates.size(); ++c)
        if (candidates[c].places->size() == 1 && fileCount[candidates[c].text] == 1)
            unique.emplace_back(c, candidates[c].places->front());
    std::vector<std::size_t> tails;
    std::vector<std::size_t> previous(unique.size(), static_cast<std::size_t>(-1));
    for (std::size_t i = 0; i < unique.size(); ++i) {
        const auto pos = std::lower_bound(tails.begin(), tails.end(), unique[i].second,
                                          [&](std::size_t t, std::size_t g) { return unique[t].second < g; });
        if (pos != tails.begin())
            previous[i] = *(pos - 1);
        if (pos == tails.end())
            tails.push_back(i);
        else
            *pos = i;
    }
    std::vector<std::pair<std::size_t, std::size_t>> anchors;
    for (std::size_t i = tails.empty() ? static_cast<std::size_t>(-1) : tails.back();
         i != static_cast<std::size_t>(-1); i = previous[i])
        anchors.push_back(unique[i]);
    std::reverse(anchors.begin(), anchors.end());

    // Between two anchors (or an end): candidates [c0, c1) against generated lines [g0, g1).
    std::vector<std::uint32_t> table;
    auto solve = [&](std::size_t c0, std::size_t c1, std::size_t g0, std::size_t g1) {
        if (c0 >= c1 || g0 >= g1)
            return;
        const std::size_t rows = c1 - c0;
        const std::size_t cols = g1 - g0;
        if ((rows + 1) * (cols + 1) <= kMostAlignmentCells) {
            table.assign((rows + 1) * (cols + 1), 0);
            const auto at = [&](std::size_t r, std::size_t c) -> std::uint32_t& {
                return table[r * (cols + 1) + c];
            };
            for (std::size_t r = rows; r-- > 0;)
                for (std::size_t c = cols; c-- > 0;)
                    at(r, c) = candidates[c0 + r].text == generated[g0 + c]
                                   ? at(r + 1, c + 1) + 1
                                   : std::max(at(r + 1, c), at(r, c + 1));
            std::size_t r = 0;
            std::size_t c = 0;
            while (r < rows && c < cols) {
                if (candidates[c0 + r].text == generated[g0 + c]) {
                    matched[candidates[c0 + r].unit] = true;
                    ++r;
                    ++c;
                } else if (at(r + 1, c) >= at(r, c + 1)) {
                    ++r;
                } else {
                    ++c;
                }
            }
            return;
        }
        // Greedy: each file line takes the next generated line equal to it.
        std::size_t g = g0;
        for (std::size_t r = c0; r < c1 && g < g1; ++r) {
            const std::vector<std::size_t>& places = *candidates[r].places;
            const auto next = std::lower_bound(places.begin(), places.end(), g);
            if (next != places.end() && *next < g1) {
                matched[candidates[r].unit] = true;
                g = *next + 1;
            }
        }
    };
    std::size_t c0 = 0;
    std::size_t g0 = 0;
    for (const auto& [c, g] : anchors) {
        solve(c0, c, g0, g);
        matched[candidates[c].unit] = true;
        c0 = c + 1;
        g0 = g + 1;
    }
    solve(c0, candidates.size(), g0, generated.size());
    return matched;
}

std::vector<ForeignLine> foreignLinesOf(const FileView& view, const std::vector<bool>& matched) {
    std::vector<ForeignLine> foreign;
    for (std::size_t u = 0; u < view.units.size(); ++u) {
        if (matched[u])
            continue;
        const FileUnit& unit = view.units[u];
        std::string text;
        for (std::size_t k = 0; k < unit.lineCount; ++k) {
            if (k > 0)
                text.push_back('\n');
            text.append(view.lines[static_cast<std::size_t>(unit.firstLine - 1) + k].text);
        }
        foreign.push_back({unit.firstLine, std::move(text)});
    }
    return foreign;
}

struct Reading {
    MachineConfig config;
    std::vector<ForeignLine> foreignLines;
};

Reading readWith(const FileView& view, bool takeLinesAsWritten) {
    Facts facts = gatherFacts(view, takeLinesAsWritten);
    settleLoadLine(facts, [&](std::string_view text) {
        const std::vector<std::string_view> lines = generatedLines(text);
        return std::equal(lines.begin(), lines.end(), view.lines.begin(), view.lines.end(),
                          [](std::string_view a, const PhysicalLine& b) { return a == b.text; });
    });
    Reading reading{recoverForm(facts), {}};
    HalBuffer buffer;
    HalGenerator::writeText(reading.config, buffer);
    reading.foreignLines = foreignLinesOf(view, alignToGenerated(view, generatedLines(buffer.text())));
    return reading;
}

// Whether halcmd's reading of a line that is neither the load line nor a routing line as
// written may add to the facts: only a command that loads hal_gpio or stepgen, or a net with a
// hal_gpio pin, does. A line of more than one fgets() piece may join pieces into such words.
bool maySayMore(std::string_view line) {
    if (line.size() + 2 > kHalcmdPieceBytes)
        return true;
    // One piece, one command: its first word follows the blanks that begin the line.
    std::size_t first = 0;
    while (first < line.size() && (line[first] == ' ' || line[first] == '\t' || line[first] == '\v' ||
                                   line[first] == '\f' || line[first] == '\r'))
        ++first;
    const std::string_view command = line.substr(first);
    const auto holds = [&](std::string_view word) { return command.find(word) != std::string_view::npos; };
    if (command.starts_with("loadrt"))
        return holds("hal_gpio") || holds("stepgen");
    return command.starts_with("net") && holds("hal_gpio.");
}

// A file that is byte for byte what Generate writes for the form it holds, CR LF line ends and
// all: the form from its lines as written, with halcmd's words only for the few lines that may
// say more, confirmed by writing the form. Gives the same form as reading the file line by line
// below, and nothing for any other file. With CR LF after every line, halcmd joins no lines.
std::optional<MachineConfig> readAsGenerated(std::string_view text) {
    Facts facts;
    // Room for a full form of one item a row.
    facts.inputs.reserve(kInputRowCount);
    facts.outputs.reserve(kOutputRowCount);
    facts.inverted.reserve(kOutputRowCount);
    facts.inputRoutes.reserve(kInputRowCount);
    facts.outputRoutes.reserve(kOutputRowCount);
    std::deque<HalcmdReading> words; // the facts may view them
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t feed = text.find('\n', at);
        if (feed == std::string_view::npos || feed == at || text[feed - 1] != '\r')
            return std::nullopt;
        const std::string_view line = text.substr(at, feed - 1 - at);
        const std::string_view withLineEnd = text.substr(at, feed + 1 - at);
        at = feed + 1;
        // Only the load line, a routing line, a command that begins with blanks and a line of
        // more than one piece can begin otherwise than with the loadrt or net they need.
        if (line.size() + 2 <= kHalcmdPieceBytes &&
            (line.empty() || (line[0] != 'l' && line[0] != 'n' && line[0] != ' ' && line[0] != '\t' &&
                              line[0] != '\v' && line[0] != '\f')))
            continue;
        if (!facts.haveLoadLine && readLoadLineAsWritten(line, facts))
            continue;
        if (readRouteAsWritten(line, facts))
            continue;
        if (maySayMore(line)) {
            words.push_back(readAsHalcmd(withLineEnd));
            for (const HalCommand& command : words.back().commands)
                readCommand(command, facts);
        }
    }
    MachineConfig config = recoverForm(facts);
    HalBuffer buffer;
    HalGenerator::writeText(config, buffer);
    if (buffer.text() == text)
        return config;
    return settleLoadLine(facts, [&](std::string_view written) { return written == text; });
}

std::string machineNameOf(std::string_view fileName) {
    constexpr std::string_view kExtension = ".hal";
    if (fileName.size() >= kExtension.size()) {
        const std::string_view tail = fileName.substr(fileName.size() - kExtension.size());
        const bool isExtension = std::equal(tail.begin(), tail.end(), kExtension.begin(), [](char a, char b) {
            return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
        });
        if (isExtension)
            fileName.remove_suffix(kExtension.size());
    }
    return std::string(fileName);
}

} // namespace

std::string_view refusalReason(HalFileRefusal refusal) {
    switch (refusal) {
    case HalFileRefusal::Empty:
        return "文件是空的。The file is empty.";
    case HalFileRefusal::TooLarge:
        return "文件大于 1 MiB，不是本程序生成的 HAL 文件。The file is larger than 1 MiB, so it is no HAL "
               "file of this program.";
    case HalFileRefusal::Binary:
        return "文件含有空字节，是二进制文件，不是 HAL 文件。The file holds a NUL byte: it is a binary file, "
               "no HAL file.";
    case HalFileRefusal::NotUtf8:
        return "文件不是 UTF-8 文本。The file is no UTF-8 text.";
    case HalFileRefusal::NotHalGpioFile:
        return "文件里没有加载 hal_gpio 的命令（loadrt hal_gpio）。The file has no command that loads "
               "hal_gpio (loadrt hal_gpio).";
    }
    return {};
}

std::variant<ReadHalFile, HalFileRefusal> readHalFile(std::string_view bytes, std::string_view fileName) {
    if (bytes.empty())
        return HalFileRefusal::Empty;
    if (bytes.size() > kLargestHalFile)
        return HalFileRefusal::TooLarge;
    if (bytes.find('\0') != std::string_view::npos)
        return HalFileRefusal::Binary;
    if (!isValidUtf8(bytes))
        return HalFileRefusal::NotUtf8;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    const bool hasByteOrderMark = bytes.starts_with(kByteOrderMark);
    if (hasByteOrderMark)
        bytes.remove_prefix(kByteOrderMark.size());

    if (!hasByteOrderMark) {
        if (std::optional<MachineConfig> config = readAsGenerated(bytes)) {
            ReadHalFile result{std::move(*config), {}};
            result.config.machineName = machineNameOf(fileName);
            return result;
        }
    }

    const FileView view = viewFile(bytes);
    const bool loadsHalGpio =
        std::any_of(view.commands.begin(), view.commands.end(), [](const HalCommand& c) {
            return c.words.size() >= 2 && c.words[0] == "loadrt" && c.words[1] == "hal_gpio";
        });
    if (!loadsHalGpio)
        return HalFileRefusal::NotHalGpioFile;

    // Lines as Generate writes them first; if that leaves lines unexplained, halcmd's words
    // alone may explain more (a comment after a list, say), and the reading that leaves fewer
    // wins, halcmd's on a tie.
    Reading reading = readWith(view, true);
    if (!reading.foreignLines.empty()) {
        Reading byWords = readWith(view, false);
        if (byWords.foreignLines.size() <= reading.foreignLines.size())
            reading = std::move(byWords);
    }
    // halcmd takes a byte-order mark for part of the first command's name.
    if (hasByteOrderMark && (reading.foreignLines.empty() || reading.foreignLines.front().lineNumber != 1))
        reading.foreignLines.insert(reading.foreignLines.begin(), {1, std::string(view.lines.front().text)});

    ReadHalFile result{std::move(reading.config), std::move(reading.foreignLines)};
    result.config.machineName = machineNameOf(fileName);
    return result;
}

} // namespace halconf
