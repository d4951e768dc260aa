#include "halgen/function_use.h"
#include "halgen/hal_generator.h"
#include "halgen/pin_lists.h"

namespace halconf {

std::string outputPinList;
std::string inputPinList;

namespace {

constexpr std::string_view kFullWidthComma = "\uFF0C";

// Appends the items of one row's text. The module loader splits hal_gpio's list at every
// comma and hands each item to the driver as a line name, empty items included, and the
// driver refuses to load on a name it cannot find. So an empty item is never written:
// neither an empty row nor the empty text between two commas. A full-width comma splits
// like the ASCII one; UTF-8 never has one character's bytes inside another's, so its three
// bytes cannot match across two characters.
void appendItems(std::string_view text, std::string& list) {
    std::size_t itemStart = 0;
    auto endItem = [&](std::size_t itemEnd, std::size_t next) {
        if (itemEnd > itemStart) {
            if (!list.empty())
                list.push_back(',');
            list.append(text.substr(itemStart, itemEnd - itemStart));
        }
        itemStart = next;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ',') {
            endItem(at, at + 1);
            at += 1;
        } else if (text[at] == kFullWidthComma[0] &&
                   text.compare(at, kFullWidthComma.size(), kFullWidthComma) == 0) {
            endItem(at, at + kFullWidthComma.size());
            at += kFullWidthComma.size();
        } else {
            ++at;
        }
    }
    endItem(text.size(), text.size());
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
