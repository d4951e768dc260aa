// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace halconf {

// The program's entry: sets up the toolkit, registers the exit routine, shows the main window
// centred on the screen and runs the message loop until the window has been closed. Returns the
// loop's exit code; the exit routine runs later, when the program ends.
int runApplication();

// The start-up routine. The program reads no settings and no files, so there is nothing to do.
void onStartup();

// The exit routine: releases the texts that outlive single actions (the last export path and
// the two hal_gpio pin lists). Afterwards all three are empty.
void releaseModuleTexts();

} // namespace halconf
