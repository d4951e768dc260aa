// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <string_view>

namespace halconf {

// Calls `visit` for each non-empty item of one row's GPIO text, in order. LinuxCNC's module
// loader splits hal_gpio's lists at every comma, and a full-width comma splits like the ASCII
// one; UTF-8 never has one character's bytes inside another's, so its three bytes cannot match
// across two characters.
template <typename Visit> void forEachGpioItem(std::string_view text, Visit&& visit) {
    constexpr std::string_view kFullWidthComma = "\uFF0C";
    std::size_t itemStart = 0;
    auto endItem = [&](std::size_t itemEnd, std::size_t next) {
        if (itemEnd > itemStart)
            visit(text.substr(itemStart, itemEnd - itemStart));
        itemStart = next;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ',') {
            endItem(at, at + 1);
            at += 1;
        } else if (text[at] == kFullWidthComma[0] &&
                   text.compare(at, kFullWidthComma.size(), kFullWidthComma) == 0) {
            endItem(at, at + kFullWidthComma.size());
            at += kFullWidthComma.size();
        } else {
            ++at;
        }
    }
    endItem(text.size(), text.size());
}

// Whether the text holds a list separator at all: a routing line takes the text whole, so
// "GPIO17,GPIO27" names a pin that does not exist.
inline bool holdsListSeparator(std::string_view text) {
    return text.find(',') != std::string_view::npos || text.find("\uFF0C") != std::string_view::npos;
}

} // namespace halconf
