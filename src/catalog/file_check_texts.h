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
    array<Sentence<FileFindingKind>, 74>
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
                {FileFindingKind::IniLoneCarriageReturn, 0,
                 "这一行有一个不在行尾的回车符（CR），LinuxCNC 报告“File contains ambiguous carriage returns”，之后的键全部找不到：请删除这个回车符，或把文件存为 LF 或 CR LF 换行。"
                 "This line holds a carriage return (CR) that ends no line, so LinuxCNC reports \"File contains ambiguous carriage returns\" and finds no key after it: delete that CR, or save the file with LF or CR LF line ends！"},
                {FileFindingKind::IniOverExtendedLine, 0,
                 "这个键用反斜杠续行超过 20 次，LinuxCNC 报告“Too many backslash line extends”，找不到这一节中它之后的键：请把它写成较少的行。"
                 "This key is continued with a backslash more than 20 times, so LinuxCNC reports \"Too many backslash line extends\" and finds no key of the section after it: write it on fewer lines！"},
                {FileFindingKind::IniByteOrderMark, 1,
                 "文件以 UTF-8 字节顺序标记（BOM）开头，LinuxCNC 把它当作第一行的文字，认不出 [{0}] 段的标题，找不到其中的键：请在第一行写一行注释，或不带 BOM 保存文件。"
                 "The file starts with a UTF-8 byte-order mark (BOM), which LinuxCNC reads as text of the first line, so it does not see the header of [{0}] and finds none of its keys: put a comment on the first line, or save the file without a BOM！"},
                {FileFindingKind::IniVersionNot11, 0,
                 "[EMC]VERSION 不是 1.1，LinuxCNC 不启动机器，而是先要用 update_ini 改写这个文件：请在 [EMC] 段写 VERSION = 1.1。"
                 "[EMC]VERSION is not 1.1, so LinuxCNC does not start the machine but first wants update_ini to rewrite this file: write VERSION = 1.1 in the [EMC] section！"},
                {FileFindingKind::IniTaskMissing, 0,
                 "缺少 [TASK]TASK，LinuxCNC 报告“Can't execute TASK program”并退出：请在 [TASK] 段写 TASK = milltask。"
                 "[TASK]TASK is missing, so LinuxCNC reports \"Can't execute TASK program\" and stops: write TASK = milltask in the [TASK] section！"},
                {FileFindingKind::IniKinsKeyMissing, 2,
                 "缺少 {0}，check_config 报告“Missing [KINS]{1}=”，LinuxCNC 不启动：请在 [KINS] 段写上它（见示例 INI）。"
                 "{0} is missing, so check_config reports \"Missing [KINS]{1}=\" and LinuxCNC does not start: write it in the [KINS] section (see the example INI)！"},
                {FileFindingKind::IniAngularUnitsMissing, 0,
                 "缺少 [TRAJ]ANGULAR_UNITS，task 报告“emcTrajSetUnits failed”，LinuxCNC 不启动：请在 [TRAJ] 段写 ANGULAR_UNITS = degree。"
                 "[TRAJ]ANGULAR_UNITS is missing, so task reports \"emcTrajSetUnits failed\" and LinuxCNC does not start: write ANGULAR_UNITS = degree in the [TRAJ] section！"},
                {FileFindingKind::IniJointSectionMissingRead, 1,
                 "缺少 [{0}] 段，HAL 文件读它的 SCALE 等键时 halcmd 报告“Ini variable ... not found”，LinuxCNC 不启动：请为每个轴写一个 [JOINT_n] 段（见示例 INI）。"
                 "The [{0}] section is missing, so halcmd reports \"Ini variable ... not found\" where the HAL file reads its SCALE and other keys, and LinuxCNC does not start: write one [JOINT_n] section for each axis (see the example INI)！"},
                {FileFindingKind::IniJointSectionMissing, 1,
                 "缺少 [{0}] 段，LinuxCNC 给这个关节默认值（每秒 1 个单位）：请为每个轴写一个 [JOINT_n] 段。"
                 "The [{0}] section is missing, so LinuxCNC gives the joint its defaults (1 unit per second): write one [JOINT_n] section for each axis！"},
                {FileFindingKind::IniAxisSectionMissing, 3,
                 "缺少 [{0}] 段，而 trivkins 把关节 {1} 给了 {2} 轴：启动器的配置检查不通过（check_config validation failed），LinuxCNC 不启动：请写上这一段（见示例 INI）。"
                 "The [{0}] section is missing while trivkins gives joint {1} to axis {2}: the launcher's check of the configuration fails (check_config validation failed) and LinuxCNC does not start: write that section (see the example INI)！"},
                {FileFindingKind::IniJointLimitOutsideAxis, 3,
                 "[{0}]{1} 超出了 [{2}]{1}：启动器的配置检查不通过（check_config validation failed），LinuxCNC 不启动：让轴的限位在关节的限位之内。"
                 "[{0}]{1} lies outside [{2}]{1}: the launcher's check of the configuration fails (check_config validation failed) and LinuxCNC does not start: keep the axis's limits within the joint's！"},
                {FileFindingKind::IniReferenceMissing, 4,
                 "HAL 文件第 {0} 行读取 {1}，INI 中没有它，halcmd 报告“Ini variable '{1}' not found”，LinuxCNC 不启动：请在 [{2}] 段写上 {3}。"
                 "Line {0} of the HAL file reads {1}, which the INI lacks, so halcmd reports \"Ini variable '{1}' not found\" and LinuxCNC does not start: write {3} in the [{2}] section！"},
                {FileFindingKind::IniReferenceEmpty, 1,
                 "{0} 没有值，LinuxCNC 当它不存在，halcmd 报告“Ini variable '{0}' not found”：请在等号后写上值。"
                 "{0} has no value, which LinuxCNC takes as no key, so halcmd reports \"Ini variable '{0}' not found\": write the value after the equals sign！"},
                {FileFindingKind::IniReferenceHoldsHash, 1,
                 "{0} 的值里有 #，LinuxCNC 只把行首的 # 当注释，halcmd 会把 #  和后面的文字当作命令的参数而报错（如“setp requires 2 arguments”）：请把注释写在单独的一行。"
                 "The value of {0} holds a #, and LinuxCNC takes # as a comment only at a line's start, so halcmd gets it and the words after it as more arguments and fails (such as \"setp requires 2 arguments\"): put the comment on a line of its own！"},
                {FileFindingKind::IniFullWidthNumber, 2,
                 "{0} 的值“{1}”含有全角数字或符号，halcmd 不把它当作数字，LinuxCNC 不启动：请用半角（ASCII）数字重写。"
                 "The value \"{1}\" of {0} holds full-width digits or signs, which halcmd reads as no number, so LinuxCNC does not start: type it again in ASCII digits！"},
                {FileFindingKind::IniDecimalComma, 2,
                 "{0} 的值“{1}”用逗号作小数点，halcmd 不把它当作数字，LinuxCNC 不启动：请用小数点“.”。"
                 "The value \"{1}\" of {0} has a decimal comma, which halcmd reads as no number, so LinuxCNC does not start: write a decimal point \".\"！"},
                {FileFindingKind::IniNotANumber, 2,
                 "{0} 的值“{1}”不是数字，halcmd 报错，LinuxCNC 不启动：请写一个数字。"
                 "The value \"{1}\" of {0} is no number, so halcmd fails and LinuxCNC does not start: write a number！"},
                {FileFindingKind::IniFewerJoints, 2,
                 "[KINS]JOINTS = {0}，但 HAL 文件有 {1} 个关节，motmod 不创建 joint.{0} 的引脚，halcmd 报告引脚不存在，LinuxCNC 不启动：请写 JOINTS = {1}。"
                 "[KINS]JOINTS = {0}, but the HAL file has {1} joints, so motmod makes no pins of joint {0}, halcmd reports a pin that does not exist and LinuxCNC does not start: write JOINTS = {1}！"},
                {FileFindingKind::IniMoreJoints, 2,
                 "[KINS]JOINTS = {0}，但 HAL 文件只有 {1} 个关节，多出的关节没有步进发生器，永远不动，回零时会等待它：请写 JOINTS = {1}。"
                 "[KINS]JOINTS = {0}, but the HAL file has only {1} joints, so the extra joints have no step generator and never move, and homing waits for them: write JOINTS = {1}！"},
                {FileFindingKind::IniKinematicsLacksAxis, 1,
                 "[KINS]KINEMATICS 的 coordinates= 没有 {0}，HAL 文件的 {0} 轴永远不动：请写 coordinates= 加上所有轴的字母（如 XYZ）。"
                 "coordinates= of [KINS]KINEMATICS lacks {0}, so the HAL file's axis {0} never moves: write coordinates= with every axis letter (such as XYZ)！"},
                {FileFindingKind::IniCoordinatesLackAxis, 1,
                 "[TRAJ]COORDINATES 没有 {0}，LinuxCNC 不接受 {0} 轴的移动：请在 COORDINATES 中写上所有轴的字母。"
                 "[TRAJ]COORDINATES lacks {0}, so LinuxCNC refuses moves of axis {0}: write every axis letter in COORDINATES！"},
                {FileFindingKind::IniBasePeriodOutOfRange, 2,
                 "BASE_PERIOD = {0} 不是正数或大于 SERVO_PERIOD 的三分之二（{1}），motmod 不创建 base-thread（或报告“bad servo period”），HAL 文件的 addf ... base-thread 失败，LinuxCNC 不启动：请写 rpi5-halconf 给出的 BASE_PERIOD（如 25000）。"
                 "BASE_PERIOD = {0} is not positive or more than two thirds of SERVO_PERIOD ({1}), so motmod makes no base-thread (or reports \"bad servo period\"), the HAL file's addf ... base-thread fails and LinuxCNC does not start: write the BASE_PERIOD rpi5-halconf gives (such as 25000)！"},
                {FileFindingKind::IniLinearUnitsMissing, 0,
                 "[TRAJ]LINEAR_UNITS 缺少或不是 mm、inch 之一，task 报告“emcTrajSetUnits failed”，LinuxCNC 不启动：请写 LINEAR_UNITS = mm 或 inch。"
                 "[TRAJ]LINEAR_UNITS is missing or none of mm and inch, so task reports \"emcTrajSetUnits failed\" and LinuxCNC does not start: write LINEAR_UNITS = mm or inch！"},
                {FileFindingKind::IniUnitsDiffer, 3,
                 "[TRAJ]LINEAR_UNITS 是 {0}，表单的单位是 {1}，SCALE、速度和限位按不同的单位计算，机器的移动距离会错：请写 LINEAR_UNITS = {2}。"
                 "[TRAJ]LINEAR_UNITS is {0} but the form's unit is {2}, so SCALE, velocities and limits count in another unit and the machine moves the wrong distances: write LINEAR_UNITS = {2}！"},
                {FileFindingKind::IniHaluiNotStarted, 0,
                 "这条 HALCMD 用到 halui 的引脚，但 [HAL] 段没有 HALUI = halui，halui 不启动，halcmd 报告引脚不存在，LinuxCNC 退出：请在 [HAL] 段写 HALUI = halui。"
                 "This HALCMD uses a pin of halui, but the [HAL] section has no HALUI = halui, so halui does not start, halcmd reports a pin that does not exist and LinuxCNC stops: write HALUI = halui in the [HAL] section！"},
                {FileFindingKind::IniHomeAllWithoutSequence, 0,
                 "[JOINT_0] 没有 HOME_SEQUENCE，halui 不创建 halui.home-all，这条 HALCMD 失败，LinuxCNC 退出：请在每个 [JOINT_n] 段写 HOME_SEQUENCE。"
                 "[JOINT_0] has no HOME_SEQUENCE, so halui makes no halui.home-all, this HALCMD fails and LinuxCNC stops: write HOME_SEQUENCE in every [JOINT_n] section！"},
                {FileFindingKind::IniAllHomeNotJoined, 0,
                 "HAL 文件有“全部回零”输入，但没有 HALCMD 把它接到 halui.home-all，按下它什么也不做：请在 [HAL] 段加入 HALUI = halui 和 HALCMD = net all-home => halui.home-all。"
                 "The HAL file has an all-home input, but no HALCMD joins it to halui.home-all, so pressing it does nothing: add HALUI = halui and HALCMD = net all-home => halui.home-all to the [HAL] section！"},
                {FileFindingKind::IniScaleZero, 1,
                 "[{0}]SCALE 是 0，stepgen 改用每单位 1 步，轴几乎不动：请写每毫米（或每英寸、每度）的步数。"
                 "[{0}]SCALE is 0, so stepgen takes 1 step per unit instead and the axis hardly moves: write the steps per mm (or per inch, per degree)！"},
                {FileFindingKind::IniStepRateOverTop, 5,
                 "关节 {0} 需要每秒 {1} 步，是 BASE_PERIOD = {2} 时最高步频 {3} 的 {4}，stepgen 跟不上，快速移动时出现跟随误差（最大到 FERROR）：请降低 MAX_VELOCITY 或 SCALE，或减小 BASE_PERIOD。"
                 "Joint {0} needs {1} steps per second, {4} of the top rate {3} at BASE_PERIOD = {2}, so stepgen falls behind and fast moves lag up to FERROR: lower MAX_VELOCITY or SCALE, or shorten BASE_PERIOD！"},
                {FileFindingKind::IniStepRateNearTop, 5,
                 "关节 {0} 需要每秒 {1} 步，已达 BASE_PERIOD = {2} 时最高步频 {3} 的 {4}，抖动稍大就会丢步或出现跟随误差：请留出 5 % 以上的余量。"
                 "Joint {0} needs {1} steps per second, {4} of the top rate {3} at BASE_PERIOD = {2}, so a little more jitter makes it lag: leave a margin of 5 % or more！"},
                {FileFindingKind::IniStepgenStartUpRace, 0,
                 "LinuxCNC 的 stepgen 启动时有竞争：伺服线程先于基本线程运行时，脉冲长度按 50 µs 取整，直到重启前最高步频减半（约每 10 次启动 1 次），而这台机床需要的步频超过了一半：在 [HAL] 的 HALFILE 行后加上 HALCMD = start、HALCMD = loadusr -w sleep 0.05，再把 HAL 文件里每个关节的 setp stepgen.N.steplen、stepspace、dirhold、dirsetup 各写成一行 HALCMD（见示例 INI 和 docs/pi5.md）。"
                 "LinuxCNC's stepgen has a start-up race: when the servo thread runs before the base thread, the step length is rounded to 50 us and the top step rate stays halved until a restart (about 1 start in 10), and this machine needs more than half of it: after the HALFILE lines of [HAL] add HALCMD = start, HALCMD = loadusr -w sleep 0.05 and, for every joint, the HAL file's setp stepgen.N.steplen, stepspace, dirhold and dirsetup lines as HALCMD lines (see the example INI and docs/pi5.md)！"},
                {FileFindingKind::IniStepgenAccelBelow, 3,
                 "[{0}]STEPGEN_MAXACCEL 小于 MAX_ACCELERATION（{1} < {2}），stepgen 跟不上运动控制器，会过冲和出现跟随误差：请写比 MAX_ACCELERATION 大约 25 % 的值。"
                 "[{0}]STEPGEN_MAXACCEL is below MAX_ACCELERATION ({1} < {2}), so stepgen cannot follow motion and overshoots with a following error: write about 25 % more than MAX_ACCELERATION！"},
                {FileFindingKind::IniNoHomeSequence, 1,
                 "[{0}] 没有 HOME_SEQUENCE，“全部回零”跳过这个关节：请写 HOME_SEQUENCE = 0（同时回零的关节写同一个数）。"
                 "[{0}] has no HOME_SEQUENCE, so home all leaves this joint out: write HOME_SEQUENCE = 0 (the same number for joints that home together)！"},
                {FileFindingKind::IniSearchWithoutSwitch, 1,
                 "关节 {0} 没有接回零开关，但 HOME_SEARCH_VEL 不是 0，回零时它一直移动寻找开关，直到碰到限位或被停止：请写 HOME_SEARCH_VEL = 0.0 和 HOME_LATCH_VEL = 0.0，在原地回零。"
                 "Joint {0} has no home switch wired, but HOME_SEARCH_VEL is not 0, so homing moves it in search of a switch until a limit or a stop: write HOME_SEARCH_VEL = 0.0 and HOME_LATCH_VEL = 0.0 to home where it stands！"},
                {FileFindingKind::IniSharedLimitNotIgnored, 2,
                 "关节 {0} 的回零开关也是限位开关，但没有 HOME_IGNORE_LIMITS = YES，回零碰到开关时 LinuxCNC 当作超限而停止：请在 [{1}] 段写 HOME_IGNORE_LIMITS = YES。"
                 "The home switch of joint {0} is also its limit switch, but HOME_IGNORE_LIMITS = YES is missing, so LinuxCNC stops on a limit when homing reaches the switch: write HOME_IGNORE_LIMITS = YES in the [{1}] section！"},
                {FileFindingKind::IniSharedHomeSameSequence, 3,
                 "信号 {0} 是 {1} 共用的原点开关，而它们的 HOME_SEQUENCE 相同（{2}），“全部回零”时同时回零：一个关节压下开关，其他关节也在错误的位置停下：请给这些段各写一个不同的 HOME_SEQUENCE（如 0、1、2，逐个回零），并都写 HOME_IS_SHARED = 1。"
                 "The signal {0} is one home switch of {1}, and they have the same HOME_SEQUENCE ({2}), so home all homes them at once: when one joint closes the switch, the others stop at the wrong place too: give each of these sections a HOME_SEQUENCE of its own (such as 0, 1, 2, so that they home one after another) and HOME_IS_SHARED = 1！"},
                {FileFindingKind::IniSharedHomeNotShared, 3,
                 "信号 {0} 是 {1} 共用的原点开关，但 {2} 没有 HOME_IS_SHARED = 1：若先回零的关节停在开关上，下一个关节回零时先退离一个不会松开的开关，直到限位；检查不知道 HOME 是否离开开关：请在每段写 HOME_IS_SHARED = 1，这时回零停下并报告“Cannot home while shared home switch is closed”。"
                 "The signal {0} is one home switch of {1}, but {2} lack HOME_IS_SHARED = 1: where a joint homed before stays on the switch, the next joint backs off a switch that never opens, up to a limit; the check cannot tell whether HOME leaves the switch: write HOME_IS_SHARED = 1 in each, and homing then stops with \"Cannot home while shared home switch is closed\"."},
                // control.c: only the joint that is homing ignores its limits; the others trip on the
                // switch it closes, in any HOME_SEQUENCE and with HOME_IS_SHARED.
                {FileFindingKind::IniSharedHomeAndLimits, 2,
                 "信号 {0} 是这些关节共用的原点开关，也是它们的限位开关，而 {1} 回零时要寻找开关：LinuxCNC 只对正在回零的关节忽略限位，一个关节压下开关时，其余关节报“joint N on limit switch error”而停止：请让这些关节原地回零（HOME_SEARCH_VEL = 0.0，HOME_LATCH_VEL = 0.0），或给每个轴接一个自己的原点开关。"
                 "The signal {0} is one home switch of these joints and their limit switch too, and {1} search for it when homing: LinuxCNC ignores the limits only of the joint that is homing, so when one joint closes the switch the others stop on \"joint N on limit switch error\": home these joints where they stand (HOME_SEARCH_VEL = 0.0, HOME_LATCH_VEL = 0.0), or wire a home switch of its own to each axis！"},
                {FileFindingKind::IniHomeSequenceGap, 3,
                 "HOME_SEQUENCE 缺少 {0}，“全部回零”到那里就结束，关节 {1}（HOME_SEQUENCE = {2}）不回零：请从 0 起连续编号。"
                 "HOME_SEQUENCE lacks {0}, where home all ends, so joint {1} (HOME_SEQUENCE = {2}) is not homed: number the sequence from 0 without a gap！"},
                {FileFindingKind::Said, 1, "{0}"},
            }};
// Checked when compiling, so a row out of place, without words or with a slot its count does not
// cover stops the build. A row left out leaves the last of the 74 without words, which fails too,
// so a new kind needs its row at the same place as in the enum and a larger array size. Chinese
// and English are one text here, so a slot need stand in only one of them: IniUnitsDiffer counts 3
// values, and its {1} stands only in the Chinese. How many values a finding carries at run time is
// not checked here.
static_assert(isSentenceTable(kFileFindingTexts),
              "one text per file finding kind, in the order of the kinds");

// This overload makes FileFindingKind a SaidKind, so textOf and the say template take it as well;
// they find it by the kind's namespace, which means it must stay in halconf beside the enum. The
// reference is to the one inline table, whose words are string literals, so both the row and its
// text may be kept for as long as the program runs.
constexpr const Sentence<FileFindingKind>& sentenceOf(FileFindingKind kind) {
    // The kind's number is the index, with no search and no bounds check: RefusedLine reads the
    // first row, UnknownCommand the second. That holds only because the assertion above ties the
    // rows to the order of the kinds, and only for a kind the enum names; a number cast to the
    // enum from elsewhere could read past the table.
    return rowOf(kFileFindingTexts, kind);
}

// The finding's words with its values in their slots.
std::string say(const FileFinding& finding);

} // namespace halconf
