// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace halconf {

// The text of the output box as the generator builds it: appended to, never edited in place.
class HalBuffer {
public:
    void clear() { m_text.clear(); }
    void append(std::string_view piece) { m_text.append(piece); }
    void reserve(std::size_t bytes) { m_text.reserve(bytes); }

    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

} // namespace halconf
