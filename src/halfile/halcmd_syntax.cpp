// SPDX-License-Identifier: GPL-2.0-or-later
#include "halfile/halcmd_syntax.h"

#include "machine/text_utils.h"

namespace halconf {

namespace {

// halcmd's replace_vars() copies a command into cmd_buf[2 * MAX_CMD_LEN] and stops with "Line too
// long" past this many bytes (INI and environment references are not looked up here).
constexpr std::size_t kHalcmdSubstitutedBytes = 2 * 1024 - 4;

bool isHalcmdBlank(char c) {
    return kHalcmdBlanks.find(c) != std::string_view::npos;
}

// strip_comments(): a '#' outside quotes ends the command. False for an unterminated quote.
bool stripComment(std::string& text) {
    char quote = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '#') {
            text.resize(at);
            return true;
        } else if (c == '\'' || c == '"') {
            quote = c;
        }
    }
    return quote == 0;
}

// tokenize(): words apart at white space, quotes kept inside a word; a CR that is not the
// line's last byte is an error, and the loop stops after MAX_TOK words, so a 32nd word followed
// by a blank (a CR of a DOS line end counts) is "too many tokens on line".
bool splitWords(const std::string& text, std::vector<std::string>& words) {
    enum class State { Between, InWord, SingleQuote, DoubleQuote, End };
    State state = State::Between;
    std::size_t at = 0;
    std::size_t wordStart = 0;
    std::size_t count = 0;
    auto endWord = [&](std::size_t end) {
        words.emplace_back(text, wordStart, end - wordStart);
        ++count;
    };
    while (count < kHalcmdMaxWords) {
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

HalcmdReading readAsHalcmd(std::string_view text) {
    HalcmdReading reading;
    std::string joined;
    bool pending = false;
    bool joinOverflow = false;
    int commandFirstLine = 0;

    auto emit = [&](int lastLine, bool cutAtEnd) {
        HalCommand command;
        command.firstLine = commandFirstLine;
        command.lastLine = lastLine;
        std::string stripped = joined;
        bool ok = !joinOverflow && !cutAtEnd && stripComment(stripped);
        ok = splitWords(stripped, command.words) && ok;
        command.refused = !ok || stripped.size() > kHalcmdSubstitutedBytes;
        reading.commands.push_back(std::move(command));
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
        reading.lines.push_back({number, shown, false});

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
            const std::size_t room = kHalcmdJoinedBytes - std::min(kHalcmdJoinedBytes, joined.size());
            if (piece.size() > room)
                joinOverflow = true;
            joined.append(piece.substr(0, std::min(room, piece.size())));
            if (continues)
                pending = true;
            else
                emit(number, false);
        }
        if (pending)
            reading.lines.back().joinedToNext = true;
        lineStart = withFeed;
    }
    // halcmd stops at the end of the file with a continued command unread.
    if (pending)
        emit(number, true);
    return reading;
}

} // namespace halconf
