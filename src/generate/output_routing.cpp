// SPDX-License-Identifier: GPL-2.0-or-later
#include "generate/hal_generator.h"
#include "halfile/route_table.h"

namespace halconf {

// The square wave that some breakout boards need before they enable their drives; it runs
// while the machine is out of e-stop.
constexpr std::string_view kChargePumpLines = "loadrt charge_pump\r\n"
                                              "addf charge-pump base-thread\r\n"
                                              "net charge-pump <= charge-pump.out\r\n"
                                              "net estop-out => charge-pump.enable\r\n";

void HalGenerator::appendOutputRouting(const MachineConfig& config, const FormFunctions& functions,
                                       HalBuffer& buffer) {
    // An inverted output line is the driver's business (invert= on the load line): the pin stays.
    appendRoutes(config.outputs, functions.outputs, RowGroup::Output, buffer);
    if (functions.uses(FunctionId::ChargePump))
        buffer.append(kChargePumpLines);
    // Closes the section with an empty line before the input routing.
    buffer.append("\r\n");
}

} // namespace halconf
