// SPDX-License-Identifier: GPL-2.0-or-later
// libFuzzer target for the reader's contract: the fuzzer's bytes make a form (axis count, every
// row's function, GPIO text and invert box, from pieces that real and awkward forms are made of),
// Generate writes its text, and reading that text must give a form whose text is the same bytes,
// with no line reported. A break aborts with the text on standard error.
#include "generate/hal_generator.h"
#include "machine/choice_lists.h"
#include "machine/machine_config.h"
#include "read/hal_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

namespace {

using namespace halconf;

// Reads the fuzzer's bytes one at a time; past their end every byte is 0.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t next() { return m_at < m_size ? m_data[m_at++] : 0; }
    bool done() const { return m_at >= m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// What a GPIO text within the reader's contract is made of: line names, the two commas, blanks,
// the names of the load line's lists as words without '=', and the characters halcmd treats
// apart. A text with '=' may start a list inside the load line: the reader reports that line.
constexpr std::array<std::string_view, 24> kGpioPieces{
    "GPIO17", "GPIO27", "GPIO5", "GPIO6",  "ID_SDA",    "GPIO0",    "GPIO2",   "gpio4",
    ",",      "\uFF0C", " ",     "\u3000", " inputs",   " outputs", " invert", " reset",
    "#",      "\\",     "\"",    "->",     "hal_gpio.", "-out",     "-in",     "x",
};

constexpr std::array<std::string_view, 9> kAxisCounts{"", "2", "3", "4", "5", "6", "7", " 3", "x"};

std::string gpioText(Bytes& bytes) {
    std::string text;
    const int pieces = bytes.next() % 5; // most rows hold one piece or none
    for (int i = 0; i < pieces; ++i)
        text += kGpioPieces[bytes.next() % kGpioPieces.size()];
    return text;
}

// A label of the list, or no function, or a text that is no label.
template <std::size_t N>
std::string functionText(Bytes& bytes, const std::array<std::string_view, N>& labels) {
    const std::uint8_t pick = bytes.next();
    if (pick % 8 == 0)
        return {};
    if (pick % 8 == 1)
        return "X轴脉冲 "; // a label with a blank after it is no label
    return std::string(labels[pick % labels.size()]);
}

template <std::size_t N, std::size_t M>
void fillRows(Bytes& bytes, std::array<PinRow, N>& rows, const std::array<std::string_view, M>& labels) {
    for (PinRow& row : rows) {
        if (bytes.done())
            return;
        const std::uint8_t shape = bytes.next();
        if (shape % 4 == 0)
            continue; // an empty row
        row.function = functionText(bytes, labels);
        row.gpio = gpioText(bytes);
        row.invert = (shape & 0x10) != 0;
    }
}

std::string textOf(const MachineConfig& form) {
    HalBuffer buffer;
    HalGenerator::writeText(form, buffer);
    return buffer.text();
}

[[noreturn]] void broken(const char* what, const std::string& text) {
    std::fprintf(stderr, "contract broken: %s\n--- text ---\n%s\n", what, text.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes bytes(data, size);
    MachineConfig form;
    form.axisCount = kAxisCounts[bytes.next() % kAxisCounts.size()];
    // Generate refuses a blank axis count: no text, nothing to read back.
    if (form.axisCount.empty())
        return 0;
    fillRows(bytes, form.outputs, OutputFunction);
    fillRows(bytes, form.inputs, InputFunction);

    const std::string text = textOf(form);
    const auto result = readHalFile(text, "fuzz.hal");
    const auto* read = std::get_if<ReadHalFile>(&result);
    if (read == nullptr)
        broken("a generated text is refused", text);
    if (!read->foreignLines.empty())
        broken("a generated text has a line not from the form", text);
    if (textOf(read->config) != text)
        broken("the form read writes another text", text);
    return 0;
}
