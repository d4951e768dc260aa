// SPDX-License-Identifier: GPL-2.0-or-later
#include "catalog/file_check_texts.h"
#include "example_ini_path.h"
#include "filecheck/ini_check.h"

#include "support/full_config.h"
#include "support/test_support.h"

#include "filecheck/hal_file_check.h"
#include "generate/hal_generator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace halconf {
namespace {

// Every test starts from the example INI: without it a test ends at once with one message, and
// none goes on to edit a text that is not there.
class IniCheck : public ::testing::Test {
protected:
    // GoogleTest skips the test body after a fatal failure in SetUp, so the ASSERT here is what
    // ends the test. The fixture is built anew for each test, so the file is read again each time.
    void SetUp() override {
        ASSERT_TRUE(
            test::readFixture(test::pathOfUtf8(HALCONF_EXAMPLE_INI), "the example INI", m_exampleIni));
    }
    // Gives a const reference, so a test that edits the text has to take a copy first.
    const std::string& exampleIni() const { return m_exampleIni; }

private:
    std::string m_exampleIni;
};

// A fixture that is not there is one failure naming it; one under a folder named in Chinese reads
// (at code page 936 on Windows too, where a narrow path would miss it).
TEST(Fixture, ReadsByItsUtf8PathAndNamesAMissingOne) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / test::pathOfUtf8(u8"用户-夹具");
    // Clears what an interrupted earlier run may have left, since the folder name is fixed.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / test::pathOfUtf8(u8"机床.ini");
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the read below. Binary mode keeps \r\n as written on every platform.
    std::ofstream(file, std::ios::binary) << "[EMC]\r\nVERSION = 1.1\r\n";
    std::string bytes;
    EXPECT_TRUE(test::readFixture(file, "the INI", bytes));
    EXPECT_EQ(bytes, "[EMC]\r\nVERSION = 1.1\r\n");

    const std::filesystem::path missing = folder / test::pathOfUtf8(u8"没有.ini");
    std::string untouched = "x";
    // The result is kept in a variable and not asserted, because the failed read is what this part
    // expects and its message is examined.
    const ::testing::AssertionResult read = test::readFixture(missing, "the example INI", untouched);
    EXPECT_FALSE(read);
    EXPECT_EQ(std::string(read.message()), "cannot read the example INI " + test::utf8Of(missing));
    // A failed read must leave the caller's text as it was.
    EXPECT_EQ(untouched, "x");
    // The checks above are EXPECTs, so a failed one does not skip this removal.
    std::filesystem::remove_all(folder);
}

// The facts of a generated three-axis file with a home switch on each axis, named as the
// example INI's HALFILE.
MachineOfFile threeAxisFile() {
    // The facts are set by hand, so these tests judge the INI check alone, without a walk over a
    // HAL file. A row of the table below changes single facts to describe another file.
    MachineOfFile hal;
    hal.fileName = "my-mill";
    hal.joints = 3;
    hal.gpioResetInBaseThread = true;
    hal.addsToBaseThread = true;
    hal.jointsAsGenerated = true;
    const char letters[] = {'X', 'Y', 'Z'};
    // The INI must have a value for each key listed here: a row below removes SERVO_PERIOD and
    // expects an error at [EMCMOT]. The number is the line in the HAL file that reads the key.
    hal.iniReferences = {{"KINS", "KINEMATICS", 1},
                         {"EMCMOT", "EMCMOT", 2},
                         {"EMCMOT", "BASE_PERIOD", 2},
                         {"EMCMOT", "SERVO_PERIOD", 2},
                         {"KINS", "JOINTS", 2}};
    for (std::size_t j = 0; j < 3; ++j) {
        JointOfFile joint;
        joint.joint = j;
        joint.axisLetter = letters[j];
        joint.homeSwitch = true;
        // The shortest step timing, which with the reset in base-thread allows one step per base
        // period: at 25000 ns that is 40000 steps per second.
        joint.steplenNs = 1;
        joint.stepspaceNs = 0;
        hal.jointFacts.push_back(joint);
        const std::string section = "JOINT_" + std::to_string(j);
        hal.iniReferences.push_back({section, "SCALE", 40 + 13 * static_cast<int>(j)});
        hal.iniReferences.push_back({section, "STEPGEN_MAXACCEL", 45 + 13 * static_cast<int>(j)});
    }
    return hal;
}

// The line of the first (or last) line that starts with the text.
std::size_t lineStart(std::string_view text, std::string_view start, bool last) {
    // The leading newline ties the match to the start of a line, so text on the very first line is
    // not found. The result is an offset into the text, one past that newline. The npos of a miss
    // is passed on as it is, because adding 1 would turn it into 0, a valid offset.
    const std::string needle = "\n" + std::string(start);
    const std::size_t at = last ? text.rfind(needle) : text.find(needle);
    return at == std::string_view::npos ? at : at + 1;
}

int lineOf(std::string_view text, std::string_view needle, bool last = false) {
    const std::size_t at = lineStart(text, needle, last);
    EXPECT_NE(at, std::string_view::npos) << needle;
    return 1 +
           static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

TEST_F(IniCheck, FindsWhatLinuxCncMakesOfTheIniAndTheHalFile) {
    // One row: the example INI with one text replaced and the HAL facts changed by a function,
    // then the severity and place of the first finding.
    struct Case {
        const char* what;
        std::string_view from; // the example's text to change (its last occurrence with a leading '$')
        std::string_view to;
        // Works on a fresh set of facts for each row, so a change does not reach the next row.
        std::function<void(MachineOfFile&)> file;
        std::string_view unit;
        std::optional<Severity> severity; // of the first finding; nothing: no finding
        // Looked up in the edited text, so it has to be written as it stands after the change. It
        // may run over several lines, which picks one place where several lines start alike, as
        // with MAX_VELOCITY. A leading '$' means the last occurrence here too.
        std::string_view at;              // text at the start of the finding's line; "": line 0
    };
    // For the rows that change the INI only.
    const auto none = [](MachineOfFile&) {};
    // The rate rows rest on one sum: a BASE_PERIOD of 25000 ns gives 40000 steps per second. At
    // SCALE 1000 a MAX_VELOCITY of 30 needs 30000 and passes, 39 needs 39000 and is close, 45
    // needs 45000 and is above. Without the reset the top is 20000, so 30 is already too fast. Two
    // thirds of the servo period of 1000000 are about 666667: 700000 is refused, while 600000 is
    // accepted as a period and then fails on the rate, with about 1667 periods per second.
    const Case cases[] = {
        {"the example as it stands", "", "", none, "毫米", std::nullopt, ""},
        {"a negative SCALE", "SCALE = 1000.0", "SCALE = -1000.0", none, "", std::nullopt, ""},
        {"no TOOL_TABLE", "TOOL_TABLE = tool.tbl\n", "", none, "", std::nullopt, ""},
        {"halui for all home", "#HALUI = halui\n#HALCMD", "HALUI = halui\nHALCMD",
         [](MachineOfFile& hal) { hal.allHomeInput = true; }, "", std::nullopt, ""},
        {"step rate above the top", "MAX_VELOCITY = 30.0", "MAX_VELOCITY = 45.0", none, "", Severity::Warning,
         "MAX_VELOCITY = 45.0"},
        {"step rate close to the top", "$MAX_VELOCITY = 30.0", "MAX_VELOCITY = 39.0", none, "",
         Severity::Warning, "MAX_VELOCITY = 39.0"},
        {"without hal_gpio.reset half the rate", "", "",
         [](MachineOfFile& hal) { hal.gpioResetInBaseThread = false; }, "", Severity::Warning,
         "MAX_VELOCITY = 30.0\nMAX_ACCELERATION = 300.0\n# The step"},
        {"fewer joints than the file", "JOINTS = 3", "JOINTS = 2", none, "", Severity::Error, "JOINTS = 2"},
        {"more joints than the file", "JOINTS = 3", "JOINTS = 4", none, "", Severity::Warning, "JOINTS = 4"},
        {"kinematics lacks Z", "KINEMATICS = trivkins coordinates=XYZ",
         "KINEMATICS = trivkins coordinates=XY", none, "", Severity::Warning, "KINEMATICS"},
        {"TRAJ lacks Z", "COORDINATES = XYZ", "COORDINATES = XY", none, "", Severity::Warning, "COORDINATES"},
        {"no [JOINT_2]", "[JOINT_2]", "[JOINT_9]", none, "", Severity::Error, ""},
        {"no [AXIS_Z]", "[AXIS_Z]", "[AXIS_9]", none, "", Severity::Error, ""},
        {"BASE_PERIOD above two thirds of the servo period", "BASE_PERIOD = 25000", "BASE_PERIOD = 700000",
         none, "", Severity::Error, "BASE_PERIOD = 700000"},
        {"BASE_PERIOD at two thirds", "BASE_PERIOD = 25000", "BASE_PERIOD = 600000", none, "",
         Severity::Warning, "MAX_VELOCITY = 30.0\nMAX_ACCELERATION = 300.0\n# The step"},
        {"BASE_PERIOD 0", "BASE_PERIOD = 25000", "BASE_PERIOD = 0", none, "", Severity::Error,
         "BASE_PERIOD = 0"},
        // motion makes no base-thread then, which only a file that adds a function to it misses.
        {"BASE_PERIOD 0 and nothing in base-thread", "BASE_PERIOD = 25000", "BASE_PERIOD = 0",
         [](MachineOfFile& hal) { hal.addsToBaseThread = false; }, "", std::nullopt, ""},
        {"BASE_PERIOD above the servo period and nothing in base-thread", "BASE_PERIOD = 25000",
         "BASE_PERIOD = 2000000", [](MachineOfFile& hal) { hal.addsToBaseThread = false; }, "",
         Severity::Error, "BASE_PERIOD = 2000000"},
        // Joints on pid, a driver or a gantry's second stepgen: their count and letters are not the
        // file's stepgen channels.
        {"joints not as generated", "JOINTS = 3", "JOINTS = 4",
         [](MachineOfFile& hal) { hal.jointsAsGenerated = false; }, "", std::nullopt, ""},
        {"a joint's axis without its section, joints not as generated", "[AXIS_Z]", "[AXIS_9]",
         [](MachineOfFile& hal) { hal.jointsAsGenerated = false; }, "", Severity::Error, ""},
        // The rate a joint needs against a timing the INI gives: not judged where the INI has no number.
        {"steplen from an INI key it lacks", "BASE_PERIOD = 25000", "BASE_PERIOD = 600000",
         [](MachineOfFile& hal) {
             // Each joint reads its own key, and the INI has none of them. The same BASE_PERIOD
             // gives a rate warning in a row above; here no finding is expected, as the step
             // length is unknown.
             for (JointOfFile& joint : hal.jointFacts)
                 joint.steplenFrom = "[JOINT_" + std::to_string(joint.joint) + "]STEPLEN";
         },
         "", std::nullopt, ""},
        {"steplen from the INI", "BASE_PERIOD = 25000", "BASE_PERIOD = 25000\nSTEPLEN = 600000",
         [](MachineOfFile& hal) {
             // One key serves the three joints. A step of 600000 ns lasts 24 base periods of
             // 25000, so the rate falls far below the 30000 needed though BASE_PERIOD is
             // unchanged.
             for (JointOfFile& joint : hal.jointFacts)
                 joint.steplenFrom = "[EMCMOT]STEPLEN";
         },
         "", Severity::Warning, "MAX_VELOCITY = 30.0\nMAX_ACCELERATION = 300.0\n# The step"},
        {"coordinates= in another order", "KINEMATICS = trivkins coordinates=XYZ",
         "KINEMATICS = trivkins coordinates=XZY", none, "", std::nullopt, ""},
        {"a key the file reads missing", "SERVO_PERIOD = 1000000\n", "", none, "", Severity::Error,
         "[EMCMOT]"},
        {"an empty key", "SCALE = 1000.0", "SCALE =", none, "", Severity::Error, "SCALE ="},
        {"an inline #", "SCALE = 1000.0", "SCALE = 1000.0 # steps", none, "", Severity::Error,
         "SCALE = 1000.0 #"},
        {"a decimal comma", "SCALE = 1000.0", "SCALE = 1000,0", none, "", Severity::Error, "SCALE = 1000,0"},
        {"full-width digits", "SCALE = 1000.0", "SCALE = \uFF11\uFF10\uFF10\uFF10", none, "", Severity::Error,
         "SCALE = \uFF11"},
        {"SCALE 0", "SCALE = 1000.0", "SCALE = 0", none, "", Severity::Warning, "SCALE = 0"},
        {"STEPGEN_MAXACCEL below MAX_ACCELERATION", "STEPGEN_MAXACCEL = 375.0", "STEPGEN_MAXACCEL = 200.0",
         none, "", Severity::Warning, "STEPGEN_MAXACCEL = 200.0"},
        {"inch against a form in mm", "LINEAR_UNITS = mm", "LINEAR_UNITS = inch", none, "毫米",
         Severity::Warning, "LINEAR_UNITS"},
        {"no LINEAR_UNITS", "LINEAR_UNITS = mm\n", "", none, "", Severity::Error, "[TRAJ]"},
        {"no VERSION", "VERSION = 1.1\n", "", none, "", Severity::Error, "[EMC]"},
        {"no HOME_SEQUENCE", "HOME_SEQUENCE = 0", "", none, "", Severity::Warning, "[JOINT_0]"},
        {"a gap in the home sequence", "$HOME_SEQUENCE = 0", "HOME_SEQUENCE = 2", none, "", Severity::Warning,
         "HOME_SEQUENCE = 2"},
        {"searching with no home switch", "", "",
         [](MachineOfFile& hal) { hal.jointFacts[2].homeSwitch = false; }, "", Severity::Warning,
         "$HOME_SEARCH_VEL"},
        {"a home switch shared with a limit", "", "",
         [](MachineOfFile& hal) { hal.jointFacts[0].homeSharesLimit = true; }, "", Severity::Warning,
         "[JOINT_0]"},
        // One signal on joint 0's and joint 2's home-sw-in (homing.c): homed at once, one joint's
        // switch stops the other too; one after another, HOME_IS_SHARED is advice.
        {"a home switch two joints share, homed at once", "", "",
         [](MachineOfFile& hal) { hal.sharedHomeSwitches = {{"home-xz", {0, 2}}}; }, "", Severity::Warning,
         "$HOME_SEQUENCE = 0"},
        {"a home switch two joints share, homed one after another", "$HOME_SEQUENCE = 0", "HOME_SEQUENCE = 1",
         [](MachineOfFile& hal) { hal.sharedHomeSwitches = {{"home-xz", {0, 2}}}; }, "", Severity::Note,
         "[JOINT_0]"},
        {"a home switch two joints share, one homing where it stands", "$HOME_SEARCH_VEL = -20.0",
         "HOME_SEARCH_VEL = 0.0", [](MachineOfFile& hal) { hal.sharedHomeSwitches = {{"home-xz", {0, 2}}}; },
         "", std::nullopt, ""},
        // The same switch as the joints' limit too (control.c): one joint homing onto it trips the
        // others, in any order.
        {"a home switch two joints share that is their limit too", "$HOME_SEQUENCE = 0", "HOME_SEQUENCE = 1",
         [](MachineOfFile& hal) { hal.sharedHomeSwitches = {{"home-xz", {0, 2}, true}}; }, "",
         Severity::Warning, "HOME_SEARCH_VEL = -20.0"},
        {"all home without halui", "", "", [](MachineOfFile& hal) { hal.allHomeInput = true; }, "",
         Severity::Warning, "[HAL]"},
        {"a halui HALCMD without halui", "#HALCMD = net all-home", "HALCMD = net all-home", none, "",
         Severity::Error, "HALCMD = net all-home"},
        {"no timing set again after start, at over half the top rate", "HALCMD = start\n", "", none, "",
         Severity::Warning, "[HAL]"},
        {"a lone CR", "DEBUG = 0", "DEBUG = 0\rx", none, "", Severity::Error, "DEBUG = 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = exampleIni();
        if (!c.from.empty()) {
            const bool last = c.from.starts_with('$');
            const std::string_view from = last ? c.from.substr(1) : c.from;
            // The mark is taken off before the search, as it is not part of the INI text.
            const std::size_t at = lineStart(text, from, last);
            // Stops at a row whose text the example no longer has; replace() would throw on this
            // position.
            ASSERT_NE(at, std::string::npos);
            // Replaces just the length of the searched text, so what follows on the line stays. An
            // empty replacement removes the text, and its line too where the searched text
            // includes the newline.
            text.replace(at, from.size(), c.to);
        }
        MachineOfFile hal = threeAxisFile();
        c.file(hal);
        const auto read = readIniFile(text);
        // Reading gives either the INI or something else. std::get throws on the wrong kind, so
        // the kind is asserted first.
        ASSERT_TRUE(std::holds_alternative<IniFile>(read));
        const std::vector<FileFinding> findings = checkIni(std::get<IniFile>(read), hal, c.unit);
        if (!c.severity) {
            // The message is built only when the expectation fails, and then there is a first
            // finding to show.
            EXPECT_TRUE(findings.empty()) << say(findings.front());
            continue;
        }
        ASSERT_FALSE(findings.empty());
        // Only the first finding is judged. One change can cause more, so their order matters: the
        // one a row names has to come first.
        EXPECT_EQ(findings.front().severity, *c.severity) << say(findings.front());
        const bool last = c.at.starts_with('$');
        const std::string_view at = last ? c.at.substr(1) : c.at;
        const int line = at.empty() ? 0 : lineOf(text, at, last);
        EXPECT_EQ(findings.front().line, line) << say(findings.front());
    }
}

TEST_F(IniCheck, NeitherLineEndsNorAByteOrderMarkAreFindings) {
    std::string crlf;
    // Builds the same text with \r\n line ends. The example must have plain \n, or its \r would be
    // doubled.
    for (const char c : exampleIni()) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    // The second text has the mark in front of the example's own first line, which must give no
    // finding either.
    for (const std::string& text : {crlf, "\xEF\xBB\xBF" + crlf}) {
        const auto read = readIniFile(text);
        ASSERT_TRUE(std::holds_alternative<IniFile>(read));
        EXPECT_TRUE(checkIni(std::get<IniFile>(read), threeAxisFile(), "毫米").empty());
    }
    // A byte-order mark right before a header hides that section from LinuxCNC.
    const auto read = readIniFile("\xEF\xBB\xBF[EMC]\nVERSION = 1.1\n" + exampleIni());
    const std::vector<FileFinding> findings = checkIni(std::get<IniFile>(read), threeAxisFile());
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findings.front().severity, Severity::Error);
    EXPECT_EQ(findings.front().line, 1);
}

TEST_F(IniCheck, StepRateTextCarriesTheNumbers) {
    std::string text = exampleIni();
    // The 19 is the length of the searched text. The new text has the same length and the first
    // occurrence is the one replaced.
    text.replace(lineStart(text, "MAX_VELOCITY = 30.0", false), 19, "MAX_VELOCITY = 45.0");
    const auto read = readIniFile(text);
    const std::vector<FileFinding> findings = checkIni(std::get<IniFile>(read), threeAxisFile());
    // Exactly one finding: the changed speed must not bring up a second message.
    ASSERT_EQ(findings.size(), 1u);
    // The numbers can be checked by hand: 45 × 1000 is 45000 steps per second, 1000000000 / 25000
    // is 40000, and 45000 / 40000 is 112.5 %, shown as 112 %.
    for (const char* part : {"45 × 1000 = 45000", "40000", "112 %", "BASE_PERIOD = 25000"})
        EXPECT_NE(say(findings.front()).find(part), std::string::npos) << part << "\n"
                                                                       << say(findings.front());
}

// The whole chain a user meets: a generated three-axis file with a home switch on each axis, walked
// by the file check, beside the example INI, gives no finding on either side.
TEST_F(IniCheck, TheExampleIniFitsAGeneratedFile) {
    const MachineConfig config = test::exampleMillConfig();
    const std::optional<std::string> text = HalGenerator::textOf(config);
    // The generator may give no text, so this is asserted before the text is used below.
    ASSERT_TRUE(text);
    const auto read = readIniFile(exampleIni());
    ASSERT_TRUE(std::holds_alternative<IniFile>(read));
    const IniFile& ini = std::get<IniFile>(read);
    // The INI is read before the HAL file is checked, because its launch context goes into the
    // walk. The facts the walk finds then go into the INI check below, in place of the hand-made
    // ones of the other tests.
    const HalFileCheck hal = checkHalFile(*text, "my-mill", launchContextOf(ini));
    // Each finding is a failure of its own with line and text, which says more than a wrong count
    // would.
    for (const FileFinding& finding : hal.findings)
        ADD_FAILURE() << "HAL line " << finding.line << ": " << say(finding);
    for (const FileFinding& finding : checkIni(ini, hal.machine, "毫米"))
        ADD_FAILURE() << "INI line " << finding.line << ": " << say(finding);
}

} // namespace
} // namespace halconf
