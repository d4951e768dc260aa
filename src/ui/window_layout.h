// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "machine/machine_config.h"

#include <QRect>
#include <QSize>

#include <array>
#include <span>

// Where every control of the main window stands, in logical pixels. The window's frame is fixed,
// so these places are the only layout there is: nothing is laid out by a layout manager, and the
// platform's scaling (100 %, 200 %) multiplies all of them alike.
namespace halconf::layout {

// The client area. With a normal title bar and border it makes an outer size of about 1531 x 712.
inline constexpr QSize kClientSize{1515, 673};

// Light grey behind the groups, labels and pictures.
inline constexpr int kBackgroundGrey = 192;

// Controls placed directly in the client area.
struct TopLevelPlaces {
    QRect basicGroup;
    QRect pinLegend;
    QRect piLogo;
    QRect docsLink;
    QRect linuxCncLogo;
    QRect outputGroup;
    QRect inputGroup;
    QRect generateButton;
    QRect halText;
    QRect exportButton;
    QRect yearLabel;
};

inline constexpr TopLevelPlaces kTopLevel{
    .basicGroup = {8, 8, 376, 112},
    .pinLegend = {8, 128, 368, 432},
    .piLogo = {16, 576, 104, 96},
    .docsLink = {144, 592, 96, 48},
    .linuxCncLogo = {264, 576, 112, 88},
    .outputGroup = {392, 16, 272, 640},
    .inputGroup = {688, 16, 272, 600},
    .generateButton = {728, 624, 192, 40},
    .halText = {984, 8, 528, 608},
    .exportButton = {1104, 624, 280, 40},
    .yearLabel = {1448, 624, 64, 32},
};

// The machine settings' button, in the free space below the output box and left of Export.
inline constexpr QRect kSettingsButton{984, 624, 112, 40};
namespace detail {
constexpr bool apart(const QRect& a, const QRect& b) {
    return a.right() < b.left() || b.right() < a.left() || a.bottom() < b.top() || b.bottom() < a.top();
}
} // namespace detail
static_assert(detail::apart(kSettingsButton, kTopLevel.halText) &&
              detail::apart(kSettingsButton, kTopLevel.exportButton) &&
              detail::apart(kSettingsButton, kTopLevel.inputGroup) &&
              detail::apart(kSettingsButton, kTopLevel.generateButton) &&
              kSettingsButton.right() < kClientSize.width() &&
              kSettingsButton.bottom() < kClientSize.height());

// The pictures are drawn at their own size inside boxes a few pixels larger.
inline constexpr QSize kPinLegendPicture{360, 429};
inline constexpr QSize kPiLogoPicture{100, 90};
inline constexpr QSize kLinuxCncLogoPicture{110, 85};

// The basic-information group, relative to the group's top-left corner.
struct BasicGroupPlaces {
    QRect machineNameLabel;
    QRect machineNameEnglishLabel;
    QRect machineName;
    QRect axisCountLabel;
    QRect axisCountEnglishLabel;
    QRect axisCount;
    QRect unitLabel;
    QRect unit;
    QRect periodJitterLabel;
    QRect periodJitter;
};

inline constexpr BasicGroupPlaces kBasicGroup{
    .machineNameLabel = {24, 16, 56, 24},
    .machineNameEnglishLabel = {8, 40, 80, 16},
    .machineName = {88, 24, 80, 24},
    .axisCountLabel = {192, 8, 56, 32},
    .axisCountEnglishLabel = {168, 32, 104, 32},
    .axisCount = {280, 24, 80, 20},
    .unitLabel = {16, 80, 64, 24},
    .unit = {88, 80, 80, 20},
    .periodJitterLabel = {216, 80, 56, 24},
    .periodJitter = {280, 80, 80, 20},
};

// One column of a pin row: where it starts in the group and how big each row's control is.
struct RowColumn {
    int left;
    int width;
    int height;
};

// The four controls of a pin row share the row's top and stand side by side in this order.
struct RowColumns {
    RowColumn function;
    RowColumn headerPin;
    RowColumn gpio;
    RowColumn invert;
};

inline constexpr RowColumns kOutputColumns{
    .function = {8, 72, 20},
    .headerPin = {96, 56, 20},
    .gpio = {168, 64, 20},
    .invert = {240, 48, 24},
};
// The first output row's check box is wider than the others.
inline constexpr int kFirstOutputInvertWidth = 80;

inline constexpr RowColumns kInputColumns{
    .function = {8, 72, 20},
    .headerPin = {96, 56, 20},
    .gpio = {160, 72, 20},
    .invert = {240, 48, 24},
};

// Row tops relative to the group; the spacing is deliberately uneven.
inline constexpr std::array<int, kOutputRowCount> kOutputRowTops{
    24, 56, 88, 120, 152, 184, 216, 256, 288, 328, 368, 408, 440, 472, 504, 544, 576, 608,
};
inline constexpr std::array<int, kInputRowCount> kInputRowTops{
    24, 64, 96, 128, 160, 200, 240, 280, 320, 352, 384, 424, 464, 504, 536, 568,
};

// Everything about one group of pin rows that the window needs to build it.
struct RowGroupPlaces {
    QRect group;
    RowColumns columns;
    std::span<const int> rowTops;
    int firstRowInvertWidth;
};

inline constexpr RowGroupPlaces kOutputRows{
    kTopLevel.outputGroup,
    kOutputColumns,
    kOutputRowTops,
    kFirstOutputInvertWidth,
};
inline constexpr RowGroupPlaces kInputRows{
    kTopLevel.inputGroup,
    kInputColumns,
    kInputRowTops,
    kInputColumns.invert.width,
};

// The place of one control of a row.
constexpr QRect rowCell(const RowColumn& column, int top, int width) {
    return {column.left, top, width, column.height};
}
constexpr QRect rowCell(const RowColumn& column, int top) {
    return rowCell(column, top, column.width);
}

} // namespace halconf::layout
