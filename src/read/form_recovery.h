// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The form's rows from what the file says: each group's list laid out in rows around the routed
// rows, the invert boxes chosen to give invert=, and the axis count from the stepgen line.

#include "machine/machine_config.h"
#include "read/hal_file_facts.h"

namespace halconf::reading {

// The form that the facts describe; the machine name is left to the caller.
MachineConfig recoverForm(const Facts& facts);

} // namespace halconf::reading
