// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "halfile/hal_buffer.h"
#include "machine/function_table.h"
#include "machine/machine_config.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace halconf {

struct GeneratorSections;

// The two hal_gpio lists of one text, as its load line holds them.
struct GpioPinLists {
    std::string outputs;
    std::string inputs;
};

// Why Generate wrote nothing: the form has no axis count. The caller words it (the catalog).
enum class GenerateRefusalKind { AxisCountEmpty };

struct GenerateRefusal {
    GenerateRefusalKind kind;
};

// Turns a MachineConfig into the text of a LinuxCNC HAL file for a Pi 5 with hal_gpio.
class HalGenerator {
public:
    // Refuses a blank axis count and touches nothing; otherwise rebuilds `buffer` from scratch
    // and updates the two pin lists of the last successful Generate. Nothing means it generated.
    [[nodiscard]] static std::optional<GenerateRefusal> generate(const MachineConfig& config,
                                                                 HalBuffer& buffer);

    // The text Generate would write for the form, or its refusal; it reads and writes no shared
    // state, so the window may ask it between two Generates.
    [[nodiscard]] static std::optional<std::string> textOf(const MachineConfig& config);

    // The whole text for a form whose axis count is not blank, built from the empty buffer. It
    // reads and writes no shared state, so a reader may call it between two Generates.
    static GpioPinLists writeText(const MachineConfig& config, HalBuffer& buffer);

private:
    // The sections and the list rules are the writer's own: generate/generator_sections.h opens
    // them to the writer's tests.
    friend struct GeneratorSections;

    // The sections of the file, in the order generate() appends them.
    static void appendHeader(HalBuffer& buffer);
    // Each is given the functions of the rows, found once from their texts.
    static GpioPinLists appendGpioPinLists(const MachineConfig& config, const FormFunctions& functions,
                                           HalBuffer& buffer);
    static void appendComponentSection(const MachineConfig& config, const FormFunctions& functions,
                                       HalBuffer& buffer);
    static void appendJointSection(std::string_view axisCount, const FormFunctions& functions,
                                   HalBuffer& buffer);
    static void appendEstopToolMpgSection(const FormFunctions& functions, HalBuffer& buffer);
    static void appendOutputRouting(const MachineConfig& config, const FormFunctions& functions,
                                    HalBuffer& buffer);
    static void appendInputRouting(const MachineConfig& config, const FormFunctions& functions,
                                   HalBuffer& buffer);

    // Joins one group's GPIO texts, in row order, into a hal_gpio `inputs=`/`outputs=` list.
    static std::string buildPinList(std::span<const PinRow> rows);

    // Whether the load line has a `reset=` list: a step output row with a line name.
    static bool hasStepResetLines(std::span<const PinRow> outputs, std::span<const FunctionId> functions);
};

} // namespace halconf
