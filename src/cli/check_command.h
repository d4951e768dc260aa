// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "cli/command_line.h"
#include "filecheck/file_finding.h"

#include <QString>

#include <cstdio>
#include <optional>
#include <string>

namespace halconf {

// The exit codes of `rpi5-halconf --check`, as compilers and halcmd give them: no error, an error
// (LinuxCNC refuses to load the file or to start the machine), or a command line or file that
// cannot be checked at all.
inline constexpr int kCheckPassed = 0;
inline constexpr int kCheckFoundError = 1;
inline constexpr int kCheckCannotRun = kCommandLineExitCode;

// Text of a file or of the command line made safe for a terminal: control bytes (ESC, NUL, CR, LF
// and the rest of C0, DEL, and C1 as UTF-8 writes them) become \xNN, so that no byte of a file
// moves the cursor, erases a line or changes the terminal's state.
std::string terminalSafe(std::string_view text);

// One finding as a line of the command line's output: "FILE:LINE: error: text", or "FILE: ..." for
// the file as a whole; the text's own line ends become blanks, so that each finding stays one line
// that editors and grep take apart, and what else it holds is terminalSafe.
std::string findingLine(const QString& file, const FileFinding& finding);

// Runs a command line that asks for no window (--check, --help, --version, a usage error): checks
// every machine the files name once (a HAL file with the INI that runs it, an INI with the HAL
// files it runs), prints the findings on `out` and the problems of the command line on `err`, and
// returns the exit code.
int runCheckCommand(const CommandLine& command, std::FILE* out, std::FILE* err);

// main's first step, before any toolkit that needs a display: reads the command line and runs
// what needs no window; says so and returns 2 for a window that cannot open for want of a display;
// nothing for a command line of the window.
std::optional<int> runCommandLineTool(int argc, char** argv);

} // namespace halconf
