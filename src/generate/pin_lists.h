// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

namespace halconf {

// The hal_gpio pin lists of the last successful Generate; empty at start, emptied at exit.
extern std::string outputPinList;
extern std::string inputPinList;

} // namespace halconf
