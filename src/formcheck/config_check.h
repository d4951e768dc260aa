// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "formcheck/finding.h"
#include "formcheck/finding_kinds.h"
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

// The `n`th value (from 1) of a key in a section of an INI, as LinuxCNC finds it, or nothing.
using IniValueOf =
    std::function<std::optional<std::string_view>(std::string_view section, std::string_view key, int n)>;

// The findings of checkConfig without the notes whose request the INI already fulfils:
// HOME_IGNORE_LIMITS on in each joint a note names, halui started with a HALCMD to
// halui.home-all, and for a shared home switch HOME_IS_SHARED on with a HOME_SEQUENCE of its own
// in every joint. For Generate beside the INI that was read with the file last opened.
std::vector<Finding> findingsBesideIni(std::vector<Finding> findings, const MachineConfig& config,
                                       const IniValueOf& valueOf);

// The same beside an INI that the INI check judges too: HOME_IGNORE_LIMITS and halui for all home
// are left to it, which says at the INI's own lines what is missing. For opening a file.
std::vector<Finding> findingsBesideCheckedIni(std::vector<Finding> findings, const MachineConfig& config,
                                              const IniValueOf& valueOf);

} // namespace halconf
