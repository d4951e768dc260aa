// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "catalog/catalog.h"
#include "settings/machine_settings.h"

#include <array>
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
static_assert(isSentenceTable(kAxisFieldCaptions), "one caption per axis field, in the order of the fields");

constexpr const Sentence<AxisField>& sentenceOf(AxisField field) {
    return rowOf(kAxisFieldCaptions, field);
}

// The settings window's other words.
enum class SettingsText {
    WindowCaption,
    ButtonCaption,   // the main window's button that opens it
    LeadInch,        // the lead row's caption on an inch machine
    LeadMm,          // and on a millimetre machine
    Reversed,        // the row of direction check boxes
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
    NoJitter,      // after the machine line when the form has no period jitter
    IniWritten,    // no issue: the INI goes with Export
    IniNotWritten, // {0} the issues, one a line
    StepRateTip,   // the step rate's tip
};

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

inline constexpr std::string_view kSettingsWindowCaption = textOf(SettingsText::WindowCaption);
inline constexpr std::string_view kSettingsButtonCaption = textOf(SettingsText::ButtonCaption);

} // namespace halconf
