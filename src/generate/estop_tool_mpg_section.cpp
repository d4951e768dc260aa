// SPDX-License-Identifier: GPL-2.0-or-later
#include "generate/hal_generator.h"
#include "halfile/fragments.h"
#include "halfile/function_use.h"

#include <array>

namespace halconf {

namespace {

// iocontrol's enable input (true: the machine may run) reads the external e-stop switch when
// an input row has one; without one the loop is closed on iocontrol's own user-enable output.
constexpr std::string_view kEstopOutLine = "\r\nnet estop-out <= iocontrol.0.user-enable-out";
constexpr std::string_view kEnableFromLoop = "\r\nnet estop-out => iocontrol.0.emc-enable-in";
constexpr std::string_view kEnableFromSwitch = "\r\nnet estop-ext => iocontrol.0.emc-enable-in";

// The manual tool change asks the operator; the hand wheel's encoder counts and mux4
// increment feed the jog pins of axes x, y, z and a. mux4 passes in[sel0 + 2 sel1]: no
// select gives the finest step, 10X ten times it, 100X a hundred times. The wheel's phase and
// select inputs are wired only by the input rows that name them.
// The encoder and mux4 load lines end in a blank after "=1": it belongs to the text, and halcmd
// reads the line alike with or without it.
constexpr std::array<std::string_view, 39> kToolMpgFragments{
    "\r\n",
    "\r\nloadusr -W hal_manualtoolchange",
    "\r\nnet tool-change iocontrol.0.tool-change => hal_manualtoolchange.change",
    "\r\nnet tool-changed iocontrol.0.tool-changed <= hal_manualtoolchange.changed",
    "\r\nnet tool-number iocontrol.0.tool-prep-number => hal_manualtoolchange.number",
    "\r\nnet tool-prepare-loopback iocontrol.0.tool-prepare => iocontrol.0.tool-prepared",
    "\r\n",
    "\r\nloadrt encoder num_chan=1 ",
    "\r\nloadrt mux4 count=1 ",
    "\r\n",
    "\r\naddf encoder.capture-position servo-thread",
    "\r\naddf encoder.update-counters base-thread",
    "\r\naddf mux4.0 servo-thread",
    "\r\n",
    "\r\nsetp encoder.0.x4-mode 0",
    "\r\n",
    "\r\nsetp axis.x.jog-vel-mode 0",
    "\r\nsetp axis.y.jog-vel-mode 0",
    "\r\nsetp axis.z.jog-vel-mode 0",
    "\r\nsetp axis.a.jog-vel-mode 0",
    "\r\n",
    "\r\n",
    "\r\nsetp mux4.0.in0 0.001",
    "\r\nsetp mux4.0.in1 0.01",
    "\r\nsetp mux4.0.in2 0.1",
    "\r\n",
    "\r\nnet mpg-scale <= mux4.0.out",
    "\r\nnet mpg-scale => axis.x.jog-scale",
    "\r\nnet mpg-scale => axis.y.jog-scale",
    "\r\nnet mpg-scale => axis.z.jog-scale",
    "\r\nnet mpg-scale => axis.a.jog-scale",
    "\r\n",
    "\r\nnet encoder-counts <= encoder.0.counts",
    "\r\nnet encoder-counts => axis.x.jog-counts",
    "\r\nnet encoder-counts => axis.y.jog-counts",
    "\r\nnet encoder-counts => axis.z.jog-counts",
    "\r\nnet encoder-counts => axis.a.jog-counts",
    "\r\n",
    "\r\n",
};

constexpr auto kToolMpgText = joinFragments<joinedSize(kToolMpgFragments)>(kToolMpgFragments);

} // namespace

void HalGenerator::appendEstopToolMpgSection(const FormFunctions& functions, HalBuffer& buffer) {
    buffer.append(kEstopOutLine);
    // An external e-stop switch: iocontrol's enable input reads it instead of its own loop back.
    buffer.append(functions.uses(FunctionId::EstopIn) ? kEnableFromSwitch : kEnableFromLoop);
    buffer.append(asText(kToolMpgText));
}

} // namespace halconf
