// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "filecheck/file_finding.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halconf {

// What the launcher does before the HAL file runs that the file itself does not say.
struct LaunchContext {
    // [HAL]HALUI = halui starts halui before the HAL files, so its pins exist; nothing: not known,
    // and halui's pins are accepted unchecked.
    std::optional<bool> haluiLoaded;
    // [KINS]JOINTS, for `num_joints=[KINS]JOINTS`; nothing: the joints motion can have are accepted.
    std::optional<std::size_t> kinsJoints;
    // [KINS]KINEMATICS as halcmd substitutes it: the module and its arguments; empty: not known,
    // and what any kinematics module makes is accepted.
    std::vector<std::string> kinematics;
    // [EMCMOT]EMCMOT the same way ("motmod num_extrajoints=1"); empty: motmod with the file's
    // arguments only.
    std::vector<std::string> motion;
    // The [HAL]HALCMD lines, which the launcher runs after the HAL files: what they read of the
    // file's signals counts (net all-home => halui.home-all); their own faults are the INI check's.
    std::vector<std::string> iniHalCommands;
};

struct HalFileCheck {
    std::vector<FileFinding> findings; // in line order within each pass: the walk first, then what it leaves
    MachineOfFile machine;
};

// Walks the file's commands in halcmd's order (halcmd_syntax.h reads the lines and words) and
// keeps what LinuxCNC would have after each: components, pins and parameters with their type and
// direction, functions and threads, signals with their writer and readers. An error is a command
// halcmd or the component refuses; a warning is what loads and then does nothing or misbehaves;
// a note is said once for a component without a table, whose pins are then accepted unchecked.
// `fileName` is the file's name as the user sees it (its folder is dropped for the facts). Cost is
// linear in the size of the file.
HalFileCheck checkHalFile(std::string_view text, std::string_view fileName,
                          const LaunchContext& context = {});

// One HAL as the launcher fills it: the HAL files of an INI run into it in their order, each one
// seeing the components, pins, signals and threads that the files before it made. A component
// without a table, or a command the check does not follow, is said once as a note; from there a
// name the check cannot find is accepted.
class HalSession {
public:
    explicit HalSession(LaunchContext context = {});
    ~HalSession();
    HalSession(HalSession&&) noexcept;
    HalSession& operator=(HalSession&&) noexcept;

    // Runs one file's commands on the HAL the earlier files left; its findings name its own lines:
    // what halcmd and the components refuse, and the notes. The machine's facts are those of all
    // the files so far.
    HalFileCheck run(std::string_view text, std::string_view fileName);

    // What needs the whole picture, judged once every file ran (the HALCMD lines and the
    // POSTGUI_HALFILE too): a function in no thread, a signal with no writer, a GPIO line no net
    // uses. One list a file, in the order the files ran, each finding at a line of its file. A
    // later file can mend what an earlier one leaves (loadrt in one file, addf in the next), so
    // none of it is said before. After a command the check does not follow, nothing is said.
    std::vector<std::vector<FileFinding>> finish();

    // From here on the HAL holds what the session could not follow (a file run by haltcl, a file
    // it could not read, the display's own pins before POSTGUI_HALFILE): a name the later files use
    // that the session cannot find is accepted, as after a component it has no table for.
    void acceptUnknownFromHere();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace halconf
