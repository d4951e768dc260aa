// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/launcher.h"

#include "catalog/launcher_texts.h"
#include "files/hal_file.h"
#include "ini/ini_file.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

#include <algorithm>

namespace halconf {

namespace {

// Turns an INI into the text and the list of HAL files it leads to, reading files but running
// none. expandIncludes comes first: it builds the text and, beside it, one origin for each line.
// The caller parses that text, and halFileSteps resolves the HAL file names of the parsed INI on
// disk. Line numbers from then on count lines of the expanded text, and ExpandedIni::locate turns
// them back into a file and line the user can open. File contents come through the caller's
// FileCache.
std::string_view viewOf(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A line end does not count as blank, so callers that must drop or accept one test for '\n'
// themselves.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// `eval echo "$b"` of handle_includes, as far as a file name uses it: a leading "~" and
// $NAME or ${NAME} from the environment.
QString shellExpanded(std::string_view word) {
    std::string out;
    std::size_t at = 0;
    // Only the user's own home is expanded: "~bob/x" keeps its tilde.
    if (word == "~" || word.starts_with("~/")) {
        out = QDir::homePath().toStdString();
        at = 1;
    }
    while (at < word.size()) {
        if (word[at] != '$' || at + 1 >= word.size()) {
            out += word[at++];
            continue;
        }
        const bool braced = word[at + 1] == '{';
        std::size_t start = at + (braced ? 2 : 1);
        std::size_t end = start;
        while (end < word.size() && (std::isalnum(static_cast<unsigned char>(word[end])) || word[end] == '_'))
            ++end;
        // No name after the "$", or a brace left open: just the "$" is copied and the scan goes on
        // behind it, so "${A" comes out unchanged.
        if (end == start || (braced && (end >= word.size() || word[end] != '}'))) {
            out += word[at++];
            continue;
        }
        // An unset variable adds nothing. With DIR=/x, "${DIR}/a.inc" becomes "/x/a.inc".
        out += qEnvironmentVariable(std::string(word.substr(start, end - start)).c_str()).toStdString();
        at = braced ? end + 1 : end;
    }
    return fromUtf8(out);
}

FileFinding includeFinding(int line, std::string text) {
    return saidFinding(Severity::Warning, line, std::move(text));
}

// A readable file that is no folder: what `[ -r ]` and then `[ -d ]` of the launcher let through.
bool isReadableFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isReadable() && !info.isDir();
}

bool libraryIsHere() {
    return QFileInfo(QString::fromLatin1(kLinuxCncHalLibrary)).isDir();
}

QString inLibrary(const QString& name) {
    return QString::fromLatin1(kLinuxCncHalLibrary) + u'/' + name;
}

// The launcher runs on Linux: on another system a path from "/" names a file of the Pi, which
// cannot be looked at from here.
bool isLinuxAbsolute(const QString& name) {
    return name.startsWith(u'/');
}

HalFileStep findHalFile(const QString& folder, const IniEntry& entry, bool postGui) {
    // A new step starts as Missing with an empty path, so each plain "return step" below means the
    // name was not found.
    HalFileStep step;
    step.iniLine = entry.line;
    step.postGui = postGui;
    // inivar -tildeexpand, then `read CFGFILE CFGFILE_ARGS` with IFS='\ ': the first word. The
    // display takes POSTGUI_HALFILE's whole value.
    std::string_view value = entry.value;
    if (!postGui)
        value = value.substr(0, value.find(' '));
    step.written = std::string(value);
    QString name = fromUtf8(value);
    // mid(1) drops only the tilde; the slash stays to join the home folder and the rest.
    if (name.startsWith(QStringLiteral("~/")))
        name = QDir::homePath() + name.mid(1);
    const bool library = !postGui && name.startsWith(QStringLiteral("LIB:"));
    if (library)
        name = name.mid(4);
    if (name.isEmpty())
        return step; // "ILLFORMED LIB:file", then the library's folder, which is no file
    const auto found = [&step](const QString& path) {
        step.path = path;
        step.found = HalFileStep::Found::File;
        return step;
    };
    if (isLinuxAbsolute(name)) {
#ifndef Q_OS_LINUX
        step.path = name;
        step.found = HalFileStep::Found::NotKnownHere;
        return step;
#endif
        if (isReadableFile(name))
            return found(name);
        return step;
    }
    if (!library) {
        // A relative name counts from the INI's folder, not from the folder this program runs in.
        const QString here = QDir::cleanPath(folder + u'/' + name);
        if (isReadableFile(here))
            return found(here);
        if (postGui)
            return step;
    }
    if (!libraryIsHere()) {
        // The path is filled in although nothing was found there: notKnownHere picks its message
        // by whether the path lies in the library.
        step.path = inLibrary(name);
        step.found = HalFileStep::Found::NotKnownHere;
        return step;
    }
    if (isReadableFile(inLibrary(name)))
        return found(inLibrary(name));
    return step;
}

} // namespace

// The reference stays good while further files are read, because a std::map does not move its
// entries and none is erased. loadIni relies on this: it holds the INI's bytes while
// expandIncludes adds the included files.
const std::variant<QByteArray, std::string>& FileCache::read(const QString& path) {
    const QFileInfo info(path);
    // A link and its target share one entry. The canonical path is empty for a file that does not
    // exist, so the cleaned absolute path is the key then, and the failure is remembered as well.
    QString key = info.canonicalFilePath();
    if (key.isEmpty())
        key = QDir::cleanPath(info.absoluteFilePath());
    auto at = m_files.find(key);
    // One cache serves INI and HAL files, so the larger limit applies here, and a caller with a
    // smaller one must compare the size itself.
    if (at == m_files.end())
        at = m_files.emplace(key, readAtMost(path, std::max(kLargestHalFile, kLargestIniFile))).first;
    return at->second;
}

FindingInFile ExpandedIni::locate(int line, FileFinding finding) const {
    if (line <= 0 || static_cast<std::size_t>(line) > origins.size()) {
        finding.line = 0;
        return {files.front(), std::move(finding)};
    }
    const Origin& origin = origins[static_cast<std::size_t>(line) - 1];
    finding.line = origin.line;
    return {files[origin.file], std::move(finding)};
}

ExpandedIni expandIncludes(const QString& iniPath, const QByteArray& bytes, FileCache& files) {
    ExpandedIni expanded;
    expanded.files.push_back(iniPath);
    const std::string_view text = viewOf(bytes);
    // Passes each line on with its '\n', so that appending the pieces gives back the same bytes:
    // "a\nb" yields "a\n" as 1 and "b" as 2.
    const auto eachLine = [](std::string_view from, auto&& take) {
        int number = 0;
        for (std::size_t at = 0; at < from.size();) {
            const std::size_t lf = from.find('\n', at);
            const std::size_t end = lf == std::string_view::npos ? from.size() : lf + 1;
            take(from.substr(at, end - at), ++number);
            at = end;
        }
    };
    // handle_includes runs only when a line starts with "#INCLUDE" (grep "^#INCLUDE").
    const bool expands = text.starts_with("#INCLUDE") || text.find("\n#INCLUDE") != std::string_view::npos;
    // An indented #INCLUDE alone does not start the expansion, but it is expanded once another
    // line has one in its first column.
    if (!expands) {
        expanded.text = std::string(text);
        eachLine(text, [&](std::string_view, int number) { expanded.origins.push_back({0, number}); });
        return expanded;
    }
    const QString folder = QFileInfo(iniPath).absolutePath();
    const std::string iniName = QFileInfo(iniPath).fileName().toStdString();
    eachLine(text, [&](std::string_view line, int number) {
        // `while read a b`: blanks before the first word and after the last are dropped.
        std::string_view rest = line;
        while (!rest.empty() && isBlank(rest.front()))
            rest.remove_prefix(1);
        // 8 is the length of "#INCLUDE". A blank, a line end or nothing must follow, so "#INCLUDED
        // x" is copied as it stands.
        if (!rest.starts_with("#INCLUDE") || (rest.size() > 8 && !isBlank(rest[8]) && rest[8] != '\n')) {
            expanded.text += line;
            expanded.origins.push_back({0, number});
            return;
        }
        rest.remove_prefix(8);
        while (!rest.empty() && (isBlank(rest.front())))
            rest.remove_prefix(1);
        while (!rest.empty() && (isBlank(rest.back()) || rest.back() == '\n'))
            rest.remove_suffix(1);
        if (rest.empty()) {
            // The line leaves the text without an origin, so later lines move up by one while
            // their origins keep the INI's own numbers.
            expanded.findings.push_back(
                {iniPath, includeFinding(number, std::string(textOf(LauncherText::IncludeWithoutName)))});
            return;
        }
        // Expansion has to come before the test for an absolute path, or "~/a.inc" would be looked
        // for under the INI's folder.
        QString name = shellExpanded(rest);
        const QString path = QDir::isAbsolutePath(name) ? name : QDir::cleanPath(folder + u'/' + name);
        const std::variant<QByteArray, std::string>& read = files.read(path);
        const QByteArray* included = std::get_if<QByteArray>(&read);
        if (included == nullptr || QFileInfo(path).isDir()) {
            const std::string shown = std::string(rest);
            expanded.findings.push_back(
                {iniPath, includeFinding(number, say(LauncherText::IncludeUnreadable, {shown}))});
            return;
        }
        // Taken before the push, the size is the index the new path gets. A file included twice is
        // listed twice but read once.
        const std::size_t file = expanded.files.size();
        expanded.files.push_back(path);
        const std::string_view inner = viewOf(*included);
        eachLine(inner, [&](std::string_view innerLine, int innerNumber) {
            std::string_view word = innerLine;
            while (!word.empty() && isBlank(word.front()))
                word.remove_prefix(1);
            if (word.starts_with("#INCLUDE"))
                expanded.findings.push_back(
                    {path, includeFinding(innerNumber, say(LauncherText::IncludeInIncludedFile, {iniName}))});
            expanded.text += innerLine;
            // The end marker below completes an unfinished last line, so it needs no origin of its
            // own.
            expanded.origins.push_back({file, innerNumber});
        });
        // `cat FILE; echo "#*** End   #INCLUDE file: FILE"`: a last line without its line end
        // takes the marker as the rest of its value.
        if (!inner.empty() && !inner.ends_with('\n'))
            expanded.text += "#*** End   #INCLUDE file: " + path.toStdString() + "\n";
    });
    return expanded;
}

// The INI must be parsed from the expanded text, or the steps' lines would not fit locate. All
// HALFILE steps come before the first POSTGUI_HALFILE step, however the INI mixes them;
// MachineCheck::run relies on that to run the HALCMD lines in between. A file named twice gives
// two steps.
std::vector<HalFileStep> halFileSteps(const IniFile& ini, const QString& iniPath) {
    std::vector<HalFileStep> steps;
    const QString folder = QFileInfo(iniPath).absolutePath();
    for (const IniEntry* entry : ini.findAll("HAL", "HALFILE")) {
        if (!entry->hasValue)
            break; // inivar finds nothing there, and the launcher's loop ends
        steps.push_back(findHalFile(folder, *entry, false));
    }
    for (const IniEntry* entry : ini.findAll("HAL", "POSTGUI_HALFILE")) {
        // Ends this list only; a HALFILE without a value does not keep these lines out.
        if (!entry->hasValue)
            break;
        steps.push_back(findHalFile(folder, *entry, true));
    }
    return steps;
}

} // namespace halconf
