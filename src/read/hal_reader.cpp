// SPDX-License-Identifier: GPL-2.0-or-later
// The reader as a pipeline, each stage a function of the last one's result:
//
//     bytes → text (fileTextOf) → halcmd's lines and words (FileView) → the file's facts
//     (gatherFacts) → the form (recoverForm) → the lines not from the form (compareWithForm)
//
// with a shorter way (readAsGenerated) for a text exactly as Generate writes it.
#include "read/hal_reader.h"

#include "generate/hal_generator.h"
#include "halfile/halcmd_syntax.h"
#include "read/form_recovery.h"
#include "read/hal_file_facts.h"
#include "read/line_alignment.h"
#include "read/utf8_check.h"

#include <algorithm>
#include <optional>
#include <span>

namespace halconf {

using namespace reading;

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Stage 1: the file's text. Bytes that begin no UTF-8 character are replaced (halcmd reads any
// bytes), and their lines reported.
struct FileText {
    std::string_view bytes;           // the file, without a byte-order mark
    std::optional<std::string> fixed; // the bytes with malformed ones replaced, when there are any
    bool byteOrderMark = false;
    std::vector<int> malformedLines;

    std::string_view text() const { return fixed ? std::string_view(*fixed) : bytes; }
};

bool looksLikeUtf16(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return true;
    // Without a mark: an ASCII character beside a NUL, as UTF-16 writes every one.
    return bytes.size() >= 2 && ((bytes[0] == '\0') != (bytes[1] == '\0')) &&
           static_cast<unsigned char>(bytes[0] | bytes[1]) < 0x80;
}

// Lines that end in CR alone: no line feed at all, and a carriage return before the end.
bool endsLinesInCarriageReturns(std::string_view text) {
    const std::size_t cr = text.find('\r');
    return text.find('\n') == std::string_view::npos && cr != std::string_view::npos && cr + 1 < text.size();
}

std::variant<FileText, HalFileRefusal> fileTextOf(std::string_view bytes) {
    if (bytes.empty())
        return HalFileRefusal::Empty;
    if (bytes.size() > kLargestHalFile)
        return HalFileRefusal::TooLarge;
    if (looksLikeUtf16(bytes))
        return HalFileRefusal::Utf16;
    if (bytes.find('\0') != std::string_view::npos)
        return HalFileRefusal::Binary;
    FileText text;
    text.byteOrderMark = bytes.starts_with(kByteOrderMark);
    text.bytes = text.byteOrderMark ? bytes.substr(kByteOrderMark.size()) : bytes;
    if (!isValidUtf8(text.bytes))
        text.fixed = withMalformedBytesReplaced(text.bytes, text.malformedLines);
    if (endsLinesInCarriageReturns(text.bytes))
        return HalFileRefusal::CarriageReturnLineEnds;
    return text;
}

std::string generatedText(const MachineConfig& config) {
    HalBuffer buffer;
    HalGenerator::writeText(config, buffer);
    return buffer.text();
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

// Only the load line, a routing line, a command that begins with blanks and a line of more than
// one piece can begin otherwise than with the loadrt or net they need.
bool mayHoldFacts(std::string_view line) {
    return line.size() + 2 > kHalcmdPieceBytes ||
           (!line.empty() && (line[0] == 'l' || line[0] == 'n' || line[0] == ' ' || line[0] == '\t' ||
                              line[0] == '\v' || line[0] == '\f'));
}

// Each command read for its facts as halcmd hands it over, its words kept so that the facts may
// view them.
class ReadEachCommand final : public HalcmdListener {
public:
    ReadEachCommand(std::string_view text, Facts& facts) : m_kept(text), m_facts(facts) {}
    void command(const HalCommand& command) override {
        if (command.words.size() < 2)
            return;
        m_kept.add(command);
        readCommand(m_kept.commands().back(), m_facts);
    }
    void line(const PhysicalLine&) override {}

private:
    HalcmdCommands m_kept;
    Facts& m_facts;
};

// The fast path: a file that is byte for byte what Generate writes for the form it holds, CR LF
// line ends and all: the form from its lines as written, with halcmd's words only for the few
// lines that may say more, confirmed by writing the form. Gives the same form as the stages
// below, and nothing for any other file. With CR LF after every line, halcmd joins no lines.
std::optional<MachineConfig> readAsGenerated(std::string_view text) {
    Facts facts;
    // Room for a full form of one item a row.
    facts.inputs.reserve(kInputRowCount);
    facts.outputs.reserve(kOutputRowCount);
    facts.inverted.reserve(kOutputRowCount);
    facts.inputRoutes.reserve(kInputRowCount);
    facts.outputRoutes.reserve(kOutputRowCount);
    ReadEachCommand byWords(text, facts);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t feed = text.find('\n', at);
        if (feed == std::string_view::npos || feed == at || text[feed - 1] != '\r')
            return std::nullopt;
        const std::string_view line = text.substr(at, feed - 1 - at);
        const std::string_view withLineEnd = text.substr(at, feed + 1 - at);
        at = feed + 1;
        if (!mayHoldFacts(line))
            continue;
        if (!facts.haveLoadLine && readLoadLineAsWritten(line, 0, facts))
            continue;
        if (readRouteAsWritten(line, 0, facts))
            continue;
        if (maySayMore(line))
            readAsHalcmd(withLineEnd, byWords);
    }
    RecoveredForm form = recoverForm(facts);
    if (!form.linesTooLongForRow.empty() || generatedText(form.config) != text)
        return std::nullopt;
    return std::move(form.config);
}

bool loadsHalGpio(const FileView& view) {
    const std::span<const HalCommand> commands = view.commands();
    return std::any_of(commands.begin(), commands.end(), [](const HalCommand& c) {
        return c.words.size() >= 2 && c.words[0] == "loadrt" && c.words[1] == "hal_gpio";
    });
}

// The unit's lines joined by "\n", each as in the file.
std::string textOfUnit(const FileUnit& unit) {
    std::string text;
    std::string_view rest = unit.bytes;
    for (int line = 0; line < unit.lineCount; ++line) {
        if (line > 0)
            text.push_back('\n');
        text.append(takeLine(rest));
    }
    return text;
}

struct LinesNotFromForm {
    std::vector<bool> matchedUnits; // by the unit's first line, from 0 for line 1
    std::size_t foreignUnits = 0;   // units not matched
    std::vector<MissingLine> missing;
};

// Stage 5: the file's units that the form's generated lines do not hold, and the generated
// lines that the file lacks, each placed before the file's line that follows it.
LinesNotFromForm compareWithForm(const FileView& view, const MachineConfig& config) {
    const std::string text = generatedText(config);
    const std::vector<std::string_view> generated = generatedLines(text);
    Alignment alignment = alignToGenerated(view, generated);
    LinesNotFromForm lines;
    lines.matchedUnits = std::move(alignment.matchedUnits);
    view.forEachUnit([&](const FileUnit& unit) {
        if (!lines.matchedUnits[static_cast<std::size_t>(unit.firstLine - 1)])
            ++lines.foreignUnits;
    });
    const int end = view.lineCount() + 1;
    int before = end;
    std::vector<MissingLine> missing;
    for (std::size_t g = generated.size(); g-- > 0;) {
        const int unit = alignment.unitOfGenerated[g];
        if (unit != kNoUnit)
            before = unit;
        else
            missing.push_back({before, std::string(generated[g])});
    }
    lines.missing.assign(std::make_move_iterator(missing.rbegin()), std::make_move_iterator(missing.rend()));
    return lines;
}

struct Reading {
    RecoveredForm form;
    LinesNotFromForm lines;
};

// Stages 3 to 5 for one way of taking the lines: as Generate writes them, or by halcmd's words.
Reading readWith(const FileView& view, bool takeLinesAsWritten) {
    Reading reading{recoverForm(gatherFacts(view, takeLinesAsWritten)), {}};
    reading.lines = compareWithForm(view, reading.form.config);
    return reading;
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

// Whether a unit the form does not explain may hold facts that halcmd's words would read.
bool mayHoldUnreadFacts(const FileView& view, const std::vector<bool>& matchedUnits) {
    bool may = false;
    view.forEachUnit([&](const FileUnit& unit) {
        may = may || (!matchedUnits[static_cast<std::size_t>(unit.firstLine - 1)] &&
                      (unit.lineCount > 1 || mayHoldFacts(unit.firstLineText())));
    });
    return may;
}

// The units not matched, each with its text, in line order: a one-line unit's as it stands, a
// continued one's lines joined by "\n".
ListedLines foreignLinesOf(const FileView& view, const std::vector<bool>& matchedUnits) {
    const auto foreign = [&](const FileUnit& unit) {
        return !matchedUnits[static_cast<std::size_t>(unit.firstLine - 1)];
    };
    // Exactly the room needed: a file of tiny lines has as many foreign lines as bytes.
    std::size_t count = 0;
    std::size_t bytes = 0;
    view.forEachUnit([&](const FileUnit& unit) {
        if (!foreign(unit))
            return;
        ++count;
        std::string_view rest = unit.bytes;
        for (int line = 0; line < unit.lineCount; ++line)
            bytes += takeLine(rest).size() + (line > 0 ? 1 : 0);
    });
    ListedLines lines;
    lines.reserve(count, bytes);
    view.forEachUnit([&](const FileUnit& unit) {
        if (!foreign(unit))
            return;
        if (unit.lineCount == 1)
            lines.add(unit.firstLine, unit.firstLineText());
        else
            lines.add(unit.firstLine, textOfUnit(unit));
    });
    return lines;
}

} // namespace

std::variant<ReadHalFile, HalFileRefusal> readHalFile(std::string_view bytes, std::string_view fileName) {
    std::variant<FileText, HalFileRefusal> decoded = fileTextOf(bytes);
    if (const auto* refusal = std::get_if<HalFileRefusal>(&decoded))
        return *refusal;
    const FileText& file = std::get<FileText>(decoded);

    if (!file.byteOrderMark && !file.fixed) {
        if (std::optional<MachineConfig> config = readAsGenerated(file.text())) {
            ReadHalFile result{std::move(*config), {}, {}, {}, {}};
            result.config.machineName = machineNameOf(fileName);
            return result;
        }
    }

    const FileView view(file.text());
    if (!loadsHalGpio(view))
        return HalFileRefusal::NotHalGpioFile;

    // Lines as Generate writes them first; if that leaves lines unexplained that may hold facts,
    // halcmd's words alone may explain more (a comment after a list, say), and the reading that
    // leaves fewer wins, halcmd's on a tie. Lines that hold no facts (comments, a file of tiny
    // lines) read the same either way.
    Reading reading = readWith(view, true);
    if (mayHoldUnreadFacts(view, reading.lines.matchedUnits)) {
        Reading byWords = readWith(view, false);
        if (byWords.lines.foreignUnits <= reading.lines.foreignUnits)
            reading = std::move(byWords);
    }
    std::vector<bool>& matched = reading.lines.matchedUnits;
    // halcmd takes a byte-order mark for part of the first command's name.
    if (file.byteOrderMark)
        matched[0] = false;
    // A malformed byte on a continued line: the unit that holds it, once for all its lines.
    int pastUnit = 0;
    for (const int line : file.malformedLines) {
        if (line < pastUnit)
            continue;
        const int unit = view.unitStartOf(line);
        pastUnit = view.unitEndOf(unit);
        matched[static_cast<std::size_t>(unit - 1)] = false;
    }

    ReadHalFile result{std::move(reading.form.config),
                       foreignLinesOf(view, matched),
                       std::move(reading.lines.missing),
                       {},
                       file.malformedLines};
    // The lines come in line order: one walk of the text finds them all.
    std::string_view rest = file.text();
    int next = 1; // the line that `rest` starts with
    for (const int line : reading.form.linesTooLongForRow) {
        if (line <= 0)
            continue;
        for (; next < line; ++next)
            takeLine(rest);
        std::string_view at = rest;
        result.linesTooLongForRow.add(line, takeLine(at));
    }
    result.config.machineName = machineNameOf(fileName);
    return result;
}

std::optional<HalFileRefusal> refusalOf(std::string_view bytes) {
    std::variant<FileText, HalFileRefusal> decoded = fileTextOf(bytes);
    if (const auto* refusal = std::get_if<HalFileRefusal>(&decoded))
        return *refusal;
    const FileText& file = std::get<FileText>(decoded);
    if (!loadsHalGpio(FileView(file.text())))
        return HalFileRefusal::NotHalGpioFile;
    return std::nullopt;
}

bool isExactlyGenerated(std::string_view bytes, std::string_view /*fileName*/) {
    std::variant<FileText, HalFileRefusal> decoded = fileTextOf(bytes);
    const FileText* file = std::get_if<FileText>(&decoded);
    return file != nullptr && !file->byteOrderMark && !file->fixed &&
           readAsGenerated(file->text()).has_value();
}

std::optional<HalFileRefusal> textRefusalOf(std::string_view bytes) {
    const std::variant<FileText, HalFileRefusal> text = fileTextOf(bytes);
    if (const auto* refusal = std::get_if<HalFileRefusal>(&text))
        return *refusal;
    return std::nullopt;
}

} // namespace halconf
