// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/machine_files.h"

#include "files/hal_file.h"
#include "machine/text_utils.h"
#include "verify/hal_file_check.h"
#include "verify/ini_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstring>

namespace halconf {

namespace {

// Finds which HAL file and INI belong together, starting from either one, and has the pair
// checked. From an INI, its HALFILE entries are resolved to paths and one existing file is picked.
// From a HAL file, the INIs in its folder are loaded in turn until one names it. Both ways end in
// checkHalWithIni, whose findings appendCheckedFilesSections can then turn into message text. A
// read that fails travels back as a value holding the path and the reason, and no state is kept
// between calls.
std::string_view viewOf(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// canonicalFilePath resolves symlinks but is empty for a missing file, so two different missing
// files would compare equal. It is used only when both exist; otherwise the cleaned absolute paths
// decide.
bool samePath(const QString& a, const QString& b) {
    const QFileInfo left(a);
    const QFileInfo right(b);
    if (left.exists() && right.exists())
        return left.canonicalFilePath() == right.canonicalFilePath();
    return QDir::cleanPath(left.absoluteFilePath()) == QDir::cleanPath(right.absoluteFilePath());
}

} // namespace

bool isIniPath(const QString& path) {
    return path.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive);
}

std::variant<LoadedIni, MachineFilesFailure> loadIni(const QString& path) {
    std::variant<QByteArray, std::string> bytes = readAtMost(path, kLargestIniFile);
    if (const auto* reason = std::get_if<std::string>(&bytes))
        return MachineFilesFailure{path, *reason};
    // The view borrows from `bytes`, so `bytes` has to stay alive and unchanged while the INI is
    // parsed.
    std::variant<IniFile, IniRefusal> read = readIniFile(viewOf(std::get<QByteArray>(bytes)));
    if (const auto* refusal = std::get_if<IniRefusal>(&read))
        return MachineFilesFailure{path, std::string(iniRefusalReason(*refusal))};
    return LoadedIni{path, std::get<IniFile>(std::move(read))};
}

std::vector<NamedHalFile> halFilesOfIni(const LoadedIni& ini) {
    std::vector<NamedHalFile> files;
    // Named as the INI's own path is, so that what the user typed stays recognisable.
    const QDir folder = QFileInfo(ini.path).dir();
    for (const IniEntry* entry : ini.ini.findAll("HAL", "HALFILE")) {
        // An entry without a value ends the list: HALFILE entries after it are not looked at, even
        // if they name files.
        if (!entry->hasValue)
            break;
        // The launcher: `read CFGFILE CFGFILE_ARGS`, then LIB: names from LinuxCNC's own folder,
        // an absolute path as it is, anything else from HALLIB_PATH, the INI's folder first.
        QString name = QString::fromStdString(entry->value);
        // "  my.hal -x" gives "my.hal": leading blanks are skipped and the arguments dropped. The
        // second cut ends the name at a tab.
        name = name.section(u' ', 0, 0, QString::SectionSkipEmpty).section(u'\t', 0, 0);
        if (name.startsWith(QStringLiteral("LIB:")))
            continue;
        // mid(1) drops only the tilde and keeps the slash, so the result is an absolute path and
        // skips the folder lookup below.
        if (name.startsWith(QStringLiteral("~/")))
            name = QDir::homePath() + name.mid(1);
        const QString path = QDir::isAbsolutePath(name) ? name : QDir::cleanPath(folder.filePath(name));
        const bool exists = QFileInfo(path).isFile();
        // The INI's folder wins over the library. A name found in neither place stays in the list
        // with exists false, so callers must test that flag before they open the path.
        if (!exists && !QDir::isAbsolutePath(name) &&
            QFileInfo(QStringLiteral("/usr/share/linuxcnc/hallib/") + name).isFile())
            continue;
        files.push_back({path, exists});
    }
    return files;
}

std::optional<QString> halFileOfThisProgram(const LoadedIni& ini) {
    // The exists test comes first, so isHalFileOfThisProgram is asked only about files that are
    // there.
    for (const NamedHalFile& file : halFilesOfIni(ini))
        if (file.exists && isHalFileOfThisProgram(file.path))
            return file.path;
    return std::nullopt;
}

void appendCheckedFilesSections(std::string& message, const std::vector<CheckedFile>& files) {
    constexpr std::array<std::pair<Severity, std::string_view>, 3> kHeadings{{
        {Severity::Error, kFileErrorsHeading},
        {Severity::Warning, kFileWarningsHeading},
        {Severity::Note, kFileNotesHeading},
    }};
    // One pass over all files per severity, so a section gathers its findings across files, and
    // the table's order is the order of the sections.
    for (const auto& [severity, heading] : kHeadings) {
        std::string paragraphs;
        // As many as the foreign lines' list names, so that a file of thousands of bad lines leaves the
        // box usable; a last line says how many more there are.
        std::size_t listed = 0;
        std::size_t more = 0;
        for (const CheckedFile& file : files) {
            const std::string name = QFileInfo(file.path).fileName().toStdString();
            for (const FileFinding& finding : file.findings) {
                if (finding.severity != severity)
                    continue;
                // Past the limit, findings are only counted. The count is per severity and shared
                // by all files: with three findings over the limit, `more` ends at 3.
                if (listed == kListedForeignLines) {
                    ++more;
                    continue;
                }
                ++listed;
                if (!paragraphs.empty())
                    paragraphs += "\r\n\r\n";
                paragraphs += name;
                // A finding without a positive line number gets the file name alone, as in
                // "my.hal: text".
                if (finding.line > 0) {
                    const std::string number = std::to_string(finding.line);
                    paragraphs += " 第 " + number + " 行 line " + number;
                }
                paragraphs += ": " + finding.text;
            }
        }
        if (more > 0) {
            const std::string count = std::to_string(more);
            paragraphs += "\r\n\r\n…… 另有 " + count + " 条 … and " + count + " more";
        }
        // A severity with no findings leaves no heading behind.
        if (!paragraphs.empty())
            appendMessageSection(message, heading, paragraphs);
    }
}

std::optional<LoadedIni> iniBeside(const QString& halPath) {
    const QDir folder = QFileInfo(halPath).absoluteDir();
    // Sorting by name keeps the choice the same from run to run when several INIs name the HAL
    // file.
    const QStringList names = folder.entryList({QStringLiteral("*.ini"), QStringLiteral("*.INI")},
                                               QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names) {
        std::variant<LoadedIni, MachineFilesFailure> loaded = loadIni(folder.filePath(name));
        auto* ini = std::get_if<LoadedIni>(&loaded);
        // An INI that cannot be read or parsed is passed over without a report, and the search
        // goes on with the next.
        if (!ini)
            continue;
        for (const NamedHalFile& file : halFilesOfIni(*ini))
            if (file.exists && samePath(file.path, halPath))
                return std::move(*ini);
    }
    return std::nullopt;
}

std::vector<CheckedFile> checkHalWithIni(const QString& halPath, std::string_view halText,
                                         const LoadedIni* ini, std::string_view formUnit) {
    const std::string fileName = QFileInfo(halPath).fileName().toStdString();
    // The HAL text is checked first because checkIni needs the machine it yields, though the INI's
    // findings go first in the list. Without an INI, a default LaunchContext stands in.
    const HalFileCheck hal =
        checkHalFile(halText, fileName, ini ? launchContextOf(ini->ini) : LaunchContext{});
    std::vector<CheckedFile> checked;
    if (ini)
        checked.push_back({ini->path, checkIni(ini->ini, hal.machine, formUnit)});
    checked.push_back({halPath, hal.findings});
    return checked;
}

std::variant<std::vector<CheckedFile>, MachineFilesFailure> checkMachineFiles(const QString& path) {
    std::optional<LoadedIni> ini;
    QString halPath = path;
    if (isIniPath(path)) {
        std::variant<LoadedIni, MachineFilesFailure> loaded = loadIni(path);
        if (auto* failure = std::get_if<MachineFilesFailure>(&loaded))
            return std::move(*failure);
        ini = std::get<LoadedIni>(std::move(loaded));
        // The HAL file of this program among those it names; the first one there is, when none is.
        std::optional<QString> chosen = halFileOfThisProgram(*ini);
        // Runs to effect only when no file of this program was found; once `chosen` is set, later
        // files cannot replace it.
        for (const NamedHalFile& file : halFilesOfIni(*ini))
            if (!chosen && file.exists)
                chosen = file.path;
        // Reached when no named HAL file exists. This counts as a result, not a failure.
        if (!chosen) {
            // Nothing to check the INI against: what LinuxCNC says of the INI alone stands on its own.
            MachineOfFile none;
            return std::vector<CheckedFile>{{path, checkIni(ini->ini, none)}};
        }
        halPath = *chosen;
    } else {
        // May stay empty; the HAL file is then checked alone.
        ini = iniBeside(path);
    }
    std::variant<QByteArray, std::string> bytes = readAtMost(halPath, kLargestHalFile);
    if (const auto* reason = std::get_if<std::string>(&bytes))
        return MachineFilesFailure{halPath, *reason};
    const QByteArray& text = std::get<QByteArray>(bytes);
    // The read may return more than the limit, which is how an oversized file shows itself; a
    // cut-off text must not be checked as if whole.
    if (static_cast<std::size_t>(text.size()) > kLargestHalFile)
        return MachineFilesFailure{halPath, std::string(refusalReason(HalFileRefusal::TooLarge))};
    return checkHalWithIni(halPath, viewOf(text), ini ? &*ini : nullptr);
}

} // namespace halconf
