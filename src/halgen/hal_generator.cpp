// SPDX-License-Identifier: GPL-2.0-or-later
#include "halgen/hal_generator.h"

#include "config/text_utils.h"

namespace halconf {

bool HalGenerator::generate(const MachineConfig& config, HalBuffer& buffer) {
    if (trimBlanks(config.axisCount).empty()) {
        m_messages.showMessage(MessageIcon::Error, kMessageCaption, kAxisCountEmptyMessage);
        return false;
    }
    buffer.clear();
    // Six axes with every row set come to under 7 KiB; one allocation up front.
    buffer.reserve(8192);
    appendHeader(buffer);
    appendGpioPinLists(config, buffer);
    // The axis-keyed sections compare the untrimmed text: " 3" is no axis count.
    appendComponentSection(config, buffer);
    appendJointSection(config.axisCount, buffer);
    appendEstopToolMpgSection(config, buffer);
    appendOutputRouting(config, buffer);
    appendInputRouting(config, buffer);
    return true;
}

} // namespace halconf
