// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "check/finding.h"
#include "check/finding_text.h"
#include "machine/machine_config.h"

#include <vector>

namespace halconf {

// Reads the form as Generate writes it and lists what LinuxCNC would refuse or ignore, in row
// order (the axis count first, then output rows, then input rows), each case once, and last the
// base period that a typed jitter needs. It never changes the form or the text; a blank axis
// count, which Generate refuses itself, is not a finding here, and a blank jitter says nothing.
std::vector<Finding> checkConfig(const MachineConfig& config);

} // namespace halconf
