// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "catalog/catalog.h"
#include "formcheck/finding.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace halconf {

// The words of the form check's findings, Chinese then English, and how the findings become the
// text of one message box. A note on INI sections says {0} for the sections joined in Chinese and
// {1} for them joined in English; the note on a header pin that carries no line says {1} and {2}
// for the header's power and ground pins in Chinese and in English.
inline constexpr std::array<Sentence<FindingKind>, 21> kFindingTexts{{
    {FindingKind::SharedGpioLine, 1,
     "{0} 用在了多行，LinuxCNC 不能两次打开同一条 GPIO 线（用 libgpiod 2 编译的 hal_gpio，如 Debian 13 上的，在一条线既是输入又是输出时让 rtapi_app 直接中止：Assertion `request' failed）：请换一个 GPIO。"
     "{0} is used in more than one row, and LinuxCNC cannot open one GPIO line twice (a hal_gpio built with libgpiod 2, as on Debian 13, makes rtapi_app abort with Assertion `request' failed when the line is both an input and an output): pick another GPIO！"},
    {FindingKind::UnknownGpioLine, 1,
     "“{0}”不是树莓派 5 的 GPIO 线名（ID_SDA、ID_SCL、GPIO2 到 GPIO27，大小写、空格和前导零都必须一致；用 libgpiod 2 编译的 hal_gpio，如 Debian 13 上的，对这样的名字什么也不说，只是不做它的引脚，用到它的 net 行才停止载入：Pin ... does not exist）：请选一个排针引脚，或改正名字。"
     "\"{0}\" is no GPIO line of the Raspberry Pi 5 (ID_SDA, ID_SCL, GPIO2 to GPIO27, written exactly so: letter case, blanks and leading zeros count; a hal_gpio built with libgpiod 2, as on Debian 13, says nothing of such a name but makes no pin for it, and the load stops at the net that names it: Pin ... does not exist): pick a header pin or correct the name！"},
    {FindingKind::FunctionWithoutGpio, 1,
     "这一行有功能但没有 GPIO，LinuxCNC 找不到引脚 {0}：请选一个排针引脚，或清除功能。"
     "The row has a function but no GPIO, so LinuxCNC finds no pin {0}: pick a header pin or clear the function！"},
    {FindingKind::GpioWithoutFunction, 0,
     "这一行有 GPIO 但没有列表中的功能，这条线打开后不接任何信号：请选一个功能，或清除 GPIO。"
     "The row has a GPIO but no function from the list, so its line is opened and joined to nothing: pick a function or clear the GPIO！"},
    {FindingKind::SeveralItemsInRoutedRow, 2,
     "一行只能接一条 GPIO 线，“{0}”会让 LinuxCNC 找不到引脚 {1}：每行只填一个 GPIO。"
     "One row drives one GPIO line: with \"{0}\" LinuxCNC finds no pin {1}: put one GPIO in each row！"},
    {FindingKind::InputFunctionRepeated, 1,
     "输入功能“{0}”用在了多行，一个 HAL 信号只能有一个来源：每个输入功能只用一行。"
     "The input function \"{0}\" is used in more than one row, and a HAL signal can have only one writer: use each input function in one row only！"},
    {FindingKind::AxisNotConfigured, 2,
     "功能“{0}”需要 {1} 轴，轴数配置里没有这个轴：请增加轴数，或换一个功能。"
     "The function \"{0}\" needs axis {1}, which the axis configuration does not have: raise the axis count or pick another function！"},
    {FindingKind::UnknownAxisCount, 1,
     "轴数配置“{0}”不是 2 到 6 之一，没有关节接上步进发生器，哪个轴都不会动：请从列表中选择轴数。"
     "The axis configuration \"{0}\" is none of 2 to 6, so no joint is wired to a step generator and no axis moves: pick the axis count from the list！"},
    {FindingKind::AllHomeNeedsHalui, 0,
     "“全部回零”只有 halui 能执行：请在 INI 的 [HAL] 段加入 HALUI = halui 和 HALCMD = net all-home => halui.home-all。"
     "All home works only through halui: add HALUI = halui and HALCMD = net all-home => halui.home-all to the INI's [HAL] section！"},
    {FindingKind::LineCalledOtherwise, 3,
     "树莓派 5 没有叫“{0}”的线，这条线在树莓派 5 上叫 {1}（排针引脚 {2}），而用 libgpiod 2 编译的 hal_gpio（如 Debian 13 上的）对“{0}”什么也不说，只是不做它的引脚：请选排针引脚 {2}，或把名字改成 {1}。"
     "The Raspberry Pi 5 has no line \"{0}\": on the Raspberry Pi 5 this line is called {1} (header pin {2}), and a hal_gpio built with libgpiod 2 (as on Debian 13) says nothing of \"{0}\" but makes no pin for it: pick header pin {2} or write {1}！"},
    {FindingKind::HatEepromLine, 1,
     "{0} 是 HAT 的 ID EEPROM 总线（ID_SDA、ID_SCL），树莓派开机时会读取它：只在没有这种 HAT 时使用这条线。"
     "{0} is on the bus of a HAT's ID EEPROM (ID_SDA, ID_SCL), which the Pi reads at boot: use this line only without such a HAT！"},
    {FindingKind::PinNamesOtherLine, 3,
     "排针引脚 {0} 是 {1}，但 GPIO 填的是 {2}，文件会驱动 {2}：请重新选择排针引脚，或改正 GPIO。"
     "Header pin {0} is {1}, but the GPIO says {2}, which the file drives: pick the header pin again or correct the GPIO！"},
    {FindingKind::PinWithoutGpio, 2,
     "排针引脚 {0} 是 {1}，但 GPIO 是空的，输入的引脚号不会填写 GPIO：请从列表中选择排针引脚。"
     "Header pin {0} is {1}, but the GPIO is empty: a typed pin number fills in nothing, so pick the pin from the list！"},
    {FindingKind::PinCarriesNoLine, 3,
     "排针引脚“{0}”不是 GPIO 线：40 针排针上，{1}，1 到 40 中其余的引脚才接 GPIO 线：请从列表中选择排针引脚。"
     "Header pin \"{0}\" carries no GPIO line: on the 40-pin header, {2}, and the other pins from 1 to 40 carry the GPIO lines: pick the header pin from the list！"},
    {FindingKind::BasePeriodForJitter, 2,
     "请在 INI 的 [EMCMOT] 段写 BASE_PERIOD = {0}：每秒最多 {1} 步。"
     "BASE_PERIOD = {0} in [EMCMOT]: at most {1} steps per second！"},
    {FindingKind::JitterNotRead, 1,
     "周期抖动“{0}”不是一个时间：请填写 latency-test 测得的最大抖动（Max Jitter），单位纳秒（如 12000 或 12000ns）、微秒（如 12us 或 12µs）或毫秒（如 0.012ms）。"
     "The period jitter \"{0}\" is no time: type the latency test's Max Jitter in nanoseconds (such as 12000 or 12000ns), microseconds (such as 12us or 12µs) or milliseconds (such as 0.012ms)！"},
    {FindingKind::JitterTooLarge, 2,
     "周期抖动“{0}”太大，这台机器不能用软件产生步进脉冲：BASE_PERIOD 必须小于 1 毫秒的 SERVO_PERIOD，抖动最多只能是 {1} 纳秒：请在实时内核上重新测量，或改用硬件产生步进脉冲。"
     "The period jitter \"{0}\" is too large for software stepping on this machine: BASE_PERIOD must stay below the 1 ms SERVO_PERIOD, so the jitter can be at most {1} ns: measure again on a real-time kernel, or make the step pulses in hardware！"},
    {FindingKind::JointPinOnTwoSignals, 3,
     "“{0}”和“{1}”都接到 {2}，LinuxCNC 不能把一个引脚接到两个信号上：每个关节的开关引脚只用一个功能。"
     "\"{0}\" and \"{1}\" both feed {2}, and LinuxCNC cannot join one pin to two signals: feed each switch pin of a joint from one function only！"},
    {FindingKind::SharedHomeAndLimitsLine, 3,
     "{0} 用在了多行，LinuxCNC 不能两次打开同一条 GPIO 线：一个开关同时是 {1} 轴的原点和两端限位时，请只用一行“{2}”。"
     "{0} is used in more than one row, and LinuxCNC cannot open one GPIO line twice: for one switch that is both the home and the limits of axis {1}, use one row \"{2}\" instead！"},
    {FindingKind::HomeIgnoreLimits, 2,
     "请在 INI 的 {0} 段写 HOME_IGNORE_LIMITS = YES：原点开关也是限位开关，回零时不能把它当作限位。"
     "HOME_IGNORE_LIMITS = YES in {1}: the home switch is also a limit switch, so homing must not take it for a limit！"},
    // control.c: only the joint that is homing ignores its limits; the others trip on the
    // switch it closes, whatever their HOME_SEQUENCE and HOME_IS_SHARED.
    {FindingKind::SharedHomeSwitch, 2,
     "{0} 共用一个开关作原点和限位：LinuxCNC 只对正在回零的关节忽略限位，一个关节回零压下开关时，其余关节报“joint N on limit switch error”而停止（HOME_IS_SHARED 和 HOME_SEQUENCE 都无济于事）：请在 INI 中让这些关节原地回零（HOME_SEARCH_VEL = 0.0，HOME_LATCH_VEL = 0.0），或给每个轴接一个自己的原点开关。"
     "{1} share one switch as their home and limits: LinuxCNC ignores the limits only of the joint that is homing, so when one joint homes onto the switch the others stop on \"joint N on limit switch error\" (neither HOME_IS_SHARED nor HOME_SEQUENCE helps): home these joints where they stand in the INI (HOME_SEARCH_VEL = 0.0, HOME_LATCH_VEL = 0.0), or wire a home switch of its own to each axis！"},
}};
static_assert(isSentenceTable(kFindingTexts), "one text per finding kind, in the order of the kinds");

constexpr const Sentence<FindingKind>& sentenceOf(FindingKind kind) {
    return rowOf(kFindingTexts, kind);
}

// What a finding says: its kind's words with its values.
std::string say(const Finding& finding);

// One message for the findings: refusals first, then what does nothing, then what to check on
// the wiring, then what the INI needs. Findings of one kind with the same values are one paragraph that
// names all their rows ("输出第 1–18 行 Output rows 1–18: ..."); an empty line stands between paragraphs.
// Empty when there is nothing to say, so that a caller can append sections of its own after it with
// appendMessageSection().
std::string findingsMessage(const std::vector<Finding>& findings);

} // namespace halconf
