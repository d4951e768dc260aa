// SPDX-License-Identifier: GPL-2.0-or-later
#include "halfile/halcmd_syntax.h"

#include "text/text_utils.h"

#include <algorithm>
#include <array>
#include <functional>

namespace halconf {

namespace {

// halcmd's replace_vars() copies a command into cmd_buf[2 * MAX_CMD_LEN] and stops with "Line too
// long" past this many bytes (INI and environment references are not looked up here).
constexpr std::size_t kHalcmdSubstitutedBytes = 2 * 1024 - 4;

bool isHalcmdBlank(char c) {
    return kHalcmdBlanks.find(c) != std::string_view::npos;
}

// strip_comments(): a '#' outside quotes ends the command. False for an unterminated quote.
bool stripComment(std::string_view& text) {
    char quote = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '#') {
            text = text.substr(0, at);
            return true;
        } else if (c == '\'' || c == '"') {
            quote = c;
        }
    }
    return quote == 0;
}

// The words of one command, in halcmd's array of MAX_TOK.
struct Words {
    std::array<std::string_view, kHalcmdMaxWords> slots;
    std::size_t count = 0;
};

// tokenize(): words apart at white space, quotes kept inside a word; a CR that is not the
// line's last byte is an error, and the loop stops after MAX_TOK words, so a 32nd word followed
// by a blank (a CR of a DOS line end counts) is "too many tokens on line".
bool splitWords(std::string_view text, Words& words) {
    enum class State { Between, InWord, SingleQuote, DoubleQuote, End };
    State state = State::Between;
    std::size_t at = 0;
    std::size_t wordStart = 0;
    auto endWord = [&](std::size_t end) {
        words.slots[words.count++] = text.substr(wordStart, end - wordStart);
    };
    while (words.count < kHalcmdMaxWords) {
        const bool atEnd = at >= text.size();
        if (!atEnd && text[at] == '\r' && at + 1 < text.size())
            return false;
        switch (state) {
        case State::Between:
            if (atEnd)
                state = State::End;
            else if (isHalcmdBlank(text[at]))
                ++at;
            else {
                wordStart = at;
                state = text[at] == '\''  ? State::SingleQuote
                        : text[at] == '"' ? State::DoubleQuote
                                          : State::InWord;
                ++at;
            }
            break;
        case State::InWord:
            if (atEnd) {
                endWord(at);
                state = State::End;
            } else if (text[at] == '\'') {
                ++at;
                state = State::SingleQuote;
            } else if (text[at] == '"') {
                ++at;
                state = State::DoubleQuote;
            } else if (isHalcmdBlank(text[at])) {
                endWord(at);
                ++at;
                state = State::Between;
            } else {
                ++at;
            }
            break;
        case State::SingleQuote:
        case State::DoubleQuote:
            if (atEnd) {
                endWord(at);
                state = State::End;
            } else {
                if (text[at] == (state == State::SingleQuote ? '\'' : '"'))
                    state = State::InWord;
                ++at;
            }
            break;
        case State::End:
            // halcmd fills the remaining slots with empty words.
            return true;
        }
    }
    return state == State::End;
}

} // namespace

void readAsHalcmd(std::string_view text, HalcmdListener& listener) {
    // The pieces of a continued command, joined; a command of one piece is read in place.
    std::string joined;
    bool pending = false;
    bool joinOverflow = false;
    int commandFirstLine = 0;
    Words words;

    auto emit = [&](std::string_view commandText, int lastLine, bool cutAtEnd) {
        bool ok = !joinOverflow && !cutAtEnd && stripComment(commandText);
        words.count = 0;
        ok = splitWords(commandText, words) && ok;
        const HalCommand command{commandFirstLine, lastLine, std::span(words.slots.data(), words.count),
                                 !ok || commandText.size() > kHalcmdSubstitutedBytes};
        listener.command(command);
        joined.clear();
        joinOverflow = false;
        pending = false;
    };

    std::size_t lineStart = 0;
    int number = 0;
    while (lineStart < text.size()) {
        ++number;
        const std::size_t feed = text.find('\n', lineStart);
        const std::size_t lineEnd = feed == std::string_view::npos ? text.size() : feed;
        const std::size_t withFeed = feed == std::string_view::npos ? lineEnd : lineEnd + 1;
        std::string_view shown = text.substr(lineStart, lineEnd - lineStart);
        if (shown.ends_with('\r'))
            shown.remove_suffix(1);

        // fgets() hands over pieces of at most 1023 bytes; a longer line is several pieces.
        for (std::size_t pieceStart = lineStart; pieceStart < withFeed; pieceStart += kHalcmdPieceBytes) {
            std::string_view piece =
                text.substr(pieceStart, std::min(kHalcmdPieceBytes, withFeed - pieceStart));
            if (piece.ends_with('\n'))
                piece.remove_suffix(1);
            if (!pending)
                commandFirstLine = number;
            const bool continues = piece.ends_with('\\');
            if (continues)
                piece.remove_suffix(1);
            if (!pending && !continues) {
                emit(piece, number, false);
                continue;
            }
            const std::size_t room = kHalcmdJoinedBytes - std::min(kHalcmdJoinedBytes, joined.size());
            if (piece.size() > room)
                joinOverflow = true;
            joined.append(piece.substr(0, std::min(room, piece.size())));
            if (continues)
                pending = true;
            else
                emit(joined, number, false);
        }
        listener.line({number, shown, pending});
        lineStart = withFeed;
    }
    // halcmd stops at the end of the file with a continued command unread.
    if (pending)
        emit(joined, number, true);
}

void HalcmdCommands::add(const HalCommand& command) {
    const std::size_t capacity = m_words.capacity();
    HalCommand kept = command;
    const bool inText = std::all_of(command.words.begin(), command.words.end(), [&](std::string_view word) {
        return std::less_equal<>()(m_text.data(), word.data()) &&
               std::less_equal<>()(word.data() + word.size(), m_text.data() + m_text.size());
    });
    const std::size_t first = m_words.size();
    if (inText) {
        m_words.insert(m_words.end(), command.words.begin(), command.words.end());
    } else {
        // The words of joined pieces view a buffer that the next command reuses: keep a copy.
        const std::string_view from(command.words.front().data(), command.words.back().data() +
                                                                      command.words.back().size() -
                                                                      command.words.front().data());
        const std::string& copy = m_joinedTexts.emplace_back(from);
        for (const std::string_view word : command.words)
            m_words.push_back(std::string_view(copy).substr(
                static_cast<std::size_t>(word.data() - from.data()), word.size()));
    }
    // A grown array moved the words: the kept commands view it anew.
    if (m_words.capacity() != capacity) {
        std::size_t at = 0;
        for (HalCommand& earlier : m_commands) {
            earlier.words = std::span(m_words.data() + at, earlier.words.size());
            at += earlier.words.size();
        }
    }
    kept.words = std::span(m_words.data() + first, command.words.size());
    m_commands.push_back(kept);
}

namespace {

// Every line and command of a reading.
class KeepAll final : public HalcmdListener {
public:
    explicit KeepAll(std::string_view text) : m_reading{{}, HalcmdCommands(text)} {}
    void command(const HalCommand& command) override { m_reading.kept.add(command); }
    void line(const PhysicalLine& line) override { m_reading.lines.push_back(line); }
    HalcmdReading take() { return std::move(m_reading); }

private:
    HalcmdReading m_reading;
};

} // namespace

HalcmdReading readAsHalcmd(std::string_view text) {
    KeepAll all(text);
    readAsHalcmd(text, all);
    return all.take();
}

} // namespace halconf
