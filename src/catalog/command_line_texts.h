// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "catalog/catalog.h"

#include <array>
#include <string_view>

namespace halconf {

// What the command line says: the usage, for --help and after a usage error, and the usage errors.
// {0} is the program as the user called it ("rpi5-halconf" or "rpi5-halconf --check").
enum class CommandLineText {
    Usage,
    UnknownOption,   // {0} the program, {1} the option
    NoFilesToCheck,  // --check without a file
    MoreThanOneFile, // {0} the program, {1} the second file
    NoDisplay,       // no display to open the window on
    XServerSilent,   // DISPLAY names an X server that does not answer
};

inline constexpr std::array<Sentence<CommandLineText>, 6> kCommandLineTexts{{
    {CommandLineText::Usage, 0,
     "用法 Usage:\n"
     "  rpi5-halconf [FILE]             打开窗口，可打开一个导出的 HAL 文件或 INI 文件"
     " open the window, with an exported HAL file or an INI\n"
     "  rpi5-halconf --check FILE...    检查 LinuxCNC 将读取的 HAL 文件和 INI 文件，不打开窗口"
     " check HAL files and INIs as LinuxCNC will read them, without a window\n"
     "  rpi5-halconf --help | --version\n"
     "--check 对每个问题打印一行 prints one line a finding:\n"
     "  FILE:LINE: error: …    LinuxCNC 拒绝加载或启动 LinuxCNC refuses to load or start\n"
     "  FILE:LINE: warning: …  能启动但机床会出错或某项不起作用 it starts, but the machine misbehaves or"
     " something does nothing\n"
     "  FILE:LINE: note: …     没有检查的部分（例如没有引脚表的组件、haltcl 文件），从这里起接受检查找不到的名字"
     " what the check does not follow (a component without a pin table, a haltcl file); from there it"
     " accepts the names it cannot find\n"
     "  INI 的 HALFILE 按启动器的顺序一起检查 An INI's HALFILEs are checked in the launcher's order, as one HAL.\n"
     "退出码 Exit status: 0 没有错误 no error, 1 有错误 an error, 2 用法错误或文件无法读取"
     " a usage error or a file that cannot be read.\n"},
    {CommandLineText::UnknownOption, 2, "{0}：未知选项 “{1}”。Unknown option \"{1}\"."},
    {CommandLineText::NoFilesToCheck, 0,
     "rpi5-halconf --check：请指定要检查的文件。Name the files to check."},
    {CommandLineText::MoreThanOneFile, 2,
     "{0}：只能打开一个文件，多余的参数 “{1}”。Only one file can be opened, not also \"{1}\"."},
    {CommandLineText::NoDisplay, 0,
     "rpi5-halconf：没有可以打开窗口的显示（没有设置 DISPLAY 或 WAYLAND_DISPLAY）；在 SSH 中，"
     "rpi5-halconf --check FILE... 不用窗口检查文件。No display to open the window on (neither DISPLAY nor "
     "WAYLAND_DISPLAY is set); over SSH, rpi5-halconf --check FILE... checks files without a window."},
    {CommandLineText::XServerSilent, 0,
     "rpi5-halconf：连不上 DISPLAY 指定的 X 显示服务器，无法打开窗口；在 SSH 中，rpi5-halconf --check FILE... "
     "不用窗口检查文件。The X server that DISPLAY names does not answer, so the window cannot open; over SSH, "
     "rpi5-halconf --check FILE... checks files without a window."},
}};
static_assert(isSentenceTable(kCommandLineTexts),
              "one text per command line text, in the order of the kinds");

constexpr const Sentence<CommandLineText>& sentenceOf(CommandLineText text) {
    return rowOf(kCommandLineTexts, text);
}

} // namespace halconf
