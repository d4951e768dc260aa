// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The INI that LinuxCNC starts the machine with, written beside the HAL file from the form's facts
// and the machine settings. Its lines end in LF: LinuxCNC reads CR LF too, but its INI reader warns
// of CR LF line ends on every start, and the file is read on the Pi only. The text is UTF-8 (the
// machine name in MACHINE and HALFILE is the HAL file's name as the Pi's file system holds it).

#include "ini/ini_file.h"
#include "settings/machine_settings.h"

#include <optional>
#include <string>
#include <string_view>

namespace halconf {

// The INI's file name beside the HAL file: "<machine>.ini".
std::string iniFileNameOf(std::string_view machineName);

// The whole INI, or nothing while checkSettings finds an issue. With `previous` (the INI the file
// replaces, as LinuxCNC reads it), the lines the writer does not write are kept: a key added by
// hand stays in its section (a section of its own at the end), a value of a key the settings do
// not give (the display, cycle times, FERROR) keeps the value it had. The step generators' start-up
// lines, the joints and axes past the axis count and the comments are written afresh; the lines
// that do not come back are what the replace question counts.
std::optional<std::string> writeIni(const MachineSettings& settings, const MachineOfForm& form,
                                    const IniFile* previous = nullptr);

// The writer ends the INI with a seal, a comment with a checksum of the lines above it. An INI
// that still carries its seal is one the program wrote and nobody edited since: Export replaces it
// without a question, as it replaces a HAL file that is exactly what Generate writes for some form.
bool isUneditedWrittenIni(std::string_view bytes);

} // namespace halconf
