// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/ui_fonts.h"

#include <QStringList>

namespace halconf {

QFont chineseFont(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({
        QStringLiteral("Microsoft YaHei"),
        QStringLiteral("SimSun"),
        QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("WenQuanYi Micro Hei"),
        QStringLiteral("WenQuanYi Zen Hei"),
        QStringLiteral("Source Han Sans SC"),
    });
    // Pixels rather than points, because the pictures' text boxes are fixed in logical pixels: a
    // point size would follow the screen's DPI and could outgrow them.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace halconf
