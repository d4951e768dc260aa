// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "catalog/file_texts.h"
#include "catalog/read_texts.h"
#include "read/hal_reader.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace halconf {

// The list names at most this many lines, and at most this many bytes of each, so that the
// message box stays usable on a file of thousands of hand-written lines; a line says how many
// more there are.
inline constexpr std::size_t kListedForeignLines = 40;
inline constexpr std::size_t kListedForeignLineBytes = 200;

// An exported HAL file as read from its folder.
struct LoadedHalFile {
    QByteArray bytes; // the file as it is stored
    QString text;     // its text, without a byte-order mark, its line ends as in the file
    ReadHalFile read; // the form it was generated from and the lines that the form does not explain
};

// Why a file is not opened, Chinese then English: the reader's refusal or the system's reason.
struct HalFileFailure {
    std::string reason;
};

// Reads the file at `path`, at most kLargestHalFile + 1 bytes of it (a larger file is refused
// without being read whole), and reads the form back from it. On Windows a text that is not
// UTF-8 is decoded from the ANSI code page, which Export writes there, and read again.
std::variant<LoadedHalFile, HalFileFailure> loadHalFile(const QString& path);
// The same for bytes already read from `path` (at most kLargestHalFile + 1 of them).
std::variant<LoadedHalFile, HalFileFailure> loadHalFile(const QString& path, QByteArray bytes);

// The file at `path`, at most `limit` bytes and one more of it, so that a file over the limit is told
// from one at it without reading it whole; or the system's words for why it cannot be read, in
// FileText::FileUnreadable; or FileText::SpecialFileReason, at once, for what is no regular file (a
// FIFO, a device).
std::variant<QByteArray, std::string> readAtMost(const QString& path, std::size_t limit);

// Whether the file at `path` is an exported HAL file of this program, hand edits included: one
// that the reader does not refuse (refusalOf), found without reading its form.
bool isHalFileOfThisProgram(const QString& path);

// Whether the file at `path` is exactly what Generate writes for some form (isExactlyGenerated):
// the reader's fast path alone. A hand-edited file is not: replacing it loses the edits, so only
// such a file is replaced by Export without a question.
bool isExactlyGeneratedFile(const QString& path);

// The refusal message for `path`: FileText::OpenRefused with the path and the reason.
std::string openRefusedMessage(const QString& path, std::string_view reason);

// Appends the list of lines that do not come from the form to `message`, as a section headed
// FileText::ForeignLinesHeading (see appendMessageSection), one line each (FileText::ListedLine, then the
// line), the further lines of a continued command indented below it; nothing when there are none.
void appendForeignLinesSection(std::string& message, const ListedLines& lines);

// The same for the lines whose row text the form cannot hold, under FileText::LinesTooLongForRowHeading.
void appendLinesTooLongForRowSection(std::string& message, const ListedLines& lines);

// Such a list under any heading.
void appendListedLinesSection(std::string& message, std::string_view heading, const ListedLines& lines);

} // namespace halconf
