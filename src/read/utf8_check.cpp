// SPDX-License-Identifier: GPL-2.0-or-later
#include "read/utf8_check.h"

#include <algorithm>

namespace halconf::reading {

namespace {

// The length of the well-formed UTF-8 character at `at` (not ASCII), or 0 when the bytes there
// are none.
std::size_t characterLength(std::string_view bytes, std::size_t at) {
    const auto b0 = static_cast<unsigned char>(bytes[at]);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII; 80 to BF only
    // continue a character.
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
        return 0;
    }
    // Must come before the reads below: a character cut off by the end of the bytes counts as
    // malformed.
    if (at + length > bytes.size())
        return 0;
    const auto b1 = static_cast<unsigned char>(bytes[at + 1]);
    if (b1 < low || b1 > high)
        return 0;
    // Only the second byte has a range narrowed by the first; later ones take the full 80 to BF.
    for (std::size_t k = 2; k < length; ++k) {
        const auto b = static_cast<unsigned char>(bytes[at + k]);
        if (b < 0x80 || b > 0xBF)
            return 0;
    }
    return length;
}

// Past the ASCII bytes from `at`, 32 and 8 at a time.
std::size_t skipAscii(std::string_view bytes, std::size_t at) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    const std::size_t size = bytes.size();
    // A block with a non-ASCII byte stops the loop at the block's start, not at that byte, so
    // callers must still test the byte they land on.
    while (at + 32 <= size && ((eightBytesAt(bytes, at) | eightBytesAt(bytes, at + 8) |
                                eightBytesAt(bytes, at + 16) | eightBytesAt(bytes, at + 24)) &
                               kHighBits) == 0)
        at += 32;
    while (at + 8 <= size && (eightBytesAt(bytes, at) & kHighBits) == 0)
        at += 8;
    return at;
}

} // namespace

bool isValidUtf8(std::string_view bytes) {
    std::size_t at = 0;
    while ((at = skipAscii(bytes, at)) < bytes.size()) {
        // ASCII just before a non-ASCII byte, or in a tail under eight bytes, is stepped over
        // singly: "abcdefgé" takes seven such steps.
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = characterLength(bytes, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string withMalformedBytesReplaced(std::string_view bytes, std::vector<int>& lines) {
    constexpr std::string_view kReplacement = "\uFFFD";
    std::string text;
    // A replacement turns one byte into three, so 1600 bytes get room for 100 of them before the
    // text must grow.
    text.reserve(bytes.size() + bytes.size() / 8);
    int line = 1;
    std::size_t lineCounted = 0; // bytes before this have had their line feeds counted
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        const std::size_t length = byte < 0x80 ? 1 : characterLength(bytes, at);
        if (length > 0) {
            text.append(bytes.substr(at, length));
            at += length;
            continue;
        }
        // Counting resumes where the last count ended, so no byte is counted twice.
        line += static_cast<int>(std::count(bytes.begin() + static_cast<std::ptrdiff_t>(lineCounted),
                                            bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        lineCounted = at;
        // Line numbers never fall, so comparing with the last entry is enough to keep out
        // duplicates.
        if (lines.empty() || lines.back() != line)
            lines.push_back(line);
        text.append(kReplacement);
        // One byte only, so a good character right after it survives; a cut-off E2 82 gives two
        // replacements.
        ++at;
    }
    return text;
}

} // namespace halconf::reading
