// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "app/version.h"
#include "catalog/window_texts.h"

#include <string>
#include <string_view>

namespace halconf {

// How to open an exported file, one line in Chinese and one in English: a line of the note, and the
// output box's placeholder once it is empty.
inline const std::string OpenFileHint = std::string(textOf(WindowText::OpenHintChinese)) + "\n" +
                                        std::string(textOf(WindowText::OpenHintEnglish));

// The note that the output box shows until the first Generate or Open replaces it, in Chinese and then
// in English. Lines end in LF, as the box hands its lines back; an Export of the note writes
// them as CR LF like every other text.
inline const std::string AboutNote =
    say(WindowText::AboutNote,
        {HALCONF_VERSION, textOf(WindowText::OpenHintChinese), textOf(WindowText::OpenHintEnglish)});

} // namespace halconf
