// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The machine's mechanics beside the form: for each axis its motor, drive, gearing and screw (or
// rotary table), speeds, travel and homing, and the spindle's top speed. From them come the INI's
// SCALE, velocities, limits and homing keys. Every value is a text as typed, like the form's; the
// check of the values says for each field what is wrong and what to write.

#include "machine/machine_config.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halconf {

inline constexpr std::size_t kSettingsAxisCount = 6;

// The base period it takes when the form's jitter is
// blank: 25,000 ns is what a worst jitter of 12 us needs (check/base_period.h).
inline constexpr std::uint64_t kBlankJitterBasePeriodNs = 25'000;

// One axis's fields, in the order the settings window shows them.
enum class AxisField {
    MotorSteps,      // full steps per motor revolution
    Microsteps,      // the drive's microsteps per full step
    MotorTeeth,      // teeth of the motor's pulley (1 for a direct drive)
    ScrewTeeth,      // teeth of the screw's pulley (1 for a direct drive)
    Lead,            // mm per screw revolution; threads per inch on an inch machine; degrees per
                     // revolution of the table's input on a rotary axis
    Scale,           // SCALE as typed when the mechanics do not give it; empty: from the mechanics
    MaxVelocity,     // units per second
    MaxAcceleration, // units per second²
    MinLimit,
    MaxLimit,
    HomePosition,   // HOME: where the joint goes once homed
    HomeSwitchAt,   // HOME_OFFSET: the switch's position
    SearchVelocity, // HOME_SEARCH_VEL's size; its sign comes from the direction
    LatchVelocity,  // HOME_LATCH_VEL's size
    HomeSequence,
};
inline constexpr std::size_t kAxisFieldCount = 15;

struct AxisSettings {
    std::array<std::string, kAxisFieldCount> fields;
    bool reversed = false;         // a negative SCALE: the motor turns the other way
    bool searchTowardsMax = false; // the home switch sits at the maximum end

    std::string& operator[](AxisField f) { return fields[static_cast<std::size_t>(f)]; }
    const std::string& operator[](AxisField f) const { return fields[static_cast<std::size_t>(f)]; }
};

// The mechanics behind SCALE, kept in each [JOINT_n] under keys LinuxCNC does not read, so that
// opening the INI again gives them back.
inline constexpr std::array<std::pair<AxisField, std::string_view>, 5> kMechanicsIniKeys{{
    {AxisField::MotorSteps, "HALCONF_MOTOR_STEPS"},
    {AxisField::Microsteps, "HALCONF_MICROSTEPS"},
    {AxisField::MotorTeeth, "HALCONF_MOTOR_TEETH"},
    {AxisField::ScrewTeeth, "HALCONF_SCREW_TEETH"},
    {AxisField::Lead, "HALCONF_LEAD"},
}};

struct MachineSettings {
    std::array<AxisSettings, kSettingsAxisCount> axes;
    std::string spindleTopSpeed; // rpm, read where the form has a spindle PWM output
};

// What the form says of the machine that the settings and the INI follow.
struct AxisOfForm {
    char letter = 'X';
    bool rotary = false;             // A, B, C: degrees
    bool homeSwitch = false;         // an input reaches the joint's home pin
    bool homeSharesLimit = false;    // one input is its home and a limit switch
    bool homeSharedByJoints = false; // one input is the home switch and limits of every joint
    // The file's stepgen timing of this channel, in ns; nothing: stepgen's default.
    std::optional<double> steplenNs;
    std::optional<double> stepspaceNs;
    std::optional<double> dirholdNs;
    std::optional<double> dirsetupNs;
};

enum class JitterState { Read, Blank, NotRead, TooLong };

struct MachineOfForm {
    std::string machineName;
    std::size_t axes = 0; // 0: the axis count is no choice
    bool inch = false;
    JitterState jitter = JitterState::Blank;
    std::uint64_t basePeriodNs = kBlankJitterBasePeriodNs;
    std::vector<AxisOfForm> axisFacts; // one per axis of the count
    bool allHome = false;              // an all-home input
    bool spindlePwm = false;
    bool gpioResetInBaseThread = false;
};

// The form's facts: its HAL text, as Generate writes it, walked as halcmd runs it (the file's
// joints, switches and step timing), and the form's unit, jitter and rows.
MachineOfForm machineOfForm(const MachineConfig& config);

// Whether the joint homes on its switch. A switch that is every joint's home and limits is not
// homed on: LinuxCNC 2.9 ignores the limit inputs only of the joint that homes, so as the switch
// closes the others stop with "joint N on limit switch error" (the launcher run shows it); such a
// joint homes where it stands, and the switch stays its limits.
bool homesOnItsSwitch(const AxisOfForm& axis);

// Whether the axis has the field: the homing fields but the sequence only when it homes on its
// switch.
bool axisFieldInUse(AxisField field, const AxisOfForm& axis);

// Defaults that make a safe small machine: a 200-step motor at 25 microsteps on a 5 mm ball screw
// (1,000 steps per mm), 30 mm/s, 300 mm/s², ±100 mm, the home switch at -5 mm near the minimum; on
// an inch machine 5 threads per inch (25,000 steps per inch), 1.2 in/s, 12 in/s², ±4 in; a rotary
// axis through a 72:1 worm (1,000 steps per degree), 30 °/s, ±100 °. A home switch shared by
// several joints gives each joint its own sequence number, so that they home one after another.
MachineSettings defaultSettings(const MachineOfForm& form);

// A number as the settings read it: ASCII digits with an optional sign and point, blanks around
// it ignored; nothing for anything else.
std::optional<double> readSettingsNumber(std::string_view text);

// SCALE from the mechanics (signed by `reversed`), or nothing while a field of them is not a
// positive number. A typed SCALE is not looked at.
std::optional<double> mechanicsScale(const AxisSettings& axis, const AxisOfForm& form, bool inch);
// The SCALE the INI gets: the typed one when there is one, else the mechanics'.
std::optional<double> scaleOf(const AxisSettings& axis, const AxisOfForm& form, bool inch);

// The step rate of one axis against the top rate of its stepgen timing at the base period.
struct StepRate {
    double needed = 0;          // MAX_VELOCITY × |SCALE|, steps per second
    double top = 0;             // the top rate
    double fittingVelocity = 0; // the highest MAX_VELOCITY that needs at most 95 % of it
    bool fits = true;
};
std::optional<StepRate> stepRateOf(const AxisSettings& axis, const AxisOfForm& axisForm,
                                   const MachineOfForm& form);

// What stops the INI at one field; the catalog words each kind (what to write).
enum class SettingsIssueKind {
    EmptyNumber,          // a field for a number is empty
    EmptyWholeNumber,     // a field for a whole number is empty
    NotANumber,           // {0} the field's text
    NotWhole,             // a fraction where a whole number goes
    Negative,             // below 0 where 0 is fine
    NotPositive,          // 0 or below where only a positive number goes
    AxisCountNotChosen,   // the form's axis count is no choice
    JitterNotRead,        // the form's jitter is no time
    JitterTooLong,        // no BASE_PERIOD below SERVO_PERIOD fits the form's jitter
    MachineNameHasBlank,  // HALFILE would take the first word only
    ScaleZero,            // a typed SCALE of 0
    MaxNotAboveMin,       // {0} the minimum travel
    HomeOutsideTravel,    // {0} the minimum travel, {1} the maximum
    SearchAboveMax,       // {0} the maximum velocity
    LatchAboveSearch,     // {0} the search velocity
    StepRateTooHigh,      // {0} steps per second, {1} BASE_PERIOD, {2} the velocity that fits, {3} the unit
    HomeSequenceGap,      // {0} the number the sequence lacks
    SpindleTopSpeedWrong, // the spindle's top speed is no number above 0
};

// One field that stops the INI: where it is, what is wrong and its values.
struct SettingsIssue {
    std::size_t axis = 0;           // index into the axes; kSettingsAxisCount for the machine's own fields
    std::optional<AxisField> field; // nothing: the spindle's top speed, or the form itself
    bool spindle = false;           // the spindle's top speed
    SettingsIssueKind kind = SettingsIssueKind::EmptyNumber;
    std::vector<std::string> values; // in the order of the kind's slots
};

// Every issue of the axes of the form's count and of the spindle where the form has a PWM
// output, in field order; empty: the INI can be written. The form's own faults that stop the INI
// (an axis count that is no choice, a jitter that cannot be read or is too long, a machine name
// that HALFILE cannot name) come first, with axis kSettingsAxisCount and no field.
std::vector<SettingsIssue> checkSettings(const MachineSettings& settings, const MachineOfForm& form);

// A number as the INI and the window write it: at most six decimals, no trailing zeros, at least
// one digit after the point ("1000.0", "0.04", "-5.0").
std::string settingsNumberText(double value);

} // namespace halconf
