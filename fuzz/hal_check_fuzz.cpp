// SPDX-License-Identifier: GPL-2.0-or-later
// libFuzzer target for the check of a HAL file's commands: any bytes are walked without a fault;
// every finding names a line of the file, and the facts name no more joints than stepgen has.
#include "verify/hal_file_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const halconf::HalFileCheck check = halconf::checkHalFile(bytes, "fuzz.hal");
    const auto lines = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    for (const halconf::FileFinding& finding : check.findings)
        if (finding.line < 0 || finding.line > lines || finding.text.empty())
            std::abort();
    if (check.machine.jointFacts.size() != check.machine.joints)
        std::abort();
    return 0;
}
