// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The realtime modules of LinuxCNC as loading each alone showed them, for each release a user runs
// (component_tables/linuxcnc-VERSION.inc, made by tests/linuxcnc/component_table.py from the
// installed LinuxCNC and compared with it by a test): their load arguments, pins, parameters and
// functions, and which are kinematics; what any of the releases makes.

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

// The LinuxCNC versions the tables were read from, joined by ", ".
std::string_view componentTableVersion();

} // namespace halconf
