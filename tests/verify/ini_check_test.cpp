// SPDX-License-Identifier: GPL-2.0-or-later
#include "verify/ini_check.h"

#include "generate/hal_generator.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace halconf {
namespace {

// The machine the example INI describes: a three-axis mill with a home switch on each axis.
const MachineOfFile& exampleMachine() {
    // Built on the first call and shared by the later ones, so the HAL text is generated and
    // checked once and the returned reference stays valid until the program ends. A failure in
    // here is reported in whichever test calls first.
    static const MachineOfFile machine = [] {
        MachineConfig config;
        config.axisCount = "3";
        // Each axis takes a pair of outputs, step pulse (脉冲) then direction (方向), so three axes
        // fill outputs 0 to 5; the inputs hold one home switch (原点) per axis.
        config.outputs[0] = {"X轴脉冲", "", "GPIO17", false};
        config.outputs[1] = {"X轴方向", "", "GPIO27", false};
        config.outputs[2] = {"Y轴脉冲", "", "GPIO22", false};
        config.outputs[3] = {"Y轴方向", "", "GPIO23", false};
        config.outputs[4] = {"Z轴脉冲", "", "GPIO24", false};
        config.outputs[5] = {"Z轴方向", "", "GPIO25", false};
        config.inputs[0] = {"X轴原点", "", "GPIO5", false};
        config.inputs[1] = {"Y轴原点", "", "GPIO6", false};
        config.inputs[2] = {"Z轴原点", "", "GPIO13", false};
        const std::optional<std::string> text = HalGenerator::textOf(config);
        EXPECT_TRUE(text);
        // An absent text has already failed the expectation above; the empty fallback lets the
        // check run on instead of throwing from an empty optional.
        HalFileCheck check = checkHalFile(text.value_or(""), "my-mill");
        for (const FileFinding& finding : check.findings)
            ADD_FAILURE() << "the example machine's HAL file: " << finding.text;
        return check.machine;
    }();
    return machine;
}

std::string exampleIni() {
    return test::readGolden("../../examples/mill-3axis-mm.ini");
}

// The example with `from` replaced by `to` at its first place after the line `section` ("" for the
// file's start).
std::string edited(std::string text, std::string_view section, std::string_view from, std::string_view to) {
    // The line end in the search makes the header match only where nothing follows it on its line.
    // A missing header gives npos, from which the next search also finds nothing, so the text
    // comes back unchanged with both failures recorded.
    const std::size_t start = section.empty() ? 0 : text.find(std::string(section) + "\n");
    EXPECT_NE(start, std::string::npos) << section;
    // The search runs to the end of the file, not of the section: were SCALE absent under
    // [JOINT_0], the one under [JOINT_1] would be changed.
    const std::size_t at = text.find(from, start);
    EXPECT_NE(at, std::string::npos) << from;
    // Replacing at npos would throw std::out_of_range.
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

int lineOf(const std::string& text, std::string_view what) {
    const std::size_t at = text.find(what);
    return at == std::string::npos ? 0
                                   : 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

// The default names draw no finding on the example, so tests of other rules are not disturbed by
// the HAL file name.
std::vector<FileFinding> checked(const std::string& text, std::string_view unit = "毫米",
                                 HalFileNames names = {true, {}}) {
    std::variant<IniFile, IniRefusal> ini = IniFile::read(text);
    EXPECT_TRUE(std::holds_alternative<IniFile>(ini));
    // A refused text has no IniFile to get, and std::get would throw. The empty list alone looks
    // like a clean result, so the expectation above is what fails the test.
    if (!std::holds_alternative<IniFile>(ini))
        return {};
    return checkIni(std::get<IniFile>(ini), exampleMachine(), names, unit);
}

// The baseline for the edits below: as the untouched example gives no finding, whatever an edited
// one gives comes from the edit.
TEST(IniCheck, TheExampleIniFitsTheExampleMachine) {
    for (const FileFinding& finding : checked(exampleIni()))
        ADD_FAILURE() << finding.line << ": " << finding.text;
}

// A row with a severity also needs `says`, which is searched for without a null check; lineHolding
// may be null, and then the line is not compared.
struct IniEdit {
    const char* what;
    const char* section;
    const char* from;
    const char* to;
    std::optional<Severity> severity; // nothing: no finding at all
    const char* lineHolding;          // the finding stands at the line holding this text, after the edit
    const char* says;                 // a piece of its English text
};

// Each change of the example INI once, with what LinuxCNC does with it.
TEST(IniCheck, ChangesOfTheExampleIni) {
    // Step rates are velocity times SCALE. A base period of 25,000 ns gives 40,000 periods per
    // second: 45.0 × 1000 = 45,000 is above that, and 39.0 × 1000 = 39,000 lies between 95 % of it
    // (38,000) and the whole. The three joints use stepgen.0 to stepgen.2, so stepgen.3 is the
    // first one the file lacks.
    const IniEdit edits[] = {
        {"a missing SCALE", "[JOINT_0]", "SCALE = 1000.0\n", "", Severity::Error, "[JOINT_0]", "not found"},
        {"a '#' after SCALE", "[JOINT_1]", "SCALE = 1000.0", "SCALE = 1000.0 # steps", Severity::Error,
         "SCALE = 1000.0 # steps", "holds a '#'"},
        {"a decimal comma", "[JOINT_2]", "SCALE = 1000.0", "SCALE = 1000,0", Severity::Error, "1000,0",
         "decimal comma"},
        {"full-width digits", "[JOINT_0]", "SCALE = 1000.0", "SCALE = １０００", Severity::Error, "１０００",
         "full-width"},
        {"fewer joints than the file", "[KINS]", "JOINTS = 3", "JOINTS = 2", Severity::Error, "JOINTS = 2",
         "less than"},
        {"more joints than the file", "[KINS]", "JOINTS = 3", "JOINTS = 4", Severity::Warning, "JOINTS = 4",
         "more than"},
        {"no [AXIS_Z]", "", "\n[AXIS_Z]\n", "\n[AXIS_Q]\n", Severity::Error, nullptr, "[AXIS_Z] is missing"},
        {"BASE_PERIOD 0", "[EMCMOT]", "BASE_PERIOD = 25000", "BASE_PERIOD = 0", Severity::Error,
         "BASE_PERIOD = 0", "is 0"},
        {"BASE_PERIOD above SERVO_PERIOD", "[EMCMOT]", "BASE_PERIOD = 25000", "BASE_PERIOD = 2000000",
         Severity::Error, "BASE_PERIOD = 2000000", "bad servo period"},
        {"no VERSION", "[EMC]", "VERSION = 1.1\n", "", Severity::Error, "[EMC]", "VERSION = 1.1 is missing"},
        {"a step rate above the top rate", "[JOINT_0]", "MAX_VELOCITY = 30.0", "MAX_VELOCITY = 45.0",
         Severity::Warning, "MAX_VELOCITY = 45.0", "45,000 steps per second"},
        {"a step rate within 5 % of it", "[JOINT_0]", "MAX_VELOCITY = 30.0", "MAX_VELOCITY = 39.0",
         Severity::Warning, "MAX_VELOCITY = 39.0", "over 95 %"},
        {"STEPGEN_MAXACCEL below MAX_ACCELERATION", "[JOINT_1]", "STEPGEN_MAXACCEL = 375.0",
         "STEPGEN_MAXACCEL = 100.0", Severity::Warning, "STEPGEN_MAXACCEL = 100.0", "overshoots"},
        {"SCALE 0", "[JOINT_2]", "SCALE = 1000.0", "SCALE = 0", Severity::Warning, "SCALE = 0",
         "hardly moves"},
        {"kinematics without Z", "[KINS]", "coordinates=XYZ", "coordinates=XY", Severity::Warning,
         "KINEMATICS = trivkins coordinates=XY", "lack Z"},
        {"a HALCMD line of a joint the file lacks", "[HAL]", "HALCMD = start",
         "HALCMD = start\nHALCMD = setp stepgen.3.steplen 1", Severity::Error, "setp stepgen.3.steplen",
         "names stepgen.3"},
        {"a joint without HOME_SEQUENCE", "[JOINT_1]", "HOME_SEQUENCE = 0\n", "", Severity::Warning,
         "[JOINT_1]", "never homes"},
        {"inch on a mm machine", "[TRAJ]", "LINEAR_UNITS = mm", "LINEAR_UNITS = inch", Severity::Warning,
         "LINEAR_UNITS = inch", "25.4"},
        {"CR LF line ends", "", "\n", "\r\n", std::nullopt, nullptr, nullptr},
        {"a negative SCALE", "[JOINT_0]", "SCALE = 1000.0", "SCALE = -1000.0", std::nullopt, nullptr,
         nullptr},
        {"no TOOL_TABLE", "[EMCIO]", "TOOL_TABLE = tool.tbl\n", "", std::nullopt, nullptr, nullptr},
    };
    for (const IniEdit& edit : edits) {
        std::string text = exampleIni();
        // This row is picked by its label, because edited() changes one place and here every line
        // end must change. With the label reworded in the table alone, only the first line end
        // would become CR LF.
        if (std::string_view(edit.what) == "CR LF line ends") {
            std::string crlf;
            for (char c : text)
                crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
            text = crlf;
        } else {
            text = edited(text, edit.section, edit.from, edit.to);
        }
        const std::vector<FileFinding> findings = checked(text);
        // Rows without a severity end here, before the code below reads the severity and the null
        // `says`.
        if (!edit.severity) {
            for (const FileFinding& finding : findings)
                ADD_FAILURE() << edit.what << ": " << finding.text;
            continue;
        }
        // Stops the whole test, not just this row, since front() of an empty list is undefined;
        // the rows after it are then not tried.
        ASSERT_FALSE(findings.empty()) << edit.what;
        // Only the first finding is judged, so an edit may cause further ones, but the order in
        // which checkIni lists them matters.
        EXPECT_EQ(findings.front().severity, *edit.severity) << edit.what << ": " << findings.front().text;
        EXPECT_NE(findings.front().text.find(edit.says), std::string::npos)
            << edit.what << ": " << findings.front().text;
        if (edit.lineHolding) {
            // The line is looked up in the edited text, where added or removed lines have already
            // shifted the numbers.
            EXPECT_EQ(findings.front().line, lineOf(text, edit.lineHolding)) << edit.what;
        }
    }
}

TEST(IniCheck, AByteOrderMarkBeforeTheFirstSectionHidesIt) {
    std::string text = exampleIni();
    // Drops what stands before [EMC], so that the mark lands directly in front of the section
    // header rather than a comment.
    text.erase(0, text.find("[EMC]"));
    const std::vector<FileFinding> findings = checked("\xEF\xBB\xBF" + text);
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findings.front().severity, Severity::Error);
    EXPECT_NE(findings.front().text.find("VERSION = 1.1 is missing"), std::string::npos);
    EXPECT_TRUE(checked("\xEF\xBB\xBF" + exampleIni()).empty()) << "a mark before a comment line is harmless";
}

TEST(IniCheck, HalFileNamesThatLinuxCncCannotFind) {
    const std::string text = exampleIni();
    // The 12 is an arbitrary line handed in with the name; the finding must carry it back.
    const std::vector<FileFinding> missing = checked(text, "毫米", {false, {{"my-mill.hal", 12}}});
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].line, 12);
    EXPECT_NE(missing[0].text.find("CANNOT FIND FILE FOR"), std::string::npos);
    // With no name listed, the finding falls back to the INI's own HALFILE line.
    const std::vector<FileFinding> other = checked(text, "毫米", {false, {}});
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].line, lineOf(text, "HALFILE = my-mill"));
}

} // namespace
} // namespace halconf
