// SPDX-License-Identifier: GPL-2.0-or-later
// libFuzzer target for the INI check: any bytes read as an INI are checked, in both units and with
// no unit, against what the file check finds in a generated three-axis file with a home switch on
// each axis, without a fault; every finding stands at a line of the INI (0: the file as a whole)
// with a text, errors before warnings before notes; and the launcher's context of the INI walks
// the same HAL file without a fault.
#include "catalog/file_check_texts.h"
#include "filecheck/hal_file_check.h"
#include "filecheck/ini_check.h"
#include "generate/hal_generator.h"
#include "ini/ini_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace halconf;

std::string threeAxisText() {
    MachineConfig config;
    config.axisCount = "3";
    const char* functions[] = {"X轴脉冲", "X轴方向", "Y轴脉冲", "Y轴方向", "Z轴脉冲", "Z轴方向"};
    const char* outputs[] = {"GPIO17", "GPIO27", "GPIO22", "GPIO23", "GPIO24", "GPIO25"};
    for (std::size_t i = 0; i < 6; ++i)
        config.outputs[i] = {functions[i], "", outputs[i], false};
    config.inputs[0] = {"X轴原点", "", "GPIO5", false};
    config.inputs[1] = {"Y轴原点", "", "GPIO6", false};
    config.inputs[2] = {"Z轴原点", "", "GPIO13", false};
    HalBuffer buffer;
    HalGenerator::writeText(config, buffer);
    return buffer.text();
}

const std::string& halText() {
    static const std::string text = threeAxisText();
    return text;
}

const MachineOfFile& halMachine() {
    static const MachineOfFile machine = checkHalFile(halText(), "my-mill").machine;
    return machine;
}

void checkFindings(const std::vector<FileFinding>& findings, int lines) {
    Severity last = Severity::Error;
    for (const FileFinding& finding : findings) {
        if (finding.line < 0 || finding.line > lines || say(finding).empty() || finding.severity < last)
            std::abort();
        last = finding.severity;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto result = readIniFile(bytes);
    const auto* ini = std::get_if<IniFile>(&result);
    if (ini == nullptr)
        return 0;
    for (const std::string_view unit :
         {std::string_view("毫米"), std::string_view("英寸"), std::string_view()})
        checkFindings(checkIni(*ini, halMachine(), unit), ini->lineCount());
    const HalFileCheck hal = checkHalFile(halText(), "my-mill", launchContextOf(*ini));
    if (hal.machine.joints != halMachine().joints)
        std::abort();
    return 0;
}
