// SPDX-License-Identifier: GPL-2.0-or-later
#include "text/text_utils.h"

#include <charconv>
#include <string>

namespace halconf {

namespace {

constexpr std::string_view kIdeographicSpace = "\u3000";

bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// A full-width form U+FF01..U+FF5E is its ASCII character plus 0xFEE0; in UTF-8 these are
// EF BC 81..BF and EF BD 80..9E. Only the characters a number is made of are folded.
char foldedFullWidth(std::string_view text, std::size_t at) {
    if (at + 3 > text.size() || static_cast<unsigned char>(text[at]) != 0xEF)
        return 0;
    const auto lead = static_cast<unsigned char>(text[at + 1]);
    const auto tail = static_cast<unsigned char>(text[at + 2]);
    if (lead != 0xBC || tail < 0x80 || tail > 0xBF)
        return 0;
    const char c = static_cast<char>(tail - 0x80 + 0x20); // U+FF00 + (c - 0x20)
    return isNumberChar(c) ? c : 0;
}

// The length of the blank at the start of `text`: one of `asciiBlanks`, or the ideographic space.
std::size_t leadingBlank(std::string_view text, std::string_view asciiBlanks) {
    if (!text.empty() && asciiBlanks.find(text.front()) != std::string_view::npos)
        return 1;
    return text.starts_with(kIdeographicSpace) ? kIdeographicSpace.size() : 0;
}

std::size_t trailingBlank(std::string_view text, std::string_view asciiBlanks) {
    if (!text.empty() && asciiBlanks.find(text.back()) != std::string_view::npos)
        return 1;
    return text.ends_with(kIdeographicSpace) ? kIdeographicSpace.size() : 0;
}

std::string_view trimmed(std::string_view text, std::string_view asciiBlanks) {
    while (const std::size_t n = leadingBlank(text, asciiBlanks))
        text.remove_prefix(n);
    while (const std::size_t n = trailingBlank(text, asciiBlanks))
        text.remove_suffix(n);
    return text;
}

} // namespace

std::string_view trimBlanks(std::string_view text) {
    return trimmed(text, kNameBlanks);
}

std::size_t blankOrTabAt(std::string_view text, std::size_t at) {
    return at < text.size() ? leadingBlank(text.substr(at), kNumberBlanks) : 0;
}

std::string_view trimBlanksAndTabs(std::string_view text) {
    return trimmed(text, kNumberBlanks);
}

NumberChar numberCharAt(std::string_view text, std::size_t at) {
    if (at >= text.size())
        return {0, 0};
    if (isNumberChar(text[at]))
        return {text[at], 1};
    if (const char folded = foldedFullWidth(text, at))
        return {folded, 3};
    return {0, 0};
}

double textToNumber(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (kCWhiteSpace.find(text[at]) != std::string_view::npos)
            ++at;
        else if (text.substr(at).starts_with(kIdeographicSpace))
            at += kIdeographicSpace.size();
        else
            break;
    }

    // Fold full-width characters to ASCII while the text still looks like a number; the
    // longest leading number of that copy is then read. Exponent letters count in ASCII only.
    std::string ascii;
    while (at < text.size()) {
        const NumberChar c = numberCharAt(text, at);
        if (c.length != 0) {
            ascii.push_back(c.ascii);
            at += c.length;
        } else if (text[at] == 'e' || text[at] == 'E') {
            ascii.push_back(text[at]);
            ++at;
        } else {
            break;
        }
    }
    // from_chars reads like strtod in the C locale, whatever locale the GUI toolkit has set,
    // but takes no leading '+': the sign is handled here.
    std::string_view number = ascii;
    bool negative = false;
    if (number.starts_with('+') || number.starts_with('-')) {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    if (number.starts_with('+') || number.starts_with('-'))
        return 0.0;
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc{} || end == number.data())
        return 0.0;
    return negative ? -value : value;
}

void appendMessageSection(std::string& message, std::string_view heading, std::string_view body) {
    if (!message.empty())
        message += "\r\n\r\n";
    message += heading;
    message += "\r\n";
    message += body;
}

std::string fillSlots(std::string_view text, std::span<const std::string_view> values) {
    std::string filled;
    filled.reserve(text.size() + 32);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t slot = text[at] == '{' && at + 2 < text.size() && text[at + 2] == '}' &&
                                         text[at + 1] >= '0' && text[at + 1] <= '9'
                                     ? static_cast<std::size_t>(text[at + 1] - '0')
                                     : values.size();
        if (slot < values.size()) {
            filled.append(values[slot]);
            at += 3;
        } else {
            filled.push_back(text[at++]);
        }
    }
    return filled;
}

} // namespace halconf
