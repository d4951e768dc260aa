// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "catalog/window_texts.h"
#include "files/message_icon.h"

#include <string_view>

namespace halconf {

// Caption of every message the program shows.
inline constexpr std::string_view kMessageCaption = textOf(WindowText::MessageCaption);

// Where the window shows an action's refusal, failure or success. The program shows a modal box
// with one OK button; tests record the calls.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void showMessage(MessageIcon icon, std::string_view caption, std::string_view text) = 0;
};

} // namespace halconf
