// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Which lines of the file Generate writes for the form read from it: the file's units that the
// generated lines hold, and the generated lines that the file lacks.

#include "read/hal_file_facts.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace halconf::reading {

// The lines of a text that Generate wrote, without their CR LF.
std::vector<std::string_view> generatedLines(std::string_view text);

inline constexpr int kNoUnit = 0;

struct Alignment {
    std::vector<bool> matchedUnits;   // by the unit's first line, from 0 for line 1
    std::vector<int> unitOfGenerated; // by generated line: its unit's first line, or kNoUnit
};

// Which units of the file the generated lines hold, in order: a longest common subsequence,
// anchored on lines that stand once in both texts and solved exactly between anchors.
Alignment alignToGenerated(const FileView& view, const std::vector<std::string_view>& generated);

} // namespace halconf::reading
