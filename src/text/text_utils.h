// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace halconf {

// The ASCII blanks of each text rule; the form's own trims count the ideographic space U+3000
// with them. The machine name and the axis count are trimmed of spaces only; a number typed with
// its unit (the period jitter) of spaces and tabs.
inline constexpr std::string_view kNameBlanks = " ";
inline constexpr std::string_view kNumberBlanks = " \t";
// C's isspace() in the "C" locale: the white space that strtod() skips before a number.
inline constexpr std::string_view kCWhiteSpace = " \t\n\v\f\r";
// halcmd's blanks: its tokenize() splits a command's words at C's isspace() characters.
inline constexpr std::string_view kHalcmdBlanks = kCWhiteSpace;

// The blank test of the axis count and the machine name: removes the ASCII space and the
// ideographic space U+3000 at both ends, and nothing else (a tab stays).
std::string_view trimBlanks(std::string_view text);

// The same with the tab counted as a blank too, for a value read as a number with its unit.
std::string_view trimBlanksAndTabs(std::string_view text);

// The length of the space, tab or ideographic space at `at`, or 0.
std::size_t blankOrTabAt(std::string_view text, std::size_t at);

// One character of a decimal number: a digit, '+', '-' or '.', in ASCII or in full width
// (U+FF10..U+FF19, U+FF0B, U+FF0D, U+FF0E, three bytes each in UTF-8).
struct NumberChar {
    char ascii;         // its ASCII form, 0 for no such character
    std::size_t length; // its length in bytes, 0 for no such character
};

// The character of a decimal number at `at`, or {0, 0}.
NumberChar numberCharAt(std::string_view text, std::size_t at);

// The longest leading decimal number of `text` (optional sign, digits, optional point and
// digits, optional exponent), after leading white space. Full-width digits, signs and
// point count as their ASCII forms. A text with no number gives 0.
double textToNumber(std::string_view text);

// Appends one section of a message box's text, in the layout that every message of the window
// has: an empty line after whatever the message holds already, the heading on a line of its own,
// then `body` (lines ending in CR LF between them, no line end at its end). An empty message gets
// no empty line first.
void appendMessageSection(std::string& message, std::string_view heading, std::string_view body);

// A finding's text with its slots {0} to {9} filled with `values` in order; a slot without a value,
// and any other brace, stays as it stands.
std::string fillSlots(std::string_view text, std::span<const std::string_view> values);

} // namespace halconf
