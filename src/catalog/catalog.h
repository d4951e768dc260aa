// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "machine/kind_table.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace halconf {

// The program's sentences: the core says what happened as a kind with its values (a refusal, a
// file's path, a count), and the catalog gives each kind its words, Chinese then English as the
// window and the command line show them. Every kind of one enum is a row of one table; the row's
// words hold "{0}" to "{9}" where the values stand.

// One row of a table: the kind, how many values its words take, and the words.
template <typename Kind> struct Sentence {
    Kind kind;
    std::size_t values;
    std::string_view text;
};

// Whether `text` holds the slots "{0}" up to "{count - 1}", each at least once, and no other slot.
constexpr bool holdsSlotsUpTo(std::string_view text, std::size_t count) {
    std::array<bool, 10> seen{};
    for (std::size_t at = 0; at + 2 < text.size(); ++at) {
        if (text[at] != '{' || text[at + 2] != '}' || text[at + 1] < '0' || text[at + 1] > '9')
            continue;
        const auto slot = static_cast<std::size_t>(text[at + 1] - '0');
        if (slot >= count)
            return false;
        seen[slot] = true;
    }
    for (std::size_t slot = 0; slot < count && slot < seen.size(); ++slot)
        if (!seen[slot])
            return false;
    return count <= seen.size();
}

// Whether a table is fit to be the words of its kinds: a row for each kind in the kinds' order,
// no empty words, and each row's slots those of its value count.
template <typename Table> constexpr bool isSentenceTable(const Table& table) {
    if (!rowsFollowTheirKinds(table))
        return false;
    for (const auto& row : table)
        if (row.text.empty() || !holdsSlotsUpTo(row.text, row.values))
            return false;
    return true;
}

// The row of `kind` in a table that follows its kinds.
template <typename Kind, std::size_t N>
constexpr const Sentence<Kind>& rowOf(const std::array<Sentence<Kind>, N>& table, Kind kind) {
    return table[static_cast<std::size_t>(kind)];
}

// A kind the catalog has words for: its table header defines sentenceOf(kind), which gives its row.
template <typename Kind>
concept SaidKind = requires(Kind kind) {
    { sentenceOf(kind) } -> std::convertible_to<const Sentence<Kind>&>;
};

// The words of `kind` with their slots as they stand, for a text that has no values.
template <SaidKind Kind> constexpr std::string_view textOf(Kind kind) {
    return sentenceOf(kind).text;
}

// `pattern` with its slots filled by `values` in order.
std::string sayPattern(std::string_view pattern, std::initializer_list<std::string_view> values);

// `pattern` with its slots filled by `values` in order, for values the core gave as a list.
std::string sayValues(std::string_view pattern, std::span<const std::string> values);

// What `kind` says with `values` in its slots.
template <SaidKind Kind> std::string say(Kind kind, std::initializer_list<std::string_view> values = {}) {
    return sayPattern(sentenceOf(kind).text, values);
}

} // namespace halconf
