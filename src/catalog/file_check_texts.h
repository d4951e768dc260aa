// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "catalog/catalog.h"
#include "filecheck/file_finding.h"

#include <array>
#include <string>

namespace halconf {

// The words of the file checks' findings, Chinese then English: what halcmd, hal_lib.c and the
// components do with a HAL file's line, and the INI's. Said stands for words the edge gave already.
inline constexpr std::
    array<Sentence<FileFindingKind>, 35>
        kFileFindingTexts{
            {
                {FileFindingKind::RefusedLine, 0,
                 "halcmd 不能按原样执行这一行（字数过多、引号未闭合、行内有回车，或续行符 \\ 在文件末尾）：LinuxCNC 在此停止载入。"
                 "halcmd cannot run this line as it stands (too many words, an open quote, a carriage return inside, or a \\ at the end of the file): LinuxCNC stops loading here."},
                {FileFindingKind::UnknownCommand, 1,
                 "halcmd 不认识命令“{0}”（Unknown command）：LinuxCNC 在此停止载入。"
                 "halcmd knows no command \"{0}\" (Unknown command): LinuxCNC stops loading here."},
                {FileFindingKind::WrongArgumentCount, 2,
                 "命令 {0} 的参数个数不对（{0} requires {1} arguments）：LinuxCNC 在此停止载入。"
                 "The command {0} has the wrong number of arguments ({0} requires {1} arguments): LinuxCNC stops loading here."},
                {FileFindingKind::LoadedTwice, 1,
                 "{0} 已经载入过一次，第二次 loadrt 会失败（insmod for {0} failed）：删去重复的一行。"
                 "{0} is loaded already, and a second loadrt fails (insmod for {0} failed): delete the repeated line."},
                {FileFindingKind::LoadRefused, 2,
                 "{0} 不接受参数“{1}”，模块载入失败（insmod for {0} failed）：LinuxCNC 在此停止载入。"
                 "{0} refuses the argument \"{1}\" and does not load (insmod for {0} failed): LinuxCNC stops loading here."},
                {FileFindingKind::GpioNoSuchLine, 1,
                 "树莓派 5 上没有叫“{0}”的 GPIO 线，hal_gpio 载入失败，而 LinuxCNC 只说 waitpid failed ... rtapi_app（用 libgpiod 2 编译的 hal_gpio，如 Debian 13 上的，会不声不响地载入，只是没有这个输入的引脚，用到它的 net 行才停止载入：Pin 'hal_gpio.{0}-in' does not exist）：请改成 ID_SDA、ID_SCL 或 GPIO2 到 GPIO27 之一，并删去空项。"
                 "The Raspberry Pi 5 has no GPIO line \"{0}\", so hal_gpio does not load, and LinuxCNC says only waitpid failed ... rtapi_app (a hal_gpio built with libgpiod 2, as on Debian 13, loads without a word but makes no pin for this input, and the load stops at the net that names it: Pin 'hal_gpio.{0}-in' does not exist): write one of ID_SDA, ID_SCL, GPIO2 to GPIO27, and leave out empty items."},
                {FileFindingKind::GpioLineTwice, 1,
                 "{0} 在 inputs= 和 outputs= 里出现了两次，hal_gpio 不能两次打开同一条线而载入失败，LinuxCNC 只说 waitpid failed ... rtapi_app（用 libgpiod 2 编译的 hal_gpio，如 Debian 13 上的：一个列表里写两次时说 duplicate variable 'hal_gpio.{0}-…'，既是输入又是输出时 rtapi_app 直接中止：Assertion `request' failed）：每条线只写一次。"
                 "{0} is named twice in inputs= and outputs=, and hal_gpio cannot open one line twice, so it does not load and LinuxCNC says only waitpid failed ... rtapi_app (a hal_gpio built with libgpiod 2, as on Debian 13, says duplicate variable 'hal_gpio.{0}-…' for a line twice in one list, and rtapi_app aborts with Assertion `request' failed for a line that is both an input and an output): name each line once."},
                {FileFindingKind::NotChecked, 1,
                 "这里没有 {0} 的引脚表：从这一行起，找不到的引脚、参数、函数和线程不再报告。"
                 "There is no pin table for {0} here: from this line on, pins, parameters, functions and threads the check cannot find are not reported."},
                {FileFindingKind::NoSuchPin, 1,
                 "引脚 {0} 不存在（Pin '{0}' does not exist）：LinuxCNC 在此停止载入。"
                 "The pin {0} does not exist (Pin '{0}' does not exist): LinuxCNC stops loading here."},
                {FileFindingKind::NoSuchItem, 1,
                 "参数或引脚 {0} 不存在（parameter or pin '{0}' not found）：LinuxCNC 在此停止载入。"
                 "There is no parameter or pin {0} (parameter or pin '{0}' not found): LinuxCNC stops loading here."},
                {FileFindingKind::NoSuchFunction, 1,
                 "函数 {0} 不存在（function '{0}' not found）：LinuxCNC 在此停止载入。"
                 "The function {0} does not exist (function '{0}' not found): LinuxCNC stops loading here."},
                {FileFindingKind::NoSuchThread, 1,
                 "线程 {0} 不存在（thread '{0}' not found）：LinuxCNC 在此停止载入。"
                 "The thread {0} does not exist (thread '{0}' not found): LinuxCNC stops loading here."},
                {FileFindingKind::NoSuchSignal, 1,
                 "信号 {0} 不存在（signal '{0}' not found）：LinuxCNC 在此停止载入。"
                 "The signal {0} does not exist (signal '{0}' not found): LinuxCNC stops loading here."},
                {FileFindingKind::FunctionAddedTwice, 1,
                 "函数 {0} 已经加入过线程，一个函数只能加入一次（may only be added to one thread）：删去重复的 addf。"
                 "The function {0} is in a thread already, and a function may be added once only (may only be added to one thread): delete the repeated addf."},
                {FileFindingKind::PinOnOtherSignal, 2,
                 "引脚 {0} 已经接在信号 {1} 上（was already linked to signal '{1}'）：一个引脚只能接一个信号。"
                 "The pin {0} is on the signal {1} already (was already linked to signal '{1}'): a pin joins one signal only."},
                {FileFindingKind::TypesDiffer, 2,
                 "信号 {0} 的类型与引脚 {1} 不同（of type ... cannot add pin）：一个信号上的引脚类型必须相同。"
                 "The signal {0} and the pin {1} differ in type (of type ... cannot add pin): the pins of a signal must have one type."},
                {FileFindingKind::TwoWriters, 2,
                 "信号 {0} 已经有写入者 {1}，不能再加入输出引脚（it already has OUT pin '{1}'）：一个信号只能有一个来源。"
                 "The signal {0} has the writer {1} already and cannot take another output pin (it already has OUT pin '{1}'): a signal has one writer."},
                {FileFindingKind::SignalNamedAsPin, 1,
                 "信号名 {0} 与一个引脚同名（must not be the same as a pin）：是不是漏写了信号名？"
                 "The signal name {0} is the name of a pin (must not be the same as a pin): is the signal name missing?"},
                {FileFindingKind::BadValue, 2,
                 "值“{0}”不是 {1} 能接受的数（value '{0}' invalid）：LinuxCNC 在此停止载入。"
                 "The value \"{0}\" does not read as {1} (value '{0}' invalid): LinuxCNC stops loading here."},
                {FileFindingKind::OutPinSet, 1,
                 "{0} 是输出引脚，不能用 setp 设置（pin '{0}' is not writable）。"
                 "{0} is an output pin, which setp cannot set (pin '{0}' is not writable)."},
                {FileFindingKind::ConnectedPinSet, 1,
                 "{0} 已经接在信号上，不能再用 setp 设置（pin '{0}' is connected to a signal）：请用 sets 设置信号。"
                 "{0} is on a signal, which setp cannot set (pin '{0}' is connected to a signal): set the signal with sets."},
                {FileFindingKind::ReadOnlyParamSet, 1,
                 "参数 {0} 是只读的（param '{0}' is not writable）。"
                 "The parameter {0} is read-only (param '{0}' is not writable)."},
                {FileFindingKind::SignalHasWriter, 1,
                 "信号 {0} 有写入者，sets 不能设置它（already has writer(s)）。"
                 "The signal {0} has a writer, so sets cannot set it (already has writer(s))."},
                {FileFindingKind::FunctionNeverRuns, 1,
                 "函数 {0} 没有加入任何线程（没有 addf）：LinuxCNC 照常启动，但这个函数从不运行，它的引脚不会变化。"
                 "The function {0} is in no thread (no addf): LinuxCNC starts, but the function never runs and its pins never change."},
                {FileFindingKind::ReadersWithoutWriter, 2,
                 "信号 {0} 没有写入者：GPIO 输出 {1} 一直保持初值，这条线的电平从不变化。若某条 net 行改了信号名，这个网络就断成了两半。"
                 "The signal {0} has no writer: the GPIO output {1} keeps its start value and its line never changes. A net line with a changed signal name splits the net in two."},
                {FileFindingKind::InputGoesNowhere, 2,
                 "信号 {0} 读取 GPIO 输入 {1}，但没有读取者：这个输入在机床上不起作用。"
                 "The signal {0} carries the GPIO input {1} and nothing reads it: the input does nothing on the machine."},
                {FileFindingKind::GpioLineUnused, 1,
                 "hal_gpio 打开了 {0}，但没有 net 用到它的引脚：这条线被占用，却不接任何信号。"
                 "hal_gpio opens {0}, but no net names its pins: the line is taken and does nothing."},
                {FileFindingKind::GpioOutputSkipped, 1,
                 "树莓派 5 上没有叫“{0}”的 GPIO 线：hal_gpio 跳过这个输出（The GPIO line {0} can not be found；用 libgpiod 2 编译的 hal_gpio，如 Debian 13 上的，什么也不说）照常载入，但它的引脚 hal_gpio.{0}-out 不存在，用到它的 net 会失败。"
                 "The Raspberry Pi 5 has no GPIO line \"{0}\": hal_gpio skips this output (The GPIO line {0} can not be found; a hal_gpio built with libgpiod 2, as on Debian 13, says nothing) and loads on, but its pin hal_gpio.{0}-out does not exist, and a net that names it fails."},
                {FileFindingKind::NetWithoutPin, 1,
                 "net {0} 没有写任何引脚（'net' requires at least one pin）：LinuxCNC 在此停止载入。"
                 "net {0} names no pin ('net' requires at least one pin): LinuxCNC stops loading here."},
                {FileFindingKind::MotionWithoutKinematics, 0,
                 "motmod 之前没有载入运动学模块（loadrt [KINS]KINEMATICS）：motmod 载入失败（undefined symbol: kinematics...，waitpid failed ... rtapi_app motmod），LinuxCNC 不启动：把 loadrt [KINS]KINEMATICS 写在 motmod 之前。"
                 "No kinematics module is loaded before motmod (loadrt [KINS]KINEMATICS), so motmod does not load (undefined symbol: kinematics..., waitpid failed ... rtapi_app motmod) and LinuxCNC does not start: put loadrt [KINS]KINEMATICS before motmod."},
                {FileFindingKind::NotFollowed, 1,
                 "这里不跟随 {0} 的效果：从这一行起，找不到的引脚、参数、函数、线程和信号不再报告。"
                 "The check does not follow what {0} does: from this line on, pins, parameters, functions, threads and signals it cannot find are not reported."},
                {FileFindingKind::DelfRefused, 2,
                 "函数 {0} 不在线程 {1} 里，delf 失败（delf failed）：LinuxCNC 在此停止载入。"
                 "The function {0} is not in the thread {1}, so delf fails (delf failed): LinuxCNC stops loading here."},
                {FileFindingKind::AliasTaken, 1,
                 "名字 {0} 已经是一个引脚、参数或别名（duplicate pin/alias name），alias 失败：LinuxCNC 在此停止载入。"
                 "The name {0} is a pin, parameter or alias already (duplicate pin/alias name), so alias fails: LinuxCNC stops loading here."},
                {FileFindingKind::OutOfHalMemory, 2,
                 "{0} 的 {1} 要建的引脚、参数和函数超过 HAL 共享内存（1 MiB）所能容纳的数量，模块载入失败（waitpid failed ... rtapi_app {0}）：请减小数目。"
                 "{0} with {1} makes more pins, parameters and functions than HAL's 1 MiB of shared memory holds, so it does not load (waitpid failed ... rtapi_app {0}): ask for fewer."},
                {FileFindingKind::Said, 1, "{0}"},
            }};
static_assert(isSentenceTable(kFileFindingTexts),
              "one text per file finding kind, in the order of the kinds");

constexpr const Sentence<FileFindingKind>& sentenceOf(FileFindingKind kind) {
    return rowOf(kFileFindingTexts, kind);
}

// The finding's words with its values in their slots.
std::string say(const FileFinding& finding);

} // namespace halconf
