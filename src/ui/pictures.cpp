// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/pictures.h"

#include "catalog/window_texts.h"
#include "machine/axis_table.h"
#include "machine/choice_lists.h"
#include "ui/qt_text.h"
#include "ui/ui_fonts.h"
#include "ui/window_layout.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

namespace halconf {

namespace {

// Where a legend line stands for several labels, its letters or digits read as a range once
// there are this many of them in the order of one of these runs ("X–C", "0–3"); fewer are
// listed ("A/B").
constexpr std::size_t kShortestRange = 3;
constexpr std::string_view kDigitOrder = "0123456789";
// The word joiner after the dash and the slash keeps a range or a list on one line: "X–C", never
// "X–" and "C".
constexpr std::string_view kRangeDash = "–\u2060";
constexpr std::string_view kListSlash = "/\u2060";
// Stands in a label and its English name for the letter or digit that a group's labels differ in.
constexpr char kKeyPlaceholder = '\x01';

// The legend's table: the heading above it, room around each cell's text, and what a scrolling
// picture leaves free beside it for the scroll bar.
constexpr int kTableTop = 56;
constexpr int kCellLeftPadding = 4;
constexpr int kCellRightPadding = 2;
constexpr int kRowPadding = 4;
constexpr int kScrollBarRoom = 18;

constexpr std::string_view kLegendHeading = textOf(WindowText::LegendHeading);
constexpr std::string_view kLegendSubheading = textOf(WindowText::LegendSubheading);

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

namespace {

bool isAsciiLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The one letter or digit of `label` that stands alone (no other ASCII letter or digit beside
// it), or nothing when there is none or more than one.
std::optional<std::size_t> lonePlaceOf(std::string_view label) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < label.size(); ++i) {
        const bool alone = isAsciiLetterOrDigit(label[i]) &&
                           (i == 0 || !isAsciiLetterOrDigit(label[i - 1])) &&
                           (i + 1 == label.size() || !isAsciiLetterOrDigit(label[i + 1]));
        if (!alone)
            continue;
        if (found)
            return std::nullopt;
        found = i;
    }
    return found;
}

// The place of `key` as a word of its own in `english`, when it is there exactly once.
std::optional<std::size_t> wordPlaceOf(std::string_view english, char key) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < english.size(); ++i) {
        const bool word = english[i] == key && (i == 0 || english[i - 1] == ' ') &&
                          (i + 1 == english.size() || english[i + 1] == ' ');
        if (!word)
            continue;
        if (found)
            return std::nullopt;
        found = i;
    }
    return found;
}

// A label and its English name with the letter or digit they share put aside: labels with the
// same pattern are one line of the legend. Empty for a label that names no such letter.
struct LabelPattern {
    std::string pattern;
    char key = 0;
};

LabelPattern patternOf(const FunctionLabel& entry) {
    const std::optional<std::size_t> inLabel = lonePlaceOf(entry.label);
    if (!inLabel)
        return {};
    const char key = entry.label[*inLabel];
    const std::optional<std::size_t> inEnglish = wordPlaceOf(entry.english, key);
    if (!inEnglish)
        return {};
    std::string pattern(entry.label);
    pattern[*inLabel] = kKeyPlaceholder;
    std::string english(entry.english);
    english[*inEnglish] = kKeyPlaceholder;
    return {pattern + '\n' + english, key};
}

// The run of axis letters (X, Y, Z, A, B, C) as the axis table orders them.
std::string axisLetterOrder() {
    std::string order;
    for (const Axis& axis : kAxisTable)
        order += axis.letter;
    return order;
}

// "X–C" for the keys of a whole run, "A/B" otherwise.
std::string keysText(const std::string& keys) {
    for (const std::string& order : {axisLetterOrder(), std::string(kDigitOrder)}) {
        const std::size_t start = order.find(keys.front());
        if (keys.size() >= kShortestRange && start != std::string::npos &&
            order.compare(start, keys.size(), keys) == 0)
            return keys.front() + std::string(kRangeDash) + keys.back();
    }
    std::string text;
    for (const char key : keys) {
        if (!text.empty())
            text += kListSlash;
        text += key;
    }
    return text;
}

QString withKeys(std::string_view pattern, const std::string& keys) {
    std::string text(pattern);
    text.replace(text.find(kKeyPlaceholder), 1, keysText(keys));
    return toQString(text);
}

// The columns of a picture `width` wide (output label, English, input label, English), each as
// wide as its widest text on one line where they all fit; otherwise the label columns keep that
// width and the English columns share the rest by their widths, no narrower than their longest
// word, so that a name wraps between words and never inside one.
std::array<int, 5> columnEdgesFor(const std::vector<LegendPair>& outputs,
                                  const std::vector<LegendPair>& inputs, int width) {
    const QFontMetricsF metrics(chineseFont(kSmallText));
    constexpr int kPadding = kCellLeftPadding + kCellRightPadding;
    std::array<qreal, 4> natural{};
    std::array<qreal, 4> longestWord{};
    for (const auto& [pairs, first] :
         {std::pair{&outputs, std::size_t{0}}, std::pair{&inputs, std::size_t{2}}}) {
        for (const LegendPair& pair : *pairs) {
            for (std::size_t column : {first, first + 1}) {
                const QString& text = column == first ? pair.label : pair.english;
                natural[column] = std::max(natural[column], metrics.horizontalAdvance(text) + kPadding);
                for (const QString& word : text.split(u' '))
                    longestWord[column] =
                        std::max(longestWord[column], metrics.horizontalAdvance(word) + kPadding);
            }
        }
    }
    const qreal total = std::accumulate(natural.begin(), natural.end(), 0.0);
    std::array<qreal, 4> widths = natural;
    if (total <= width) {
        for (qreal& w : widths)
            w *= width / total;
    } else {
        const qreal englishRoom = width - natural[0] - natural[2];
        const qreal englishNatural = natural[1] + natural[3];
        widths[1] = std::max(longestWord[1], englishRoom * natural[1] / englishNatural);
        widths[3] = std::max(longestWord[3], englishRoom * natural[3] / englishNatural);
        // What the English columns took beyond their share comes off the label columns, which wrap.
        const qreal over = widths[0] + widths[1] + widths[2] + widths[3] - width;
        widths[0] -= over * natural[0] / (natural[0] + natural[2]);
        widths[2] -= over * natural[2] / (natural[0] + natural[2]);
    }
    std::array<int, 5> edges{};
    qreal edge = 0;
    for (std::size_t i = 0; i < widths.size(); ++i)
        edges[i + 1] = qFloor(edge += widths[i]);
    edges[4] = width;
    return edges;
}

qreal cellWidth(const std::array<int, 5>& edges, std::size_t column) {
    return edges[column + 1] - edges[column] - kCellLeftPadding - kCellRightPadding;
}

// The height that one side's texts of a row need in their two columns, word-wrapped.
qreal heightNeeded(const LegendPair& pair, const QFontMetricsF& metrics, qreal labelWidth,
                   qreal englishWidth) {
    auto height = [&](const QString& text, qreal width) {
        return metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::AlignLeft | Qt::TextWordWrap, text)
            .height();
    };
    return std::max(height(pair.label, labelWidth), height(pair.english, englishWidth));
}

// The height each row's texts need in a picture `width` wide.
std::vector<qreal> rowNeeds(const std::vector<LegendPair>& outputs, const std::vector<LegendPair>& inputs,
                            int width) {
    const QFontMetricsF metrics(chineseFont(kSmallText));
    const std::array<int, 5> edges = columnEdgesFor(outputs, inputs, width);
    const std::size_t rows = std::max(outputs.size(), inputs.size());
    std::vector<qreal> needs(rows, metrics.height() + kRowPadding);
    for (std::size_t row = 0; row < rows; ++row) {
        for (const auto& [pairs, column] :
             {std::pair{&outputs, std::size_t{0}}, std::pair{&inputs, std::size_t{2}}})
            if (row < pairs->size())
                needs[row] =
                    std::max(needs[row], heightNeeded((*pairs)[row], metrics, cellWidth(edges, column),
                                                      cellWidth(edges, column + 1)) +
                                             kRowPadding);
    }
    return needs;
}

} // namespace

std::vector<LegendPair> legendPairs(std::span<const FunctionLabel> labels) {
    struct Group {
        LabelPattern pattern;
        std::string keys;
        std::vector<std::string_view> members;
        const FunctionLabel* first;
    };
    std::vector<Group> groups;
    for (const FunctionLabel& entry : labels) {
        LabelPattern pattern = patternOf(entry);
        const auto same = std::find_if(groups.begin(), groups.end(), [&](const Group& group) {
            return !pattern.pattern.empty() && group.pattern.pattern == pattern.pattern;
        });
        if (same != groups.end()) {
            same->keys += pattern.key;
            same->members.push_back(entry.label);
            continue;
        }
        std::string keys = pattern.key ? std::string(1, pattern.key) : std::string();
        groups.push_back({std::move(pattern), std::move(keys), {entry.label}, &entry});
    }
    std::vector<LegendPair> pairs;
    for (const Group& group : groups) {
        if (group.members.size() == 1) {
            pairs.push_back({toQString(group.first->label), toQString(group.first->english), group.members});
            continue;
        }
        const std::string_view both = group.pattern.pattern;
        const std::size_t split = both.find('\n');
        pairs.push_back({withKeys(both.substr(0, split), group.keys),
                         withKeys(both.substr(split + 1), group.keys), group.members});
    }
    return pairs;
}

std::vector<LegendPair> outputLegendPairs() {
    return legendPairs(kOutputFunctionLabels);
}

std::vector<LegendPair> inputLegendPairs() {
    return legendPairs(kInputFunctionLabels);
}

LegendLayout layOutLegend(const std::vector<LegendPair>& outputs, const std::vector<LegendPair>& inputs) {
    const QSize box = layout::kPinLegendPicture;
    const qreal room = box.height() - 1 - kTableTop;
    std::vector<qreal> needs = rowNeeds(outputs, inputs, box.width());
    const qreal needed = std::accumulate(needs.begin(), needs.end(), 0.0);
    const qreal rows = static_cast<qreal>(std::max<std::size_t>(needs.size(), 1));
    LegendLayout legend{box, {}, columnEdgesFor(outputs, inputs, box.width())};
    if (needed <= room) {
        // The rows share the box: evenly where each row's texts fit the even share, as a table
        // of single lines does; otherwise each row gets what it needs and a share of the rest.
        const qreal even = room / rows;
        const bool evenFits =
            std::all_of(needs.begin(), needs.end(), [even](qreal need) { return need <= even; });
        const qreal spare = (room - needed) / rows;
        for (qreal& need : needs)
            need = evenFits ? even : need + spare;
    } else {
        // Taller than the box: narrower by the scroll bar's room, and as tall as its rows need.
        const int width = box.width() - kScrollBarRoom;
        needs = rowNeeds(outputs, inputs, width);
        legend.columnEdges = columnEdgesFor(outputs, inputs, width);
        legend.picture =
            QSize(width, kTableTop + qCeil(std::accumulate(needs.begin(), needs.end(), 0.0)) + 1);
    }
    qreal top = kTableTop;
    legend.rowTops.push_back(top);
    for (const qreal need : needs)
        legend.rowTops.push_back(top += need);
    return legend;
}

QImage drawPinLegend(qreal devicePixelRatio) {
    return drawPinLegend(devicePixelRatio, outputLegendPairs(), inputLegendPairs());
}

QImage drawPinLegend(qreal devicePixelRatio, const std::vector<LegendPair>& outputs,
                     const std::vector<LegendPair>& inputs) {
    const LegendLayout legend = layOutLegend(outputs, inputs);
    const QSize size = legend.picture;
    QImage picture = blankPicture(size, devicePixelRatio, Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    drawCentredText(painter, QRectF(0, 6, size.width(), 24), chineseFont(kLargeText, true), kInk,
                    kLegendHeading);
    drawCentredText(painter, QRectF(0, 30, size.width(), 18), chineseFont(kSmallText), kInk,
                    kLegendSubheading);

    const std::array<int, 5>& edges = legend.columnEdges;
    const qreal bottom = legend.rowTops.back();
    painter.setPen(QPen(kRule, 1));
    painter.setBrush(Qt::NoBrush);
    for (const qreal top : legend.rowTops)
        painter.drawLine(QPointF(0, top + 0.5), QPointF(size.width(), top + 0.5));
    for (int edge : edges) {
        const qreal x = std::clamp(edge + 0.5, 0.5, size.width() - 0.5);
        painter.drawLine(QPointF(x, kTableTop), QPointF(x, bottom + 0.5));
    }
    // The line between outputs and inputs is heavier.
    painter.setPen(QPen(kInk, 2));
    painter.drawLine(QPointF(edges[2], kTableTop), QPointF(edges[2], bottom + 0.5));

    painter.setFont(chineseFont(kSmallText));
    painter.setPen(kInk);
    auto drawPairs = [&](const std::vector<LegendPair>& pairs, std::size_t firstColumn) {
        for (std::size_t row = 0; row < pairs.size(); ++row) {
            const qreal top = legend.rowTops[row];
            const qreal height = legend.rowTops[row + 1] - top;
            for (std::size_t column : {firstColumn, firstColumn + 1}) {
                const QRectF cell(edges[column] + kCellLeftPadding, top, cellWidth(edges, column), height);
                painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                                 column == firstColumn ? pairs[row].label : pairs[row].english);
            }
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
