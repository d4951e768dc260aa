// SPDX-License-Identifier: GPL-2.0-or-later
#include "catalog/file_check_texts.h"
#include "filecheck/hal_file_check.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace halconf {
namespace {

using test::readGolden;

// Each comparison adds 0 or 1, so the result counts findings of exactly this severity: a Warning
// is not counted when Error is asked for.
int countOf(const HalFileCheck& check, Severity severity) {
    int count = 0;
    for (const FileFinding& finding : check.findings)
        count += finding.severity == severity;
    return count;
}

// Every golden file loads, except axis6_full.hal: its form puts GPIO2, GPIO3, GPIO4, GPIO14,
// GPIO15 and GPIO17 in both lists, which hal_gpio refuses (the form check says so too).
TEST(HalFileCheck, GoldenFilesHaveNoErrors) {
    // The file name goes into the check and into the failure message, so a failing golden file is
    // named. Warnings are not asserted here: a golden file may give some and still pass.
    for (const char* file : {"typical.hal", "axis2_empty.hal", "mpg.hal", "axis7.hal", "axis_space3.hal",
                             "gaps.hal", "axis4_every_function.hal"}) {
        const HalFileCheck check = checkHalFile(readGolden(file), file);
        EXPECT_EQ(countOf(check, Severity::Error), 0) << file;
        EXPECT_EQ(countOf(check, Severity::Note), 0) << file;
    }
    const HalFileCheck full = checkHalFile(readGolden("axis6_full.hal"), "axis6_full.hal");
    // ASSERT ends the test on an empty list, because front() on an empty vector is undefined
    // behaviour.
    ASSERT_FALSE(full.findings.empty());
    EXPECT_EQ(full.findings.front().line, 6);
    EXPECT_NE(say(full.findings.front()).find("GPIO2 is named twice"), std::string::npos);
}

TEST(HalFileCheck, FactsOfTheEveryFunctionFile) {
    // The name is passed with its folders to show that fileName keeps just the part after the last
    // slash.
    const HalFileCheck check =
        checkHalFile(readGolden("axis4_every_function.hal"), "/home/cnc/axis4_every_function.hal");
    const MachineOfFile& machine = check.machine;
    EXPECT_EQ(machine.fileName, "axis4_every_function.hal");
    EXPECT_EQ(machine.joints, 4u);
    // The size is asserted before the indexes 0 and 3 below are used. Joints count from 0, so
    // index 3 is the fourth joint.
    ASSERT_EQ(machine.jointFacts.size(), 4u);
    EXPECT_EQ(machine.jointFacts[3].axisLetter, 'A');
    EXPECT_TRUE(machine.jointFacts[0].homeSwitch);
    EXPECT_FALSE(machine.jointFacts[0].limitSwitch);
    // Both timings are small whole numbers, which floating point holds exactly, so a plain
    // equality is enough and no tolerance is needed.
    EXPECT_EQ(machine.jointFacts[0].steplenNs, 1.0);
    EXPECT_EQ(machine.jointFacts[0].stepspaceNs, 0.0);
    EXPECT_TRUE(machine.gpioResetInBaseThread);
    ASSERT_FALSE(machine.iniReferences.empty());
    EXPECT_EQ(machine.iniReferences[0].section, "KINS");
    EXPECT_EQ(machine.iniReferences[0].key, "KINEMATICS");
    EXPECT_EQ(machine.iniReferences[0].halLine, 1);
}

// One row of the table below. The edit changes a fresh copy of the golden lines, and the check of
// the result must then hold a finding with this severity, on this line, whose message contains
// textHolds.
struct HandEdit {
    const char* name;
    std::function<void(std::vector<std::string>&)> edit;
    Severity severity;
    // Counts from 1 in the edited text, not in the golden one, which matters for an edit that
    // inserts a line.
    int line;
    // A part of the message is enough, so a row does not depend on the whole wording.
    const char* textHolds;
};

// Compares whole lines, so the caller must include the trailing \r, and returns the index of the
// first match, counted from 0.
std::size_t indexOf(const std::vector<std::string>& lines, const std::string& line) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == line)
            return i;
    // ASSERT macros need a function that returns void, so a missing line is recorded as a
    // non-fatal failure. The caller then goes on with index 0, which stays inside a list that is
    // not empty.
    ADD_FAILURE() << "no line " << line;
    return 0;
}

// Hand edits of typical.hal (3 axes, X step on GPIO17, home X on GPIO5), one finding each.
TEST(HalFileCheck, HandEditsOfAGeneratedFile) {
    // The edits index its lines: without the file the test ends here, with one message.
    std::string typical;
    ASSERT_TRUE(test::readFixture(test::testDataPath("typical.hal"), "the golden file", typical));
    // Splitting at \n alone leaves the \r on the lines of the golden file, which is why the
    // searches below end in \r. The replaced and added lines have none, so the edited files mix
    // both line ends.
    const std::vector<std::string> golden = test::linesOf(typical, "\n");
    // An index from 0, while findings count lines from 1. The rows therefore expect xstep + 1.
    const std::size_t xstep = indexOf(golden, "net xstep => hal_gpio.GPIO17-out\r");
    const std::vector<HandEdit> edits{
        {"net to a line that is not loaded", [&](auto& l) { l[xstep] = "net xstep => hal_gpio.GPIO20-out"; },
         Severity::Error, static_cast<int>(xstep) + 1, "Pin 'hal_gpio.GPIO20-out' does not exist"},
        {"load line names another GPIO",
         [](auto& l) { l[5] = "loadrt hal_gpio inputs=GPIO5 outputs=GPIO27 reset=GPIO17"; }, Severity::Error,
         static_cast<int>(xstep) + 1, "hal_gpio.GPIO17-out"},
        {"load line names no input line of the Pi 5",
         [](auto& l) { l[5] = "loadrt hal_gpio inputs=GPIO28 outputs=GPIO17 reset=GPIO17"; }, Severity::Error,
         6, "no GPIO line \"GPIO28\""},
        {"load line names no output line of the Pi 5",
         [](auto& l) { l[5] = "loadrt hal_gpio inputs=GPIO5 outputs=GPIO17,GPIO28 reset=GPIO17"; },
         Severity::Warning, 6, "hal_gpio skips this output"},
        {"empty item", [](auto& l) { l[5] = "loadrt hal_gpio inputs=GPIO5, outputs=GPIO17"; },
         Severity::Error, 6, "no GPIO line \"\""},
        {"line twice in the load line",
         [](auto& l) { l[5] = "loadrt hal_gpio inputs=GPIO5,GPIO5 outputs=GPIO17 reset=GPIO17"; },
         Severity::Error, 6, "GPIO5 is named twice"},
        {"deleted addf", [&](auto& l) { l[indexOf(l, "addf stepgen.make-pulses base-thread\r")] = ""; },
         Severity::Warning, 8, "stepgen.make-pulses is in no thread"},
        {"renamed signal in one net line", [&](auto& l) { l[xstep] = "net xstp => hal_gpio.GPIO17-out"; },
         Severity::Warning, static_cast<int>(xstep) + 1, "The signal xstp has no writer"},
        {"duplicated loadrt", [](auto& l) { l.insert(l.begin() + 8, "loadrt stepgen step_type=0,0,0"); },
         Severity::Error, 9, "insmod for stepgen failed"},
        {"unknown command word", [](auto& l) { l.push_back("nett foo bar.baz"); }, Severity::Error,
         static_cast<int>(golden.size()) + 1, "Unknown command"},
        {"setp of a bad float", [](auto& l) { l.push_back("setp pwmgen.0.scale 1,5"); }, Severity::Error,
         static_cast<int>(golden.size()) + 1, "value '1,5' invalid"},
        {"setp of an OUT pin", [](auto& l) { l.push_back("setp stepgen.0.counts 3"); }, Severity::Error,
         static_cast<int>(golden.size()) + 1, "is not writable"},
        {"two writers", [](auto& l) { l.push_back("net xstep <= hal_gpio.GPIO5-in-not"); }, Severity::Error,
         static_cast<int>(golden.size()) + 1, "it already has OUT pin 'stepgen.0.step'"},
        {"pins of two types", [](auto& l) { l.push_back("net xpos-cmd => motion.feed-hold"); },
         Severity::Error, static_cast<int>(golden.size()) + 1, "differ in type"},
        {"an IN pin on two signals", [](auto& l) { l.push_back("net other => joint.0.home-sw-in"); },
         Severity::Error, static_cast<int>(golden.size()) + 1, "already linked to signal 'home-x'"},
        {"addf twice", [](auto& l) { l.push_back("addf stepgen.update-freq servo-thread"); }, Severity::Error,
         static_cast<int>(golden.size()) + 1, "may only be added to one thread"},
        {"unknown component", [](auto& l) { l.push_back("loadrt hal_parport cfg=0x378"); }, Severity::Note,
         static_cast<int>(golden.size()) + 1, "no pin table for hal_parport"},
        {"unused input", [](auto& l) { l.push_back("net spare <= hal_gpio.GPIO5-in-not"); },
         Severity::Warning, static_cast<int>(golden.size()) + 1,
         "carries the GPIO input hal_gpio.GPIO5-in-not"},
    };
    // The baseline: the unedited file may give findings of its own, so the loop compares against
    // their number and not against zero.
    const HalFileCheck clean = checkHalFile(test::joined(golden, "\n"), "typical.hal");
    for (const HandEdit& edit : edits) {
        // A new copy for each row keeps the edits from piling up.
        std::vector<std::string> lines = golden;
        edit.edit(lines);
        const HalFileCheck check = checkHalFile(test::joined(lines, "\n"), "typical.hal");
        bool found = false;
        // The match may be anywhere in the list, because one edit can cause several findings.
        // Renaming the signal in one net line, for instance, splits one signal into two.
        for (const FileFinding& finding : check.findings)
            found |= finding.severity == edit.severity && finding.line == edit.line &&
                     say(finding).find(edit.textHolds) != std::string::npos;
        EXPECT_TRUE(found) << edit.name;
        // Requires more findings than the unedited file gives, so a row cannot pass on a message
        // that was there before the edit.
        EXPECT_GT(check.findings.size(), clean.findings.size()) << edit.name;
    }
}

// A hardware driver cannot load here: what it makes is not known, and from its line on what the walk
// cannot find is accepted, its pins, functions and threads and any other.
TEST(HalFileCheck, UnknownComponentPinsAreAcceptedUnchecked) {
    // Only the first line is expected to be reported. The thread fast is not made by any line, and
    // lowpass.0.in belongs to a component that is not loaded, yet both are accepted because they
    // come after the unknown driver.
    const HalFileCheck check = checkHalFile("loadrt hal_parport cfg=0x378\n"
                                            "net a parport.0.pin-10-in => parport.0.pin-01-out\n"
                                            "setp parport.0.reset-time 5000\naddf parport.0.read fast\n"
                                            "net b parport.0.pin-11-in => lowpass.0.in\n",
                                            "x.hal");
    // The one finding is the note about the driver itself. ASSERT keeps the index below inside the
    // list.
    ASSERT_EQ(check.findings.size(), 1u);
    EXPECT_EQ(check.findings[0].severity, Severity::Note);
}

} // namespace
} // namespace halconf

namespace halconf {
namespace {

// halcmd reads a line of 256 KiB as pieces of 1,023 bytes and stops on each: one finding stands for
// the line, and it quotes no more of the word than a message can hold.
TEST(HalFileCheck, ALongLineIsOneFindingOfAShortQuote) {
    // The added line opens with # and would be a comment if read whole. Its 262,146 bytes before
    // the line end make 257 pieces of up to 1,023 bytes, and those after the first begin with x,
    // so they are read as command words. That is why the message expected below is about an
    // unknown command.
    const std::string text = readGolden("typical.hal") + "# " + std::string(256 * 1024, 'x') + "\r\n";
    const HalFileCheck check = checkHalFile(text, "typical.hal");
    ASSERT_EQ(check.findings.size(), 1u);
    EXPECT_EQ(check.findings[0].severity, Severity::Error);
    // The limit covers the whole message, not just the quote. As it is below the 1,023 bytes of
    // one piece, quoting a full piece would break it.
    EXPECT_LT(say(check.findings[0]).size(), 600u);
    EXPECT_NE(say(check.findings[0]).find("Unknown command"), std::string::npos);
}

} // namespace
} // namespace halconf

namespace halconf {
namespace {

// One expected finding of a session. It is compared by position with what the session gives, so
// its place in the list is part of the expectation.
struct Expected {
    // Counts from 0, unlike the line, which counts from 1 within that file.
    std::size_t file; // in the session's order
    int line;
    Severity severity;
    const char* textHolds;
};

// One session: the files run one after another in the same HAL. The last two members have
// defaults, so a row can stop after its findings.
struct SessionCase {
    const char* name;
    // The contents of the files, not their names.
    std::vector<std::string> files;
    std::vector<Expected> findings; // every finding of the session, in order
    LaunchContext context = {};
    bool aboutThreads = false; // a function in no thread is said only where the case is about it
};

const std::string kServoThread = "loadrt threads name1=servo-thread period1=1000000\n";

// Supplies the words that "loadrt [KINS]KINEMATICS" stands for. With {"maxkins"} the check knows
// the module's pins and refuses maxkins.x; the row without this context expects no finding for the
// same load.
LaunchContext kinematicsOfIni(std::vector<std::string> words) {
    LaunchContext context;
    context.kinematics = std::move(words);
    return context;
}

// The classes of LinuxCNC's behaviour that decide a verdict: one HAL across the files, halcmd's
// commands, the modules' instances, and what the check does not know.
TEST(HalFileCheck, SessionsOfFilesAsLinuxCncRunsThem) {
    const std::vector<SessionCase> cases{
        {"a pin made by an earlier file", {"loadrt not count=1\n", "net a not.0.out => not.0.in\n"}, {}},
        {"a signal made by an earlier file",
         {kServoThread +
              "loadrt not count=2\naddf not.0 servo-thread\naddf not.1 servo-thread\nnet a not.0.out\n",
          "net a not.1.in\n"},
         {}},
        {"a thread made by an earlier file", {kServoThread, "loadrt not\naddf not.0 servo-thread\n"}, {}},
        {"what needs the whole picture, once all files ran, at the file that made it",
         {"loadrt not\nnet a not.0.out\n", "net b not.0.in\n"},
         {{0, 1, Severity::Warning, "not.0 is in no thread"}}},
        {"a function a later file adds to a thread",
         {"loadrt not\nnet a not.0.out\n", kServoThread + "addf not.0 servo-thread\n"},
         {},
         {},
         true},
        {"net with no pin", {"net lonely\n"}, {{0, 1, Severity::Error, "'net' requires at least one pin"}}},
        {"a pin by its alias and by its first name",
         {"loadrt not count=2\nalias pin not.1.in x-in\nnet a not.0.out x-in\nunlinkp not.1.in\n"},
         {}},
        {"an alias that names a pin",
         {"loadrt not count=2\nalias pin not.1.in not.0.in\n"},
         {{0, 2, Severity::Error, "duplicate pin/alias name"}}},
        {"unlinkp frees the pin",
         {"loadrt not count=2\nnet a not.0.out not.1.in\nunlinkp not.1.in\nnet b not.1.in\n"},
         {}},
        {"delsig frees its pins and its name",
         {"loadrt not count=2\nnet a not.0.out not.1.in\ndelsig a\nnet c not.0.out\nsets a 1\n"},
         {{0, 5, Severity::Error, "signal 'a' not found"}}},
        {"linkpp makes a signal of the first pin's name",
         {"loadrt not count=2\nlinkpp not.0.out not.1.in\nsets x 1\n"},
         {{0, 3, Severity::Error, "signal 'x' not found"}}},
        {"delf takes a function out of its thread",
         {kServoThread + "loadrt not\naddf not.0 servo-thread\nnet a not.0.out\ndelf not.0 servo-thread\n"},
         {{0, 2, Severity::Warning, "not.0 is in no thread"}}},
        {"delf of a function not in that thread",
         {kServoThread + "loadrt not\ndelf not.0 servo-thread\n"},
         {{0, 3, Severity::Error, "delf failed"}}},
        {"what either LinuxCNC release makes (Debian 12's 2.9.0, Debian 13's 2.9.4)",
         {"loadrt limit_axis\nloadrt carousel\nnet a limit-axis.0.max-output\nsetp carousel.0.debounce 5\n"},
         {}},
        {"loadusr -w sleep leaves nothing behind",
         {"loadusr -w sleep 0.05\nloadrt not\nnet a not.0.out\nnet b not.1.in\n"},
         {{0, 4, Severity::Error, "Pin 'not.1.in' does not exist"}}},
        {"source is where following stops",
         {"source other.hal\nnet a made.elsewhere\naddf f.x fast\n"},
         {{0, 1, Severity::Note, "does not follow what source does"}}},
        {"motmod without a kinematics module",
         {"loadrt [EMCMOT]EMCMOT servo_period_nsec=1000000\nnet a joint.0.motor-pos-cmd\n"},
         {{0, 1, Severity::Error, "No kinematics module is loaded before motmod"}}},
        {"a count beyond HAL's memory",
         {"loadrt not count=10000000\n"},
         {{0, 1, Severity::Error, "1 MiB of shared memory"}}},
        {"a table module's count= and names=",
         {"loadrt ddt count=3\nloadrt lowpass names=lp-x,lp-y\nnet a ddt.2.out => lp-y.in\nnet b ddt.3.out\n"},
         {{0, 4, Severity::Error, "Pin 'ddt.3.out' does not exist"}}},
        {"an argument the module lacks", {"loadrt ddt chan=3\n"}, {{0, 1, Severity::Error, "\"chan=3\""}}},
        {"threads' named threads",
         {"loadrt threads name1=fast period1=100000\nloadrt ddt\naddf ddt.0 fast\n"
          "addf ddt.0 slow\n"},
         {{0, 4, Severity::Error, "may only be added to one thread"}}},
        {"a kinematics module's pins",
         {"loadrt [KINS]KINEMATICS\nsetp maxkins.pivot-length 10\nsetp maxkins.x 1\n"},
         {{0, 3, Severity::Error, "maxkins.x"}},
         kinematicsOfIni({"maxkins"})},
        {"a kinematics module the INI does not tell",
         {"loadrt [KINS]KINEMATICS\nsetp maxkins.pivot-length 10\n"},
         {}},
        {"a hardware driver: a note, then accepted",
         {"loadrt hm2_eth board_ip=10.10.10.10\nnet a hm2_7i76e.0.gpio.000.in\naddf hm2_7i76e.0.read servo\n"},
         {{0, 1, Severity::Note, "no pin table for hm2_eth"}}},
        {"a refused net is one reason",
         {"net a nosuch.pin\nsets a 1\nnet b a\n"},
         {{0, 1, Severity::Error, "Pin 'nosuch.pin' does not exist"},
          {0, 3, Severity::Error, "Pin 'a' does not exist"}}},
        {"a refused load is one reason",
         {"loadrt stepgen step_type=99\nsetp stepgen.0.maxvel 1\naddf stepgen.make-pulses base-thread\n"},
         {{0, 1, Severity::Error, "step_type"}}},
    };
    for (const SessionCase& c : cases) {
        // Puts the name of the row on the failures inside this pass, which otherwise show just the
        // line of the shared loop.
        SCOPED_TRACE(c.name);
        // A session holds the HAL its files build up, so each row needs its own. A shared one
        // would still have the pins, signals and threads of earlier rows.
        HalSession session(c.context);
        // A function in no thread is said only where the case is about it: the fixtures stay short.
        const bool aboutThreads =
            c.aboutThreads || std::any_of(c.findings.begin(), c.findings.end(), [](const Expected& e) {
                // A row that expects the message turns the filter off by itself. The row where a
                // later file adds the function expects no finding, so it has to set the flag:
                // otherwise the very warning it guards against would be filtered away.
                return std::string_view(e.textHolds).find("in no thread") != std::string_view::npos;
            });
        // The findings in one list, each with the index of its file. All files run under the same
        // name, so the index is what tells them apart.
        std::vector<std::pair<std::size_t, FileFinding>> found;
        std::vector<std::vector<FileFinding>> byFile;
        for (const std::string& file : c.files)
            byFile.push_back(session.run(file, "f.hal").findings);
        // To be called after the last run: whether a function is in a thread can still change with
        // a later file. The result has one list per file, in the order of the runs, and a list may
        // be empty.
        const std::vector<std::vector<FileFinding>> wholePicture = session.finish();
        EXPECT_EQ(wholePicture.size(), c.files.size());
        // Adds the final findings behind those of the file's own run. Expected findings therefore
        // go by file first, then by run before finish, and not strictly by line. The min keeps a
        // wrong number of lists from indexing past the end.
        for (std::size_t file = 0; file < std::min(wholePicture.size(), byFile.size()); ++file)
            byFile[file].insert(byFile[file].end(), wholePicture[file].begin(), wholePicture[file].end());
        // Flattens file by file, leaving out the thread warnings unless this row is about them.
        for (std::size_t file = 0; file < byFile.size(); ++file)
            for (const FileFinding& finding : byFile[file])
                if (aboutThreads || say(finding).find("is in no thread") == std::string::npos)
                    found.emplace_back(file, finding);
        // Shows the last finding as a hint to what was too much; back() needs the test for an
        // empty list. EXPECT lets the comparison below go on.
        EXPECT_EQ(found.size(), c.findings.size()) << (found.empty() ? "" : say(found.back().second));
        // Compares as far as both lists reach, so a wrong count still shows where they first
        // differ.
        for (std::size_t i = 0; i < std::min(found.size(), c.findings.size()); ++i) {
            EXPECT_EQ(found[i].first, c.findings[i].file) << say(found[i].second);
            EXPECT_EQ(found[i].second.line, c.findings[i].line) << say(found[i].second);
            EXPECT_EQ(found[i].second.severity, c.findings[i].severity) << say(found[i].second);
            EXPECT_NE(say(found[i].second).find(c.findings[i].textHolds), std::string::npos)
                << say(found[i].second);
        }
    }
}

} // namespace
} // namespace halconf

namespace halconf {
namespace {

// The facts the INI check reads: a home switch through another component is a switch, and joints
// count as the file's stepgen channels only when wired as this program writes them.
TEST(HalFileCheck, FactsOfJointsWiredOtherwise) {
    const std::string golden = readGolden("typical.hal");
    // The unchanged file is the baseline for the changes below, so that each changed fact can be
    // traced to the lines added.
    const HalFileCheck generated = checkHalFile(golden, "typical.hal");
    EXPECT_TRUE(generated.machine.jointsAsGenerated);
    EXPECT_TRUE(generated.machine.addsToBaseThread);

    // The golden file has a home switch on X alone, which is joint 0, so joint 1 starts without
    // one.
    ASSERT_GE(generated.machine.jointFacts.size(), 2u);
    EXPECT_FALSE(generated.machine.jointFacts[1].homeSwitch);
    // The added net gives the signal home-y a writer, and2.0.out. That is enough for joint 1 to
    // count as having a switch, though no GPIO input is named.
    const HalFileCheck through = checkHalFile(golden + "loadrt and2\nnet home-y and2.0.out\n", "typical.hal");
    ASSERT_GE(through.machine.jointFacts.size(), 2u);
    EXPECT_TRUE(through.machine.jointFacts[1].homeSwitch);

    // Both files run in one session, so the second can rewire the stepgen that the first one
    // loaded. The facts come with the result of the run, so finish is not needed.
    HalSession session;
    session.run(golden, "typical.hal");
    // The unlinkp has to come first. An IN pin can be on one signal only, so without it the net
    // line would be refused and stepgen 2 would still follow its joint.
    const HalFileCheck spindle = session.run("loadrt pid names=spindle-pid\nunlinkp stepgen.2.position-cmd\n"
                                             "net z-pid spindle-pid.output => stepgen.2.position-cmd\n",
                                             "spindle.hal");
    EXPECT_FALSE(spindle.machine.jointsAsGenerated); // stepgen 2 no longer follows joint 2

    // One input on several joints' home-sw-in, made by hand: a home switch they share, whatever
    // drives the joints; a signal nothing drives is no switch.
    EXPECT_TRUE(generated.machine.sharedHomeSwitches.empty());
    // Adds joint 3 to the signal that already feeds joint 0. The signal named nothing joins joints
    // 4 and 5 but has no writer.
    const HalFileCheck shared = checkHalFile(
        golden + "net home-x => joint.3.home-sw-in\nnet nothing joint.4.home-sw-in joint.5.home-sw-in\n",
        "typical.hal");
    // Two signals reach several joints here, and only the driven one is listed.
    ASSERT_EQ(shared.machine.sharedHomeSwitches.size(), 1u);
    EXPECT_EQ(shared.machine.sharedHomeSwitches[0].signal, "home-x");
    // Joint 0 comes from the golden file and joint 3 from the added line; the list holds joint
    // numbers from 0, in rising order.
    EXPECT_EQ(shared.machine.sharedHomeSwitches[0].joints, (std::vector<std::size_t>{0, 3}));
}

} // namespace
} // namespace halconf

#include "filecheck/component_pins.h"
#include "filecheck/component_table.h"

#include <set>

namespace halconf {
namespace {

// Turns a load into a set of texts, so that two loads can be compared with == whatever the order
// of their items. An item becomes its name, a space, the number of its type and the number of its
// direction: "ddt.2.out 11" has type 1 and direction 1. A changed type or direction therefore
// shows as a different text. A set drops duplicates, so an item listed twice goes unnoticed.
std::set<std::string> namesOf(const ComponentLoad& load, bool withFunctionTimes) {
    std::set<std::string> names;
    for (const HalItem& item : load.items)
        names.insert(item.name + " " + std::to_string(static_cast<int>(item.type)) +
                     std::to_string(static_cast<int>(item.dir)));
    // The prefix keeps a function apart from an item of the same name. With the flag set, the
    // function not.0 also adds not.0.time, not.0.tmax and not.0.tmax-increased. The installed
    // modules' tables list these themselves, so they are read with the flag off.
    for (const std::string& function : load.functions) {
        names.insert("funct " + function);
        if (withFunctionTimes) // what the walk adds to a hand table's functions
            for (const char* item : {".time 21", ".tmax 24", ".tmax-increased 03"})
                names.insert(function + item);
    }
    return names;
}

// The hand tables read from LinuxCNC's sources against the modules of the installed LinuxCNC,
// as loading each alone showed them (component_tables/).
TEST(ComponentTable, HandTablesAgreeWithTheInstalledLinuxCnc) {
    // Both sides get the same arguments, because these decide how many instances exist. The single
    // value in step_type=0 and output_type=0 asks for one channel.
    const std::vector<std::pair<const char*, std::vector<std::string>>> loads{{"not", {}},
                                                                              {"sum2", {}},
                                                                              {"mux4", {}},
                                                                              {"charge_pump", {}},
                                                                              {"stepgen", {"step_type=0"}},
                                                                              {"pwmgen", {"output_type=0"}}};
    for (const auto& [module, args] : loads) {
        SCOPED_TRACE(module);
        EXPECT_EQ(namesOf(loadRealtimeComponent(module, args, {}), true),
                  namesOf(tableComponent(module, args), false));
    }
    // motmod as loaded after trivkins, tpmod and homemod; the walk adds each thread's time and tmax.
    // The default base_period_nsec=0 makes no base-thread.
    const ComponentLoad motmod = loadRealtimeComponent("motmod", {}, {});
    // The thread list is checked first, since the two items added below belong to this one thread.
    EXPECT_EQ(motmod.threads, std::vector<std::string>{"servo-thread"});
    std::set<std::string> motion = namesOf(motmod, true);
    // The hand table gives the thread by name only, so its two items are added here before the
    // sets are compared.
    motion.insert({"servo-thread.time 21", "servo-thread.tmax 24"});
    EXPECT_EQ(motion, namesOf(tableComponent("motmod", {}), false));
    // encoder.N.dt and limit_dt came after the LinuxCNC installed here: the rest agrees.
    std::set<std::string> encoder = namesOf(loadRealtimeComponent("encoder", {}, {}), true);
    // The space after dt is the one namesOf puts before the type, so this matches names that end
    // in dt, such as encoder.0.dt and encoder.0.limit_dt, and not names with dt further in. Only
    // the hand side is trimmed.
    std::erase_if(encoder, [](const std::string& name) { return name.find("dt ") != std::string::npos; });
    EXPECT_EQ(encoder, namesOf(tableComponent("encoder", {}), false));
    // Asks only that a version is given, so renewed tables do not break the test.
    EXPECT_FALSE(componentTableVersion().empty());
}

TEST(ComponentTable, InstancesOfCountAndNames) {
    // Instances count from 0, so count=3 makes ddt.0 to ddt.2 and ddt.3 must be absent.
    const ComponentLoad three = tableComponent("ddt", {"count=3"});
    // With names= the given words replace the whole instance name: the pin is ddt_y.in, with no
    // number.
    const ComponentLoad named = tableComponent("ddt", {"names=ddt_x,ddt_y"});
    const std::set<std::string> threeNames = namesOf(three, false);
    const std::set<std::string> named2 = namesOf(named, false);
    EXPECT_TRUE(threeNames.count("ddt.2.out 11"));
    EXPECT_FALSE(threeNames.count("ddt.3.out 11"));
    EXPECT_TRUE(named2.count("ddt_y.in 10"));
    EXPECT_TRUE(named2.count("funct ddt_x"));
    // Found although the flag is off, so the item comes from the table itself.
    EXPECT_TRUE(named2.count("ddt_x.time 21"));
    // Giving both is refused; neither argument wins over the other.
    EXPECT_EQ(tableComponent("ddt", {"count=2", "names=a"}).refusal, LoadRefusal::BothCountAndNames);
    // The limit is 1 MiB, which shared among 100,000 instances leaves about 10 bytes for each, too
    // little for its pins.
    EXPECT_EQ(tableComponent("ddt", {"count=100000"}).refusal, LoadRefusal::OutOfHalMemory);
    // A module without a table is told by known and not by a refusal, which lets the walk give a
    // note instead of an error.
    EXPECT_FALSE(tableComponent("hm2_eth", {}).known);
    EXPECT_TRUE(isKinematicsModule("maxkins"));
    // The threads are listed in the order of their numbers, name1 before name2.
    EXPECT_EQ(
        tableComponent("threads", {"name1=fast", "period1=25000", "name2=slow", "period2=1000000"}).threads,
        (std::vector<std::string>{"fast", "slow"}));
}

} // namespace
} // namespace halconf
