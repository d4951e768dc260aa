// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "cli/command_line.h"

namespace halconf {

// The program's entry: sets up the toolkit, registers the exit routine, shows the main window
// centred on the screen, opens the file that the command line names, and runs the message loop
// until the window has been closed (readCommandLine reads the arguments the toolkit leaves). Returns
// the loop's exit code, or kCommandLineExitCode after saying on stderr what is wrong with the
// command line, followed by the usage; the exit routine runs later, when the
// program ends. Without arguments it starts as a program with nothing on its command line.
int runApplication(int argc = 0, char** argv = nullptr);

// The start-up routine. The program reads no settings, so there is nothing to do.
void onStartup();

// The exit routine: releases the texts that outlive single actions (the last export path and
// the two hal_gpio pin lists). Afterwards all three are empty.
void releaseModuleTexts();

} // namespace halconf
