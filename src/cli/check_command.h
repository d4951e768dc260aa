// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "verify/file_finding.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace halconf {

// The exit codes of `rpi5-halconf --check`, as compilers and halcmd give them: no error, an error
// (LinuxCNC refuses to load the file or to start the machine), or a command line or file that
// cannot be checked at all.
inline constexpr int kCheckPassed = 0;
inline constexpr int kCheckFoundError = 1;
inline constexpr int kCheckCannotRun = 2;

// The usage, Chinese then English, for --help and after a usage error.
extern const std::string_view kCommandLineUsage;

// One finding as a line of the command line's output: "FILE:LINE: error: text", or "FILE: ..." for
// the file as a whole; the text's line ends become blanks, so that each finding stays one line
// that editors and grep take apart.
std::string findingLine(const QString& file, const FileFinding& finding);

// What the command line asks of the checks, when it asks anything of them: --check with the
// files, --help or --version. Nothing means the window starts.
struct CheckCommand {
    enum class Kind { Check, Help, Version, UsageError } kind = Kind::Check;
    QStringList files;
    std::string error; // for a usage error
};
std::optional<CheckCommand> readCheckCommand(const QStringList& arguments);

// Runs the command: checks every file (a HAL file, with the INI beside it that names it; an INI,
// with the HAL file its [HAL]HALFILE names), prints the findings on `out` and the problems of the
// command line on `err`, and returns the exit code.
int runCheckCommand(const CheckCommand& command, std::FILE* out, std::FILE* err);

// main's first step: runs --check, --help and --version without a window (and without a GUI
// platform, so that it works over SSH on a Pi with no display); nothing for a command line of the
// window.
std::optional<int> runCommandLineTool(int argc, char** argv);

} // namespace halconf
