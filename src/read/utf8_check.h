// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Whether a file's bytes are UTF-8, checked eight bytes at a time.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace halconf::reading {

// Eight bytes at a time, for the ASCII stretches that make up nearly all of a HAL file.
inline std::uint64_t eightBytesAt(std::string_view bytes, std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    return word;
}

// Well-formed UTF-8: no overlong form, no surrogate, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

} // namespace halconf::reading
