// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ini/ini_file.h"
#include "verify/file_finding.h"
#include "verify/hal_file_check.h"

#include <string>
#include <string_view>
#include <vector>

namespace halconf {

// What the launcher sets up from the INI before the HAL file runs: halui when [HAL]HALUI starts it,
// and motion's joints from [KINS]JOINTS.
LaunchContext launchContextOf(const IniFile& ini);

// What the folders say of the HAL files that [HAL]HALFILE names; the caller looks.
struct HalFileNames {
    bool namesThisFile = false; // some HALFILE line names the HAL file checked beside the INI
    struct Missing {
        std::string name; // as the INI writes it
        int iniLine = 0;
    };
    std::vector<Missing> missing; // HALFILE lines naming no file LinuxCNC would find
};

// Checks the INI against the HAL file it starts, as LinuxCNC 2.9 reads both: every finding at its INI
// line (or the section's, or the file's end for what is missing), errors first (LinuxCNC refuses to
// start), then warnings (it starts and misbehaves), each in order of harm. `formUnit` is the form's
// unit field when the window checks ("毫米", "英寸"; empty: not known).
std::vector<FileFinding> checkIni(const IniFile& ini, const MachineOfFile& hal, const HalFileNames& names,
                                  std::string_view formUnit = {});

} // namespace halconf
