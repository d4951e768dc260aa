// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "catalog/catalog.h"

#include <array>
#include <string_view>

namespace halconf {

// What the launcher's #INCLUDE lines give the file check to say.
enum class LauncherText {
    IncludeWithoutName,
    IncludeUnreadable,     // {0} the file's name as the line gives it
    IncludeInIncludedFile, // {0} the INI the launcher starts
};

inline constexpr std::array<Sentence<LauncherText>, 3> kLauncherTexts{{
    {LauncherText::IncludeWithoutName, 0,
     "这一行 #INCLUDE 没有文件名，启动器报告“found #INCLUDE with no filename”并跳过它。"
     "This #INCLUDE names no file, so the launcher reports \"found #INCLUDE with no filename\" and "
     "leaves it out."},
    {LauncherText::IncludeUnreadable, 1,
     "启动器读不到 #INCLUDE 的文件“{0}”（CANNOT READ），不带它的内容启动：请检查文件名。"
     "The launcher cannot read the #INCLUDE file \"{0}\" (CANNOT READ) and starts without "
     "what it holds: check the file's name."},
    {LauncherText::IncludeInIncludedFile, 1,
     "LinuxCNC 只展开它启动的 INI（{0}）中的 #INCLUDE：被包含的文件里的这一行只是注释，所指的文件不会被读取。"
     "LinuxCNC expands #INCLUDE only in the INI it starts ({0}): in an included file this line is a "
     "comment, and the file it names is not read."},
}};
static_assert(isSentenceTable(kLauncherTexts), "one text per launcher text, in the order of the kinds");

constexpr const Sentence<LauncherText>& sentenceOf(LauncherText text) {
    return rowOf(kLauncherTexts, text);
}

} // namespace halconf
