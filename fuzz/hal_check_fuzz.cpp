// SPDX-License-Identifier: GPL-2.0-or-later
// libFuzzer target for the check of a HAL file's commands: any bytes are walked without a fault;
// every finding names a line of the file, and the facts name no more joints than stepgen has. The
// same bytes split at their first NUL run as two files of one session (the second sees what the
// first made), and each file's findings name its own lines.
#include "catalog/file_check_texts.h"
#include "filecheck/hal_file_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

int linesOf(std::string_view text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

void requireLinesOf(const std::vector<halconf::FileFinding>& findings, std::string_view text) {
    for (const halconf::FileFinding& finding : findings)
        if (finding.line < 0 || finding.line > linesOf(text) || say(finding).empty())
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const halconf::HalFileCheck check = halconf::checkHalFile(bytes, "fuzz.hal");
    requireLinesOf(check.findings, bytes);
    if (check.machine.jointFacts.size() != check.machine.joints)
        std::abort();

    const std::size_t nul = std::min(bytes.find('\0'), bytes.size());
    const std::string_view files[] = {bytes.substr(0, nul), bytes.substr(std::min(nul + 1, bytes.size()))};
    halconf::HalSession session;
    for (const std::string_view file : files)
        requireLinesOf(session.run(file, "fuzz.hal").findings, file);
    const std::vector<std::vector<halconf::FileFinding>> wholePicture = session.finish();
    if (wholePicture.size() != 2)
        std::abort();
    for (std::size_t i = 0; i < 2; ++i)
        requireLinesOf(wholePicture[i], files[i]);
    return 0;
}
