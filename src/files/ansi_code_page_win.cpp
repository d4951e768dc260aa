// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/ansi_code_page_win.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <climits>

namespace halconf {

// Converts between UTF-16 text and the bytes of the Windows ANSI code page, in both directions
// without substitutes: a character or byte sequence that has no counterpart fails the whole
// conversion. Each function calls the system twice, first for the size and then to fill a buffer
// of that size.
std::optional<std::string> encodeInAnsiCodePage(std::u16string_view text) {
    // The system call fails on a length of 0, so empty text is answered here as a success.
    if (text.empty())
        return std::string();
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;

    const UINT codePage = GetACP();
    // A system set to UTF-8 takes no best-fit flag and no default character; it reports a lone
    // surrogate as an invalid character instead.
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    // For UTF-8 this pointer must be null, or the call fails.
    BOOL* const usedDefaultOut = utf8 ? nullptr : &usedDefault;

    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    // The length is explicit, so no terminating NUL is counted: in GBK "A中" gives 3.
    const int size = WideCharToMultiByte(codePage, flags, wide, length, nullptr, 0, nullptr, usedDefaultOut);
    if (size <= 0 || usedDefault)
        return std::nullopt;

    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(codePage, flags, wide, length, bytes.data(), size, nullptr, usedDefaultOut) !=
            size ||
        usedDefault)
        return std::nullopt;
    return bytes;
}

std::optional<std::u16string> decodeFromAnsiCodePage(std::string_view bytes) {
    if (bytes.empty())
        return std::u16string();
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    // MB_ERR_INVALID_CHARS: a byte sequence with no character fails instead of becoming U+FFFD.
    const UINT codePage = GetACP();
    const int length = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    if (size <= 0)
        return std::nullopt;
    std::u16string text(static_cast<std::size_t>(size), u'\0');
    // The cast works because wchar_t is 16 bits wide on Windows, like char16_t.
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length,
                            reinterpret_cast<wchar_t*>(text.data()), size) != size)
        return std::nullopt;
    return text;
}

} // namespace halconf
