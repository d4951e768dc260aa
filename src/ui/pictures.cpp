// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/pictures.h"

#include "machine/axis_table.h"
#include "machine/choice_lists.h"
#include "ui/qt_text.h"
#include "ui/ui_fonts.h"
#include "ui/window_layout.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace halconf {

namespace {

// The legend spells out the step and direction labels of the first two axes (X and Y) only;
// those of the other axes follow the same pattern and would only lengthen the table.
constexpr std::size_t kAxesInLegend = 2;

// All hand-wheel labels share this prefix; the legend sums them up in one line.
constexpr std::string_view kHandWheelPrefix = "MPG-";
constexpr std::string_view kHandWheelLegendLabel = "手轮 MPG";
constexpr std::string_view kHandWheelLegendEnglish = "MPG";

constexpr std::string_view kLegendHeading = "设备功能中英文对照";
constexpr std::string_view kLegendSubheading = "Chinese English bilingual";

// Two text sizes for all pictures, the sizes of the window's own Chinese texts: every further
// size would load the font once more at start.
constexpr int kSmallText = 14;
constexpr int kLargeText = 16;

const QColor kInk{32, 32, 32};
const QColor kRule{160, 160, 160};

QImage blankPicture(QSize size, qreal devicePixelRatio, const QColor& fill) {
    QImage picture(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(fill);
    return picture;
}

// A 40-pin header on a green board: the emblem of the Raspberry Pi 5 header, drawn into `board`.
void paintHeaderBoard(QPainter& painter, const QRectF& board) {
    painter.setPen(QPen(QColor(20, 80, 40), 1.5));
    painter.setBrush(QColor(34, 120, 64));
    painter.drawRoundedRect(board, board.width() * 0.08, board.width() * 0.08);

    // Two rows of twenty pins along the top edge, pin 1 square as on the board's silk screen.
    const qreal pitch = (board.width() - board.width() * 0.12) / 20.0;
    const qreal left = board.left() + board.width() * 0.06 + pitch / 2;
    const qreal top = board.top() + board.height() * 0.12;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 20, 20));
    painter.drawRect(QRectF(left - pitch / 2, top - pitch / 2, pitch * 20, pitch * 2));
    painter.setBrush(QColor(230, 190, 80));
    const qreal pin = pitch * 0.55;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 20; ++column) {
            const QPointF centre(left + column * pitch, top + row * pitch);
            if (row == 0 && column == 0)
                painter.drawRect(QRectF(centre.x() - pin / 2, centre.y() - pin / 2, pin, pin));
            else
                painter.drawEllipse(centre, pin / 2, pin / 2);
        }
    }

    // The processor and the RP1 input/output chip that drives the header's GPIO lines.
    painter.setBrush(QColor(60, 60, 60));
    const qreal chip = board.height() * 0.36;
    painter.drawRect(QRectF(board.left() + board.width() * 0.18,
                            board.bottom() - chip - board.height() * 0.14, chip, chip));
    painter.drawRect(QRectF(board.left() + board.width() * 0.58,
                            board.bottom() - chip * 0.8 - board.height() * 0.14, chip * 0.8, chip * 0.8));
}

void drawCentredText(QPainter& painter, const QRectF& box, const QFont& font, const QColor& colour,
                     std::string_view text) {
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, toQString(text));
}

} // namespace

std::vector<LegendPair> outputLegendPairs() {
    std::vector<LegendPair> pairs;
    for (const FunctionLabel& entry : kOutputFunctionLabels) {
        const std::optional<std::size_t> axis = axisOfFunction(RowGroup::Output, entry.label);
        const bool leftOut = axis && *axis >= kAxesInLegend;
        if (!leftOut)
            pairs.push_back({toQString(entry.label), toQString(entry.english)});
    }
    return pairs;
}

std::vector<LegendPair> inputLegendPairs() {
    std::vector<LegendPair> pairs;
    bool handWheelListed = false;
    for (const FunctionLabel& entry : kInputFunctionLabels) {
        if (!entry.label.starts_with(kHandWheelPrefix)) {
            pairs.push_back({toQString(entry.label), toQString(entry.english)});
        } else if (!handWheelListed) {
            pairs.push_back({toQString(kHandWheelLegendLabel), toQString(kHandWheelLegendEnglish)});
            handWheelListed = true;
        }
    }
    return pairs;
}

QImage drawPinLegend(qreal devicePixelRatio) {
    const QSize size = layout::kPinLegendPicture;
    QImage picture = blankPicture(size, devicePixelRatio, Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    drawCentredText(painter, QRectF(0, 6, size.width(), 24), chineseFont(kLargeText, true), kInk,
                    kLegendHeading);
    drawCentredText(painter, QRectF(0, 30, size.width(), 18), chineseFont(kSmallText), kInk,
                    kLegendSubheading);

    const std::vector<LegendPair> outputs = outputLegendPairs();
    const std::vector<LegendPair> inputs = inputLegendPairs();
    const int rows = static_cast<int>(std::max(outputs.size(), inputs.size()));

    // Four columns: output label, English, input label, English.
    constexpr std::array<int, 5> kColumnEdges{0, 78, 192, 264, 360};
    constexpr int kTableTop = 56;
    const qreal rowHeight = static_cast<qreal>(size.height() - 1 - kTableTop) / rows;

    painter.setPen(QPen(kRule, 1));
    painter.setBrush(Qt::NoBrush);
    for (int row = 0; row <= rows; ++row) {
        const qreal y = kTableTop + row * rowHeight + 0.5;
        painter.drawLine(QPointF(0, y), QPointF(size.width(), y));
    }
    for (int edge : kColumnEdges) {
        const qreal x = std::clamp(edge + 0.5, 0.5, size.width() - 0.5);
        painter.drawLine(QPointF(x, kTableTop), QPointF(x, size.height() - 0.5));
    }
    // The line between outputs and inputs is heavier.
    painter.setPen(QPen(kInk, 2));
    painter.drawLine(QPointF(kColumnEdges[2], kTableTop), QPointF(kColumnEdges[2], size.height()));

    painter.setFont(chineseFont(kSmallText));
    painter.setPen(kInk);
    auto drawPairs = [&](const std::vector<LegendPair>& pairs, int firstColumn) {
        for (std::size_t row = 0; row < pairs.size(); ++row) {
            const qreal top = kTableTop + static_cast<qreal>(row) * rowHeight;
            const QRectF labelBox(kColumnEdges[firstColumn] + 4, top,
                                  kColumnEdges[firstColumn + 1] - kColumnEdges[firstColumn] - 6, rowHeight);
            const QRectF englishBox(kColumnEdges[firstColumn + 1] + 4, top,
                                    kColumnEdges[firstColumn + 2] - kColumnEdges[firstColumn + 1] - 6,
                                    rowHeight);
            painter.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter, pairs[row].label);
            painter.drawText(englishBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                             pairs[row].english);
        }
    };
    drawPairs(outputs, 0);
    drawPairs(inputs, 2);
    return picture;
}

QImage drawPiHeaderLogo(qreal devicePixelRatio) {
    const QSize size = layout::kPiLogoPicture;
    QImage picture = blankPicture(size, devicePixelRatio, Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    paintHeaderBoard(painter, QRectF(4, 3, size.width() - 8, 58));
    drawCentredText(painter, QRectF(0, 62, size.width(), 27), chineseFont(kSmallText, true),
                    QColor(20, 80, 40), "Raspberry Pi 5");
    return picture;
}

QImage drawLinuxCncLogo(qreal devicePixelRatio) {
    const QSize size = layout::kLinuxCncLogoPicture;
    QImage picture = blankPicture(size, devicePixelRatio, Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    // A gear with a cross of machine axes through it: the machine tool that the HAL file drives.
    const QPointF centre(size.width() / 2.0, 31);
    constexpr int kTeeth = 12;
    constexpr qreal kOuter = 27;
    constexpr qreal kRoot = 22;
    QPainterPath gear;
    for (int i = 0; i < kTeeth * 4; ++i) {
        const qreal angle = 2 * std::numbers::pi * i / (kTeeth * 4);
        const qreal radius = (i % 4 == 0 || i % 4 == 1) ? kOuter : kRoot;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0)
            gear.moveTo(point);
        else
            gear.lineTo(point);
    }
    gear.closeSubpath();
    gear.addEllipse(centre, 13, 13);
    painter.setPen(QPen(QColor(20, 40, 90), 1.2));
    painter.setBrush(QColor(50, 90, 170));
    painter.drawPath(gear);

    painter.setPen(QPen(QColor(240, 120, 30), 2.4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre - QPointF(9, 0), centre + QPointF(9, 0));
    painter.drawLine(centre - QPointF(0, 9), centre + QPointF(0, 9));
    painter.setBrush(QColor(240, 120, 30));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(centre, 3, 3);

    drawCentredText(painter, QRectF(0, 60, size.width(), 24), chineseFont(kLargeText, true),
                    QColor(20, 40, 90), "LinuxCNC");
    return picture;
}

std::vector<QImage> drawIconImages() {
    std::vector<QImage> images;
    for (int side : {16, 32, 48, 64, 128}) {
        QImage picture = blankPicture(QSize(side, side), 1, Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        paintHeaderBoard(painter, QRectF(side * 0.05, side * 0.18, side * 0.9, side * 0.64));
        painter.end();
        images.push_back(std::move(picture));
    }
    return images;
}

QIcon iconFromImages(const std::vector<QImage>& images) {
    QIcon icon;
    for (const QImage& image : images)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

WindowPictures drawWindowPictures(qreal devicePixelRatio) {
    return {drawPinLegend(devicePixelRatio), drawPiHeaderLogo(devicePixelRatio),
            drawLinuxCncLogo(devicePixelRatio), drawIconImages()};
}

} // namespace halconf
