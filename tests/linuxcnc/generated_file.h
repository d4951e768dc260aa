// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "catalog/generate_texts.h"
#include "generate/hal_generator.h"
#include "halfile/hal_buffer.h"
#include "machine/machine_config.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace halconf::test {

// The HAL text that Generate makes of a form, byte for byte, or nothing when Generate refuses it;
// `said` then holds the refusal.
inline std::optional<std::string> generatedText(const MachineConfig& config, std::string& said) {
    HalBuffer buffer;
    if (const std::optional<GenerateRefusal> refusal = HalGenerator::generate(config, buffer)) {
        said += (said.empty() ? "" : ": ") + say(*refusal);
        return std::nullopt;
    }
    return buffer.text();
}

// Writes the bytes as they are, CR LF included.
inline bool writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

} // namespace halconf::test
