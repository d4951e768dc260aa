// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What LinuxCNC 2.9's launcher (/usr/bin/linuxcnc, scripts/linuxcnc.in) makes of an INI before
// anything else reads it: its #INCLUDE lines expanded (handle_includes), and each [HAL]HALFILE
// found on HALLIB_PATH, the INI's folder first, then LinuxCNC's own HAL library.

#include "filecheck/file_finding.h"
#include "ini/ini_file.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace halconf {

// HALLIB_DIR of the launcher: LinuxCNC's own HAL files, the folder `LIB:name` names and the second
// folder of HALLIB_PATH (".:$HALLIB_DIR").
inline constexpr char kLinuxCncHalLibrary[] = "/usr/share/linuxcnc/hallib";

// The files of one opening, each read once however often it is named: at most 1 MiB and one byte
// of each (the largest INI and HAL file the checks read), or the system's words for why not.
class FileCache {
public:
    const std::variant<QByteArray, std::string>& read(const QString& path);

private:
    std::map<QString, std::variant<QByteArray, std::string>> m_files;
};

// A finding in one of the files an opening reads.
struct FindingInFile {
    QString path;
    FileFinding finding;
};

// The INI as the launcher hands it to inivar, task and halcmd: when a line starts with "#INCLUDE",
// every line that reads "#INCLUDE NAME" (after blanks) is replaced by the named file's text, once
// (an included file's own #INCLUDE lines stay comments). Each line of the text knows where it
// came from, so that a finding names the file and line the user wrote.
struct ExpandedIni {
    struct Origin {
        std::size_t file = 0; // into files
        int line = 0;         // from 1
    };
    std::string text;
    std::vector<QString> files;  // the INI first, then each included file
    std::vector<Origin> origins; // one a line of text, line 1 first
    std::vector<FindingInFile> findings;
    // Where line `line` (from 1; 0: the INI as a whole) of the text stands.
    FindingInFile locate(int line, FileFinding finding) const;
};
ExpandedIni expandIncludes(const QString& iniPath, const QByteArray& bytes, FileCache& files);

// One HAL file the launcher runs, as [HAL]HALFILE (or, after the display, POSTGUI_HALFILE) names it.
struct HalFileStep {
    enum class Found {
        File,         // found, at `path`
        Missing,      // the launcher cannot find it: "CANNOT FIND FILE FOR:NAME", and it stops
        NotKnownHere, // a name only LinuxCNC's HAL library could hold, and it is not on this machine
    };
    int iniLine = 0;     // in the expanded text
    std::string written; // the value's first word, as the INI writes it
    QString path;
    Found found = Found::Missing;
    bool postGui = false;
    // The launcher runs a HALFILE ending in ".tcl" under haltcl; the displays a POSTGUI_HALFILE
    // ending in ".tcl" in any letter case.
    bool haltcl() const {
        return path.endsWith(QStringLiteral(".tcl"), postGui ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
};

// The [HAL]HALFILE lines in the launcher's order, each found as it finds them: `LIB:NAME` in
// LinuxCNC's library, an absolute path as it stands, any other name in the INI's folder and then
// in the library. Then the POSTGUI_HALFILE lines, which the display runs from the INI's folder.
std::vector<HalFileStep> halFileSteps(const IniFile& ini, const QString& iniPath);

} // namespace halconf
