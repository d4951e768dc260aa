// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The pins, parameters, functions and threads that LinuxCNC 2.9's components make, as a function
// of their load arguments. Read from LinuxCNC's own sources (each table row names its file and
// line), so that a HAL file can be walked as halcmd runs it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halconf {

enum class HalType { Bit, Float, S32, U32 };

// A pin's direction, or a parameter's mode: ReadOnly and ReadWrite are parameters.
enum class HalDir { In, Out, Io, ReadOnly, ReadWrite };

constexpr bool isParam(HalDir dir) {
    return dir == HalDir::ReadOnly || dir == HalDir::ReadWrite;
}

// One pin or parameter a component makes, with its full name.
struct HalItem {
    std::string name;
    HalType type;
    HalDir dir;
};

// Why a component refuses its load line: halcmd then says only "insmod for NAME failed" or, for
// hal_gpio, "waitpid failed ... rtapi_app".
enum class LoadRefusal {
    None,
    NotAnArgument,     // a word without '=' (rtapi_app: "Invalid parameter")
    UnknownArgument,   // a key the module does not have (rtapi_app: "Unknown parameter")
    NotANumber,        // a number argument that strtol does not read whole
    TooManyItems,      // more items than the module's array holds
    NoChannels,        // stepgen or pwmgen with no channel
    BadChannelType,    // a step_type or output_type outside the module's range
    BadControlType,    // a ctrl_type that is neither p nor v
    CountOutOfRange,   // num_joints, num_dio, num_chan, count ... outside its range
    GpioNoSuchLine,    // a hal_gpio item that names no line of the Pi 5 (an empty item included)
    GpioLineTwice,     // one line in inputs= or outputs= twice, or in both
    BothCountAndNames, // count= and names= together
    OutOfHalMemory,    // more pins, parameters and functions than HAL's shared memory can hold
};

// HAL's shared memory (hal_priv.h HAL_SIZE, 256 × 4096 bytes in 2.9) holds every pin, parameter
// and function with its name of up to 48 bytes: more than 64 bytes each, so no session holds more
// than this many, whatever else is loaded.
constexpr std::size_t kHalItemsBound = 256 * 4096 / 64;

struct ComponentLoad {
    bool known = false; // the check has the component's table
    LoadRefusal refusal = LoadRefusal::None;
    std::string refusalValue; // the item or argument the refusal is about
    std::vector<HalItem> items;
    std::vector<std::string> functions;
    std::vector<std::string> threads;
    // Name prefixes whose pins are accepted unchecked: a list that comes from the INI
    // ("inputs=[GPIO]IN"), or the joints of a num_joints= that the INI sets.
    std::vector<std::string> uncheckedPrefixes;
    // hal_gpio: output lines the driver skips ("The GPIO line ... can not be found") and loads on
    // without; their pins do not exist.
    std::vector<std::string> skippedLines;
    // stepgen: the channels and their step types, for the facts of the file.
    std::vector<int> stepTypes;
};

// What the launcher decides and the file does not say.
struct LoadContext {
    std::optional<std::size_t> kinsJoints; // [KINS]JOINTS, for num_joints=[KINS]JOINTS
    // What HAL's shared memory still holds of kHalItemsBound after the components loaded before.
    std::size_t itemsLeft = kHalItemsBound;
};

// The component a `loadrt MODULE ARGS...` line makes. An argument holding an INI reference
// ("[KINS]JOINTS") has a value only the INI knows. `known` is false for a module without a table.
ComponentLoad loadRealtimeComponent(std::string_view module, const std::vector<std::string>& args,
                                    const LoadContext& context);

// The pins of the programs the launcher or a `loadusr` starts: iocontrol ("io"), halui,
// hal_manualtoolchange. Nothing for another program.
std::optional<ComponentLoad> userComponent(std::string_view program);

// hal_gpio's item check: whether `name` is a line name hal_gpio finds on a Raspberry Pi 5.
bool isPi5LineName(std::string_view name);

// Whether a word holds a [SECTION]KEY (or $ENV) that halcmd -i substitutes before running it.
bool holdsIniReference(std::string_view word);

} // namespace halconf
