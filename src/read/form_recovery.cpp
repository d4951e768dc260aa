// SPDX-License-Identifier: GPL-2.0-or-later
#include "read/form_recovery.h"

#include "halfile/gpio_items.h"
#include "halfile/load_line.h"
#include "machine/header_pin_map.h"
#include "read/utf8_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

namespace halconf::reading {

namespace {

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
// one row of no function, and the group has only so many rows. A routed row with no place left
// for its items (a routing line written twice) stands where it comes, with no place in the list.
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

// The table of layOutWithInverts: cell (r, i, m, s) holds the fewest rows for routes r.. over
// list[i..] that take exactly inverted[m..]; s as in chooseInverted.
class InvertLayoutTable {
public:
    InvertLayoutTable(const std::vector<int>& list, const std::vector<int>& inverted,
                      const std::vector<std::vector<int>>& routeItems)
        : m_list(list), m_inverted(inverted), m_routeItems(routeItems), m_size(list.size()),
          m_k(inverted.size()), m_routes(routeItems.size()), m_places(list, routeItems),
          m_rows(cellsFor(list, inverted, routeItems), kNoWay) {}

    static std::size_t cellsFor(const std::vector<int>& list, const std::vector<int>& inverted,
                                const std::vector<std::vector<int>>& routeItems) {
        return (routeItems.size() + 1) * (list.size() + 1) * (inverted.size() + 1) * 3;
    }

    // Every cell from the end back to the start.
    void fill() {
        for (std::size_t r = m_routes + 1; r-- > 0;)
            for (std::size_t i = m_size + 1; i-- > 0;)
                for (std::size_t m = m_k + 1; m-- > 0;)
                    for (int s = 0; s < 3; ++s) {
                        if (r == m_routes && i == m_size && m == m_k) {
                            cell(r, i, m, s) = 0;
                            continue;
                        }
                        std::uint8_t best = kNoWay;
                        ways(r, i, m, s, [&](const Way& way) { best = std::min(best, way.cost); });
                        cell(r, i, m, s) = best;
                    }
    }

    // The pieces of a way of the fewest rows from the start, each step the first way of the
    // cell's cost; nothing when there is none.
    std::optional<std::vector<ListPiece>> walk() const {
        if (cell(0, 0, 0, 0) == kNoWay)
            return std::nullopt;
        std::vector<ListPiece> pieces;
        std::size_t r = 0;
        std::size_t i = 0;
        std::size_t m = 0;
        int s = 0;
        while (r < m_routes || i < m_size) {
            const std::uint8_t here = cell(r, i, m, s);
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

private:
    static constexpr std::uint8_t kNoWay = 255;

    struct Way {
        std::uint8_t cost;
        ListPiece piece;
        std::size_t r, i, m;
        int s;
    };

    std::size_t indexOf(std::size_t r, std::size_t i, std::size_t m, int s) const {
        return ((r * (m_size + 1) + i) * (m_k + 1) + m) * 3 + static_cast<std::size_t>(s);
    }
    std::uint8_t& cell(std::size_t r, std::size_t i, std::size_t m, int s) {
        return m_rows[indexOf(r, i, m, s)];
    }
    std::uint8_t cell(std::size_t r, std::size_t i, std::size_t m, int s) const {
        return m_rows[indexOf(r, i, m, s)];
    }

    static std::uint8_t add(std::uint8_t cost, int extra) {
        return cost == kNoWay ? kNoWay : static_cast<std::uint8_t>(std::min(254, cost + extra));
    }

    // Whether list[i..i+count) are exactly inverted[m..m+count).
    bool invertible(std::size_t i, std::size_t m, std::size_t count) const {
        return m + count <= m_k && std::equal(m_list.begin() + static_cast<std::ptrdiff_t>(i),
                                              m_list.begin() + static_cast<std::ptrdiff_t>(i + count),
                                              m_inverted.begin() + static_cast<std::ptrdiff_t>(m));
    }

    // The ways on from one cell, in the order of preference: the next routed row here, kept
    // or inverted, then item i in a row of no function, kept or inverted.
    template <class Visit>
    void ways(std::size_t r, std::size_t i, std::size_t m, int s, Visit&& visit) const {
        if (r < m_routes && m_places.at(r, i) && i + m_routeItems[r].size() <= m_size) {
            const std::size_t count = m_routeItems[r].size();
            visit(Way{add(cell(r + 1, i + count, m, 0), 1), {r, i, count, false}, r + 1, i + count, m, 0});
            if (count > 0 && invertible(i, m, count))
                visit(Way{add(cell(r + 1, i + count, m + count, 0), 1),
                          {r, i, count, true},
                          r + 1,
                          i + count,
                          m + count,
                          0});
        }
        if (i < m_size) {
            visit(Way{add(cell(r, i + 1, m, 1), s == 1 ? 0 : 1), {kUnrouted, i, 1, false}, r, i + 1, m, 1});
            if (invertible(i, m, 1))
                visit(Way{add(cell(r, i + 1, m + 1, 2), s == 2 ? 0 : 1),
                          {kUnrouted, i, 1, true},
                          r,
                          i + 1,
                          m + 1,
                          2});
        }
    }

    const std::vector<int>& m_list;
    const std::vector<int>& m_inverted;
    const std::vector<std::vector<int>>& m_routeItems;
    std::size_t m_size;
    std::size_t m_k;
    std::size_t m_routes;
    RunPlaces m_places;
    std::vector<std::uint8_t> m_rows;
};

// Places the routed rows and chooses the invert boxes in one step, with the fewest rows: laid
// out first for the fewest stretches of unrouted items, a full group can need one row more than
// it has once the invert boxes split a stretch. Nothing when a routed row has no place in the
// list or the table would pass its bound.
std::optional<std::vector<ListPiece>> layOutWithInverts(const std::vector<int>& list,
                                                        const std::vector<int>& inverted,
                                                        const std::vector<std::vector<int>>& routeItems) {
    if (InvertLayoutTable::cellsFor(list, inverted, routeItems) > kMostJointCells)
        return std::nullopt;
    InvertLayoutTable table(list, inverted, routeItems);
    table.fill();
    return table.walk();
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

// The text's length as the window's fields count it: UTF-16 code units.
std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

// The longest start of `text` that a row field holds: whole items when the first fits, else the
// first characters.
std::string cutToRowField(std::string_view text) {
    constexpr std::string_view kFullWidthComma = "\uFF0C";
    std::size_t units = 0;
    std::size_t lastSeparator = std::string_view::npos;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        const std::size_t width = length == 4 ? 2 : 1;
        if (units + width > kRowTextLimit)
            break;
        if (text[at] == ',' || text.substr(at).starts_with(kFullWidthComma))
            lastSeparator = at;
        units += width;
        at += length;
    }
    return std::string(text.substr(0, lastSeparator != std::string_view::npos ? lastSeparator : at));
}

// A row text the form cannot write back, cut to what it can: one that is no UTF-8, one longer
// than the row field, or one holding a load-line list's start (" outputs=", which would end the
// list before it there).
// True when it was cut.
bool cutToWhatTheFormHolds(std::string& gpio) {
    // halcmd's words of a line past 1023 bytes may end inside a character: the field holds
    // U+FFFD for each byte of it.
    bool cut = false;
    if (!isValidUtf8(gpio)) {
        std::vector<int> lines;
        gpio = withMalformedBytesReplaced(gpio, lines);
        cut = true;
    }
    std::size_t listStart = gpio.size();
    for (const std::string_view start : kLoadLineListStarts)
        listStart = std::min(listStart, gpio.find(start));
    const bool holdsListStart = listStart < gpio.size();
    if (holdsListStart)
        gpio.resize(listStart);
    if (gpio.size() > kRowTextLimit && utf16Length(gpio) > kRowTextLimit) {
        gpio = cutToRowField(gpio);
        return true;
    }
    return cut || holdsListStart;
}

// Where each route's items first stand in the list as one run; list.size() + 1 for nowhere (or
// for a route of no item, which stands anywhere).
std::vector<std::size_t> firstPlaces(const std::vector<int>& list,
                                     const std::vector<std::vector<int>>& runs) {
    const RunPlaces places(list, runs);
    std::vector<std::size_t> first(runs.size(), list.size() + 1);
    for (std::size_t r = 0; r < runs.size(); ++r)
        for (std::size_t i = 0; !runs[r].empty() && i + runs[r].size() <= list.size(); ++i)
            if (places.at(r, i)) {
                first[r] = i;
                break;
            }
    return first;
}

// Routed rows whose items are in the list and that the layout gives no place.
std::size_t unplacedRoutes(const std::vector<ListPiece>& pieces, const std::vector<std::size_t>& firstPlace,
                           std::size_t nowhere) {
    return static_cast<std::size_t>(std::count_if(pieces.begin(), pieces.end(), [&](const ListPiece& piece) {
        return piece.route != kUnrouted && piece.count == 0 && firstPlace[piece.route] != nowhere;
    }));
}

// The routes by where their items first stand in the list; a route with no place keeps its
// place after the route before it in the file.
std::vector<std::size_t> orderByFirstPlace(const std::vector<std::size_t>& firstPlace, std::size_t nowhere) {
    std::vector<std::size_t> keys(firstPlace.size());
    for (std::size_t r = 0; r < firstPlace.size(); ++r)
        keys[r] = firstPlace[r] != nowhere ? firstPlace[r] : r == 0 ? 0 : keys[r - 1];
    std::vector<std::size_t> order(firstPlace.size());
    for (std::size_t r = 0; r < order.size(); ++r)
        order[r] = r;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return order;
}

// The routed rows laid over the list in file order; when that leaves a route whose items are in
// the list without a place (two routing lines swapped), in the order of the list, if that places
// more. `order` maps the pieces' routes to the file's.
struct Layout {
    std::vector<ListPiece> pieces;
    std::vector<std::vector<int>> routeItems; // in `order`
    std::vector<std::size_t> order;
    std::vector<std::size_t> firstPlace; // by the pieces' routes
};

Layout layOutRoutes(const std::vector<int>& list, std::vector<std::vector<int>> routeItems) {
    const std::size_t nowhere = list.size() + 1;
    Layout layout;
    layout.firstPlace = firstPlaces(list, routeItems);
    layout.pieces = layOut(list, routeItems);
    layout.order.resize(routeItems.size());
    for (std::size_t r = 0; r < layout.order.size(); ++r)
        layout.order[r] = r;
    const std::size_t unplaced = unplacedRoutes(layout.pieces, layout.firstPlace, nowhere);
    if (unplaced > 0) {
        const std::vector<std::size_t> order = orderByFirstPlace(layout.firstPlace, nowhere);
        std::vector<std::vector<int>> reordered;
        std::vector<std::size_t> firstPlace;
        for (const std::size_t r : order) {
            reordered.push_back(routeItems[r]);
            firstPlace.push_back(layout.firstPlace[r]);
        }
        std::vector<ListPiece> pieces = layOut(list, reordered);
        if (unplacedRoutes(pieces, firstPlace, nowhere) < unplaced) {
            layout.pieces = std::move(pieces);
            layout.order = order;
            layout.firstPlace = std::move(firstPlace);
            routeItems = std::move(reordered);
        }
    }
    layout.routeItems = std::move(routeItems);
    return layout;
}

// A route kept for the layout: its routing line in the file's order, and the list item whose
// text the row takes when the line names a pin the list lacks.
struct KeptRoute {
    std::size_t route;
    std::size_t listItem;
};
constexpr std::size_t kOwnText = static_cast<std::size_t>(-1);

// The load line's lists give the rows; a routing line whose items the list does not hold as one
// run names a pin that the load line never makes (halcmd refuses the net): one of the two lines
// was edited by hand, the pin moved in it. Such lines stand between the routes before and after
// them in the file; when as many items of the list there have no route of their own as there are
// such lines, those items take the lines' functions in order, so the form keeps the machine and
// Generate writes each line with the list's pin. Any other such line makes no row, and Generate
// drops it. Where the load line names a line's pin in another of its lists (reset= for a step
// output, invert= for an inverted one) and not the list's pin, the load line's outputs= is the
// edited one: the row keeps the line's pin, and `list` takes it in place of the item.
// Leaves in `routeItems` the items of the kept routes, in the file's order. `alsoListed` holds
// the items of those other lists, sorted.
std::vector<KeptRoute> keepRoutes(std::vector<int>& list, std::vector<std::vector<int>>& routeItems,
                                  const std::vector<int>& alsoListed) {
    const std::size_t size = list.size();
    const std::size_t nowhere = size + 1;
    const std::vector<std::size_t> firstPlace = firstPlaces(list, routeItems);
    const auto inList = [&](std::size_t r) { return routeItems[r].empty() || firstPlace[r] != nowhere; };
    std::vector<std::size_t> listed; // routes the list holds, in the file's order
    for (std::size_t r = 0; r < routeItems.size(); ++r)
        if (inList(r))
            listed.push_back(r);
    std::vector<KeptRoute> kept;
    if (listed.size() == routeItems.size()) {
        for (const std::size_t r : listed)
            kept.push_back({r, kOwnText});
        return kept;
    }

    // Where the listed routes stand, laid out without the edited lines, and how many items of
    // no route stand before each place.
    std::vector<std::vector<int>> listedItems;
    for (const std::size_t r : listed)
        listedItems.push_back(routeItems[r]);
    const Layout layout = layOutRoutes(list, std::move(listedItems));
    std::vector<std::size_t> start(listed.size(), 0);
    std::vector<std::size_t> end(listed.size(), 0);
    std::vector<std::size_t> unroutedBefore(size + 1, 0);
    for (const ListPiece& piece : layout.pieces) {
        if (piece.route == kUnrouted) {
            unroutedBefore[piece.first + 1] = 1;
            continue;
        }
        start[layout.order[piece.route]] = piece.first;
        end[layout.order[piece.route]] = piece.first + piece.count;
    }
    for (std::size_t i = 0; i < size; ++i)
        unroutedBefore[i + 1] += unroutedBefore[i];

    std::vector<std::vector<int>> keptItems;
    std::size_t next = 0; // the first listed route after the lines at hand
    for (std::size_t r = 0; r < routeItems.size();) {
        if (next < listed.size() && listed[next] == r) {
            kept.push_back({r, kOwnText});
            keptItems.push_back(std::move(routeItems[r]));
            ++next;
            ++r;
            continue;
        }
        // A run of such lines between two listed routes, and the items of no route between them.
        const std::size_t runEnd = next < listed.size() ? listed[next] : routeItems.size();
        const std::size_t from = next > 0 ? end[next - 1] : 0;
        const std::size_t to = next < listed.size() ? start[next] : size;
        if (from <= to && unroutedBefore[to] - unroutedBefore[from] == runEnd - r) {
            const auto named = [&](int id) {
                return std::binary_search(alsoListed.begin(), alsoListed.end(), id);
            };
            for (std::size_t item = from; r < runEnd; ++item) {
                if (unroutedBefore[item + 1] == unroutedBefore[item])
                    continue;
                const std::vector<int>& own = routeItems[r];
                if (own.size() == 1 && named(own.front()) && !named(list[item])) {
                    list[item] = own.front();
                    kept.push_back({r++, kOwnText});
                } else {
                    kept.push_back({r++, item});
                }
                keptItems.push_back({list[item]});
            }
        }
        r = runEnd;
    }
    routeItems = std::move(keptItems);
    return kept;
}

// The items of one group as numbers: the load line's list, the items of each of the group's first
// routing lines (as many as it has rows), and the items that the load line's other lists name,
// sorted.
struct GroupItems {
    ItemIds ids;
    std::vector<int> list;
    std::vector<std::vector<int>> routeItems;
    std::vector<int> alsoListed;
};

GroupItems numberItems(const std::vector<std::string_view>& listItems,
                       const std::vector<std::string_view>* invertedItems,
                       const std::vector<std::string_view>* resetItems, const std::vector<RoutedRow>& routes,
                       std::size_t rowCount) {
    GroupItems items;
    items.list.reserve(listItems.size());
    for (const std::string_view item : listItems)
        items.list.push_back(items.ids.idOf(item));
    items.routeItems.reserve(rowCount);
    const std::size_t routeCount = std::min(routes.size(), rowCount);
    for (std::size_t r = 0; r < routeCount; ++r)
        items.routeItems.push_back(itemIdsOfRow(routes[r].gpio, items.ids));
    for (const std::vector<std::string_view>* other : {invertedItems, resetItems})
        if (other)
            for (const std::string_view item : *other)
                if (const int id = items.ids.find(item); id >= 0)
                    items.alsoListed.push_back(id);
    std::sort(items.alsoListed.begin(), items.alsoListed.end());
    return items;
}

// The invert boxes of an output group: chosen on the laid-out pieces where that meets invert=
// within the group's rows, or else laid out together with the routed rows where that does better.
void chooseInvertBoxes(Layout& layout, const GroupItems& items,
                       const std::vector<std::string_view>& invertedItems, std::size_t rowCount) {
    std::vector<int> inverted;
    for (const std::string_view item : invertedItems)
        inverted.push_back(items.ids.find(item));
    std::vector<ListPiece>& pieces = layout.pieces;
    const bool invertsMet = chooseInverted(pieces, items.list, inverted);
    if (!invertsMet || rowsOf(pieces) > rowCount) {
        auto joint = layOutWithInverts(items.list, inverted, layout.routeItems);
        if (joint && (!invertsMet || rowsOf(*joint) < rowsOf(pieces)))
            pieces = std::move(*joint);
    }
}

// The row of a routed piece: the routing line's function, its pin (or the list's item that the
// line's pin moved to) and its invert state. Gives the line the row's text came from.
int fillRoutedRow(PinRow& target, const ListPiece& piece, const RoutedRow& route, const KeptRoute& keptRoute,
                  const std::vector<std::string_view>& listItems, bool invertBoxes, int listLine) {
    int sourceLine = listLine;
    target.function = std::string(route.label);
    if (keptRoute.listItem == kOwnText) {
        target.gpio = std::string(route.gpio);
        sourceLine = route.lineNumber;
    } else {
        target.gpio = std::string(listItems[keptRoute.listItem]);
    }
    // An output row's invert box shows only through its items in invert=.
    target.invert = invertBoxes ? (piece.invert && piece.count > 0) : route.invert;
    return sourceLine;
}

// Neighbouring items of no routed row, with one invert state, make one row, as many as its field
// holds; the next row goes on with the rest. Gives the index of the last piece the row takes.
std::size_t fillUnroutedRow(PinRow& target, const std::vector<ListPiece>& pieces, std::size_t p,
                            const std::vector<std::string_view>& listItems, bool invertBoxes) {
    const ListPiece& piece = pieces[p];
    std::size_t count = piece.count;
    std::size_t units = utf16Length(listItems[piece.first]);
    while (p + 1 < pieces.size() && pieces[p + 1].route == kUnrouted &&
           pieces[p + 1].invert == piece.invert) {
        const std::size_t more = 1 + utf16Length(listItems[pieces[p + 1].first]);
        if (units + more > kRowTextLimit)
            break;
        ++p;
        count += pieces[p].count;
        units += more;
    }
    target.gpio = joinItems(listItems, piece.first, count);
    target.invert = invertBoxes && piece.invert;
    return p;
}

// Rows of one group from its list and its routing lines, packed from row 1; rows past the
// group's last are left out (and their lines reported). A routed row whose items are in the list
// but that has no place there repeats another row (a routing line written twice): it makes no
// row, and Generate drops its line.
template <std::size_t N>
void recoverRows(const std::vector<std::string_view>& listItems,
                 const std::vector<std::string_view>* invertedItems,
                 const std::vector<std::string_view>* resetItems, const std::vector<RoutedRow>& routes,
                 int listLine, std::array<PinRow, N>& rows, std::vector<int>& linesTooLong) {
    GroupItems items = numberItems(listItems, invertedItems, resetItems, routes, N);
    const std::vector<KeptRoute> kept = keepRoutes(items.list, items.routeItems, items.alsoListed);
    Layout layout = layOutRoutes(items.list, std::move(items.routeItems));
    if (invertedItems)
        chooseInvertBoxes(layout, items, *invertedItems, N);

    const std::vector<ListPiece>& pieces = layout.pieces;
    const std::size_t nowhere = items.list.size() + 1;
    std::size_t row = 0;
    for (std::size_t p = 0; p < pieces.size() && row < N; ++p) {
        const ListPiece& piece = pieces[p];
        if (piece.route != kUnrouted && piece.count == 0 && layout.firstPlace[piece.route] != nowhere)
            continue;
        PinRow& target = rows[row++];
        int sourceLine = listLine;
        if (piece.route != kUnrouted) {
            const KeptRoute& keptRoute = kept[layout.order[piece.route]];
            sourceLine = fillRoutedRow(target, piece, routes[keptRoute.route], keptRoute, listItems,
                                       invertedItems != nullptr, listLine);
        } else {
            p = fillUnroutedRow(target, pieces, p, listItems, invertedItems != nullptr);
        }
        if (cutToWhatTheFormHolds(target.gpio))
            linesTooLong.push_back(sourceLine);
        target.headerPin = headerPinOf(target.gpio);
    }
}

} // namespace

RecoveredForm recoverForm(const Facts& facts) {
    RecoveredForm form;
    // The stepgen line has one step type per axis; a count that is no choice stays such a text.
    form.config.axisCount = std::to_string(facts.stepTypes);
    recoverRows(facts.outputs, &facts.inverted, &facts.reset, facts.outputRoutes, facts.loadLineNumber,
                form.config.outputs, form.linesTooLongForRow);
    recoverRows(facts.inputs, nullptr, nullptr, facts.inputRoutes, facts.loadLineNumber, form.config.inputs,
                form.linesTooLongForRow);
    std::sort(form.linesTooLongForRow.begin(), form.linesTooLongForRow.end());
    form.linesTooLongForRow.erase(std::unique(form.linesTooLongForRow.begin(), form.linesTooLongForRow.end()),
                                  form.linesTooLongForRow.end());
    return form;
}

} // namespace halconf::reading
