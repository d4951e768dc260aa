// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "catalog/catalog.h"
#include "ini/ini_file.h"
#include "read/hal_reader.h"

#include <array>
#include <string_view>

namespace halconf {

// Why the reader refused a file, one sentence each.
inline constexpr std::array<Sentence<HalFileRefusal>, 7> kHalFileRefusalTexts{{
    {HalFileRefusal::Empty, 0, "文件是空的。The file is empty."},
    {HalFileRefusal::TooLarge, 0,
     "文件大于 1 MiB，不是本程序生成的 HAL 文件。"
     "The file is larger than 1 MiB, so it is no HAL file of this program."},
    {HalFileRefusal::Binary, 0,
     "文件含有空字节，是二进制文件，不是 HAL 文件。"
     "The file holds a NUL byte: it is a binary file, no HAL file."},
    {HalFileRefusal::NotUtf8, 0, "文件不是 UTF-8 文本。The file is no UTF-8 text."},
    {HalFileRefusal::NotHalGpioFile, 0,
     "文件里没有加载 hal_gpio 的命令（loadrt hal_gpio）。"
     "The file has no command that loads hal_gpio (loadrt hal_gpio)."},
    {HalFileRefusal::Utf16, 0,
     "文件是 UTF-16 文本，halcmd 只读 UTF-8 或 ASCII 文本。"
     "The file is UTF-16 text; halcmd reads only UTF-8 or ASCII text."},
    {HalFileRefusal::CarriageReturnLineEnds, 0,
     "文件的行只以回车（CR）结尾，halcmd 会把整个文件读成一行。"
     "The file's lines end in a carriage return (CR) alone, so halcmd reads the whole file as one line."},
}};
// The check runs while compiling, so a table that breaks the rule in its message stops the build.
// The count 7 is written by hand: a new refusal needs its row in the enumerator's place and a
// higher count. Too few rows would be no error to std::array itself, which fills the rest with
// empty ones.
static_assert(isSentenceTable(kHalFileRefusalTexts),
              "one sentence per refusal, in the order of the refusals");

// Overloaded by enum: the argument's type picks the table, so HalFileRefusal::Empty and
// IniRefusal::Empty find different sentences although they share a name. The reference is to a row
// of the static table and stays valid for the whole run.
constexpr const Sentence<HalFileRefusal>& sentenceOf(HalFileRefusal refusal) {
    return rowOf(kHalFileRefusalTexts, refusal);
}

// Chinese, then English: why the file was refused, one sentence.
constexpr std::string_view refusalReason(HalFileRefusal refusal) {
    return textOf(refusal);
}

// Why the INI reader refused a file, one sentence each.
inline constexpr std::array<Sentence<IniRefusal>, 4> kIniRefusalTexts{{
    {IniRefusal::Empty, 0, "INI 文件是空的。The INI file is empty."},
    {IniRefusal::TooLarge, 0,
     "INI 文件大于 1 MiB，不是 LinuxCNC 的配置文件。The INI file is larger than 1 MiB, so it is no "
     "LinuxCNC configuration."},
    {IniRefusal::NulByte, 0,
     "INI 文件含有 NUL 字节，不是文本文件。The INI file holds a NUL byte, so it is no text file."},
    {IniRefusal::Utf16, 0,
     "INI 文件是 UTF-16 编码，LinuxCNC 在其中找不到任何键：请另存为 UTF-8。The INI file is in UTF-16, "
     "in which LinuxCNC finds no key: save it as UTF-8."},
}};
// The order to keep here is that of IniRefusal, which is not the HAL table's: Utf16 directly
// follows NulByte.
static_assert(isSentenceTable(kIniRefusalTexts),
              "one sentence per INI refusal, in the order of the refusals");

constexpr const Sentence<IniRefusal>& sentenceOf(IniRefusal refusal) {
    return rowOf(kIniRefusalTexts, refusal);
}

// Chinese, then English: why the INI was refused, one sentence.
constexpr std::string_view iniRefusalReason(IniRefusal refusal) {
    // The argument's type alone leads to the INI table: IniRefusal::Empty gives "INI 文件是空的。The INI
    // file is empty."
    return textOf(refusal);
}

} // namespace halconf
