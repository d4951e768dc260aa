// SPDX-License-Identifier: GPL-2.0-or-later
#include "machine/choice_lists.h"

namespace halconf {

static_assert(OutputFunction.front().empty(), "the output list opens with an empty entry");

} // namespace halconf
