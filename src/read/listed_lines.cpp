// SPDX-License-Identifier: GPL-2.0-or-later
#include "read/hal_reader.h"

#include <algorithm>

namespace halconf {

// Appends lines and rebuilds each from its index; a later add may reallocate the buffer and
// invalidate views already handed out.
void ListedLines::reserve(std::size_t lines, std::size_t textBytes) {
    m_ends.reserve(lines);
    m_texts.reserve(textBytes);
}

void ListedLines::add(int lineNumber, std::string_view text) {
    const std::size_t at = m_ends.size();
    if (m_runs.empty() ||
        m_runs.back().firstLine + static_cast<int>(at - m_runs.back().firstIndex) != lineNumber)
        m_runs.push_back({static_cast<std::uint32_t>(at), lineNumber});
    m_texts.append(text);
    m_ends.push_back(static_cast<std::uint32_t>(m_texts.size()));
}

ForeignLine ListedLines::operator[](std::size_t at) const {
    const auto run = std::upper_bound(m_runs.begin(), m_runs.end(), at,
                                      [](std::size_t index, const Run& r) { return index < r.firstIndex; }) -
                     1;
    const std::size_t start = at == 0 ? 0 : m_ends[at - 1];
    return {run->firstLine + static_cast<int>(at - run->firstIndex),
            std::string_view(m_texts).substr(start, m_ends[at] - start)};
}

} // namespace halconf
