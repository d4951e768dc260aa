// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "check/finding.h"
#include "check/finding_text.h"
#include "machine/machine_config.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace halconf {

// Reads the form as Generate writes it and lists what LinuxCNC would refuse or ignore, in row
// order (the axis count first, then output rows, then input rows), each case once, and last the
// base period that a typed jitter needs. It never changes the form or the text; a blank axis
// count, which Generate refuses itself, is not a finding here, and a blank jitter says nothing.
std::vector<Finding> checkConfig(const MachineConfig& config);

// A key's value in a section of an INI, as LinuxCNC finds it, or nothing.
using IniValueOf =
    std::function<std::optional<std::string_view>(std::string_view section, std::string_view key)>;

// The findings of checkConfig that still hold beside the INI read with an opened file. What the
// INI check judges at the INI's own lines is left to it (HOME_IGNORE_LIMITS, halui for all home),
// and the homing advice of a shared home switch goes when the INI already homes its joints one
// after another with HOME_IS_SHARED: no note asks for what the INI has.
std::vector<Finding> findingsBesideIni(std::vector<Finding> findings, const MachineConfig& config,
                                       const IniValueOf& valueOf);

} // namespace halconf
