// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "formcheck/finding.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halconf {

// A finding of `kind` on `rows`, with the severity and field that kind has and its values; the
// catalog gives it its words.
Finding makeFinding(FindingKind kind, std::vector<RowRef> rows, std::string_view value0 = {},
                    std::string_view value1 = {}, std::string_view value2 = {});

// The same with a list of values: the INI sections a note names, which the words join.
Finding makeFinding(FindingKind kind, std::vector<RowRef> rows, std::vector<std::string> values);

// "40,000": the digits in groups of three, as the English texts write large numbers.
std::string withThousandsSeparators(std::uint64_t number);

} // namespace halconf
