// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "formcheck/config_check.h"
#include "machine/machine_config.h"

#include <string_view>
#include <vector>

namespace halconf::test {

// One form per finding of the configuration check, and a clean one. The core test checks what
// the check says of each; the LinuxCNC check loads each form's file and proves that LinuxCNC
// refuses exactly the forms with a refusal, with the words it prints.
struct ExpectedFinding {
    // Throughout the table a kind keeps one severity: SharedGpioLine, for example, is refused
    // wherever it appears, and PinCarriesNoLine is a wiring matter even when the same row also has
    // a refusal.
    FindingKind kind;
    FindingSeverity severity;
    // Empty for a finding about the whole form, such as the axis count or the jitter. Otherwise
    // outputs come before inputs and numbers ascend, even where the text names the functions the
    // other way round: both-limits-with-minimum lists rows 1 and 2 while its text puts the
    // function of row 2 first.
    std::vector<RowRef> rows;
    // Some pieces are English and some Chinese, so a search in the text of one language alone
    // would miss entries. It is a view without a copy, which is sound here because the table fills
    // it from string literals.
    std::string_view textHolds; // a piece of the finding's text that carries its values
};

// An aggregate, so the entries of the table fill its fields by position: name, builder, findings,
// then the optional output text. A new field belongs at the end with a default, or the existing
// entries would shift or stop compiling.
struct CheckForm {
    std::string_view name;
    // A plain function pointer, so a builder must be a lambda without captures; one that captured
    // a local would not convert. Nothing is built until it is called, and each call returns a
    // fresh config that the caller may change.
    MachineConfig (*make)();
    // Empty for a form that must pass without a remark. The entries are not sorted by severity:
    // typed-pin-without-gpio lists its wiring finding before its refusal.
    std::vector<ExpectedFinding> findings;
    // Set in the entries that hold a refused finding and left empty in the others. One text serves
    // the whole form, even with two refusals: bcm-name-of-id-lines has a wrong name in an output
    // and an input, but expects only the message about GPIO1.
    std::string_view linuxcncSays = {}; // for a refused form: what LinuxCNC's output holds
};

namespace forms {

// Builds a form from the rows that matter to a case, placed from the top: the first of `outputs`
// becomes output row 1, the first of `inputs` input row 1. The axis count is text and goes in as
// typed, so that cases can pass " 3" or "7". A row's texts are function, header pin and GPIO, with
// an optional inverted flag last.
inline MachineConfig withRows(std::string axisCount, std::vector<PinRow> outputs,
                              std::vector<PinRow> inputs) {
    // The rows not listed, and fields such as periodJitter, keep the defaults of MachineConfig;
    // the jitter cases set theirs on the returned config.
    MachineConfig config;
    config.axisCount = std::move(axisCount);
    // The loop is bounded by the list and not by the config, so a case must not list more rows
    // than the config has.
    for (std::size_t i = 0; i < outputs.size(); ++i)
        config.outputs[i] = outputs[i];
    for (std::size_t i = 0; i < inputs.size(); ++i)
        config.inputs[i] = inputs[i];
    return config;
}

} // namespace forms

// Rows count from 1, while the config's arrays count from 0: outputRow(2) means config.outputs[1],
// the second row given to withRows.
constexpr RowRef outputRow(int row) {
    return {RowGroup::Output, row};
}
// Inputs have a numbering of their own, so inputRow(1) and outputRow(1) can stand in one finding,
// as in same-gpio-output-and-input.
constexpr RowRef inputRow(int row) {
    return {RowGroup::Input, row};
}

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference and pointers into it. Since the function is inline, all sources that include this
// header share one table. To add a case, append an entry whose findings cover everything the check
// reports for that form, side effects of the chosen rows included.
inline const std::vector<CheckForm>& checkForms() {
    using forms::withRows;
    // One finding of this severity makes the whole form a refused one, whatever milder findings
    // stand beside it; such an entry also needs its linuxcncSays text.
    constexpr auto refused = FindingSeverity::RefusedByLinuxCnc;
    // The row or setting does nothing, yet this alone does not stop LinuxCNC:
    // axis-the-machine-lacks has three of these and no output text.
    constexpr auto noEffect = FindingSeverity::HasNoEffect;
    // Used where the typed header pin and the GPIO do not fit together, and for the two ID lines
    // of a HAT.
    constexpr auto wiring = FindingSeverity::CheckWiring;
    // Used for what the user has to settle in the INI, such as BASE_PERIOD or HOME_IGNORE_LIMITS.
    constexpr auto forIni = FindingSeverity::ForTheIni;
    static const std::vector<CheckForm> table{
        {"clean-typical",
         [] { return withRows("3", {{"X轴脉冲", "11", "GPIO17"}}, {{"X轴原点", "29", "GPIO5"}}); },
         {}},
        {"same-gpio-two-outputs",
         [] { return withRows("3", {{"X轴脉冲", "", "GPIO17"}, {"Y轴脉冲", "", "GPIO17"}}, {}); },
         {{FindingKind::SharedGpioLine,
           refused,
           {outputRow(1), outputRow(2)},
           "GPIO17 is used in more than one row"}},
         "Failed to register output pin collection"},
        {"same-gpio-output-and-input",
         [] { return withRows("3", {{"X轴脉冲", "", "GPIO17"}}, {{"X轴原点", "", "GPIO17"}}); },
         {{FindingKind::SharedGpioLine, refused, {outputRow(1), inputRow(1)}, "GPIO17 用在了多行"}},
         "Failed to register output pin collection"},
        {"no-such-line-gpio28",
         [] { return withRows("3", {}, {{"X轴原点", "", "GPIO28"}}); },
         {{FindingKind::UnknownGpioLine, refused, {inputRow(1)}, "\"GPIO28\" is no GPIO line"}},
         "The GPIO line GPIO28 can not be found"},
        // The Pi 5 has no GPIO0 or GPIO1: its header lines 0 and 1 are ID_SDA and ID_SCL. The
        // input list is looked up first, so LinuxCNC names GPIO1.
        {"bcm-name-of-id-lines",
         [] { return withRows("3", {{"X轴脉冲", "", "GPIO0"}}, {{"X轴原点", "", "GPIO1"}}); },
         {{FindingKind::LineCalledOtherwise,
           refused,
           {outputRow(1)},
           "on the Raspberry Pi 5 this line is called ID_SDA (header pin 27)"},
          {FindingKind::LineCalledOtherwise, refused, {inputRow(1)}, "在树莓派 5 上叫 ID_SCL"}},
         "The GPIO line GPIO1 can not be found"},
        {"hat-eeprom-lines",
         [] { return withRows("3", {{"X轴脉冲", "27", "ID_SDA"}}, {{"X轴原点", "28", "ID_SCL"}}); },
         {{FindingKind::HatEepromLine, wiring, {outputRow(1)}, "ID_SDA is on the bus of a HAT's ID EEPROM"},
          {FindingKind::HatEepromLine, wiring, {inputRow(1)}, "ID_SCL 是 HAT 的 ID EEPROM 总线"}}},
        {"no-such-line-lower-case",
         [] { return withRows("3", {{"X轴脉冲", "", "gpio17"}}, {}); },
         {{FindingKind::UnknownGpioLine, refused, {outputRow(1)}, "“gpio17”不是"}},
         "The GPIO line gpio17 can not be found"},
        {"no-such-line-leading-zero",
         [] { return withRows("3", {{"X轴脉冲", "", "GPIO05"}}, {}); },
         {{FindingKind::UnknownGpioLine, refused, {outputRow(1)}, "\"GPIO05\""}},
         "The GPIO line GPIO05 can not be found"},
        {"no-such-line-leading-blank",
         [] { return withRows("3", {}, {{"X轴原点", "", " GPIO5"}}); },
         {{FindingKind::UnknownGpioLine, refused, {inputRow(1)}, "\" GPIO5\""}},
         "insmod for hal_gpio failed"},
        {"output-function-without-gpio",
         [] { return withRows("3", {{"主轴启动", "", ""}}, {}); },
         {{FindingKind::FunctionWithoutGpio, refused, {outputRow(1)}, "no pin hal_gpio.-out"}},
         "Pin 'hal_gpio.-out' does not exist"},
        {"input-function-without-gpio",
         [] { return withRows("3", {}, {{"对刀信号", "", "\uFF0C"}}); },
         {{FindingKind::FunctionWithoutGpio, refused, {inputRow(1)}, "找不到引脚 hal_gpio.\uFF0C-in"}},
         "Pin 'hal_gpio.\uFF0C-in' does not exist"},
        {"two-lines-in-one-row",
         [] { return withRows("3", {{"X轴脉冲", "", "GPIO17\uFF0CGPIO27"}}, {}); },
         {{FindingKind::SeveralItemsInRoutedRow,
           refused,
           {outputRow(1)},
           "with \"GPIO17\uFF0CGPIO27\" LinuxCNC finds no pin hal_gpio.GPIO17\uFF0CGPIO27-out"}},
         "Pin 'hal_gpio.GPIO17\uFF0CGPIO27-out' does not exist"},
        {"input-function-twice",
         [] {
             // The repeated function sits in rows 1 and 3 with another between them, so comparing
             // neighbours would not find it. The three GPIOs differ, which keeps SharedGpioLine
             // out of the result.
             return withRows(
                 "3", {}, {{"X轴原点", "", "GPIO5"}, {"对刀信号", "", "GPIO6"}, {"X轴原点", "", "GPIO13"}});
         },
         {{FindingKind::InputFunctionRepeated,
           refused,
           {inputRow(1), inputRow(3)},
           "\"X轴原点\" is used in more"}},
         "Signal 'home-x' can not add OUT pin 'hal_gpio.GPIO13-in', it already has OUT pin"},
        {"gpio-without-function",
         [] { return withRows("3", {{"", "11", "GPIO17"}}, {{"X轴原点 ", "", "GPIO5"}}); },
         {{FindingKind::GpioWithoutFunction, noEffect, {outputRow(1)}, "no function from the list"},
          {FindingKind::GpioWithoutFunction, noEffect, {inputRow(1)}, "请选一个功能"}}},
        {"axis-the-machine-lacks",
         [] {
             // With two axes X and Y exist, so output row 1 draws no finding while Z and A do.
             // Each affected row gets a finding of its own, and the hand wheel's axis selection
             // counts as a use of the axis too.
             return withRows("2", {{"X轴脉冲", "", "GPIO2"}, {"Z轴脉冲", "", "GPIO17"}},
                             {{"A轴原点", "", "GPIO5"}, {"MPG-Z轴", "", "GPIO6"}});
         },
         {{FindingKind::AxisNotConfigured, noEffect, {outputRow(2)}, "\"Z轴脉冲\" needs axis Z"},
          {FindingKind::AxisNotConfigured, noEffect, {inputRow(1)}, "“A轴原点”需要 A 轴"},
          {FindingKind::AxisNotConfigured, noEffect, {inputRow(2)}, "\"MPG-Z轴\" needs axis Z"}}},
        {"axis-count-seven",
         [] { return withRows("7", {{"X轴脉冲", "", "GPIO17"}}, {}); },
         {{FindingKind::UnknownAxisCount, noEffect, {}, "\"7\" is none of 2 to 6"}}},
        {"axis-count-with-blank",
         [] { return withRows(" 3", {}, {}); },
         {{FindingKind::UnknownAxisCount, noEffect, {}, "轴数配置“ 3”不是"}}},
        {"all-home",
         [] { return withRows("3", {}, {{"全部回零", "", "GPIO5"}, {"全部回零", "", "GPIO6"}}); },
         {{FindingKind::InputFunctionRepeated, refused, {inputRow(1), inputRow(2)}, "\"全部回零\""},
          {FindingKind::AllHomeNeedsHalui,
           noEffect,
           {inputRow(1), inputRow(2)},
           "HALCMD = net all-home => halui.home-all"}},
         "Signal 'all-home' can not add OUT pin"},
        // The file drives the GPIO; the wiring follows the header pin.
        {"pin-and-gpio-disagree",
         [] { return withRows("3", {{"X轴脉冲", "11", "GPIO4"}}, {}); },
         {{FindingKind::PinNamesOtherLine,
           wiring,
           {outputRow(1)},
           "Header pin 11 is GPIO17, but the GPIO says GPIO4"}}},
        {"typed-pin-without-gpio",
         [] { return withRows("3", {}, {{"X轴原点", "40", ""}}); },
         {{FindingKind::PinWithoutGpio, wiring, {inputRow(1)}, "排针引脚 40 是 GPIO21，但 GPIO 是空的"},
          {FindingKind::FunctionWithoutGpio, refused, {inputRow(1)}, "no pin hal_gpio.-in"}},
         "Pin 'hal_gpio.-in' does not exist"},
        // A typed pin that carries no line: off the header, or power.
        {"typed-pin-off-the-header",
         [] { return withRows("3", {{"X轴脉冲", "99", "GPIO17"}}, {}); },
         {{FindingKind::PinCarriesNoLine, wiring, {outputRow(1)}, "Header pin \"99\" carries no GPIO line"}}},
        {"typed-power-pin",
         [] { return withRows("3", {}, {{"X轴原点", "1", "GPIO5"}, {"", "39", "GPIO6"}}); },
         {{FindingKind::PinCarriesNoLine, wiring, {inputRow(1)}, "排针引脚“1”不是 GPIO 线"},
          {FindingKind::PinCarriesNoLine, wiring, {inputRow(2)}, "\"39\" carries no GPIO line"},
          {FindingKind::GpioWithoutFunction, noEffect, {inputRow(2)}, "no function from the list"}}},
        {"typed-power-pin-without-gpio",
         [] { return withRows("3", {{"主轴启动", "17", ""}}, {}); },
         {{FindingKind::PinCarriesNoLine, wiring, {outputRow(1)}, "\"17\" carries no GPIO line"},
          {FindingKind::FunctionWithoutGpio, refused, {outputRow(1)}, "no pin hal_gpio.-out"}},
         "Pin 'hal_gpio.-out' does not exist"},
        // A pin text on a row that has nothing else, or a blank pin beside a GPIO, says nothing.
        {"pin-text-alone-or-blank",
         [] {
             // Output row 2 holds the same "99" that is reported in typed-pin-off-the-header, but
             // has neither function nor GPIO, so it stays silent. The input's pin is one blank,
             // not an empty text, and must count as not typed.
             return withRows("3", {{"X轴脉冲", "11", "GPIO17"}, {"", "99", ""}}, {{"X轴原点", " ", "GPIO5"}});
         },
         {}},
        // A typed jitter: the base period it needs, after everything else, under the INI's heading.
        {"jitter-note",
         [] {
             // Pin 11 is GPIO17, so the row itself draws no finding and the jitter's stands alone.
             MachineConfig config = withRows("3", {{"X轴脉冲", "11", "GPIO17"}}, {});
             // 12us is 12,000 ns and leads to a base period of 25,000 ns. At one step per period
             // that gives 1,000,000,000 / 25,000 = 40,000 steps per second, the rate in the
             // expected text.
             config.periodJitter = "12us";
             return config;
         },
         {{FindingKind::BasePeriodForJitter,
           forIni,
           {},
           "BASE_PERIOD = 25000 in [EMCMOT]: at most 40,000 steps per second"}}},
        {"jitter-after-the-rows",
         [] {
             // The unknown axis count must not suppress the jitter note, and its finding comes
             // first.
             MachineConfig config = withRows("7", {{"X轴脉冲", "", "GPIO17"}}, {});
             // Blanks before the number and before the unit are accepted here, unlike in " 3" for
             // the axis count or " GPIO5" for a line. The rate is 1,000,000,000 / 45,000 =
             // 22,222.2, shown without its fraction.
             config.periodJitter = " 30000 ns";
             return config;
         },
         {{FindingKind::UnknownAxisCount, noEffect, {}, "\"7\" is none of 2 to 6"},
          {FindingKind::BasePeriodForJitter,
           forIni,
           {},
           "BASE_PERIOD = 45000 in [EMCMOT]: at most 22,222 steps"}}},
        {"jitter-no-time",
         [] {
             MachineConfig config = withRows("3", {{"X轴脉冲", "11", "GPIO17"}}, {});
             // The blank is not what spoils this one, as " 30000 ns" is read; the unit is, while
             // ns, us and ms are understood.
             config.periodJitter = "12 s";
             return config;
         },
         {{FindingKind::JitterNotRead, forIni, {}, "The period jitter \"12 s\" is no time"}}},
        // A time whose base period would not stay below the servo period: the largest jitter instead.
        {"jitter-too-large",
         [] {
             MachineConfig config = withRows("3", {{"X轴脉冲", "11", "GPIO17"}}, {});
             // This is read as a time, 1,000,000 ns, but already equals the servo period. The base
             // period comes out longer than the jitter (25,000 for 12,000), so the largest jitter
             // allowed, 895,454 ns, lies well below 1,000,000.
             config.periodJitter = "1ms";
             return config;
         },
         {{FindingKind::JitterTooLarge,
           forIni,
           {},
           "\"1ms\" is too large for software stepping on this machine: BASE_PERIOD must stay below the 1 ms "
           "SERVO_PERIOD, so the jitter can be at most 895,454 ns"}}},
        {"all-home-once",
         [] { return withRows("3", {}, {{"全部回零", "", "GPIO5"}}); },
         {{FindingKind::AllHomeNeedsHalui, noEffect, {inputRow(1)}, "HALUI = halui"}}},
        // Home and limit switches: two functions on one joint pin, one switch in two rows, the
        // joint's INI key, an axis the machine lacks; the new outputs alone say nothing.
        {"both-limits-with-minimum",
         [] { return withRows("3", {}, {{"X轴限位", "", "GPIO5"}, {"X轴负限位", "", "GPIO6"}}); },
         {{FindingKind::JointPinOnTwoSignals,
           refused,
           {inputRow(1), inputRow(2)},
           "\"X轴负限位\" and \"X轴限位\" both feed joint.0.neg-lim-sw-in"}},
         "Pin 'joint.0.neg-lim-sw-in' was already linked to signal 'min-x'"},
        {"all-limits-with-axis-limit",
         [] { return withRows("3", {}, {{"全部限位", "", "GPIO5"}, {"Y轴正限位", "", "GPIO6"}}); },
         {{FindingKind::JointPinOnTwoSignals,
           refused,
           {inputRow(1), inputRow(2)},
           "“Y轴正限位”和“全部限位”都接到 joint.1.pos-lim-sw-in"}},
         "Pin 'joint.1.pos-lim-sw-in' was already linked to signal 'max-y'"},
        {"home-with-home-and-limits",
         [] { return withRows("3", {}, {{"X轴原点限位", "", "GPIO5"}, {"X轴原点", "", "GPIO6"}}); },
         {{FindingKind::JointPinOnTwoSignals,
           refused,
           {inputRow(1), inputRow(2)},
           "\"X轴原点\" and \"X轴原点限位\" both feed joint.0.home-sw-in"},
          {FindingKind::HomeIgnoreLimits, forIni, {inputRow(1)}, "HOME_IGNORE_LIMITS = YES in [JOINT_0]:"}},
         "Pin 'joint.0.home-sw-in' was already linked to signal 'home-x'"},
        {"all-limits-homes-with-home",
         [] { return withRows("3", {}, {{"Z轴原点", "", "GPIO5"}, {"全部原点限位", "", "GPIO6"}}); },
         {{FindingKind::JointPinOnTwoSignals,
           refused,
           {inputRow(1), inputRow(2)},
           "\"Z轴原点\" and \"全部原点限位\" both feed joint.2.home-sw-in"},
          {FindingKind::HomeIgnoreLimits,
           forIni,
           {inputRow(2)},
           "请在 INI 的 [JOINT_0]、[JOINT_1]、[JOINT_2] 段写 HOME_IGNORE_LIMITS = YES"},
          {FindingKind::SharedHomeSwitch,
           forIni,
           {inputRow(2)},
           "[JOINT_0]、[JOINT_1]、[JOINT_2] 共用一个开关作原点和限位"}},
         "Pin 'joint.2.home-sw-in' was already linked to signal 'home-z'"},
        {"home-and-limits-one-gpio",
         [] { return withRows("3", {}, {{"Y轴原点", "", "GPIO5"}, {"Y轴限位", "", "GPIO5"}}); },
         {{FindingKind::SharedHomeAndLimitsLine,
           refused,
           {inputRow(1), inputRow(2)},
           "both the home and the limits of axis Y, use one row \"Y轴原点限位\" instead"}},
         "Failed to register input pin collection"},
        {"home-and-limits-ini",
         [] { return withRows("3", {{"Z轴脉冲", "", "GPIO17"}}, {{"Z轴原点限位", "", "GPIO5", true}}); },
         {{FindingKind::HomeIgnoreLimits, forIni, {inputRow(1)}, "HOME_IGNORE_LIMITS = YES in [JOINT_2]:"}}},
        {"all-limits-homes-ini",
         [] { return withRows("2", {}, {{"全部原点限位", "", "GPIO5"}}); },
         {{FindingKind::HomeIgnoreLimits, forIni, {inputRow(1)}, "in [JOINT_0], [JOINT_1]: the home switch"},
          {FindingKind::SharedHomeSwitch,
           forIni,
           {inputRow(1)},
           "[JOINT_0], [JOINT_1] share one switch as their home and limits: LinuxCNC ignores the limits only of the joint that is homing"}}},
        {"switch-of-an-axis-the-machine-lacks",
         [] {
             // One row each of a home, a single limit and a combined switch, all on axes beyond
             // the third. The combined one on A draws only the axis finding, not the
             // HOME_IGNORE_LIMITS note that the same function on Z gets in home-and-limits-ini.
             return withRows(
                 "3", {},
                 {{"B轴原点", "", "GPIO5"}, {"C轴负限位", "", "GPIO6"}, {"A轴原点限位", "", "GPIO13"}});
         },
         {{FindingKind::AxisNotConfigured, noEffect, {inputRow(1)}, "\"B轴原点\" needs axis B"},
          {FindingKind::AxisNotConfigured, noEffect, {inputRow(2)}, "“C轴负限位”需要 C 轴"},
          {FindingKind::AxisNotConfigured, noEffect, {inputRow(3)}, "\"A轴原点限位\" needs axis A"}}},
        {"spindle-direction-mist-digital-outputs",
         [] {
             // Digital output 3 stands in rows 5 and 6 on different lines and is accepted: an
             // output function may repeat, an input function may not. The minimum, maximum and
             // home switches of X feed three separate joint pins, so they do not clash as in
             // both-limits-with-minimum.
             return withRows(
                 "3",
                 {{"主轴正转", "", "GPIO17"},
                  {"主轴反转", "", "GPIO27"},
                  {"喷雾冷却", "", "GPIO22"},
                  {"数字输出0", "", "GPIO23"},
                  {"数字输出3", "", "GPIO24"},
                  {"数字输出3", "", "GPIO25"}},
                 {{"X轴负限位", "", "GPIO5"}, {"X轴正限位", "", "GPIO6"}, {"X轴原点", "", "GPIO13"}});
         },
         {}},
    };
    return table;
}

} // namespace halconf::test
