// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace halconf {

// The fixed sections are kept as tables of fragments, one per HAL line piece, so each can be
// read against the file it produces; they are joined at compile time so that Generate
// appends each section as one piece.
template <std::size_t N> constexpr std::size_t joinedSize(const std::array<std::string_view, N>& fragments) {
    std::size_t size = 0;
    for (std::string_view fragment : fragments)
        size += fragment.size();
    return size;
}

template <std::size_t Size, std::size_t N>
constexpr std::array<char, Size> joinFragments(const std::array<std::string_view, N>& fragments) {
    std::array<char, Size> joined{};
    std::size_t at = 0;
    for (std::string_view fragment : fragments)
        for (char c : fragment)
            joined[at++] = c;
    return joined;
}

template <std::size_t Size> constexpr std::string_view asText(const std::array<char, Size>& joined) {
    return {joined.data(), joined.size()};
}

} // namespace halconf
