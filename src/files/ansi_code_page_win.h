// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halconf {

// `text` in the Windows ANSI code page (GBK on a Chinese system). Nothing when a character has
// no code there: Windows would otherwise put '?' or a look-alike character in its place.
std::optional<std::string> encodeInAnsiCodePage(std::u16string_view text);

// `bytes` read as text in the Windows ANSI code page, the encoding Export writes there. Nothing
// when they hold a sequence that the code page has no character for.
std::optional<std::u16string> decodeFromAnsiCodePage(std::string_view bytes);

} // namespace halconf
