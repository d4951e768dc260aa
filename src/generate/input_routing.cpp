// SPDX-License-Identifier: GPL-2.0-or-later
#include "generate/hal_generator.h"
#include "halfile/route_table.h"

namespace halconf {

void HalGenerator::appendInputRouting(const MachineConfig& config, const FormFunctions& functions,
                                      HalBuffer& buffer) {
    // An inverted input row reads the driver's inverted pin: a normally-closed switch then
    // reads true when it opens.
    appendRoutes(config.inputs, functions.inputs, RowGroup::Input, buffer);
}

} // namespace halconf
