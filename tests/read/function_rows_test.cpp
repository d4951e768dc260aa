// SPDX-License-Identifier: GPL-2.0-or-later
// Every row of the function table, used on a row of its own, reaches the file as the row says
// and reads back as itself: a new function whose row lacks a piece fails here.
#include "catalog/finding_texts.h"
#include "formcheck/config_check.h"
#include "generate/hal_generator.h"
#include "halfile/function_use.h"
#include "machine/function_table.h"
#include "read/hal_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace halconf {
namespace {

MachineConfig formUsing(const MachineFunction& f) {
    MachineConfig config;
    config.axisCount = "6";
    PinRow& row = f.group == RowGroup::Output ? config.outputs[0] : config.inputs[0];
    row = {std::string(f.label), "", "GPIO5", false};
    return config;
}

TEST(FunctionTable, EveryRowIsFoundByItsLabelInItsGroupAlone) {
    for (const MachineFunction& f : kFunctionTable) {
        const RowGroup other = f.group == RowGroup::Output ? RowGroup::Input : RowGroup::Output;
        EXPECT_EQ(functionOf(f.group, f.label), f.id) << f.label;
        EXPECT_EQ(functionOf(other, f.label), FunctionId::None) << f.label;
        EXPECT_EQ(functionOf(f.group, std::string(f.label) + " "), FunctionId::None) << f.label;
        EXPECT_EQ(functionOf(f.group, " " + std::string(f.label)), FunctionId::None) << f.label;
        EXPECT_EQ(functionOf(f.group, f.label.substr(0, f.label.size() - 1)), FunctionId::None) << f.label;
    }
    EXPECT_EQ(functionOf(RowGroup::Output, ""), FunctionId::None);
    EXPECT_EQ(labelOf(FunctionId::None), "");
    EXPECT_EQ(routeNetOf(FunctionId::None), "");
    EXPECT_EQ(functionOf(RowGroup::Input, std::string(300, 'X')), FunctionId::None);
}

TEST(FunctionTable, EveryRowWritesItsNetsAndReadsBackAsItself) {
    for (const MachineFunction& f : kFunctionTable) {
        SCOPED_TRACE(std::string(f.label));
        const MachineConfig config = formUsing(f);
        HalBuffer buffer;
        HalGenerator::writeText(config, buffer);
        const std::string text(buffer.text());

        // Its routing line, and whatever drives or reads its signal beyond it.
        const std::string suffix = f.group == RowGroup::Output ? "-out\r\n" : "-in\r\n";
        EXPECT_NE(text.find("\r\n" + std::string(f.fragment) + "GPIO5" + suffix), std::string::npos);
        if (!f.sourcePin.empty()) {
            const std::string source = "\r\nnet " + std::string(f.signal) + " <= " + std::string(f.sourcePin);
            EXPECT_NE(text.find(source + "\r\n"), std::string::npos);
        }
        for (std::size_t axis = 0; axis < 6 && f.jointPins != 0; ++axis) {
            if (f.axis != kEveryAxis && f.axis != axis)
                continue;
            std::string line = "\r\nnet " + std::string(f.signal) + " =>";
            for (const auto& [pin, name] : kJointSwitchPinNames)
                if ((f.jointPins & pin) != 0)
                    line += " joint." + std::to_string(axis) + std::string(name);
            EXPECT_NE(text.find(line + "\r\n"), std::string::npos) << line;
        }

        // The check finds nothing LinuxCNC would refuse, nor anything that does nothing, but all
        // home's note that only halui reads it.
        for (const Finding& finding : checkConfig(config))
            if (finding.severity == FindingSeverity::RefusedByLinuxCnc ||
                (finding.severity == FindingSeverity::HasNoEffect && f.id != FunctionId::AllHome))
                ADD_FAILURE() << "finding of kind " << static_cast<int>(finding.kind) << ": " << say(finding);

        // The reader gives the row back as it was, and no line of the file is foreign to it.
        auto result = readHalFile(text, "machine.hal");
        ASSERT_TRUE(std::holds_alternative<ReadHalFile>(result));
        const ReadHalFile& read = std::get<ReadHalFile>(result);
        const PinRow& row = f.group == RowGroup::Output ? read.config.outputs[0] : read.config.inputs[0];
        EXPECT_EQ(row.function, f.label);
        EXPECT_EQ(row.gpio, "GPIO5");
        EXPECT_TRUE(read.foreignLines.empty());
        EXPECT_TRUE(read.missingLines.empty());
    }
}

} // namespace
} // namespace halconf
