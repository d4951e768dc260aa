// SPDX-License-Identifier: GPL-2.0-or-later
#include "read/utf8_check.h"

namespace halconf::reading {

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

} // namespace halconf::reading
