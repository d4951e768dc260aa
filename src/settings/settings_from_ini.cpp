// SPDX-License-Identifier: GPL-2.0-or-later
#include "settings/settings_from_ini.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace halconf {

namespace {

// Rebuilds the machine settings from an INI by laying its texts over the defaults. Values are
// copied unparsed, apart from homing velocities, which are split into size and direction. SCALE
// comes last for each joint because it is compared with what the mechanics taken just before give:
// a match leaves the typed field empty, a match with opposite sign sets reversed, and anything
// else is kept as typed. The comparison allows a relative difference of 1e-9, which absorbs
// rounding.
bool sameNumber(double a, double b) {
    return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

// A velocity as its size and whether it runs towards the maximum.
std::pair<std::string, bool> sizeAndDirection(std::string_view text) {
    // The sign is cut from the text itself, so the digits stay as written: "-20.0" gives "20.0"
    // and false.
    if (text.starts_with('-'))
        return {std::string(text.substr(1)), false};
    if (text.starts_with('+'))
        return {std::string(text.substr(1)), true};
    // Without a sign, zero or unreadable text counts as not towards the maximum.
    return {std::string(text), readSettingsNumber(text).value_or(0) > 0};
}

} // namespace

MachineSettings settingsFromIni(const IniFile& ini, const MachineOfForm& form) {
    MachineSettings settings = defaultSettings(form);
    if (const std::optional<std::string_view> top = ini.value("SPINDLE_0", "MAX_FORWARD_VELOCITY"))
        settings.spindleTopSpeed = std::string(*top);
    for (std::size_t j = 0; j < form.axisFacts.size() && j < kSettingsAxisCount; ++j) {
        AxisSettings& axis = settings.axes[j];
        const AxisOfForm& facts = form.axisFacts[j];
        const std::string joint = "JOINT_" + std::to_string(j);
        const auto take = [&](AxisField field, std::string_view section, std::string_view key) {
            if (const std::optional<std::string_view> value = ini.value(section, key))
                axis[field] = std::string(*value);
        };
        // These must be in place before mechanicsScale is called below; a missing key leaves the
        // default, which then takes part in the comparison.
        for (const auto& [field, key] : kMechanicsIniKeys)
            take(field, joint, key);
        take(AxisField::MaxVelocity, joint, "MAX_VELOCITY");
        take(AxisField::MaxAcceleration, joint, "MAX_ACCELERATION");
        take(AxisField::MinLimit, joint, "MIN_LIMIT");
        take(AxisField::MaxLimit, joint, "MAX_LIMIT");
        take(AxisField::HomeSequence, joint, "HOME_SEQUENCE");
        // For other joints the homing keys are ignored and the defaults stay.
        if (homesOnItsSwitch(facts)) {
            take(AxisField::HomePosition, joint, "HOME");
            take(AxisField::HomeSwitchAt, joint, "HOME_OFFSET");
            if (const std::optional<std::string_view> search = ini.value(joint, "HOME_SEARCH_VEL")) {
                const auto [size, towardsMax] = sizeAndDirection(*search);
                axis[AxisField::SearchVelocity] = size;
                axis.searchTowardsMax = towardsMax;
            }
            // Only the size is kept; the search velocity alone decides the direction.
            if (const std::optional<std::string_view> latch = ini.value(joint, "HOME_LATCH_VEL"))
                axis[AxisField::LatchVelocity] = sizeAndDirection(*latch).first;
        }
        const std::optional<std::string_view> scaleText = ini.value(joint, "SCALE");
        if (!scaleText)
            continue;
        const std::optional<double> scale = readSettingsNumber(*scaleText);
        // mechanicsScale applies this flag, so it must be off for the result to be the positive
        // scale that both comparisons expect.
        axis.reversed = false;
        const std::optional<double> mechanics = mechanicsScale(axis, facts, form.inch);
        if (scale && mechanics && sameNumber(*scale, *mechanics))
            continue;
        // With mechanics that give 1,000, a SCALE of -1000 ends here, while 1234 or unreadable
        // text goes on to the typed field.
        if (scale && mechanics && sameNumber(*scale, -*mechanics)) {
            axis.reversed = true;
            continue;
        }
        axis[AxisField::Scale] = std::string(*scaleText);
    }
    return settings;
}

} // namespace halconf
