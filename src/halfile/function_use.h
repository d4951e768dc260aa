// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "machine/axis_table.h"
#include "machine/choice_lists.h"
#include "machine/machine_config.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace halconf {

// Functions whose use anywhere in the form changes lines beyond the row's own net line.

// An external e-stop switch: iocontrol's enable input then reads the switch instead of the
// loop back from its own user-enable output, so opening the switch leaves the on state.
inline constexpr std::string_view kEstopInLabel = "急停信号";

// A charge pump output: the pump component runs while the machine is out of e-stop.
inline constexpr std::string_view kChargePumpLabel = "电荷泵";

static_assert(isLabelOf(kEstopInLabel, kInputFunctionLabels));
static_assert(isLabelOf(kChargePumpLabel, kOutputFunctionLabels));

// Whether any row's function is exactly `label` (byte for byte, untrimmed).
inline bool usesFunction(std::span<const PinRow> rows, std::string_view label) {
    return std::any_of(rows.begin(), rows.end(), [&](const PinRow& row) { return row.function == label; });
}

// Step outputs (kStepPulseLabels of the axis table), whose items the load line's reset= lists.
// stepgen's stepspace 0 asks for a step in every base period; the line can only carry that when
// hal_gpio's reset function ends each pulse within the period.
inline bool isStepPulseFunction(std::string_view function) {
    return std::find(kStepPulseLabels.begin(), kStepPulseLabels.end(), function) != kStepPulseLabels.end();
}

inline bool isStepPulseRow(const PinRow& row) {
    return isStepPulseFunction(row.function);
}

} // namespace halconf
