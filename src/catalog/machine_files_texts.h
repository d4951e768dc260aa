// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "catalog/catalog.h"

#include <array>
#include <string_view>

namespace halconf {

// What the check of a machine's files (an INI and the HAL files the launcher runs for it) says of
// the launcher's steps, and the headings of its findings in the window. A HAL file's name stands
// in “…” in the Chinese and in "…" in the English.
enum class MachineFileText {
    PostGuiMissing,      // {0} the POSTGUI_HALFILE as the INI writes it
    HalFileCannotOpen,   // {0} an absolute or LIB: HALFILE that is not there
    HalFileNotFound,     // {0} a HALFILE neither the INI's folder nor hallib holds
    PiPathNotHere,       // {0} a path on the Pi, not on this computer
    NoHalLibraryHere,    // {0} the HALFILE, {1} LinuxCNC's hallib folder
    RunByHaltcl,         // {0} the .tcl HALFILE
    UnreadableHere,      // {0} the HALFILE, {1} the reader's reason
    AfterTheDisplay,     // the first POSTGUI_HALFILE
    TwoPass,             // [HAL]TWOPASS
    FileErrorsHeading,   // above the errors
    FileWarningsHeading, // above the warnings
    FileNotesHeading,    // above the notes
    IniReadHeading,      // before the path of the INI read beside the HAL file
    FindingLine,         // {0} the finding's line, after the file's name
    MoreFindings,        // {0} how many more findings the list leaves out
};

inline constexpr std::array<Sentence<MachineFileText>, 15> kMachineFileTexts{{
    {MachineFileText::PostGuiMissing, 1,
     "显示界面用 halcmd 运行 POSTGUI_HALFILE “{0}”，但 INI 所在的文件夹里没有它：显示界面退出，机床停止：请检查文件名。"
     "The display runs POSTGUI_HALFILE \"{0}\" with halcmd, but the INI's folder does not hold it: the display "
     "exits and the machine stops: check the file's name！"},
    {MachineFileText::HalFileCannotOpen, 1,
     "[HAL]HALFILE 所指的文件 “{0}” 不存在或无法读取，halcmd 打不开它，启动器在这里停止，之后的都不运行：请检查文件名。"
     "The file \"{0}\" that [HAL]HALFILE names is missing or cannot be read, so halcmd cannot open it and the "
     "launcher stops here; nothing after it runs: check the file's name！"},
    {MachineFileText::HalFileNotFound, 1,
     "启动器在 INI 所在的文件夹和 LinuxCNC 的 hallib 中都找不到 [HAL]HALFILE 所指的文件 “{0}”，报告“CANNOT FIND "
     "FILE FOR:{0}”并停止，之后的都不运行：请检查文件名（相对于 INI 所在的文件夹）。"
     "The launcher finds the file \"{0}\" that [HAL]HALFILE names neither in the INI's folder nor in LinuxCNC's "
     "hallib, so it reports \"CANNOT FIND FILE FOR:{0}\" and stops; nothing after it runs: check the file's name "
     "(relative to the INI's folder)！"},
    {MachineFileText::PiPathNotHere, 1,
     "“{0}” 是 Pi 上的路径，不在这台电脑上，没有检查：从这里起，检查接受它找不到的名字。"
     "\"{0}\" is a path on the Pi, not on this computer, and is not checked: from here the check accepts names "
     "it cannot find."},
    {MachineFileText::NoHalLibraryHere, 2,
     "INI 所在的文件夹里没有 “{0}”，LinuxCNC 会在它的 hallib（{1}）中找，而这台电脑上没有 hallib，没有检查：从这里起，"
     "检查接受它找不到的名字。"
     "The INI's folder does not hold \"{0}\", which LinuxCNC then looks for in its hallib ({1}), and this "
     "computer has no hallib, so it is not checked: from here the check accepts names it cannot find."},
    {MachineFileText::RunByHaltcl, 1,
     "“{0}” 由 haltcl 运行（Tcl 程序，不是 halcmd 命令），没有检查：从这里起，检查接受它找不到的名字。"
     "\"{0}\" runs under haltcl (a Tcl program, not halcmd commands) and is not checked: from here the check "
     "accepts names it cannot find."},
    {MachineFileText::UnreadableHere, 2,
     "“{0}” 在这里读不到，没有检查：从这里起，检查接受它找不到的名字。"
     "\"{0}\" cannot be read here and is not checked: {1}; from here the check accepts names it cannot find."},
    {MachineFileText::AfterTheDisplay, 0,
     "POSTGUI_HALFILE 在显示界面启动之后运行，界面建立的引脚（pyvcp、gladevcp、axisui 等）这个检查不知道：从这里起，"
     "检查接受它找不到的名字。"
     "POSTGUI_HALFILE runs once the display is up, and the check does not know the pins the display made "
     "(pyvcp, gladevcp, axisui and others): from here the check accepts names it cannot find."},
    {MachineFileText::TwoPass, 0,
     "[HAL]TWOPASS：twopass.tcl 先收集所有文件的 loadrt 行再运行，这个检查不按这个顺序：从这里起，检查接受它找不到的名字。"
     "[HAL]TWOPASS: twopass.tcl gathers the loadrt lines of all files before it runs them, which the check does "
     "not follow: from here the check accepts names it cannot find."},
    {MachineFileText::FileErrorsHeading, 0,
     "LinuxCNC 会拒绝载入这些文件或不启动机床：LinuxCNC will refuse to load these files or to start the machine:"},
    {MachineFileText::FileWarningsHeading, 0,
     "LinuxCNC 能启动，但机床会出错或某项不起作用：LinuxCNC starts, but the machine misbehaves or something does "
     "nothing:"},
    {MachineFileText::FileNotesHeading, 0, "没有检查：Not checked:"},
    {MachineFileText::IniReadHeading, 0, "已一并检查 INI：Checked with the INI:"},
    {MachineFileText::FindingLine, 1, " 第 {0} 行 line {0}"},
    {MachineFileText::MoreFindings, 1, "\r\n\r\n…… 另有 {0} 条 … and {0} more"},
}};
static_assert(isSentenceTable(kMachineFileTexts),
              "one sentence per machine file text, in the order of the kinds");

constexpr const Sentence<MachineFileText>& sentenceOf(MachineFileText text) {
    return rowOf(kMachineFileTexts, text);
}

} // namespace halconf
