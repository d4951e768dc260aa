// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QIcon>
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
// device pixel ratio, so that they stay sharp at 200 %.
QPixmap drawPinLegend(qreal devicePixelRatio);
QPixmap drawPiHeaderLogo(qreal devicePixelRatio);
QPixmap drawLinuxCncLogo(qreal devicePixelRatio);

// The window's icon: the header emblem without its caption.
QIcon applicationIcon();

} // namespace halconf
