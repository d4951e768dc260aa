// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Which lines of the file Generate writes for the form read from it, and the foreign lines: the
// file's units that the generated lines do not hold.

#include "read/hal_file_facts.h"
#include "read/hal_reader.h"

#include <string_view>
#include <vector>

namespace halconf::reading {

// The lines of a text that Generate wrote, without their CR LF.
std::vector<std::string_view> generatedLines(std::string_view text);

// Which units of the file the generated lines hold, in order: a longest common subsequence,
// anchored on lines that stand once in both texts and solved exactly between anchors.
std::vector<bool> alignToGenerated(const FileView& view, const std::vector<std::string_view>& generated);

// The units of the file that `matched` leaves out, each with its lines joined by "\n".
std::vector<ForeignLine> foreignLinesOf(const FileView& view, const std::vector<bool>& matched);

} // namespace halconf::reading
