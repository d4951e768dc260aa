// SPDX-License-Identifier: GPL-2.0-or-later
#include "generate/hal_generator.h"
#include "halfile/fragments.h"
#include "halfile/function_use.h"
#include "halfile/load_line.h"
#include "halfile/step_timing.h"
#include "machine/axis_table.h"

#include <array>

namespace halconf {

namespace {

// Everything after the stepgen line, up to the driver's write. stepgen.make-pulses goes into
// base-thread among the loading lines; sum2 and not are loaded for the user's own additions
// and left unwired.
constexpr std::array<std::string_view, 9> kComponentFragmentsToWrite{
    "\r\n",
    "\r\nloadrt pwmgen output_type=1",
    "\r\naddf stepgen.make-pulses base-thread",
    "\r\nloadrt sum2 count=1",
    "\r\nloadrt not count=1",
    "\r\n",
    "\r\naddf hal_gpio.read base-thread",
    "\r\naddf pwmgen.make-pulses base-thread",
    "\r\naddf hal_gpio.write base-thread",
};

// With step outputs on reset lines: the reset runs right after the write in the same period and
// ends each step pulse kStepLengthNs after it began (the driver clamps this to a quarter of the
// period), so a step in every base period reaches the line as its own pulse.
constexpr std::array<std::string_view, 3> kStepResetFragments{
    "\r\naddf hal_gpio.reset base-thread",
    "\r\nsetp hal_gpio.reset_ns ",
    kStepLengthNsText,
};

// The servo thread, the spindle and the coolant. The PWM scale and offset are fixed texts for
// the spindle's speed range, not computed. spindle-at-speed has a reader and no writer: a HAL
// net of its own is false by default. The last line stays open for the signal sources.
constexpr std::array<std::string_view, 19> kComponentFragmentsAfterWrite{
    "\r\n",
    "\r\naddf stepgen.capture-position servo-thread",
    "\r\naddf motion-command-handler servo-thread",
    "\r\naddf motion-controller servo-thread",
    "\r\naddf stepgen.update-freq servo-thread",
    "\r\naddf pwmgen.update servo-thread",
    "\r\n",
    "\r\nnet spindle-cmd-rpm => pwmgen.0.value",
    "\r\nnet spindle-on <= spindle.0.on => pwmgen.0.enable",
    "\r\nnet spindle-pwm <= pwmgen.0.pwm",
    "\r\nsetp pwmgen.0.pwm-freq 100.0",
    "\r\nsetp pwmgen.0.scale 1166.6666666666665",
    "\r\nsetp pwmgen.0.offset 0.11428571428571428",
    "\r\nnet spindle-cmd-rpm     <= spindle.0.speed-out",
    "\r\nnet spindle-cmd-rpm-abs <= spindle.0.speed-out-abs",
    "\r\nnet spindle-cmd-rps     <= spindle.0.speed-out-rps",
    "\r\nnet spindle-cmd-rps-abs <= spindle.0.speed-out-rps-abs",
    "\r\nnet spindle-at-speed    => spindle.0.at-speed",
    "\r\nnet coolant-flood <= iocontrol.0.coolant-flood",
};

constexpr auto kComponentTextToWrite =
    joinFragments<joinedSize(kComponentFragmentsToWrite)>(kComponentFragmentsToWrite);
constexpr auto kStepResetText = joinFragments<joinedSize(kStepResetFragments)>(kStepResetFragments);
constexpr auto kComponentTextAfterWrite =
    joinFragments<joinedSize(kComponentFragmentsAfterWrite)>(kComponentFragmentsAfterWrite);

// Spindle direction, mist and the digital outputs: motion and iocontrol drive the net of each
// one that an output row uses ("net spindle-cw <= spindle.0.forward"), once however many rows use it.
void appendSignalSources(const FormFunctions& functions, HalBuffer& buffer) {
    for (const SignalSource& source : kOutputSignalSources) {
        if (!functions.uses(source.id))
            continue;
        buffer.append("\r\nnet ");
        buffer.append(source.net);
        buffer.append(" <= ");
        buffer.append(source.pin);
    }
}

} // namespace

void HalGenerator::appendComponentSection(const MachineConfig& config, const FormFunctions& functions,
                                          HalBuffer& buffer) {
    buffer.append("\r\n");
    buffer.append(kStepgenLoadLine);
    buffer.append(" ");
    buffer.append(kStepTypesArgument);
    // One stepgen channel per joint. Any other text, " 3" or "7" among them, leaves the list
    // empty and the section goes on.
    if (const std::optional<std::size_t> joints = jointCountOf(config.axisCount))
        buffer.append(stepTypesFor(*joints));
    buffer.append(asText(kComponentTextToWrite));
    // hal_gpio.reset exists only when the load line has a reset= list.
    if (hasStepResetLines(config.outputs, functions.outputs))
        buffer.append(asText(kStepResetText));
    buffer.append(asText(kComponentTextAfterWrite));
    appendSignalSources(functions, buffer);
    buffer.append("\r\n");
}

} // namespace halconf
