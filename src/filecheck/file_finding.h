// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What the checks of the files LinuxCNC reads (a HAL file as it stands, the INI beside it) report,
// and what the INI check needs to know of the HAL file.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace halconf {

// error: LinuxCNC refuses to load the file or to start the machine. warning: it starts, and then
// misbehaves or something does nothing. note: said once for what the check does not know (a
// component it has no pin table for).
enum class Severity { Error, Warning, Note };

// What a file check found, as a kind; catalog/file_check_texts.h gives each kind its words.
enum class FileFindingKind {
    // the HAL file check's
    RefusedLine,
    UnknownCommand,
    WrongArgumentCount,
    LoadedTwice,
    LoadRefused,
    GpioNoSuchLine,
    GpioLineTwice,
    NotChecked,
    NoSuchPin,
    NoSuchItem,
    NoSuchFunction,
    NoSuchThread,
    NoSuchSignal,
    FunctionAddedTwice,
    PinOnOtherSignal,
    TypesDiffer,
    TwoWriters,
    SignalNamedAsPin,
    BadValue,
    OutPinSet,
    ConnectedPinSet,
    ReadOnlyParamSet,
    SignalHasWriter,
    FunctionNeverRuns,
    ReadersWithoutWriter,
    InputGoesNowhere,
    GpioLineUnused,
    GpioOutputSkipped,
    NetWithoutPin,
    MotionWithoutKinematics,
    NotFollowed,
    DelfRefused,
    AliasTaken,
    OutOfHalMemory,
    // the INI check's
    IniLoneCarriageReturn,
    IniOverExtendedLine,
    IniByteOrderMark,
    IniVersionNot11,
    IniTaskMissing,
    IniKinsKeyMissing,
    IniAngularUnitsMissing,
    IniJointSectionMissingRead,
    IniJointSectionMissing,
    IniAxisSectionMissing,
    IniJointLimitOutsideAxis,
    IniReferenceMissing,
    IniReferenceEmpty,
    IniReferenceHoldsHash,
    IniFullWidthNumber,
    IniDecimalComma,
    IniNotANumber,
    IniFewerJoints,
    IniMoreJoints,
    IniKinematicsLacksAxis,
    IniCoordinatesLackAxis,
    IniBasePeriodOutOfRange,
    IniLinearUnitsMissing,
    IniUnitsDiffer,
    IniHaluiNotStarted,
    IniHomeAllWithoutSequence,
    IniAllHomeNotJoined,
    IniScaleZero,
    IniStepRateOverTop,
    IniStepRateNearTop,
    IniStepgenStartUpRace,
    IniStepgenAccelBelow,
    IniNoHomeSequence,
    IniSearchWithoutSwitch,
    IniSharedLimitNotIgnored,
    IniSharedHomeSameSequence,
    IniSharedHomeNotShared,
    IniSharedHomeAndLimits,
    IniHomeSequenceGap,
    // Words the edge gave already (the files room's findings of the launcher, the HAL files it
    // cannot follow, the command line's): values[0] is the whole text.
    Said,
};

// One finding at one line of one file: its kind and the values that kind's words take (a pin's
// name, a module's argument). The edge words it with say(finding) from catalog/file_check_texts.h,
// one Chinese and one English sentence, as the window shows it; the command line prints it behind
// "FILE:LINE: error: ".
struct FileFinding {
    Severity severity = Severity::Error;
    int line = 0; // from 1; 0 for the file as a whole
    FileFindingKind kind = FileFindingKind::Said;
    std::vector<std::string> values;
};

// A finding whose words the edge gave already.
inline FileFinding saidFinding(Severity severity, int line, std::string text) {
    return {severity, line, FileFindingKind::Said, {std::move(text)}};
}

// One [SECTION]KEY that a HAL file's command reads from the INI (halcmd -i substitutes it).
struct IniReference {
    std::string section; // "JOINT_0"
    std::string key;     // "SCALE"
    int halLine = 0;     // the first HAL line that reads it
};

// One joint (stepgen channel n, motion joint n, the INI's [JOINT_n]) as the HAL file wires it.
struct JointOfFile {
    std::size_t joint = 0;
    char axisLetter = 'X';        // the axis the file's nets give the joint ("xstep": X)
    bool homeSwitch = false;      // a hal_gpio input reaches joint.n.home-sw-in
    bool limitSwitch = false;     // a hal_gpio input reaches joint.n.neg-lim-sw-in or pos-lim-sw-in
    bool homeSharesLimit = false; // one input reaches the home pin and a limit pin
    // stepgen.n.steplen and stepspace as the file sets them, in ns; nothing: stepgen's default.
    std::optional<double> steplenNs;
    std::optional<double> stepspaceNs;
    // "[JOINT_0]STEPLEN" where the file sets steplen or stepspace from the INI (the value is then
    // the INI's); empty otherwise.
    std::string steplenFrom;
    std::string stepspaceFrom;
};

// One signal that reaches the home-sw-in pin of two or more motion joints: a home switch they share.
struct SharedHomeSwitch {
    std::string signal;
    std::vector<std::size_t> joints; // in joint order
    bool alsoLimits = false;         // the signal is on a limit pin of one of these joints too
};

// What the INI check needs of the HAL file beside it, gathered by the file check.
struct MachineOfFile {
    std::string fileName;                             // the HAL file's name without its folder
    std::size_t joints = 0;                           // step generators of the stepgen load line
    std::vector<JointOfFile> jointFacts;              // one per joint, in joint order
    std::vector<IniReference> iniReferences;          // in the order of the file
    std::vector<SharedHomeSwitch> sharedHomeSwitches; // of any joints, however they are wired
    bool allHomeInput = false;                        // a hal_gpio input drives the all-home signal
    int allHomeLine = 0;
    // A reset function in the base thread (hal_gpio.reset, hal_parport's parport.N.reset) ends each
    // pulse within one base period.
    bool gpioResetInBaseThread = false;
    bool addsToBaseThread = false; // an addf names base-thread, which motion makes only for a
                                   // BASE_PERIOD of at most half the servo period
    // The joints are wired as this program writes them: hal_gpio loaded, stepgen channel n takes
    // joint n's motor-pos-cmd for every channel, no other joint is wired, and every command was
    // followed. Only
    // then do `joints` and `jointFacts` say what the machine's joints are; otherwise (joints on
    // pid or a driver, a spindle on a step generator, a gantry) the INI's joints are not compared.
    bool jointsAsGenerated = false;
};

} // namespace halconf
