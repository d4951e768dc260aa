// SPDX-License-Identifier: GPL-2.0-or-later
#include "generate/hal_generator.h"

#include "generate/pin_lists.h"
#include "text/text_utils.h"

namespace halconf {

std::optional<GenerateRefusal> HalGenerator::generate(const MachineConfig& config, HalBuffer& buffer) {
    if (trimBlanks(config.axisCount).empty())
        return GenerateRefusal{GenerateRefusalKind::AxisCountEmpty};
    GpioPinLists lists = writeText(config, buffer);
    // The lists of the last successful Generate are kept; only Generate sets them.
    outputPinList = std::move(lists.outputs);
    inputPinList = std::move(lists.inputs);
    return std::nullopt;
}

std::optional<std::string> HalGenerator::textOf(const MachineConfig& config) {
    if (trimBlanks(config.axisCount).empty())
        return std::nullopt;
    HalBuffer buffer;
    writeText(config, buffer);
    return buffer.text();
}

GpioPinLists HalGenerator::writeText(const MachineConfig& config, HalBuffer& buffer) {
    buffer.clear();
    // Six axes with every row set come to under 7 KiB; one allocation up front.
    buffer.reserve(8192);
    appendHeader(buffer);
    // The rows' functions are found from their texts once; the sections compare ids.
    const FormFunctions functions = functionsOf(config);
    GpioPinLists lists = appendGpioPinLists(config, functions, buffer);
    // The axis-keyed sections compare the untrimmed text: " 3" is no axis count.
    appendComponentSection(config, functions, buffer);
    appendJointSection(config.axisCount, functions, buffer);
    appendEstopToolMpgSection(functions, buffer);
    appendOutputRouting(config, functions, buffer);
    appendInputRouting(config, functions, buffer);
    return lists;
}

} // namespace halconf
