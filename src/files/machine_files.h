// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The files LinuxCNC reads for one machine, opened and checked as its launcher runs them: the INI
// (its #INCLUDEs expanded), every [HAL]HALFILE in order into one HAL, the [HAL]HALCMD lines, and
// POSTGUI_HALFILE after the display. The window and `--check` both open machines here.

#include "catalog/machine_files_texts.h"
#include "filecheck/file_finding.h"
#include "files/launcher.h"
#include "ini/ini_file.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace halconf {

// An INI as the launcher reads it.
struct LoadedIni {
    QString path;
    ExpandedIni expanded;
    IniFile ini; // of expanded.text
};

// Why a file cannot be checked or opened, Chinese then English.
struct MachineFilesFailure {
    QString path;
    std::string reason;
};

// Whether the path names an INI rather than a HAL file: its name ends in ".ini", in any letter case,
// as LinuxCNC's own configurations are named.
bool isIniPath(const QString& path);

// One machine's files: the INI, when there is one, and the HAL files it runs; or a HAL file alone.
// Every file is read once, however often it is named.
struct MachineFiles {
    std::optional<LoadedIni> ini;
    std::vector<HalFileStep> steps; // without an INI: the one HAL file
    std::shared_ptr<FileCache> files;

    // The bytes read of a file of the machine (at most 1 MiB and one byte), if it could be read.
    const QByteArray* bytesOf(const QString& path) const;
    // The first HAL file the INI runs that is a file of this program (the reader takes it).
    std::optional<QString> halFileOfThisProgram() const;
    // The file that identifies the machine: its INI, or the HAL file alone.
    QString identity() const;
};

// Opens what `path` names: an INI with the HAL files it runs, or a HAL file with the INI that runs
// it (in the HAL file's folder or the one above, the first by name whose [HAL]HALFILE the launcher
// finds as this file), or a HAL file alone. A failure: the file named cannot be read, or the INI is
// none LinuxCNC can read.
std::variant<MachineFiles, MachineFilesFailure> openMachineFiles(const QString& path);

// One file and what the check found in it.
struct CheckedFile {
    QString path;
    std::vector<FileFinding> findings;
};

// Checks the machine as the launcher starts it: the INI's files first (errors first), then each
// HAL file in the order it runs. A file the launcher cannot find is one error at its INI line, and
// nothing after it is judged. `formUnit` is the form's unit field when the window checks.
std::vector<CheckedFile> checkMachineFiles(const MachineFiles& machine, std::string_view formUnit = {});

// Heads the findings of the files LinuxCNC reads, by what LinuxCNC does.
inline constexpr std::string_view kFileErrorsHeading = textOf(MachineFileText::FileErrorsHeading);
inline constexpr std::string_view kFileWarningsHeading = textOf(MachineFileText::FileWarningsHeading);
inline constexpr std::string_view kFileNotesHeading = textOf(MachineFileText::FileNotesHeading);
// Before the path of the INI that was read beside the HAL file.
inline constexpr std::string_view kIniReadHeading = textOf(MachineFileText::IniReadHeading);

// Appends the findings to `message` as sections by severity (see appendMessageSection), one
// paragraph each, the file's name, the line as catalog/machine_files_texts.h's FindingLine words it, ": " and
// the text, at most kListedForeignLines a section and then how many more; nothing when there are none.
void appendCheckedFilesSections(std::string& message, const std::vector<CheckedFile>& files);

} // namespace halconf
