// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "catalog/catalog.h"

#include <array>
#include <string_view>

namespace halconf {

// What Export and opening a file say. A lead ends where the caller appends what follows it (a
// path, the system's reason); a heading stands above a list of lines.
enum class FileText {
    MachineNameEmpty,
    MachineNameNotPlain,
    ExportSavedLead,           // then the HAL file's path
    ExportFailed,              // then ExportFailedReasonLead and ExportFailedFolderLead
    ExportFailedReasonLead,    // then the system's reason
    ExportFailedFolderLead,    // then the desktop folder
    ExportNotEncodableReason,  // the reason when the system's code page has no code for a character
    ReplaceFileQuestion,       // {0} the machine name, {1} how many of the file's lines the new text lacks
    ReplaceIniQuestion,        // {0} the INI's name, {1} how many of its lines the new text lacks
    IniPathLead,               // after the HAL file's path: then the INI's path
    OpenRefused,               // {0} the file's path, {1} the reason
    FileUnreadable,            // {0} the system's words
    SpecialFileReason,         // why a pipe, a device or a socket is not read
    ForeignLinesHeading,       // the lines Generate would not write again
    LinesTooLongForRowHeading, // the lines whose row text the form cannot hold
    ListedLine,                // {0} the line's number, before the line's text
    MoreLines,                 // {0} how many more lines the list leaves out
};

inline constexpr std::array<Sentence<FileText>, 17> kFileTexts{{
    {FileText::MachineNameEmpty, 0, "设备名称不能为空The device name cannot be empty！"},
    {FileText::MachineNameNotPlain, 0,
     "设备名称不能包含路径或特殊字符The machine name cannot contain a path or special characters！"},
    {FileText::ExportSavedLead, 0, "文件已保存到桌面：\r\nThe file was saved on the desktop:\r\n"},
    {FileText::ExportFailed, 0, "保存失败，请检查文件名合法性！"},
    {FileText::ExportFailedReasonLead, 0, "\r\nThe file could not be saved: "},
    {FileText::ExportFailedFolderLead, 0, "\r\n桌面文件夹 Desktop folder: "},
    {FileText::ExportNotEncodableReason, 0,
     "the text holds a character that the system's code page cannot store"},
    {FileText::ReplaceFileQuestion, 2,
     "桌面上已有一个名为“{0}”的文件，它不是“生成”原样写出的文件，新的文本中没有它的 {1} 行。替换它吗？"
     "There is already a file named \"{0}\" on the desktop that is not exactly what Generate writes, and "
     "the new text does not hold {1} of its lines. Replace it?"},
    {FileText::ReplaceIniQuestion, 2,
     "桌面上已有 INI 文件“{0}”，它不是本程序原样写出的文件，新的文本中没有它的 {1} 行。替换它吗？"
     "There is already an INI \"{0}\" on the desktop that is not exactly what this program writes, and "
     "the new text does not hold {1} of its lines. Replace it?"},
    {FileText::IniPathLead, 0, "\r\nINI: "},
    {FileText::OpenRefused, 2, "无法打开这个文件：Cannot open this file:\r\n{0}\r\n{1}"},
    {FileText::FileUnreadable, 1, "无法读取文件。The file cannot be read: {0}"},
    {FileText::SpecialFileReason, 0,
     "这不是普通文件，而是管道、设备或套接字，读取它可能永远不会结束。"
     "This is no regular file but a pipe, a device or a socket, and reading it may never end."},
    {FileText::ForeignLinesHeading, 0,
     "这些行不是由表单生成的，按“生成”将删除它们："
     "These lines do not come from the form; Generate would remove them:"},
    {FileText::LinesTooLongForRowHeading, 0,
     "这些行给出的 GPIO 文本表单放不下（超过 255 个字符，或含有 outputs= 等列表名），表单只保留能放下的部分："
     "These lines give a row a GPIO text the form cannot hold (over 255 characters, or holding a list "
     "start such as outputs=); the form keeps what fits:"},
    {FileText::ListedLine, 1, "第 {0} 行 line {0}: "},
    {FileText::MoreLines, 1, "…… 另有 {0} 行 … and {0} more"},
}};
static_assert(isSentenceTable(kFileTexts), "one sentence per file text, in the order of the kinds");

constexpr const Sentence<FileText>& sentenceOf(FileText text) {
    return rowOf(kFileTexts, text);
}

// The names the window's and Export's callers compare whole messages with.
inline constexpr std::string_view kMachineNameEmptyMessage = textOf(FileText::MachineNameEmpty);
inline constexpr std::string_view kMachineNameNotPlainMessage = textOf(FileText::MachineNameNotPlain);
inline constexpr std::string_view kExportSavedMessage = textOf(FileText::ExportSavedLead);
inline constexpr std::string_view kExportFailedMessage = textOf(FileText::ExportFailed);
inline constexpr std::string_view kExportFailedReasonLead = textOf(FileText::ExportFailedReasonLead);
inline constexpr std::string_view kExportFailedFolderLead = textOf(FileText::ExportFailedFolderLead);
inline constexpr std::string_view kExportNotEncodableReason = textOf(FileText::ExportNotEncodableReason);

} // namespace halconf
