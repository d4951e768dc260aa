// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <vector>

namespace halconf {

// One line of the pin legend: a function label as the lists show it and its English name.
struct LegendPair {
    QString label;
    QString english;
};

// The legend's pairs, taken from the label tables the function lists are filled from, so that
// the legend cannot name a label the lists do not offer.
std::vector<LegendPair> outputLegendPairs();
std::vector<LegendPair> inputLegendPairs();

// The pictures of the window, drawn at start at their logical size for a screen with the given
// device pixel ratio, so that they stay sharp at 200 %. They are images, which any thread may
// paint: the window has them drawn beside its own start-up and shows them as pixmaps.
QImage drawPinLegend(qreal devicePixelRatio);
QImage drawPiHeaderLogo(qreal devicePixelRatio);
QImage drawLinuxCncLogo(qreal devicePixelRatio);

// The window's icon, the header emblem without its caption, at the sizes desktops ask for; like
// the pictures, drawn as images on any thread and made an icon on the GUI thread.
std::vector<QImage> drawIconImages();
QIcon iconFromImages(const std::vector<QImage>& images);

struct WindowPictures {
    QImage pinLegend;
    QImage piLogo;
    QImage linuxCncLogo;
    std::vector<QImage> icon;
};
WindowPictures drawWindowPictures(qreal devicePixelRatio);

} // namespace halconf
