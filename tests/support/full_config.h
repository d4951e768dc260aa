#pragma once

#include "config/choice_lists.h"
#include "config/header_pin_map.h"
#include "config/machine_config.h"

#include <string>

namespace halconf::test {

// The largest form: six axes, every output row on its own label and line, every input row on
// one of the first 16 input labels; rows 1 to 10 take the last ten header lines, rows 11 to 16
// the first six again.
inline MachineConfig everyRowSetConfig() {
    MachineConfig config;
    config.axisCount = "6";
    for (std::size_t r = 0; r < kOutputRowCount; ++r)
        config.outputs[r] = {std::string(kOutputFunctionLabels[r].label), "",
                             std::string(HeaderPinMap[r].gpioName)};
    for (std::size_t r = 0; r < kInputRowCount; ++r)
        config.inputs[r] = {std::string(kInputFunctionLabels[r].label), "",
                            std::string(HeaderPinMap[(kOutputRowCount + r) % HeaderPinMap.size()].gpioName)};
    return config;
}

} // namespace halconf::test
