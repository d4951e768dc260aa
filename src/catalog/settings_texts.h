// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "catalog/catalog.h"
#include "settings/machine_settings.h"

#include <array>
#include <string>
#include <string_view>

namespace halconf {

// The settings window's words: each axis field's row caption, Chinese above English.
inline constexpr std::array<Sentence<AxisField>, kAxisFieldCount> kAxisFieldCaptions{{
    {AxisField::MotorSteps, 0, "电机每转步数\nMotor steps per turn"},
    {AxisField::Microsteps, 0, "驱动器细分\nMicrosteps"},
    {AxisField::MotorTeeth, 0, "电机带轮齿数\nMotor pulley teeth"},
    {AxisField::ScrewTeeth, 0, "丝杠带轮齿数\nScrew pulley teeth"},
    {AxisField::Lead, 0, "导程\nLead"},
    {AxisField::Scale, 0, "手填 SCALE（留空按机械计算）\nTyped SCALE (blank: from the mechanics)"},
    {AxisField::MaxVelocity, 0, "最大速度\nMax velocity /s"},
    {AxisField::MaxAcceleration, 0, "最大加速度\nMax acceleration /s²"},
    {AxisField::MinLimit, 0, "最小行程\nTravel minimum (MIN_LIMIT)"},
    {AxisField::MaxLimit, 0, "最大行程\nTravel maximum (MAX_LIMIT)"},
    {AxisField::HomePosition, 0, "回零后位置\nHome position (HOME)"},
    {AxisField::HomeSwitchAt, 0, "原点开关位置\nSwitch position (HOME_OFFSET)"},
    {AxisField::SearchVelocity, 0, "寻找开关速度\nSearch velocity"},
    {AxisField::LatchVelocity, 0, "回退速度\nLatch velocity"},
    {AxisField::HomeSequence, 0, "回零顺序\nHome sequence"},
}};
// A row put in the wrong place would caption one field with another's words, so the order is
// checked while compiling. The count comes from kAxisFieldCount, not from a number typed here. The
// velocity and acceleration captions give only "/s" and "/s²", without a length unit, because one
// row serves inch and millimetre machines alike.
static_assert(isSentenceTable(kAxisFieldCaptions), "one caption per axis field, in the order of the fields");

constexpr const Sentence<AxisField>& sentenceOf(AxisField field) {
    return rowOf(kAxisFieldCaptions, field);
}

// The settings window's other words.
enum class SettingsText {
    WindowCaption,
    ButtonCaption,   // the main window's button that opens it
    // The two units ask for inverse quantities. On an inch machine 5 means five threads per inch,
    // a lead of 1/5 = 0.2 inch per turn; on a millimetre machine 5 means 5 mm per turn. For a
    // rotary axis both texts ask for degrees per turn, with no inversion.
    LeadInch,        // the lead row's caption on an inch machine
    LeadMm,          // and on a millimetre machine
    Reversed,        // the row of direction check boxes
    // The number counts steps per machine unit. A motor of 200 steps with 10 microsteps takes
    // 2,000 steps a turn; with equal pulleys and a 5 mm lead that is 2,000 / 5 = 400 steps per mm.
    ScaleShown,      // the row of SCALE the mechanics give
    StepRate,        // the row of step rates
    TowardsMax,      // the row of "the switch is at the maximum end" check boxes
    SpindleTopSpeed, // the spindle's row
    Close,           // the button
    HasHomeSwitch,   // an axis head's tip
    NoHomeSwitch,    // the same for an axis that homes where it stands
    MachineLine,     // {0} the unit, {1} BASE_PERIOD in ns
    UnitInch,
    UnitMm,
    // The 25000 ns is spelled out in the words and is no placeholder. The JitterNotRead sentence
    // below names the same number, so a change of the default has to reach both texts.
    NoJitter,      // after the machine line when the form has no period jitter
    IniWritten,    // no issue: the INI goes with Export
    // All the issues go in as one value, already joined by line breaks. The row itself has the
    // break before {0}, so the first issue starts on its own line.
    IniNotWritten, // {0} the issues, one a line
    // The 95 % is plain text here and again in the StepRateTooHigh sentence. At BASE_PERIOD =
    // 25000 the top rate is 1,000,000,000 / 25,000 = 40,000 steps/s, of which 95 % is 38,000; with
    // a SCALE of 400 the highest velocity that fits is 38,000 / 400 = 95 units/s.
    StepRateTip,   // the step rate's tip
};

// The number in the middle of a row is how many values its text takes: 2 for MachineLine with {0}
// and {1}, 0 for plain words. Adjacent string literals join with nothing between them, so a blank
// or line break wanted at a joint must stand inside the quotes.
inline constexpr std::array<Sentence<SettingsText>, 19> kSettingsTexts{{
    {SettingsText::WindowCaption, 0, "机床参数 Machine settings"},
    {SettingsText::ButtonCaption, 0, "机床参数\nSettings"},
    {SettingsText::LeadInch, 0,
     "每英寸牙数（旋转轴：每转度数）\nThreads per inch (rotary: degrees per turn)"},
    {SettingsText::LeadMm, 0,
     "导程 毫米/转（旋转轴：每转度数）\nLead, mm per turn (rotary: degrees per turn)"},
    {SettingsText::Reversed, 0, "反向\nReverse direction"},
    {SettingsText::ScaleShown, 0, "SCALE（每单位步数）\nsteps per unit"},
    {SettingsText::StepRate, 0, "步频（步/秒）\nStep rate, steps/s"},
    {SettingsText::TowardsMax, 0, "开关在正端\nSwitch at the maximum end"},
    {SettingsText::SpindleTopSpeed, 0, "主轴最高转速\nSpindle top speed (rpm)"},
    {SettingsText::Close, 0, "关闭 Close"},
    {SettingsText::HasHomeSwitch, 0, "有原点开关 Has a home switch"},
    {SettingsText::NoHomeSwitch, 0, "无原点开关：原地回零 No home switch: homes where it stands"},
    {SettingsText::MachineLine, 2, "单位 Unit: {0}　　BASE_PERIOD = {1} ns"},
    {SettingsText::UnitInch, 0, "英寸 inch"},
    {SettingsText::UnitMm, 0, "毫米 mm"},
    {SettingsText::NoJitter, 0,
     "（表单未填周期抖动，取 25000 ns；请测量延迟后填写 The form has no period jitter: 25,000 ns; "
     "measure the latency and type it in the form）"},
    {SettingsText::IniWritten, 0, "导出时与 HAL 文件一同写出 INI。Export writes the INI with the HAL file."},
    {SettingsText::IniNotWritten, 1,
     "未写出 INI，请先改正红框中的项 No INI is written until the framed fields are mended:\n{0}"},
    {SettingsText::StepRateTip, 0,
     "需要的步频 / BASE_PERIOD 下的最高步频；适合的最高速度（95 %）"
     "Needed step rate / the top rate at BASE_PERIOD; the highest velocity that fits (95 %)"},
}};
static_assert(isSentenceTable(kSettingsTexts),
              "one text per settings window text, in the order of the kinds");

constexpr const Sentence<SettingsText>& sentenceOf(SettingsText text) {
    return rowOf(kSettingsTexts, text);
}

// What stops the INI, one sentence per kind, Chinese then English.
inline constexpr std::array<Sentence<SettingsIssueKind>, 18> kSettingsIssueTexts{{
    {SettingsIssueKind::EmptyNumber, 0, "此项为空：请填写数字。This field is empty: write a number！"},
    {SettingsIssueKind::EmptyWholeNumber, 0,
     "此项为空：请填写整数。This field is empty: write a whole number！"},
    {SettingsIssueKind::NotANumber, 1,
     "“{0}”不是数字：请用半角数字和小数点书写（如 5 或 2.5）。"
     "\"{0}\" is no number: write it in ASCII digits with a decimal point (such as 5 or 2.5)！"},
    {SettingsIssueKind::NotWhole, 0, "请填写整数。Write a whole number！"},
    {SettingsIssueKind::Negative, 0,
     "不能为负数：请填写 0 或更大的数。It cannot be negative: write 0 or more！"},
    {SettingsIssueKind::NotPositive, 0,
     "必须大于 0：请填写一个正数。It must be above 0: write a positive number！"},
    {SettingsIssueKind::AxisCountNotChosen, 0,
     "表单的机床轴数不是 2 到 6：请先在主窗口选择轴数。"
     "The form's axis count is none of 2 to 6: pick the axis count in the main window first！"},
    {SettingsIssueKind::JitterNotRead, 0,
     "表单的周期抖动读不出：请写延迟测试的 Max Jitter（如 12000 或 12us），或留空（BASE_PERIOD = 25000）。"
     "The form's period jitter cannot be read: write the latency test's Max Jitter (such as 12000 "
     "or 12us), or leave it blank (BASE_PERIOD = 25000)！"},
    {SettingsIssueKind::JitterTooLong, 0,
     "表单的周期抖动太大，没有小于 SERVO_PERIOD 的 BASE_PERIOD：请在实时内核上重新测量。"
     "The form's period jitter is too long for any BASE_PERIOD below SERVO_PERIOD: measure it "
     "again on a real-time kernel！"},
    {SettingsIssueKind::MachineNameHasBlank, 0,
     "设备名称含有空格或制表符，LinuxCNC 的 [HAL]HALFILE 只取第一个词，找不到 HAL 文件：请改用不含空格的名称。"
     "The machine name holds a blank, and LinuxCNC's [HAL]HALFILE takes its first word only, "
     "so it would not find the HAL file: choose a name without blanks！"},
    {SettingsIssueKind::ScaleZero, 0,
     "SCALE 不能为 0：请填写每单位的步数，或清空此项按机械参数计算。"
     "SCALE cannot be 0: write the steps per unit, or empty the field to take it from "
     "the mechanics！"},
    {SettingsIssueKind::MaxNotAboveMin, 1,
     "最大行程必须大于最小行程：请写一个大于 {0} 的数。"
     "The maximum travel must be above the minimum: write a number above {0}！"},
    {SettingsIssueKind::HomeOutsideTravel, 2,
     "回零位置必须在行程之内：请写 {0} 到 {1} 之间的数。"
     "The home position must lie within the travel: write a number from {0} to {1}！"},
    {SettingsIssueKind::SearchAboveMax, 1,
     "寻找开关的速度不能超过最大速度：请写不大于 {0} 的数。"
     "The search velocity cannot exceed the maximum velocity: write at most {0}！"},
    {SettingsIssueKind::LatchAboveSearch, 1,
     "回退速度不能超过寻找速度：请写不大于 {0} 的数。"
     "The latch velocity cannot exceed the search velocity: write at most {0}！"},
    {SettingsIssueKind::StepRateTooHigh, 4,
     "需要每秒 {0} 步，超过 BASE_PERIOD = {1} 时最高步频的 95 %：请写不大于 {2} {3}/s 的速度。"
     "It needs {0} steps per second, over 95 % of the top rate at BASE_PERIOD = {1}: write at most {2} {3}/s！"},
    {SettingsIssueKind::HomeSequenceGap, 1,
     "回零顺序缺少 {0}，“全部回零”到那里就结束，这个轴不回零：请从 0 起连续编号。"
     "The home sequence lacks {0}, where home all ends, so this axis is not homed: number the sequence from 0 "
     "without a gap！"},
    {SettingsIssueKind::SpindleTopSpeedWrong, 0,
     "主轴最高转速必须是大于 0 的数字（每分钟转数）：如 1000。"
     "The spindle's top speed must be a number above 0 (rpm): such as 1000！"},
}};
// A changed placeholder means a changed value count in the same row, and also a change wherever
// the issue's values are filled in. The order of the values matters: HomeOutsideTravel takes the
// lower end first, and StepRateTooHigh takes the steps per second, the base period, the velocity
// and its unit.
static_assert(isSentenceTable(kSettingsIssueTexts),
              "one sentence per settings issue, in the order of the kinds");

constexpr const Sentence<SettingsIssueKind>& sentenceOf(SettingsIssueKind kind) {
    return rowOf(kSettingsIssueTexts, kind);
}

// What an issue says: its kind's words with its values.
inline std::string say(const SettingsIssue& issue) {
    // The kind selects the template and the values replace its placeholders by position. A
    // MaxNotAboveMin issue with the value 0 ends in "write a number above 0！". Unlike the views
    // the tables give, the result is a new string that the caller owns, so this function is not
    // constexpr.
    return sayValues(textOf(issue.kind), issue.values);
}

// Evaluated while compiling, so it is ready before any code runs. It has to stand below the table
// that holds its words.
inline constexpr std::string_view kSettingsWindowCaption = textOf(SettingsText::WindowCaption);
inline constexpr std::string_view kSettingsButtonCaption = textOf(SettingsText::ButtonCaption);

} // namespace halconf
