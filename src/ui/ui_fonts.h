// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QFont>

namespace halconf {

// A regular font of a family that has the simplified Chinese glyphs, at a size in pixels. The
// first installed family wins: the Windows fonts for the GB2312 character set, then the CJK
// fonts that Linux distributions ship. With none of them installed the toolkit's own fallback
// picks the glyphs.
QFont chineseFont(int pixelSize, bool bold = false);

} // namespace halconf
