#include "halgen/function_use.h"
#include "halgen/gpio_items.h"
#include "halgen/hal_generator.h"
#include "halgen/pin_lists.h"

namespace halconf {

std::string outputPinList;
std::string inputPinList;

namespace {

// Appends the items of one row's text. The module loader hands each list item to the driver
// as a line name, empty items included, and the driver refuses to load on a name it cannot
// find. So an empty item is never written: neither an empty row nor the empty text between two
// commas.
void appendItems(std::string_view text, std::string& list) {
    forEachGpioItem(text, [&list](std::string_view item) {
        if (!list.empty())
            list.push_back(',');
        list.append(item);
    });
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

std::string HalGenerator::buildPinList(std::span<const PinRow> rows, bool (*selects)(const PinRow&)) {
    std::string list;
    for (const PinRow& row : rows)
        if (selects == nullptr || selects(row))
            appendItems(row.gpio, list);
    return list;
}

std::string HalGenerator::buildStepResetList(std::span<const PinRow> outputs) {
    return buildPinList(outputs, isStepPulseRow);
}

void HalGenerator::appendGpioPinLists(const MachineConfig& config, HalBuffer& buffer) {
    outputPinList = buildPinList(config.outputs);
    inputPinList = buildPinList(config.inputs);

    buffer.append("\r\n");
    buffer.append("\r\nloadrt hal_gpio");
    appendListArgument(" inputs=", inputPinList, buffer);
    appendListArgument(" outputs=", outputPinList, buffer);
    // The driver inverts these output lines itself; an inverted input row reads the driver's
    // -in-not pin instead (input routing).
    appendListArgument(" invert=", buildPinList(config.outputs, isInvertedRow), buffer);
    appendListArgument(" reset=", buildStepResetList(config.outputs), buffer);
    buffer.append("\r\n");
}

} // namespace halconf
