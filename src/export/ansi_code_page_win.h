// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halconf {

// `text` in the Windows ANSI code page (GBK on a Chinese system). Nothing when a character has
// no code there: Windows would otherwise put '?' or a look-alike character in its place.
std::optional<std::string> encodeInAnsiCodePage(std::u16string_view text);

} // namespace halconf
