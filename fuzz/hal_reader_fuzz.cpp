// SPDX-License-Identifier: GPL-2.0-or-later
// libFuzzer target for the reader of exported HAL files: any bytes are read or refused without a
// fault; the form read writes a text that reads back to itself with no foreign line; and a file
// with no foreign line holds only lines of that text, in its order.
#include "generate/hal_generator.h"
#include "read/hal_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto result = halconf::readHalFile(bytes, "fuzz.hal");
    const auto* read = std::get_if<halconf::ReadHalFile>(&result);
    if (read == nullptr)
        return 0;
    halconf::HalBuffer buffer;
    halconf::HalGenerator::writeText(read->config, buffer);
    // The contract on the form read: its text reads back to the same text, every line its own.
    const auto again = halconf::readHalFile(buffer.text(), "fuzz.hal");
    const auto* readAgain = std::get_if<halconf::ReadHalFile>(&again);
    if (readAgain == nullptr || !readAgain->foreignLines.empty())
        std::abort();
    halconf::HalBuffer bufferAgain;
    halconf::HalGenerator::writeText(readAgain->config, bufferAgain);
    if (bufferAgain.text() != buffer.text())
        std::abort();
    if (read->foreignLines.empty()) {
        // No foreign line: every line of the file is one Generate writes, in order (lines that
        // Generate would add are no lines of the file). Line ends may be CR LF or LF.
        std::string_view text = bytes;
        if (text.starts_with("\xEF\xBB\xBF"))
            std::abort(); // a byte-order mark is always reported
        std::string_view generated = buffer.text();
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            if (line.ends_with('\r'))
                line.remove_suffix(1);
            text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
            for (;;) {
                if (generated.empty())
                    std::abort();
                const std::size_t g = generated.find("\r\n");
                const std::string_view generatedLine = generated.substr(0, g);
                generated = g == std::string_view::npos ? std::string_view{} : generated.substr(g + 2);
                if (generatedLine == line)
                    break;
            }
        }
    }
    return 0;
}
