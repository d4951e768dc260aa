// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "config/message_sink.h"

namespace halconf {

// Shows each message in a modal box with one OK button and no owner window, and returns when
// the user has closed it: the action that reports goes on only after that.
class MessageBoxSink final : public MessageSink {
public:
    void showMessage(MessageIcon icon, std::string_view caption, std::string_view text) override;
};

} // namespace halconf
