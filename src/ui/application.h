// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace halconf {

// The exit code for a command line that the program does not take.
inline constexpr int kCommandLineExitCode = 2;

// What the command line asks for, from the arguments the toolkit leaves (its own, such as
// -platform, are taken out first): nothing, or one file to open at start. "--" ends the options,
// so that a file whose name starts with '-' can be named. Any option, or a second file, is an
// error, said in Chinese and then English with the usage.
struct CommandLine {
    std::optional<QString> file;
    std::optional<QString> error;
};
CommandLine readCommandLine(const QStringList& arguments);

// The program's entry: sets up the toolkit, registers the exit routine, shows the main window
// centred on the screen, opens the file that the command line names, and runs the message loop
// until the window has been closed. Returns the loop's exit code, or kCommandLineExitCode after
// saying on stderr what is wrong with the command line; the exit routine runs later, when the
// program ends. Without arguments it starts as a program with nothing on its command line.
int runApplication(int argc = 0, char** argv = nullptr);

// The start-up routine. The program reads no settings, so there is nothing to do.
void onStartup();

// The exit routine: releases the texts that outlive single actions (the last export path and
// the two hal_gpio pin lists). Afterwards all three are empty.
void releaseModuleTexts();

} // namespace halconf
