// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The machine settings back from an INI, as LinuxCNC reads it (IniFile::Find).

#include "ini/ini_file.h"
#include "settings/machine_settings.h"

namespace halconf {

// The settings an INI holds for the form's axes, the defaults where it holds nothing. A SCALE that
// the mechanics (rpi5-halconf's HALCONF_ keys, or the defaults) do not give is kept as typed, and
// the writer writes it back unchanged; every other value is taken as the INI holds it, so a value
// the settings check refuses shows framed red with what to write.
MachineSettings settingsFromIni(const IniFile& ini, const MachineOfForm& form);

} // namespace halconf
