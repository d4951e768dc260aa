// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The files LinuxCNC reads for one machine: the HAL file and the INI that names it in
// [HAL]HALFILE, found from either of them and checked together.

#include "ini/ini_file.h"
#include "verify/file_finding.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace halconf {

// An INI as read from its folder.
struct LoadedIni {
    QString path;
    IniFile ini;
};

// Why a file cannot be checked or opened, Chinese then English.
struct MachineFilesFailure {
    QString path;
    std::string reason;
};

// Whether the path names an INI rather than a HAL file: its name ends in ".ini", in any letter case,
// as LinuxCNC's own configurations are named.
bool isIniPath(const QString& path);

// Reads the INI at `path` (at most 1 MiB and one byte of it) by LinuxCNC's rules.
std::variant<LoadedIni, MachineFilesFailure> loadIni(const QString& path);

// The HAL files the INI's [HAL]HALFILE lines name, in their order, as the launcher finds them: the
// value's first word, absolute or in the INI's folder (the launcher runs there); a "LIB:" name or
// one only LinuxCNC's own library holds is none of the user's, and is left out.
struct NamedHalFile {
    QString path;
    bool exists = false;
};
std::vector<NamedHalFile> halFilesOfIni(const LoadedIni& ini);

// The HAL file of this program among those the INI names (the first the reader takes), if any.
std::optional<QString> halFileOfThisProgram(const LoadedIni& ini);

// The INI in the HAL file's folder whose [HAL]HALFILE names that file, if there is one (the first by
// name when there are several).
std::optional<LoadedIni> iniBeside(const QString& halPath);

// One file and what the check found in it.
struct CheckedFile {
    QString path;
    std::vector<FileFinding> findings;
};

// The findings of a HAL file's text and, when there is one, of the INI that starts it, as LinuxCNC
// reads the pair: the INI's first. `formUnit` is the form's unit field when the window checks.
std::vector<CheckedFile> checkHalWithIni(const QString& halPath, std::string_view halText,
                                         const LoadedIni* ini, std::string_view formUnit = {});

// Heads the findings of the files LinuxCNC reads, by what LinuxCNC does.
inline constexpr std::string_view kFileErrorsHeading =
    "LinuxCNC 会拒绝载入这些文件或不启动机床：LinuxCNC will refuse to load these files or to start the machine:";
inline constexpr std::string_view kFileWarningsHeading =
    "LinuxCNC 能启动，但机床会出错或某项不起作用：LinuxCNC starts, but the machine misbehaves or something does "
    "nothing:";
inline constexpr std::string_view kFileNotesHeading = "没有检查：Not checked:";
// Before the path of the INI that was read beside the HAL file.
inline constexpr std::string_view kIniReadHeading = "已一并检查 INI：Checked with the INI:";

// Appends the findings to `message` as sections by severity (see appendMessageSection), one
// paragraph each, "my-mill 第 121 行 line 121: text", at most kListedForeignLines a section and then
// how many more; nothing when there are none.
void appendCheckedFilesSections(std::string& message, const std::vector<CheckedFile>& files);

// Checks the file at `path` as LinuxCNC will read it: a HAL file with the INI beside it that names it,
// or an INI with the HAL file of this program that its [HAL]HALFILE names. The INI comes first in the
// list when there is one. A failure: the named file cannot be read.
std::variant<std::vector<CheckedFile>, MachineFilesFailure> checkMachineFiles(const QString& path);

} // namespace halconf
