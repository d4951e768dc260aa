// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/check_command.h"

#include "app/version.h"
#include "catalog/file_check_texts.h"
#include "files/machine_files.h"

#include <QCoreApplication>
#include <QDir>

#include <set>
#include <variant>

#ifdef Q_OS_WIN
#include <windows.h>

#include <cstdio>
#endif

namespace halconf {

namespace {

// Note leaves the switch and shares the return behind it, so a value outside the listed cases also
// gets a word and no path ends without one.
std::string_view severityWord(Severity severity) {
    switch (severity) {
    case Severity::Error:
        return "error";
    case Severity::Warning:
        return "warning";
    case Severity::Note:
        break;
    }
    return "note";
}

// Writes by length, because a string_view need not end in a NUL. Bytes go out as they are, so text
// from a file or the command line has to pass through terminalSafe before it gets here.
void print(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

// ESC, 0x1B, becomes \x1b: 0x1B >> 4 is 1 and 0x1B & 0xF is 11, the digit b. The byte has to be
// unsigned, or the shift could give a negative index.
void appendEscaped(std::string& out, unsigned char byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
}

// The error may quote a word as the user typed it, so it is escaped; the usage is the program's
// own text and is printed as it stands.
void printUsageError(std::FILE* err, const QString& error) {
    print(err, terminalSafe(error.toStdString()) + "\n");
    print(err, kCommandLineUsage);
}

} // namespace

std::string terminalSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Tab is the one C0 byte let through. The cast above matters where char is signed: a byte
        // from 0x80 up would be negative there and pass for a control byte.
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
            appendEscaped(out, byte);
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080 to U+009F: a terminal in UTF-8 takes U+009B as the start of a control sequence.
            appendEscaped(out, byte);
            // Takes the second byte of the pair as well, so C2 9B comes out as \xc2\x9b, while C2
            // A0 fails the range test and is copied unchanged.
            appendEscaped(out, static_cast<unsigned char>(text[++i]));
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

std::string findingLine(const QString& file, const FileFinding& finding) {
    std::string line = terminalSafe(QDir::toNativeSeparators(file).toStdString());
    if (finding.line > 0)
        line += ':' + std::to_string(finding.line);
    line += ": ";
    line += severityWord(finding.severity);
    line += ": ";
    // Line ends have to go before terminalSafe runs, which would turn them into \x0d and \x0a. A
    // blank is written only when another character follows, so "a\r\n\nb" becomes "a b" and line
    // ends at the start or end of the text vanish.
    std::string text;
    bool blankPending = false;
    for (const char c : say(finding)) {
        if (c == '\r' || c == '\n') {
            blankPending = true;
            continue;
        }
        if (blankPending && !text.empty() && !text.ends_with(' '))
            text += ' ';
        blankPending = false;
        text += c;
    }
    line += terminalSafe(text);
    line += '\n';
    return line;
}

int runCheckCommand(const CommandLine& command, std::FILE* out, std::FILE* err) {
    switch (command.kind) {
    case CommandLine::Kind::Help:
        print(out, kCommandLineUsage);
        return kCheckPassed;
    case CommandLine::Kind::Version:
        print(out, "rpi5-halconf " HALCONF_VERSION "\n");
        return kCheckPassed;
    case CommandLine::Kind::UsageError:
        printUsageError(err, command.error.value_or(QString()));
        return kCheckCannotRun;
    case CommandLine::Kind::Window:
    case CommandLine::Kind::Check:
        break;
    }
    int status = kCheckPassed;
    // A machine is checked once, however many of its files the command line names.
    std::set<QString> checked;
    for (const QString& path : command.files) {
        std::variant<MachineFiles, MachineFilesFailure> opened = openMachineFiles(path);
        // A file that cannot be opened does not stop the run: the machines named after it are
        // still checked.
        if (const auto* failure = std::get_if<MachineFilesFailure>(&opened)) {
            print(err, findingLine(failure->path, saidFinding(Severity::Error, 0, failure->reason)));
            status = kCheckCannotRun;
            continue;
        }
        const MachineFiles& machine = std::get<MachineFiles>(opened);
        if (!checked.insert(machine.identity()).second)
            continue;
        for (const CheckedFile& file : checkMachineFiles(machine)) {
            for (const FileFinding& finding : file.findings) {
                print(out, findingLine(file.path, finding));
                // Raises the status from passed only, so an earlier kCheckCannotRun (2) is not
                // lowered to kCheckFoundError (1).
                if (finding.severity == Severity::Error && status == kCheckPassed)
                    status = kCheckFoundError;
            }
        }
    }
    std::fflush(out);
    return status;
}

std::optional<int> runCommandLineTool(int argc, char** argv) {
    const CommandLine command = readCommandLine(commandLineArguments(argc, argv));
    if (command.kind == CommandLine::Kind::Window) {
        const std::optional<QString> noDisplay = missingDisplay(command);
        if (!noDisplay)
            return std::nullopt;
        printUsageError(stderr, *noDisplay);
        return kCommandLineExitCode;
    }
#ifdef Q_OS_WIN
    // The program is a windowed one on Windows: started from a console, it prints there only once it
    // joins that console.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
#endif
    // QtCore alone: files and folders, no GUI.
    QCoreApplication application(argc, argv);
    return runCheckCommand(command, stdout, stderr);
}

} // namespace halconf
