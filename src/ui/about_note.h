// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "app/version.h"

#include <string_view>

namespace halconf {

// How to open an exported file, one line in Chinese and one in English: a line of the note, and the
// output box's placeholder once it is empty.
#define HALCONF_OPEN_HINT_CHINESE                                                                            \
    "打开已导出的文件：按 Ctrl+O，或把文件拖到窗口上，或在命令行中运行 rpi5-halconf 文件名。"
#define HALCONF_OPEN_HINT_ENGLISH                                                                            \
    "To open an exported file: press Ctrl+O, drop the file on the window, or run rpi5-halconf FILE."

inline constexpr std::string_view OpenFileHint = HALCONF_OPEN_HINT_CHINESE "\n" HALCONF_OPEN_HINT_ENGLISH;

// The note that the output box shows until the first Generate or Open replaces it, in Chinese and then
// in English. Lines end in LF, as the box hands its lines back; an Export of the note writes
// them as CR LF like every other text.
inline constexpr std::string_view AboutNote =
    "                         说明\n"
    "    本工具为树莓派5上的 LinuxCNC 生成 HAL 配置文件。在 Windows 上无需安装：用 windeployqt 整理并带上编译器运行库的程序文件夹可直接运行；在 Linux 上，可从源代码构建后直接运行，或安装 .deb 软件包。程序完全由可以审阅的源代码构建，不访问网络，不保存任何设置。它生成的 HAL 文件与您自己的 INI 文件一起，可让 LinuxCNC 通过 hal_gpio 驱动在树莓派5上运行，并方便地把树莓派的 GPIO 端口分配给接口板。本工具是业余爱好项目，功能尚不完善，仅供参考，以后可能会修改。\n"
    "                                        rpi5-halconf " HALCONF_VERSION "，2026-12\n"
    "    联系方式：问题和建议请提交到 rpi5-halconf 项目的问题跟踪器（issue tracker）。\n"
    "    许可证：GPL-2.0-or-later（GNU 通用公共许可证第 2 版或更高版本），无任何担保。\n"
    "    " HALCONF_OPEN_HINT_CHINESE "\n"
    "\n"
    "\n"
    "                         describe\n"
    "    This tool generates a HAL configuration file for LinuxCNC on a Raspberry Pi 5. On Windows it needs no installation: the program folder prepared with windeployqt, with the compiler's run-time libraries copied in, runs as it is. On Linux, build it from source and run it, or install the .deb package. The program is built entirely from source code that can be reviewed, does not access the network and keeps no settings. Together with an INI file of your own, the HAL file it generates lets LinuxCNC run on a Raspberry Pi 5 through the hal_gpio driver, and makes it easy to assign the Pi's GPIO ports to an interface board. This is a hobby project, not complete, offered for reference only, and it may be revised later.\n"
    "                                        rpi5-halconf " HALCONF_VERSION ", 2026-12\n"
    "    Contact: please report problems and suggestions on the rpi5-halconf project's issue tracker.\n"
    "    Licence: GPL-2.0-or-later (GNU General Public License, version 2 or later), no warranty.\n"
    "    " HALCONF_OPEN_HINT_ENGLISH "\n";

#undef HALCONF_OPEN_HINT_CHINESE
#undef HALCONF_OPEN_HINT_ENGLISH

} // namespace halconf
