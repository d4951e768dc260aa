// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "machine/choice_lists.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace halconf {

// One line of the pin legend: a function label as the lists show it and its English name, or a
// group of labels that differ only in an axis letter or a digit (the minimum limits of X to C:
// "Minimum limit X–C"), with the labels it stands for.
struct LegendPair {
    QString label;
    QString english;
    std::vector<std::string_view> members;
};

// The legend's pairs for a list's labels, in the order of their first label: every label in
// exactly one pair.
std::vector<LegendPair> legendPairs(std::span<const FunctionLabel> labels);
// The pairs of the label tables the function lists are filled from, so that the legend cannot
// name a label the lists do not offer, nor leave one out.
std::vector<LegendPair> outputLegendPairs();
std::vector<LegendPair> inputLegendPairs();

// Where the legend's table stands in its picture: the row of each pair and the picture's size.
// The rows share the legend's box as long as they fit it; a taller table makes a taller picture,
// narrower by a scroll bar's room, which scrolls inside the box.
struct LegendLayout {
    QSize picture;
    std::vector<qreal> rowTops; // one more than rows: the last is the table's bottom edge
    std::array<int, 5> columnEdges;
};
LegendLayout layOutLegend(const std::vector<LegendPair>& outputs, const std::vector<LegendPair>& inputs);

// The pictures of the window, drawn at start at their logical size for a screen with the given
// device pixel ratio, so that they stay sharp at 200 %. They are images, which any thread may
// paint: the window has them drawn beside its own start-up and shows them as pixmaps.
QImage drawPinLegend(qreal devicePixelRatio);
// The legend of any two lists' pairs, laid out by layOutLegend().
QImage drawPinLegend(qreal devicePixelRatio, const std::vector<LegendPair>& outputs,
                     const std::vector<LegendPair>& inputs);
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
