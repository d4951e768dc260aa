// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ui/message_sink.h"

#include <string>
#include <vector>

namespace halconf::test {

// What an action would have shown in a message box, in the order shown.
struct ShownMessage {
    MessageIcon icon;
    std::string caption;
    std::string text;
};

class RecordingSink : public MessageSink {
public:
    void showMessage(MessageIcon icon, std::string_view caption, std::string_view text) override {
        shown.push_back({icon, std::string(caption), std::string(text)});
    }
    std::vector<ShownMessage> shown;
};

} // namespace halconf::test
