// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "config/machine_config.h"
#include "halgen/hal_buffer.h"
#include "halgen/hal_generator.h"
#include "support/recording_sink.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace halconf::test {

// The HAL text that Generate makes of a form, byte for byte, or nothing when Generate refuses it
// or says anything at all; `said` then holds what it said.
inline std::optional<std::string> generatedText(const MachineConfig& config, std::string& said) {
    RecordingSink sink;
    HalGenerator generator(sink);
    HalBuffer buffer;
    const bool generated = generator.generate(config, buffer);
    for (const ShownMessage& message : sink.shown)
        said += (said.empty() ? "" : ": ") + message.text;
    if (!generated || !sink.shown.empty())
        return std::nullopt;
    return buffer.text();
}

// Writes the bytes as they are, CR LF included.
inline bool writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

} // namespace halconf::test
