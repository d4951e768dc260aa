// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The form's rows from what the file says: each group's list laid out in rows around the routed
// rows, the invert boxes chosen to give invert=, and the axis count from the stepgen line.

#include "machine/machine_config.h"
#include "read/hal_file_facts.h"

#include <cstddef>
#include <vector>

namespace halconf::reading {

// The window's row fields hold at most this many characters (UTF-16 code units, as Qt counts).
inline constexpr std::size_t kRowTextLimit = 255;

struct RecoveredForm {
    MachineConfig config;
    // Lines (from 1) that gave a row a text the form cannot write back: longer than
    // kRowTextLimit (the row keeps the items that fit, or the first characters of one long
    // item), or holding a load-line list's start (the row keeps the text before it).
    std::vector<int> linesTooLongForRow;
};

// The form that the facts describe; the machine name is left to the caller.
RecoveredForm recoverForm(const Facts& facts);

} // namespace halconf::reading
