// SPDX-License-Identifier: GPL-2.0-or-later
#include "read/hal_reader.h"

#include "generate/hal_generator.h"
#include "halfile/halcmd_syntax.h"
#include "read/form_recovery.h"
#include "read/hal_file_facts.h"
#include "read/line_alignment.h"
#include "read/utf8_check.h"

#include <algorithm>
#include <deque>
#include <optional>

namespace halconf {

using namespace reading;

namespace {

// Ways of reading the load line tried, each by writing its form: at most this many, and fewer
// for a long line so that the bytes written stay under the budget.
constexpr std::size_t kMostLoadLineReadings = 32;
constexpr std::size_t kLoadLineReadingBytes = std::size_t{1} << 20;

// When the load line reads in more than one way and the first does not give the file back:
// the first reading that passes the check and whose form writes the file back, as `writesFile`
// tells of a text. The facts then hold that reading; otherwise they keep the first.
template <typename WritesFile>
std::optional<MachineConfig> settleLoadLine(Facts& facts, WritesFile&& writesFile) {
    if (facts.loadLine.empty() || readingsOfLoadLine(facts.loadLine, nullptr, 2).size() < 2)
        return std::nullopt;
    const LoadLineCheck check(facts);
    // Each reading is tried by writing its form, so a long line is read in fewer ways.
    const std::size_t most =
        std::clamp<std::size_t>(kLoadLineReadingBytes / facts.loadLine.size(), 1, kMostLoadLineReadings);
    for (const LoadLineLists& reading : readingsOfLoadLine(facts.loadLine, &check, most)) {
        takeLoadLineLists(reading, facts);
        MachineConfig config = recoverForm(facts);
        HalBuffer buffer;
        HalGenerator::writeText(config, buffer);
        if (writesFile(buffer.text()))
            return config;
    }
    takeLoadLineLists(readingsOfLoadLine(facts.loadLine, nullptr, 1).front(), facts);
    return std::nullopt;
}

struct Reading {
    MachineConfig config;
    std::vector<ForeignLine> foreignLines;
};

Reading readWith(const FileView& view, bool takeLinesAsWritten) {
    Facts facts = gatherFacts(view, takeLinesAsWritten);
    settleLoadLine(facts, [&](std::string_view text) {
        const std::vector<std::string_view> lines = generatedLines(text);
        return std::equal(lines.begin(), lines.end(), view.lines.begin(), view.lines.end(),
                          [](std::string_view a, const PhysicalLine& b) { return a == b.text; });
    });
    Reading reading{recoverForm(facts), {}};
    HalBuffer buffer;
    HalGenerator::writeText(reading.config, buffer);
    reading.foreignLines = foreignLinesOf(view, alignToGenerated(view, generatedLines(buffer.text())));
    return reading;
}

// Whether halcmd's reading of a line that is neither the load line nor a routing line as
// written may add to the facts: only a command that loads hal_gpio or stepgen, or a net with a
// hal_gpio pin, does. A line of more than one fgets() piece may join pieces into such words.
bool maySayMore(std::string_view line) {
    if (line.size() + 2 > kHalcmdPieceBytes)
        return true;
    // One piece, one command: its first word follows the blanks that begin the line.
    std::size_t first = 0;
    while (first < line.size() && (line[first] == ' ' || line[first] == '\t' || line[first] == '\v' ||
                                   line[first] == '\f' || line[first] == '\r'))
        ++first;
    const std::string_view command = line.substr(first);
    const auto holds = [&](std::string_view word) { return command.find(word) != std::string_view::npos; };
    if (command.starts_with("loadrt"))
        return holds("hal_gpio") || holds("stepgen");
    return command.starts_with("net") && holds("hal_gpio.");
}

// A file that is byte for byte what Generate writes for the form it holds, CR LF line ends and
// all: the form from its lines as written, with halcmd's words only for the few lines that may
// say more, confirmed by writing the form. Gives the same form as reading the file line by line
// below, and nothing for any other file. With CR LF after every line, halcmd joins no lines.
std::optional<MachineConfig> readAsGenerated(std::string_view text) {
    Facts facts;
    // Room for a full form of one item a row.
    facts.inputs.reserve(kInputRowCount);
    facts.outputs.reserve(kOutputRowCount);
    facts.inverted.reserve(kOutputRowCount);
    facts.inputRoutes.reserve(kInputRowCount);
    facts.outputRoutes.reserve(kOutputRowCount);
    std::deque<HalcmdReading> words; // the facts may view them
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t feed = text.find('\n', at);
        if (feed == std::string_view::npos || feed == at || text[feed - 1] != '\r')
            return std::nullopt;
        const std::string_view line = text.substr(at, feed - 1 - at);
        const std::string_view withLineEnd = text.substr(at, feed + 1 - at);
        at = feed + 1;
        // Only the load line, a routing line, a command that begins with blanks and a line of
        // more than one piece can begin otherwise than with the loadrt or net they need.
        if (line.size() + 2 <= kHalcmdPieceBytes &&
            (line.empty() || (line[0] != 'l' && line[0] != 'n' && line[0] != ' ' && line[0] != '\t' &&
                              line[0] != '\v' && line[0] != '\f')))
            continue;
        if (!facts.haveLoadLine && readLoadLineAsWritten(line, facts))
            continue;
        if (readRouteAsWritten(line, facts))
            continue;
        if (maySayMore(line)) {
            words.push_back(readAsHalcmd(withLineEnd));
            for (const HalCommand& command : words.back().commands)
                readCommand(command, facts);
        }
    }
    MachineConfig config = recoverForm(facts);
    HalBuffer buffer;
    HalGenerator::writeText(config, buffer);
    if (buffer.text() == text)
        return config;
    return settleLoadLine(facts, [&](std::string_view written) { return written == text; });
}

std::string machineNameOf(std::string_view fileName) {
    constexpr std::string_view kExtension = ".hal";
    if (fileName.size() >= kExtension.size()) {
        const std::string_view tail = fileName.substr(fileName.size() - kExtension.size());
        const bool isExtension = std::equal(tail.begin(), tail.end(), kExtension.begin(), [](char a, char b) {
            return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
        });
        if (isExtension)
            fileName.remove_suffix(kExtension.size());
    }
    return std::string(fileName);
}

} // namespace

std::string_view refusalReason(HalFileRefusal refusal) {
    switch (refusal) {
    case HalFileRefusal::Empty:
        return "文件是空的。The file is empty.";
    case HalFileRefusal::TooLarge:
        return "文件大于 1 MiB，不是本程序生成的 HAL 文件。"
               "The file is larger than 1 MiB, so it is no HAL file of this program.";
    case HalFileRefusal::Binary:
        return "文件含有空字节，是二进制文件，不是 HAL 文件。"
               "The file holds a NUL byte: it is a binary file, no HAL file.";
    case HalFileRefusal::NotUtf8:
        return "文件不是 UTF-8 文本。The file is no UTF-8 text.";
    case HalFileRefusal::NotHalGpioFile:
        return "文件里没有加载 hal_gpio 的命令（loadrt hal_gpio）。"
               "The file has no command that loads hal_gpio (loadrt hal_gpio).";
    }
    return {};
}

std::variant<ReadHalFile, HalFileRefusal> readHalFile(std::string_view bytes, std::string_view fileName) {
    if (bytes.empty())
        return HalFileRefusal::Empty;
    if (bytes.size() > kLargestHalFile)
        return HalFileRefusal::TooLarge;
    if (bytes.find('\0') != std::string_view::npos)
        return HalFileRefusal::Binary;
    if (!isValidUtf8(bytes))
        return HalFileRefusal::NotUtf8;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    const bool hasByteOrderMark = bytes.starts_with(kByteOrderMark);
    if (hasByteOrderMark)
        bytes.remove_prefix(kByteOrderMark.size());

    if (!hasByteOrderMark) {
        if (std::optional<MachineConfig> config = readAsGenerated(bytes)) {
            ReadHalFile result{std::move(*config), {}};
            result.config.machineName = machineNameOf(fileName);
            return result;
        }
    }

    const FileView view = viewFile(bytes);
    const bool loadsHalGpio =
        std::any_of(view.commands.begin(), view.commands.end(), [](const HalCommand& c) {
            return c.words.size() >= 2 && c.words[0] == "loadrt" && c.words[1] == "hal_gpio";
        });
    if (!loadsHalGpio)
        return HalFileRefusal::NotHalGpioFile;

    // Lines as Generate writes them first; if that leaves lines unexplained, halcmd's words
    // alone may explain more (a comment after a list, say), and the reading that leaves fewer
    // wins, halcmd's on a tie.
    Reading reading = readWith(view, true);
    if (!reading.foreignLines.empty()) {
        Reading byWords = readWith(view, false);
        if (byWords.foreignLines.size() <= reading.foreignLines.size())
            reading = std::move(byWords);
    }
    // halcmd takes a byte-order mark for part of the first command's name.
    if (hasByteOrderMark && (reading.foreignLines.empty() || reading.foreignLines.front().lineNumber != 1))
        reading.foreignLines.insert(reading.foreignLines.begin(), {1, std::string(view.lines.front().text)});

    ReadHalFile result{std::move(reading.config), std::move(reading.foreignLines)};
    result.config.machineName = machineNameOf(fileName);
    return result;
}

} // namespace halconf
