// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The reader's work budgets, in one place: each bounds a step whose cost would otherwise grow
// faster than the file, so that reading any accepted file costs time and memory that grow
// linearly with its size. A file that reaches one is read less exactly, never wrongly: the lines
// the form then does not explain are reported.

#include <cstddef>

namespace halconf::reading {

// Items read of one list: more than the largest form can write (18 rows of 255 characters);
// the rest of a longer list is left unread, and the load line is then reported.
inline constexpr std::size_t kMostListItems = 4096;

// Cells of the invert placement solved exactly (three bytes each): the largest form needs under
// 6 Mi; past this the invert boxes stay off and the load line is reported.
inline constexpr std::size_t kMostInvertCells = std::size_t{6} << 20;

// Cells of the joint placement of routed rows and invert boxes (one byte each), tried only when
// the placement above leaves the group too small: a form of short row texts needs a few
// thousand.
inline constexpr std::size_t kMostJointCells = std::size_t{8} << 20;

// Cells of the line alignment solved exactly; a larger stretch between two anchor lines is
// matched greedily (only a hand-made file comes near this).
inline constexpr std::size_t kMostAlignmentCells = std::size_t{1} << 20;

} // namespace halconf::reading
