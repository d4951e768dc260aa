// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The program's command line, read once the same way for the window and for `--check`, before any
// toolkit that needs a display is started.

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

namespace halconf {

// The exit code for a command line that the program does not take, and for a file it cannot read.
inline constexpr int kCommandLineExitCode = 2;

// The usage, Chinese then English, for --help and after a usage error.
extern const std::string_view kCommandLineUsage;

// What the command line asks for. "--" ends the options, so that a file whose name starts with '-'
// can be named. The toolkit's own options (-platform NAME, -style NAME, ...) are passed over: the
// toolkit takes them. An error is one sentence in Chinese and then English; the usage follows it
// where it is printed.
struct CommandLine {
    enum class Kind { Window, Check, Help, Version, UsageError } kind = Kind::Window;
    std::optional<QString> file;  // the window's file to open at start
    QStringList files;            // --check's files
    std::optional<QString> error; // a usage error
    QString platform;             // the toolkit's -platform, when the command line names one
    QString display;              // the toolkit's -display (an X server), when the command line names one
};
CommandLine readCommandLine(const QStringList& arguments);

// The program's arguments, the program's name first, in the system's own encoding (UTF-16 on
// Windows), without a toolkit.
QStringList commandLineArguments(int argc, char** argv);

// Why the window cannot open here, when the toolkit would find no display to open it on (Linux:
// no DISPLAY for X11 and no WAYLAND_DISPLAY for Wayland, and no platform that needs neither; or
// X11 the only way, and its server does not answer, where the toolkit would abort); nothing when it
// can, or may.
std::optional<QString> missingDisplay(const CommandLine& line);

} // namespace halconf
