// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The writer's sections one by one, for the writer's own tests; no other room includes this.

#include "generate/hal_generator.h"

namespace halconf {

// Forwards to the private section writers of HalGenerator, which names this struct as a friend.
// Where a section needs the functions of the rows, the wrapper finds them from the given rows on
// each call, while writeText() finds them once and shares them. Clearing the buffer is also
// writeText()'s step, so a section's text lands after whatever the buffer already holds.
struct GeneratorSections {
    static void appendHeader(HalBuffer& buffer) { HalGenerator::appendHeader(buffer); }
    static GpioPinLists appendGpioPinLists(const MachineConfig& config, HalBuffer& buffer) {
        return HalGenerator::appendGpioPinLists(config, functionsOf(config), buffer);
    }
    static void appendComponentSection(const MachineConfig& config, HalBuffer& buffer) {
        HalGenerator::appendComponentSection(config, functionsOf(config), buffer);
    }
    static void appendJointSection(std::string_view axisCount, std::span<const PinRow> inputs,
                                   HalBuffer& buffer) {
        // The output rows are passed as an empty span, so the functions here come from the input
        // rows alone.
        HalGenerator::appendJointSection(axisCount, functionsOf(std::span<const PinRow>{}, inputs), buffer);
    }
    static void appendEstopToolMpgSection(const MachineConfig& config, HalBuffer& buffer) {
        HalGenerator::appendEstopToolMpgSection(functionsOf(config), buffer);
    }
    static void appendOutputRouting(const MachineConfig& config, HalBuffer& buffer) {
        HalGenerator::appendOutputRouting(config, functionsOf(config), buffer);
    }
    static void appendInputRouting(const MachineConfig& config, HalBuffer& buffer) {
        HalGenerator::appendInputRouting(config, functionsOf(config), buffer);
    }
    static std::string buildPinList(std::span<const PinRow> rows) { return HalGenerator::buildPinList(rows); }
    static bool hasStepResetLines(std::span<const PinRow> outputs) {
        // The temporary that functionsOf() returns lives until this call is done, so the span over
        // its outputs stays valid.
        return HalGenerator::hasStepResetLines(outputs,
                                               functionsOf(outputs, std::span<const PinRow>{}).outputs);
    }
};

} // namespace halconf
