// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>

namespace halconf {

// Whether row i of the table is the row of kind i, for every row: a text table kept beside its enum
// answers a kind by its index, so a row added out of order cannot give another kind's words.
template <typename Table> constexpr bool rowsFollowTheirKinds(const Table& table) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (static_cast<std::size_t>(table[i].kind) != i)
            return false;
    return true;
}

} // namespace halconf
