#pragma once

#include "config/machine_config.h"
#include "config/message_sink.h"

#include <string>
#include <vector>

namespace halconf::test {

// Records what an action would show in a message box.
class MessageRecorder : public MessageSink {
public:
    struct Message {
        MessageIcon icon;
        std::string caption;
        std::string text;
    };
    void showMessage(MessageIcon icon, std::string_view caption, std::string_view text) override {
        messages.push_back({icon, std::string(caption), std::string(text)});
    }
    std::vector<Message> messages;
};

// The form of the typical first use: X step on header pin 11, home X on pin 29.
inline MachineConfig typicalConfig() {
    MachineConfig config;
    config.axisCount = "3";
    config.outputs[0] = {"X轴脉冲", "11", "GPIO17", false};
    config.inputs[0] = {"X轴原点", "29", "GPIO5", false};
    return config;
}

std::string readGolden(const std::string& name);

} // namespace halconf::test
