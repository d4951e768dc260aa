// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "machine/machine_config.h"

#include <string>
#include <vector>

namespace halconf {

// What LinuxCNC makes of a problem in the form: it refuses to start the file, or it starts and
// the row quietly does nothing, or it starts and the wiring needs a second look. Last, what the
// INI that the user writes beside the file needs (the base period for the measured jitter).
enum class FindingSeverity { RefusedByLinuxCnc, HasNoEffect, CheckWiring, ForTheIni };

enum class FindingKind {
    SharedGpioLine,          // one line name in two rows, or in both lists
    UnknownGpioLine,         // an item that is no line name of the Pi 5's header
    FunctionWithoutGpio,     // a routed row whose pin would be hal_gpio.-in / hal_gpio.-out
    GpioWithoutFunction,     // a line opened and joined to nothing
    SeveralItemsInRoutedRow, // a routed row whose pin name holds a comma
    InputFunctionRepeated,   // two writers on one net
    AxisNotConfigured,       // a function of an axis that the axis count does not write
    UnknownAxisCount,        // no joint wired to a step generator
    AllHomeNeedsHalui,       // all-home has no reader unless the INI starts halui
    LineCalledOtherwise,     // GPIO0 or GPIO1: the Pi 5 calls these header lines ID_SDA, ID_SCL
    HatEepromLine,           // ID_SDA or ID_SCL: the bus the Pi reads a HAT's ID EEPROM on at boot
    PinNamesOtherLine,       // the header pin carries another line than the row's GPIO
    PinWithoutGpio,          // a header pin typed, not picked: the GPIO stayed empty
    PinCarriesNoLine,        // a typed header pin that is power, ground or no pin of the header
    BasePeriodForJitter,     // the measured jitter: the base period it needs and the top step rate
    JitterNotRead,           // a jitter text that is no time
    JitterTooLarge,          // a jitter whose base period would not stay below the servo period
    JointPinOnTwoSignals,    // two switch functions feed one pin of a joint
    SharedHomeAndLimitsLine, // one line in the home row and the both-limits row of one axis
    HomeIgnoreLimits,        // a home switch that is also a limit switch: the joint's INI key
    SharedHomeSwitch,        // one home and limits switch of several joints: home them in place
};

// The field that the user changes to mend a finding, and that the window marks.
enum class FindingField { AxisCount, Function, HeaderPin, Gpio, PeriodJitter };

struct RowRef {
    RowGroup group;
    int row; // from 1, as the window numbers its rows

    friend bool operator==(const RowRef&, const RowRef&) = default;
};

struct Finding {
    FindingKind kind;
    FindingSeverity severity;
    FindingField field;
    std::vector<RowRef> rows; // empty for a finding about the whole machine (axis count, jitter)
    // What the words say of this case (a line name, a pin, a time), in the order of the kind's
    // slots; for a note on INI sections, the sections. The catalog words it (say(finding)).
    std::vector<std::string> values;
};

} // namespace halconf
