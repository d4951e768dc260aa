// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "read/hal_reader.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace halconf {

// Said when a file cannot be opened: this, the file's path on the next line, then the reason.
inline constexpr std::string_view kOpenRefusedMessage = "无法打开这个文件：Cannot open this file:\r\n";
// Before the system's words when the file itself cannot be read.
inline constexpr std::string_view kFileUnreadableLead = "无法读取文件。The file cannot be read: ";
// Why a pipe, a device or a socket is not read: it is no file, and reading it may never end.
inline constexpr std::string_view kSpecialFileReason =
    "这不是普通文件，而是管道、设备或套接字，读取它可能永远不会结束。"
    "This is no regular file but a pipe, a device or a socket, and reading it may never end.";
// Heads the list of a file's lines that Generate would not write again.
inline constexpr std::string_view kForeignLinesHeading =
    "这些行不是由表单生成的，按“生成”将删除它们："
    "These lines do not come from the form; Generate would remove them:";
// Heads the list of a file's lines that give a row a text the form's row field cannot hold.
inline constexpr std::string_view kLinesTooLongForRowHeading =
    "这些行给出的 GPIO 文本表单放不下（超过 255 个字符，或含有 outputs= 等列表名），表单只保留能放下的部分："
    "These lines give a row a GPIO text the form cannot hold (over 255 characters, or holding a list "
    "start such as outputs=); the form keeps what fits:";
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
// from one at it without reading it whole; or the system's words for why it cannot be read, after
// kFileUnreadableLead; or kSpecialFileReason, at once, for what is no regular file (a FIFO, a device).
std::variant<QByteArray, std::string> readAtMost(const QString& path, std::size_t limit);

// Whether the file at `path` is an exported HAL file of this program, hand edits included: one
// that the reader does not refuse (refusalOf), found without reading its form.
bool isHalFileOfThisProgram(const QString& path);

// Whether the file at `path` is exactly what Generate writes for some form (isExactlyGenerated):
// the reader's fast path alone. A hand-edited file is not: replacing it loses the edits, so only
// such a file is replaced by Export without a question.
bool isExactlyGeneratedFile(const QString& path);

// The refusal message for `path`: kOpenRefusedMessage, the path, the reason.
std::string openRefusedMessage(const QString& path, std::string_view reason);

// Appends the list of lines that do not come from the form to `message`, as a section headed
// kForeignLinesHeading (see appendMessageSection), one line each ("第 12 行 line 12: text"), the
// further lines of a continued command indented below it; nothing when there are none.
void appendForeignLinesSection(std::string& message, const ListedLines& lines);

// The same for the lines whose row text the form cannot hold, under kLinesTooLongForRowHeading.
void appendLinesTooLongForRowSection(std::string& message, const ListedLines& lines);

// Such a list under any heading.
void appendListedLinesSection(std::string& message, std::string_view heading, const ListedLines& lines);

} // namespace halconf
