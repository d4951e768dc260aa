// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/check_command.h"

#include "app/version.h"
#include "files/machine_files.h"

#include <QCoreApplication>
#include <QDir>

#include <variant>

#ifdef Q_OS_WIN
#include <windows.h>

#include <cstdio>
#endif

namespace halconf {

// Runs the program's checks from a console and turns the outcome into text lines and an exit code.
// runCommandLineTool looks at the raw argument words first; when one of them asks for the tool, it
// builds a QCoreApplication, lets readCheckCommand turn the arguments into a CheckCommand and
// hands that to runCheckCommand. Findings and read failures both pass through findingLine, so they
// share one line format.
const std::string_view kCommandLineUsage =
    "用法 Usage:\n"
    "  rpi5-halconf [FILE]             打开窗口，可打开一个导出的 HAL 文件或 INI 文件"
    " open the window, with an exported HAL file or an INI\n"
    "  rpi5-halconf --check FILE...    检查 LinuxCNC 将读取的 HAL 文件和 INI 文件，不打开窗口"
    " check HAL files and INIs as LinuxCNC will read them, without a window\n"
    "  rpi5-halconf --help | --version\n"
    "--check 对每个问题打印一行 prints one line a finding: FILE:LINE: error: …（LinuxCNC 拒绝加载或启动"
    " LinuxCNC refuses to load or start）or FILE:LINE: warning: …（能启动但会出错或某项不起作用"
    " it starts but misbehaves, or something does nothing）.\n"
    "退出码 Exit status: 0 没有错误 no error, 1 有错误 an error, 2 用法错误或文件无法读取"
    " a usage error or a file that cannot be read.\n";

namespace {

std::string_view severityWord(Severity severity) {
    switch (severity) {
    case Severity::Error:
        return "error";
    case Severity::Warning:
        return "warning";
    case Severity::Note:
        break;
    }
    // Note leaves the switch and ends here, as would a value outside the enumerators, so a word is
    // returned in every case.
    return "note";
}

void print(std::FILE* stream, std::string_view text) {
    // Written by length: a string_view need not end in a NUL, and a '%' in a finding is not taken
    // for a format.
    std::fwrite(text.data(), 1, text.size(), stream);
}

} // namespace

std::string findingLine(const QString& file, const FileFinding& finding) {
    std::string line = QDir::toNativeSeparators(file).toStdString();
    if (finding.line > 0)
        line += ':' + std::to_string(finding.line);
    line += ": ";
    line += severityWord(finding.severity);
    line += ": ";
    // A line end is only remembered here and becomes a blank when another character follows. So
    // "a\r\n\r\nb" gives "a b", and line ends at the start or end of the text leave no blank
    // behind.
    bool blankPending = false;
    for (const char c : finding.text) {
        if (c == '\r' || c == '\n') {
            blankPending = true;
            continue;
        }
        if (blankPending && !line.ends_with(' '))
            line += ' ';
        blankPending = false;
        line += c;
    }
    line += '\n';
    return line;
}

std::optional<CheckCommand> readCheckCommand(const QStringList& arguments) {
    bool check = false;
    bool options = true;
    QStringList files;
    // Starts at 1 because the first argument is the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (options && argument == QStringLiteral("--check")) {
            check = true;
        } else if (options && (argument == QStringLiteral("--help") || argument == QStringLiteral("-h"))) {
            // Help and version return at once, so they win over a --check before them and over
            // words not yet read.
            return CheckCommand{CheckCommand::Kind::Help, {}, {}};
        } else if (options && argument == QStringLiteral("--version")) {
            return CheckCommand{CheckCommand::Kind::Version, {}, {}};
        } else if (options && argument == QStringLiteral("--")) {
            // From here on every word is a file name, even "--check" or "--help".
            options = false;
        } else {
            files.append(argument);
        }
    }
    if (!check)
        return std::nullopt;
    // With --check every other word is a file; an option here is a mistyped one, not a file name.
    for (const QString& file : files) {
        // "--check --chek" is a usage error, while "--check -- -a.hal" checks the file -a.hal.
        if (file.startsWith(u'-') && arguments.indexOf(QStringLiteral("--")) < 0)
            return CheckCommand{CheckCommand::Kind::UsageError,
                                {},
                                "rpi5-halconf --check：未知选项 “" + file.toStdString() +
                                    "”。Unknown option \"" + file.toStdString() + "\"."};
    }
    if (files.isEmpty())
        return CheckCommand{CheckCommand::Kind::UsageError,
                            {},
                            "rpi5-halconf --check：请指定要检查的文件。Name the files to check."};
    return CheckCommand{CheckCommand::Kind::Check, files, {}};
}

int runCheckCommand(const CheckCommand& command, std::FILE* out, std::FILE* err) {
    switch (command.kind) {
    case CheckCommand::Kind::Help:
        print(out, kCommandLineUsage);
        return kCheckPassed;
    case CheckCommand::Kind::Version:
        print(out, "rpi5-halconf " HALCONF_VERSION "\n");
        return kCheckPassed;
    case CheckCommand::Kind::UsageError:
        print(err, command.error + "\n");
        print(err, kCommandLineUsage);
        return kCheckCannotRun;
    case CheckCommand::Kind::Check:
        break;
    }
    // The status only rises: 0 to 1 on an error finding, and to 2 on a file that cannot be read.
    // With an error in the first file and an unreadable second one the result is 2, and errors in
    // a third file leave it at 2. Warnings and notes do not change it.
    int status = kCheckPassed;
    for (const QString& path : command.files) {
        std::variant<std::vector<CheckedFile>, MachineFilesFailure> checked = checkMachineFiles(path);
        if (const auto* failure = std::get_if<MachineFilesFailure>(&checked)) {
            print(err, findingLine(failure->path, FileFinding{Severity::Error, 0, failure->reason}));
            status = kCheckCannotRun;
            // One unreadable file does not stop the run; the files after it are still checked.
            continue;
        }
        for (const CheckedFile& file : std::get<std::vector<CheckedFile>>(checked)) {
            for (const FileFinding& finding : file.findings) {
                print(out, findingLine(file.path, finding));
                if (finding.severity == Severity::Error && status == kCheckPassed)
                    status = kCheckFoundError;
            }
        }
    }
    std::fflush(out);
    return status;
}

std::optional<int> runCommandLineTool(int argc, char** argv) {
    // A plain look at the words first, so that the window's command line builds nothing here.
    bool asksTheTool = false;
    for (int i = 1; i < argc && argv; ++i) {
        const std::string_view argument = argv[i] ? argv[i] : "";
        // Stops where readCheckCommand stops taking options, so that a file called "--help" after
        // "--" does not start the tool.
        if (argument == "--")
            break;
        // These words must match the options in readCheckCommand: one added there alone would not
        // bring the program here.
        if (argument == "--check" || argument == "--help" || argument == "-h" || argument == "--version")
            asksTheTool = true;
    }
    // Returns before any application object exists, since Qt allows one at a time and the window
    // needs its own.
    if (!asksTheTool)
        return std::nullopt;
#ifdef Q_OS_WIN
    // The program is a windowed one on Windows: started from a console, it prints there only once it
    // joins that console.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        // Reopening keeps the same stdout and stderr objects, so print() needs no change. If no
        // console could be joined, both streams stay as they were.
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
#endif
    // QtCore alone: the arguments in the system's own encoding (UTF-16 on Windows), files, no GUI.
    QCoreApplication application(argc, argv);
    // arguments() needs the application object above to be alive.
    const std::optional<CheckCommand> command = readCheckCommand(QCoreApplication::arguments());
    if (!command)
        return std::nullopt;
    return runCheckCommand(*command, stdout, stderr);
}

} // namespace halconf
