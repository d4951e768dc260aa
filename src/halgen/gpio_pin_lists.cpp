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
// neither an empty row nor the empty text between two commas.
void appendItems(std::string_view text, std::string& list) {
    while (!text.empty()) {
        std::size_t itemEnd = text.size();
        std::size_t next = text.size();
        if (const auto comma = text.find(','); comma != std::string_view::npos) {
            itemEnd = comma;
            next = comma + 1;
        }
        // UTF-8 never has one character's bytes inside another's, so a byte search for the
        // full-width comma cannot match across two characters.
        if (const auto wide = text.find(kFullWidthComma); wide < itemEnd) {
            itemEnd = wide;
            next = wide + kFullWidthComma.size();
        }
        if (itemEnd > 0) {
            if (!list.empty())
                list.push_back(',');
            list.append(text.substr(0, itemEnd));
        }
        text.remove_prefix(next);
    }
}

} // namespace

std::string HalGenerator::buildPinList(std::span<const PinRow> rows) {
    std::string list;
    for (const PinRow& row : rows)
        appendItems(row.gpio, list);
    return list;
}

void HalGenerator::appendGpioPinLists(const MachineConfig& config, HalBuffer& buffer) {
    outputPinList = buildPinList(config.outputs);
    inputPinList = buildPinList(config.inputs);

    buffer.append("\r\n");
    buffer.append("\r\nloadrt hal_gpio");
    // An empty list is left out altogether: "inputs=" with nothing after it is one empty
    // line name to the driver, and the machine would not start.
    if (!inputPinList.empty()) {
        buffer.append(" inputs=");
        buffer.append(inputPinList);
    }
    if (!outputPinList.empty()) {
        buffer.append(" outputs=");
        buffer.append(outputPinList);
    }
    buffer.append("\r\n");
}

} // namespace halconf
