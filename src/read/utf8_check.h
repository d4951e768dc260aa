// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Whether a file's bytes are UTF-8, checked eight bytes at a time, and the text of bytes that
// are not.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace halconf::reading {

// Eight bytes at a time, for the ASCII stretches that make up nearly all of a HAL file.
inline std::uint64_t eightBytesAt(std::string_view bytes, std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    return word;
}

// Well-formed UTF-8: no overlong form, no surrogate, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// The bytes with each byte that begins no well-formed character replaced by U+FFFD, as Qt shows
// such a byte; `lines` gets the numbers (from 1) of the lines that held one, in order.
std::string withMalformedBytesReplaced(std::string_view bytes, std::vector<int>& lines);

} // namespace halconf::reading
