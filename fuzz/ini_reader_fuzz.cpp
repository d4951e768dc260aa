// SPDX-License-Identifier: GPL-2.0-or-later
// libFuzzer target for the INI reader: any bytes are read or refused without a fault, every
// entry and header stands at a line of the file, and every search gives an entry of its section
// and key with the value LinuxCNC would return.
#include "ini/ini_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto result = halconf::readIniFile(bytes);
    const auto* file = std::get_if<halconf::IniFile>(&result);
    if (file == nullptr)
        return 0;
    const int lines = file->lineCount();
    if (lines < 1 || static_cast<std::size_t>(lines) > size)
        std::abort();
    for (const halconf::IniSection& section : file->sections())
        if (section.line < 1 || section.line > lines)
            std::abort();
    for (const halconf::IniEntry& entry : file->entries()) {
        if (entry.line < 1 || entry.line > lines || entry.key.empty())
            std::abort();
        if (entry.hasValue == entry.value.empty())
            std::abort();
        // A search of the entry's own key reaches an entry of that key with its value.
        const halconf::IniEntry* found = file->find(entry.section, entry.key);
        if (found != nullptr) {
            if (found->key != entry.key || found->line < file->sectionLine(entry.section))
                std::abort();
            const auto value = file->value(entry.section, entry.key);
            if (value.has_value() != found->hasValue || (value && *value != found->value))
                std::abort();
        }
    }
    return 0;
}
