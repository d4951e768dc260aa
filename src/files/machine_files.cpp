// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/machine_files.h"

#include "catalog/file_check_texts.h"
#include "catalog/machine_files_texts.h"
#include "filecheck/hal_file_check.h"
#include "filecheck/ini_check.h"
#include "files/hal_file.h"
#include "read/hal_reader.h"
#include "text/text_utils.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <tuple>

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

QString canonical(const QString& path) {
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real;
}

FileFinding missingHalFile(const HalFileStep& step) {
    const std::string& name = step.written;
    if (step.postGui)
        return saidFinding(Severity::Error, step.iniLine, say(MachineFileText::PostGuiMissing, {name}));
    if (name.starts_with('/') || (name.starts_with("LIB:") && name.size() > 4))
        return saidFinding(Severity::Error, step.iniLine, say(MachineFileText::HalFileCannotOpen, {name}));
    return saidFinding(Severity::Error, step.iniLine, say(MachineFileText::HalFileNotFound, {name}));
}

// Where the check stops following: a note, from which a name it cannot find is accepted.
FileFinding notFollowed(int line, std::string text) {
    return saidFinding(Severity::Note, line, std::move(text));
}

FileFinding notKnownHere(const HalFileStep& step) {
    if (step.path.startsWith(u'/') && !step.path.startsWith(QString::fromLatin1(kLinuxCncHalLibrary)))
        return notFollowed(step.iniLine, say(MachineFileText::PiPathNotHere, {step.written}));
    return notFollowed(step.iniLine,
                       say(MachineFileText::NoHalLibraryHere, {step.written, kLinuxCncHalLibrary}));
}

FileFinding runByHaltcl(const HalFileStep& step) {
    return notFollowed(step.iniLine, say(MachineFileText::RunByHaltcl, {step.written}));
}

FileFinding unreadableHere(const HalFileStep& step, std::string_view reason) {
    return notFollowed(step.iniLine, say(MachineFileText::UnreadableHere, {step.written, reason}));
}

FileFinding afterTheDisplay(int line) {
    return notFollowed(line, say(MachineFileText::AfterTheDisplay));
}

FileFinding twoPass(int line) {
    return notFollowed(line, say(MachineFileText::TwoPass));
}

// The first line holding a NUL byte, from 1.
int firstNulLine(std::string_view text) {
    const std::size_t nul = text.find('\0');
    return 1 +
           static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n'));
}

// The findings of the files in the order they are first named, each finding once.
class Findings {
public:
    void add(const QString& path, FileFinding finding) {
        // A file of many findings names the same path each time: ask the file system once.
        auto named = m_byPath.find(path);
        if (named == m_byPath.end()) {
            const QString key = canonical(path);
            auto at = m_index.find(key);
            if (at == m_index.end()) {
                at = m_index.emplace(key, m_files.size()).first;
                m_files.push_back({path, {}});
                m_seen.emplace_back();
            }
            named = m_byPath.emplace(path, at->second).first;
        }
        auto& seen = m_seen[named->second];
        if (!seen.emplace(finding.severity, finding.line, say(finding)).second)
            return;
        m_files[named->second].findings.push_back(std::move(finding));
    }
    void touch(const QString& path) {
        const QString key = canonical(path);
        if (m_index.emplace(key, m_files.size()).second) {
            m_files.push_back({path, {}});
            m_seen.emplace_back();
        }
    }
    // INIs' findings errors first, as the INI check orders its own; a HAL file's in line order.
    std::vector<CheckedFile> take(const std::set<QString>& iniFiles) {
        for (CheckedFile& file : m_files)
            if (iniFiles.contains(canonical(file.path)))
                std::stable_sort(
                    file.findings.begin(), file.findings.end(),
                    [](const FileFinding& a, const FileFinding& b) { return a.severity < b.severity; });
        std::erase_if(m_files, [](const CheckedFile& file) { return file.findings.empty(); });
        return std::move(m_files);
    }

private:
    std::vector<CheckedFile> m_files;
    std::map<QString, std::size_t> m_index;
    std::map<QString, std::size_t> m_byPath; // the path as named, to its file
    std::vector<std::set<std::tuple<Severity, int, std::string>>> m_seen;
};

// The [HAL]HALCMD lines as one text whose line N is the command of line N of the INI as the launcher
// reads it, so that a finding's line is the INI's.
std::string halCommandText(const IniFile& ini) {
    std::string text;
    int line = 1;
    for (const IniEntry* entry : ini.findAll("HAL", "HALCMD")) {
        if (!entry->hasValue)
            break;
        for (; line < entry->line; ++line)
            text += '\n';
        text += entry->value;
    }
    if (!text.empty())
        text += '\n';
    return text;
}

class MachineCheck {
public:
    MachineCheck(const MachineFiles& machine, std::string_view formUnit)
        : m_machine(machine), m_formUnit(formUnit) {}

    std::vector<CheckedFile> run() {
        const LoadedIni* ini = m_machine.ini ? &*m_machine.ini : nullptr;
        HalSession session(ini ? launchContextOf(ini->ini) : LaunchContext{});
        std::set<QString> iniFiles;
        if (ini) {
            for (const QString& file : ini->expanded.files)
                iniFiles.insert(canonical(file));
            m_findings.touch(ini->path);
            for (const FindingInFile& found : ini->expanded.findings)
                m_findings.add(found.path, found.finding);
            if (const IniEntry* twopass = ini->ini.find("HAL", "TWOPASS"); twopass && twopass->hasValue) {
                atIni(twoPass(twopass->line));
                session.acceptUnknownFromHere();
            }
        }
        bool stopped = false;
        bool halCommandsRun = false;
        for (const HalFileStep& step : m_machine.steps) {
            if (step.postGui && !halCommandsRun) {
                runHalCommands(session);
                halCommandsRun = true;
                atIni(afterTheDisplay(step.iniLine));
                session.acceptUnknownFromHere();
            }
            if (!runStep(session, step)) {
                // The launcher stops there; a display that stops on its file leaves a machine that
                // ran, whose INI is judged.
                stopped = !step.postGui;
                break;
            }
        }
        if (!stopped && !halCommandsRun)
            runHalCommands(session);
        // What needs the whole picture, once everything ran, each finding where it stands.
        if (!stopped) {
            const std::vector<std::vector<FileFinding>> lists = session.finish();
            for (std::size_t i = 0; i < lists.size() && i < m_ran.size(); ++i)
                for (const FileFinding& finding : lists[i])
                    m_ran[i] ? m_findings.add(*m_ran[i], finding) : atIni(finding);
        }
        // What the launcher never reaches is not judged: the INI's check needs the HAL files run.
        if (ini && !stopped)
            for (FileFinding& finding : checkIni(ini->ini, m_hal, m_formUnit))
                atIni(std::move(finding));
        return m_findings.take(iniFiles);
    }

private:
    // A finding at a line of the INI as the launcher reads it.
    void atIni(FileFinding finding) {
        const int line = finding.line;
        FindingInFile found = m_machine.ini->expanded.locate(line, std::move(finding));
        m_findings.add(found.path, std::move(found.finding));
    }

    void atStep(const HalFileStep& step, FileFinding finding) {
        if (m_machine.ini)
            atIni(std::move(finding));
        else
            m_findings.add(step.path, std::move(finding));
    }

    // Runs one HAL file; false when the launcher stops there.
    bool runStep(HalSession& session, const HalFileStep& step) {
        switch (step.found) {
        case HalFileStep::Found::Missing:
            atStep(step, missingHalFile(step));
            return false;
        case HalFileStep::Found::NotKnownHere:
            atStep(step, notKnownHere(step));
            session.acceptUnknownFromHere();
            return true;
        case HalFileStep::Found::File:
            break;
        }
        if (step.haltcl()) {
            atStep(step, runByHaltcl(step));
            session.acceptUnknownFromHere();
            return true;
        }
        // halcmd runs a file again each time it is named, and what a second run adds (a component
        // loaded twice, say) a third adds again: a file is run at most twice, so that one named a
        // thousand times costs two runs.
        if (++m_runs[canonical(step.path)] > 2)
            return true;
        const std::variant<QByteArray, std::string>& read = m_machine.files->read(step.path);
        if (const auto* reason = std::get_if<std::string>(&read)) {
            atStep(step, unreadableHere(step, *reason));
            session.acceptUnknownFromHere();
            return true;
        }
        const std::string_view text = viewOf(std::get<QByteArray>(read));
        m_findings.touch(step.path);
        if (text.size() > kLargestHalFile) {
            atStep(step, unreadableHere(step, refusalReason(HalFileRefusal::TooLarge)));
            session.acceptUnknownFromHere();
            return true;
        }
        // halcmd reads no UTF-16, and a NUL byte ends what it reads of a line: one finding, no walk.
        if (const std::optional<HalFileRefusal> refusal = textRefusalOf(text);
            refusal == HalFileRefusal::Utf16 || refusal == HalFileRefusal::Binary) {
            const int line = *refusal == HalFileRefusal::Utf16 ? 1 : firstNulLine(text);
            m_findings.add(step.path,
                           saidFinding(Severity::Error, line, std::string(refusalReason(*refusal))));
            session.acceptUnknownFromHere();
            return true;
        }
        const HalFileCheck check = session.run(text, QFileInfo(step.path).fileName().toStdString());
        m_ran.push_back(step.path);
        for (const FileFinding& finding : check.findings)
            m_findings.add(step.path, finding);
        // The INI is checked against the machine the HALFILE lines make: the HALCMD lines (which
        // halcmd runs without the INI) and the display's files only add to it.
        if (!step.postGui)
            m_hal = check.machine;
        return true;
    }

    void runHalCommands(HalSession& session) {
        if (!m_machine.ini)
            return;
        const std::string text = halCommandText(m_machine.ini->ini);
        if (text.empty())
            return;
        const HalFileCheck check = session.run(text, QFileInfo(m_machine.ini->path).fileName().toStdString());
        m_ran.push_back(std::nullopt); // the INI's own lines
        for (const FileFinding& finding : check.findings)
            atIni(finding);
    }

    const MachineFiles& m_machine;
    std::string_view m_formUnit;
    Findings m_findings;
    MachineOfFile m_hal;
    std::map<QString, int> m_runs;
    std::vector<std::optional<QString>> m_ran; // what each run of the session was: a HAL file, or the INI
};

std::variant<LoadedIni, MachineFilesFailure> loadIni(const QString& path, FileCache& files) {
    const std::variant<QByteArray, std::string>& bytes = files.read(path);
    if (const auto* reason = std::get_if<std::string>(&bytes))
        return MachineFilesFailure{path, *reason};
    const QByteArray& text = std::get<QByteArray>(bytes);
    // What LinuxCNC cannot read of the INI itself, before any expansion.
    if (std::variant<IniFile, IniRefusal> own = readIniFile(viewOf(text));
        std::holds_alternative<IniRefusal>(own))
        return MachineFilesFailure{path, std::string(iniRefusalReason(std::get<IniRefusal>(own)))};
    ExpandedIni expanded = expandIncludes(path, text, files);
    std::variant<IniFile, IniRefusal> read = readIniFile(expanded.text);
    if (const auto* refusal = std::get_if<IniRefusal>(&read))
        return MachineFilesFailure{path, std::string(iniRefusalReason(*refusal))};
    return LoadedIni{path, std::move(expanded), std::get<IniFile>(std::move(read))};
}

bool samePath(const QString& a, const QString& b) {
    return canonical(a) == canonical(b);
}

// The INI that runs the HAL file: in its folder, then in the folder above (HALFILE = hal/mill3).
std::optional<LoadedIni> iniRunning(const QString& halPath, FileCache& files) {
    QDir folder = QFileInfo(halPath).absoluteDir();
    for (int up = 0; up < 2; ++up) {
        const QStringList names = folder.entryList({QStringLiteral("*.ini"), QStringLiteral("*.INI")},
                                                   QDir::Files | QDir::Readable, QDir::Name);
        for (const QString& name : names) {
            std::variant<LoadedIni, MachineFilesFailure> loaded = loadIni(folder.filePath(name), files);
            auto* ini = std::get_if<LoadedIni>(&loaded);
            if (!ini)
                continue;
            for (const HalFileStep& step : halFileSteps(ini->ini, ini->path))
                if (step.found == HalFileStep::Found::File && samePath(step.path, halPath))
                    return std::move(*ini);
        }
        if (!folder.cdUp())
            break;
    }
    return std::nullopt;
}

} // namespace

bool isIniPath(const QString& path) {
    return path.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive);
}

const QByteArray* MachineFiles::bytesOf(const QString& path) const {
    return std::get_if<QByteArray>(&files->read(path));
}

std::optional<QString> MachineFiles::halFileOfThisProgram() const {
    std::set<QString> tried;
    for (const HalFileStep& step : steps) {
        if (step.found != HalFileStep::Found::File || step.postGui ||
            !tried.insert(canonical(step.path)).second)
            continue;
        if (const QByteArray* bytes = bytesOf(step.path); bytes && !refusalOf(viewOf(*bytes)))
            return step.path;
    }
    return std::nullopt;
}

QString MachineFiles::identity() const {
    if (ini)
        return canonical(ini->path);
    return steps.empty() ? QString() : canonical(steps.front().path);
}

std::variant<MachineFiles, MachineFilesFailure> openMachineFiles(const QString& path) {
    MachineFiles machine;
    machine.files = std::make_shared<FileCache>();
    if (isIniPath(path)) {
        std::variant<LoadedIni, MachineFilesFailure> loaded = loadIni(path, *machine.files);
        if (auto* failure = std::get_if<MachineFilesFailure>(&loaded))
            return std::move(*failure);
        machine.ini = std::get<LoadedIni>(std::move(loaded));
        machine.steps = halFileSteps(machine.ini->ini, path);
        return machine;
    }
    const std::variant<QByteArray, std::string>& bytes = machine.files->read(path);
    if (const auto* reason = std::get_if<std::string>(&bytes))
        return MachineFilesFailure{path, *reason};
    if (static_cast<std::size_t>(std::get<QByteArray>(bytes).size()) > kLargestHalFile)
        return MachineFilesFailure{path, std::string(refusalReason(HalFileRefusal::TooLarge))};
    machine.ini = iniRunning(path, *machine.files);
    if (machine.ini) {
        machine.steps = halFileSteps(machine.ini->ini, machine.ini->path);
        return machine;
    }
    HalFileStep alone;
    alone.written = QFileInfo(path).fileName().toStdString();
    alone.path = path;
    alone.found = HalFileStep::Found::File;
    machine.steps.push_back(std::move(alone));
    return machine;
}

std::vector<CheckedFile> checkMachineFiles(const MachineFiles& machine, std::string_view formUnit) {
    return MachineCheck(machine, formUnit).run();
}

void appendCheckedFilesSections(std::string& message, const std::vector<CheckedFile>& files) {
    constexpr std::array<std::pair<Severity, std::string_view>, 3> kHeadings{{
        {Severity::Error, kFileErrorsHeading},
        {Severity::Warning, kFileWarningsHeading},
        {Severity::Note, kFileNotesHeading},
    }};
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
                if (listed == kListedForeignLines) {
                    ++more;
                    continue;
                }
                ++listed;
                if (!paragraphs.empty())
                    paragraphs += "\r\n\r\n";
                paragraphs += name;
                if (finding.line > 0)
                    paragraphs += say(MachineFileText::FindingLine, {std::to_string(finding.line)});
                paragraphs += ": " + say(finding);
            }
        }
        if (more > 0)
            paragraphs += say(MachineFileText::MoreFindings, {std::to_string(more)});
        if (!paragraphs.empty())
            appendMessageSection(message, heading, paragraphs);
    }
}

} // namespace halconf
