// SPDX-License-Identifier: GPL-2.0-or-later
#include "generate/hal_generator.h"
#include "generate/pin_lists.h"
#include "halfile/gpio_items.h"
#include "halfile/load_line.h"
#include "machine/axis_table.h"

#include <algorithm>

namespace halconf {

std::string outputPinList;
std::string inputPinList;

namespace {

// Appends one item to a list. The module loader hands each list item to the driver as a line
// name, empty items included, and the driver refuses to load on a name it cannot find. So an
// empty item is never written: neither an empty row nor the empty text between two commas
// (forEachGpioItem never yields one).
inline void appendItem(std::string_view item, std::string& list) {
    if (!list.empty())
        list.push_back(kListSeparator);
    list.append(item);
}

// An empty list is left out altogether: "inputs=" with nothing after it is one empty line
// name to the driver, and the machine would not start.
void appendListArgument(std::string_view argument, const std::string& list, HalBuffer& buffer) {
    if (list.empty())
        return;
    buffer.append(argument);
    buffer.append(list);
}

} // namespace

std::string HalGenerator::buildPinList(std::span<const PinRow> rows) {
    std::string list;
    for (const PinRow& row : rows)
        forEachGpioItem(row.gpio, [&list](std::string_view item) { appendItem(item, list); });
    return list;
}

bool HalGenerator::hasStepResetLines(std::span<const PinRow> outputs, std::span<const FunctionId> functions) {
    for (std::size_t i = 0; i < outputs.size() && i < functions.size(); ++i) {
        bool hasItem = false;
        if (isStepPulse(functions[i]))
            forEachGpioItem(outputs[i].gpio, [&hasItem](std::string_view) { hasItem = true; });
        if (hasItem)
            return true;
    }
    return false;
}

GpioPinLists HalGenerator::appendGpioPinLists(const MachineConfig& config, const FormFunctions& functions,
                                              HalBuffer& buffer) {
    // One pass over the output rows builds all three of their lists: the driver inverts the
    // lines of the invert boxes itself (an inverted input row reads the driver's -in-not pin
    // instead), and its reset function ends the pulses of the step outputs.
    GpioPinLists lists;
    std::string inverted;
    std::string resets;
    for (std::size_t i = 0; i < config.outputs.size(); ++i) {
        const PinRow& row = config.outputs[i];
        const bool stepPulses = isStepPulse(functions.outputs[i]);
        forEachGpioItem(row.gpio, [&](std::string_view item) {
            appendItem(item, lists.outputs);
            if (row.invert)
                appendItem(item, inverted);
            if (stepPulses)
                appendItem(item, resets);
        });
    }
    lists.inputs = buildPinList(config.inputs);

    buffer.append("\r\n");
    buffer.append("\r\n");
    buffer.append(kHalGpioLoadLine);
    appendListArgument(loadLineListStart(LoadLineList::Inputs), lists.inputs, buffer);
    appendListArgument(loadLineListStart(LoadLineList::Outputs), lists.outputs, buffer);
    appendListArgument(loadLineListStart(LoadLineList::Invert), inverted, buffer);
    appendListArgument(loadLineListStart(LoadLineList::Reset), resets, buffer);
    buffer.append("\r\n");
    return lists;
}

} // namespace halconf
