// SPDX-License-Identifier: GPL-2.0-or-later
#include "generate/hal_generator.h"

#include "generate/pin_lists.h"
#include "machine/text_utils.h"

namespace halconf {

std::optional<GenerateRefusal> HalGenerator::generate(const MachineConfig& config, HalBuffer& buffer) {
    if (trimBlanks(config.axisCount).empty())
        return GenerateRefusal{kAxisCountEmptyMessage};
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
    GpioPinLists lists = appendGpioPinLists(config, buffer);
    // The axis-keyed sections compare the untrimmed text: " 3" is no axis count.
    appendComponentSection(config, buffer);
    appendJointSection(config.axisCount, config.inputs, buffer);
    appendEstopToolMpgSection(config, buffer);
    appendOutputRouting(config, buffer);
    appendInputRouting(config, buffer);
    return lists;
}

} // namespace halconf
