// SPDX-License-Identifier: GPL-2.0-or-later
#include "catalog/catalog.h"

#include "text/text_utils.h"

#include <span>
#include <vector>

namespace halconf {

// Hands the slots' values to fillSlots, which both functions share, as one span of string views,
// whether a caller wrote them in braces or the core gave a list of strings.
std::string sayPattern(std::string_view pattern, std::initializer_list<std::string_view> values) {
    // The span only points at the braced list's array, which lives until the caller's whole
    // expression ends, so the values are not copied.
    return fillSlots(pattern, std::span<const std::string_view>(values.begin(), values.size()));
}

std::string sayValues(std::string_view pattern, std::span<const std::string> values) {
    // The views point into the strings of `values`, which must stay unchanged until fillSlots
    // returns; an empty list gives no views.
    const std::vector<std::string_view> views(values.begin(), values.end());
    return fillSlots(pattern, views);
}

} // namespace halconf
