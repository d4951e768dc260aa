// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "catalog/catalog.h"

#include <array>
#include <string_view>

namespace halconf {

// The main window's words: its caption, the buttons, questions and messages, the form's captions
// and labels, the legend's heading and the note the output box starts with. The window keeps a
// name for each (kWindowCaption, ...) as a view of its row.
enum class WindowText {
    WindowCaption,
    // The runs of blanks before and between the two languages are part of the caption, here and in
    // ExportCaption; trimming them moves the words on the button.
    GenerateCaption,
    ExportCaption,
    DiscardChangesQuestion,
    NothingGeneratedMessage,
    // This asks about a form that is newer than the output text. Changes not yet exported are
    // another matter, with questions of their own for closing and for opening a file.
    StaleTextQuestion,
    YesButton,
    NoButton,
    // Its words, "Close and discard", answer the question about closing, which covers changes to
    // the form as well as edits in the output box. Opening a file has its own pair of buttons,
    // since the words name the action.
    DiscardHandEditsButton,
    KeepHandEditsButton,
    OpenOverChangesQuestion,
    OpenAndDiscardButton,
    DoNotOpenButton,
    OpenDialogCaption,
    // This is a Qt file dialog filter: ";;" separates the entries, and the ASCII parentheses hold
    // the patterns. A translation may change the words but must keep both marks. The entry for all
    // files is listed first.
    OpenDialogFilters,
    IniNamesNoHalFileReason,
    MissingLinesHeading,
    // It starts with two line breaks, which set it apart from the text it is added to, and ends at
    // a colon, so what follows must bring its own separator. The words say that the settings
    // window is open, so they hold only once it has been opened.
    IniNotWrittenLead,
    // The defaults are spelled out in both languages, as is the shortcut Ctrl+M, so a change to
    // any of them must be made here too. At 1,000 steps per mm, 30 mm/s needs 30,000 steps per
    // second.
    IniWithDefaultsNote,
    // Both shortcut texts end in a blank, so the key's name can follow directly.
    ShortcutTip,
    ShortcutsTip,
    BasicGroupCaption,
    MachineNameLabel,
    // The English label is a row apart from the Chinese one, as with the axis count, whereas
    // BasicGroupCaption holds both languages in one text. UnitLabel and PeriodJitterLabel have
    // Chinese words only.
    MachineNameEnglishLabel,
    AxisCountLabel,
    AxisCountEnglishLabel,
    UnitLabel,
    PeriodJitterLabel,
    // One string heads several columns, and the blanks inside it set the distances between the
    // words. Longer words push the later headings to the right.
    OutputGroupCaption,
    InputGroupCaption,
    YearLabel,
    DocsLinkCaption,
    LegendHeading,
    LegendSubheading,
    MessageCaption,
    // The two hints are separate rows because AboutNote takes them as values, one at the end of
    // each language's half.
    OpenHintChinese,
    OpenHintEnglish,
    // The text has four places for three values, as {0} stands in both halves; the row's count is
    // therefore 3. The date beside the version is plain text in both halves and does not follow
    // the value.
    AboutNote, // {0} the version, {1} and {2} the open hint in Chinese and in English
};

// The comments among the rows name the source files that the texts belong to, but the enum decides
// the order. A new text goes to the same place in both lists, and the count of 38 rises with it.
inline constexpr std::array<Sentence<WindowText>, 38> kWindowTexts{{
    // main_window.cpp
    {WindowText::WindowCaption, 0,
     "树莓派5 LinuxCNC HAL 配置工具 - Raspberry Pi 5 LinuxCNC HAL Configurator"},
    {WindowText::GenerateCaption, 0, "        生成hal配置        Generate HAL configuration"},
    {WindowText::ExportCaption, 0,
     "            导出配置文件到桌面            Export the configuration file to the desktop"},
    {WindowText::DiscardChangesQuestion, 0,
     "表单或输出框中的修改尚未导出，关闭窗口将丢失这些修改。确定关闭吗？"
     "The changes to the form or the output box have not been exported and are lost when the window closes. Close anyway？"},
    {WindowText::NothingGeneratedMessage, 0,
     "请先按“生成”：输出框中还没有配置。Press Generate first: the output box holds no configuration yet."},
    {WindowText::StaleTextQuestion, 0,
     "表单在上次生成后已修改，输出框中的文本没有这些修改。仍然导出吗？"
     "The form changed after the last Generate, and the text in the output box does not show it. Export anyway?"},
    {WindowText::YesButton, 0, "是 Yes"},
    {WindowText::NoButton, 0, "否 No"},
    {WindowText::DiscardHandEditsButton, 0, "关闭并放弃修改 Close and discard"},
    {WindowText::KeepHandEditsButton, 0, "不关闭 Do not close"},
    {WindowText::OpenOverChangesQuestion, 0,
     "表单或输出框中的修改尚未导出，打开文件将丢失这些修改。确定打开吗？"
     "The changes to the form or the output box have not been exported and are lost when the file opens. Open anyway?"},
    {WindowText::OpenAndDiscardButton, 0, "打开并放弃修改 Open and discard"},
    {WindowText::DoNotOpenButton, 0, "不打开 Do not open"},
    {WindowText::OpenDialogCaption, 0, "打开 HAL 文件或 INI 文件 Open a HAL file or an INI"},
    {WindowText::OpenDialogFilters, 0,
     "所有文件 All files (*);;HAL 文件 HAL files (*.hal);;INI 文件 INI files (*.ini)"},
    {WindowText::IniNamesNoHalFileReason, 0,
     "这个 INI 的 [HAL]HALFILE 没有指向本程序导出的 HAL 文件（在 INI 所在的文件夹里）。"
     "The INI's [HAL]HALFILE names no HAL file that this program exported (in the INI's folder)."},
    {WindowText::MissingLinesHeading, 0,
     "文件缺少这些由表单生成的行，按“生成”将补回它们：The file lacks these lines of the form; Generate would add them back:"},
    {WindowText::IniNotWrittenLead, 0,
     "\r\n\r\n未写出 INI：机床参数中有需要改正的项（已打开机床参数窗口）。"
     "The INI was not written: fields of the machine settings need mending (the settings window is open):"},
    {WindowText::IniWithDefaultsNote, 0,
     "\r\n\r\nINI 按默认的机床参数写出（每毫米 1000 步、30 毫米/秒）：请在“机床参数”（Ctrl+M）中核对电机、丝杠、"
     "速度和行程，再导出一次。The INI was written with the default machine settings (1,000 steps per mm, 30 mm/s): "
     "check the motors, screws, speeds and travel in Settings (Ctrl+M) and export again."},
    {WindowText::ShortcutTip, 0, "快捷键 Shortcut: "},
    {WindowText::ShortcutsTip, 0, "快捷键 Shortcuts: "},
    // machine_form.cpp
    {WindowText::BasicGroupCaption, 0, "基本信息 Basic information"},
    {WindowText::MachineNameLabel, 0, "设备名称："},
    {WindowText::MachineNameEnglishLabel, 0, "Machine Name"},
    {WindowText::AxisCountLabel, 0, "轴数配置："},
    {WindowText::AxisCountEnglishLabel, 0, "Axis configuration"},
    {WindowText::UnitLabel, 0, "设备单位："},
    {WindowText::PeriodJitterLabel, 0, "周期抖动："},
    {WindowText::OutputGroupCaption, 0, "输出名称Outputs   Pin       GPIO     Invert"},
    {WindowText::InputGroupCaption, 0, "输入名称Inputs    Pin       GPIO     Invert"},
    {WindowText::YearLabel, 0, "乙巳年乙"},
    {WindowText::DocsLinkCaption, 0, "hal_gpio 文档 Docs"},
    // pictures.cpp
    {WindowText::LegendHeading, 0, "设备功能中英文对照"},
    {WindowText::LegendSubheading, 0, "Chinese English bilingual"},
    // message_sink.h
    {WindowText::MessageCaption, 0, "信息："},
    // about_note.h: the note the output box shows until the first Generate or Open, {0} the
    // program's version, {1} and {2} the open hint in Chinese and in English.
    {WindowText::OpenHintChinese, 0,
     "打开已导出的文件：按 Ctrl+O，或把文件拖到窗口上，或在命令行中运行 rpi5-halconf 文件名。"},
    {WindowText::OpenHintEnglish, 0,
     "To open an exported file: press Ctrl+O, drop the file on the window, or run rpi5-halconf FILE."},
    {WindowText::AboutNote, 3,
     "                         说明\n"
     "    本工具为树莓派5上的 LinuxCNC 生成 HAL 配置文件。在 Windows 上无需安装：用 windeployqt 整理并带上编译器运行库的程序文件夹可直接运行；在 Linux 上，可从源代码构建后直接运行，或安装 .deb 软件包。程序完全由可以审阅的源代码构建，不访问网络，不保存任何设置。它生成的 HAL 文件与您自己的 INI 文件一起，可让 LinuxCNC 通过 hal_gpio 驱动在树莓派5上运行，并方便地把树莓派的 GPIO 端口分配给接口板。本工具是业余爱好项目，功能尚不完善，仅供参考，以后可能会修改。\n"
     "                                        rpi5-halconf {0}，2026-12\n"
     "    联系方式：问题和建议请提交到 rpi5-halconf 项目的问题跟踪器（issue tracker）。\n"
     "    许可证：GPL-2.0-or-later（GNU 通用公共许可证第 2 版或更高版本），无任何担保。\n"
     "    {1}\n"
     "\n"
     "\n"
     "                         describe\n"
     "    This tool generates a HAL configuration file for LinuxCNC on a Raspberry Pi 5. On Windows it needs no installation: the program folder prepared with windeployqt, with the compiler's run-time libraries copied in, runs as it is. On Linux, build it from source and run it, or install the .deb package. The program is built entirely from source code that can be reviewed, does not access the network and keeps no settings. Together with an INI file of your own, the HAL file it generates lets LinuxCNC run on a Raspberry Pi 5 through the hal_gpio driver, and makes it easy to assign the Pi's GPIO ports to an interface board. This is a hobby project, not complete, offered for reference only, and it may be revised later.\n"
     "                                        rpi5-halconf {0}, 2026-12\n"
     "    Contact: please report problems and suggestions on the rpi5-halconf project's issue tracker.\n"
     "    Licence: GPL-2.0-or-later (GNU General Public License, version 2 or later), no warranty.\n"
     "    {2}\n"},
}};
// Without this order a lookup could show one button's words on another, so a misplaced row stops
// the build.
static_assert(isSentenceTable(kWindowTexts), "one text per window text, in the order of the kinds");

// This overload ties WindowText to its table, as the ones for the other enums do; a new enum of
// texts needs its own.
constexpr const Sentence<WindowText>& sentenceOf(WindowText text) {
    return rowOf(kWindowTexts, text);
}

} // namespace halconf
