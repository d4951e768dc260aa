// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/choice_lists.h"

namespace halconf {

// Compile-time checks only: the build stops when a list's length changes or the output list loses
// its empty first entry.
static_assert(kOutputFunctionLabels.size() == 25, "one label per output function");
static_assert(kInputFunctionLabels.size() == 45, "one label per input function");
static_assert(OutputFunction.front().empty(), "the output list opens with an empty entry");
static_assert(HeaderPinChoice.size() == 28, "one entry per GPIO pin of the 40-pin header");

} // namespace halconf
