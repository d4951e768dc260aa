// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The realtime modules of the installed LinuxCNC as loading each alone showed them
// (component_table.inc, made by tests/linuxcnc/component_table.py and compared with LinuxCNC by
// a test): their load arguments, pins, parameters and functions, and which are kinematics.

#include "filecheck/component_pins.h"

#include <string>
#include <string_view>
#include <vector>

namespace halconf {

// The component a `loadrt MODULE ARGS...` line makes, for a module of the table: as loaded alone,
// or with count= / num_chan= / names= as the instances of its first (`NAME.0`). `known` is false
// for a module the table does not hold, one that did not load alone, and arguments whose effect
// on the pins the table does not show.
// `itemsLeft`: what HAL's shared memory still holds (kHalItemsBound at first).
ComponentLoad tableComponent(std::string_view module, const std::vector<std::string>& args,
                             std::size_t itemsLeft = kHalItemsBound);

// Whether the table's module defines kinematicsForward.
bool isKinematicsModule(std::string_view module);

// The first name part ("maxkins.") of every kinematics module's pins and parameters: what a
// `loadrt [KINS]KINEMATICS` may make when the INI is not known.
std::vector<std::string> kinematicsPrefixes();

// The LinuxCNC version the table was read from.
std::string_view componentTableVersion();

} // namespace halconf
