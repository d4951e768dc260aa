// SPDX-License-Identifier: GPL-2.0-or-later
#include "catalog/file_check_texts.h"

namespace halconf {

// Finds the row of the finding's kind and fills its slots from the finding's values by position:
// for BadValue, values[0] goes to {0}, the value refused, and values[1] to {1}, what it should
// read as.
std::string say(const FileFinding& finding) {
    return sayValues(sentenceOf(finding.kind).text, finding.values);
}

} // namespace halconf
