// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes through the INI reader: nothing crashes, and what it finds stands within the file.
#include "ini/ini_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::variant<halconf::IniFile, halconf::IniRefusal> read = halconf::IniFile::read(bytes);
    if (const auto* ini = std::get_if<halconf::IniFile>(&read)) {
        for (const char* section : {"EMC", "HAL", "JOINT_0", "KINS", "A"}) {
            for (const char* key : {"VERSION", "HALFILE", "SCALE", "JOINTS", "K"}) {
                for (const halconf::IniValue& value : ini->findAll(section, key)) {
                    if (value.line < 1 || value.line > value.valueEnd || value.valueEnd >= ini->endLine())
                        std::abort();
                    if (value.value.size() > bytes.size())
                        std::abort();
                }
                if (const auto line = ini->keyLine(section, key);
                    line && (*line < 1 || *line >= ini->endLine()))
                    std::abort();
            }
        }
    }
    return 0;
}
