// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "formcheck/finding.h"
#include "text/text_utils.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halconf {

// The wording of the findings: what each kind says, Chinese then English, and how the findings
// become the text of one message box. The rules that find them are the check's.

// A finding of `kind` on `rows`, with the severity, field and text that kind has; the values
// stand in the text where it says "{0}", "{1}" and "{2}".
Finding makeFinding(FindingKind kind, std::vector<RowRef> rows, std::string_view value0 = {},
                    std::string_view value1 = {}, std::string_view value2 = {});

// "40,000": the digits in groups of three, as the English texts write large numbers.
std::string withThousandsSeparators(std::uint64_t number);

// One message for the findings: refusals first, then what does nothing, then what to check on
// the wiring, then what the INI needs. Findings of one kind with the same text are one paragraph that names
// all their rows ("输出第 1–18 行 Output rows 1–18: ..."); an empty line stands between paragraphs. Empty
// when there is nothing to say, so that a caller can append sections of its own after it with
// appendMessageSection().
std::string findingsMessage(const std::vector<Finding>& findings);

} // namespace halconf
