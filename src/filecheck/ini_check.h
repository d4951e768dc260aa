// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The check of the INI file a machine starts with against the HAL file beside it: what LinuxCNC
// 2.9's launcher, halcmd, motmod, task, halui and stepgen make of the pair.

#include "filecheck/file_finding.h"
#include "filecheck/hal_file_check.h"
#include "ini/ini_file.h"

#include <string_view>
#include <vector>

namespace halconf {

// The findings, each at its INI line (the section's line, or 0, for what is missing), errors
// first (LinuxCNC refuses to start), then warnings (it starts and misbehaves), then notes.
// `formUnit` is the form's unit, mm or inch as the form writes it (machine/choice_lists.h);
// empty: LINEAR_UNITS is not compared.
std::vector<FileFinding> checkIni(const IniFile& ini, const MachineOfFile& hal,
                                  std::string_view formUnit = {});

// What the launcher sets up from the INI before the HAL file runs: halui when [HAL]HALUI starts it,
// and motion's joints from [KINS]JOINTS.
LaunchContext launchContextOf(const IniFile& ini);

} // namespace halconf
