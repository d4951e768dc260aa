// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "catalog/file_texts.h"
#include "files/message_icon.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace halconf {

// The path that the last Export built, refused names included; emptied by the exit routine.
extern QString exportPath;

// What stands between the desktop folder and the machine name. A name that holds a separator
// is built into a path like any other, and refused before anything is written.
#ifdef Q_OS_WIN
inline constexpr QChar kNativeSeparator = u'\\';
#else
inline constexpr QChar kNativeSeparator = u'/';
#endif

// The system's code page for text files: the ANSI code page on Windows (GBK on the Chinese
// systems the labels are written for), UTF-8 elsewhere. Any other value names a codec ("GBK").
inline constexpr char kSystemEncoding[] = "System";

// The current user's desktop folder, empty when the platform has none. Export creates it when it
// is missing: a fresh Raspberry Pi OS Lite home has none, or XDG_DESKTOP_DIR names one not made yet.
QString desktopFolder();

// How a file operation went: done, or not done for the reason the system gives.
struct [[nodiscard]] FileResult {
    bool done = true;
    QString reason; // when not done: the system's words ("Permission denied", "No space left on device")
};

// Creates `folder` and any missing parents.
FileResult makeFolder(const QString& folder);

// The folder, one separator and the machine name exactly as typed. A folder in Qt's '/' form
// is written with backslashes when the separator is one; a separator already ending the folder
// is not doubled. With no folder the path starts at the root.
QString buildExportPath(const QString& folder, const QString& machineName,
                        QChar separator = kNativeSeparator);

// The blank test before Export: only the ASCII space and the ideographic space count as blanks.
bool isBlankMachineName(const QString& machineName);

// Whether the machine name can stand as one file name on every system the file travels to:
// the Windows desktop it is saved on, and the FAT-formatted stick that often carries it to the Pi.
// Refused alike everywhere: a path separator of either system, the characters FAT and NTFS
// reserve, control characters, "." and "..", and the Windows device names (CON, NUL, COM1 ...)
// with or without an extension.
bool isPlainFileName(const QString& machineName);

// The bytes of the exported file: every line end as CR LF (the text box hands lines back with
// LF only), no byte order mark, nothing added at the end. Nothing when a character has no code
// in `encoding`: a '?' in its place would silently change a HAL line.
std::optional<QByteArray> encodeExportText(const QString& text, QByteArrayView encoding = kSystemEncoding);

// Replaces the file at `path` with `bytes` as a whole, or leaves it exactly as it was.
FileResult writeExportFile(const QString& path, const QByteArray& bytes);

// How many lines of the file at `path` the new bytes do not hold: each line (without its line
// end) counts as often as it stands in the file, less as often as it stands in `bytes`.
std::size_t linesNotHeld(const QString& path, const QByteArray& bytes);

// Asked before Export replaces a desktop file that is not exactly what Generate writes
// (FileText::ReplaceFileQuestion with the machine name and the number of the file's lines the new
// text does not hold).
std::string replaceFileQuestion(const QString& machineName, std::size_t linesNotHeld);

// The path of the machine's INI beside its exported HAL file: "<machine>.ini".
QString buildIniExportPath(const QString& folder, const QString& machineName,
                           QChar separator = kNativeSeparator);

// Where Export asks the user a question; the window asks in a message box, tests answer at once.
class ReplaceQuestion {
public:
    virtual ~ReplaceQuestion() = default;
    // `question` is Chinese, then English; true means yes.
    virtual bool confirmReplace(std::string_view question) = 0;
};

struct ExportFormat {
    QChar separator = kNativeSeparator;
    QByteArray encoding = kSystemEncoding;
};

// What an Export came to, for the caller to show.
struct ExportOutcome {
    MessageIcon icon;
    std::string message; // Chinese, then English; empty when the user answered No
    bool written;        // whether the file now holds the text
    bool iniWritten = false;
};

// Saves the output box's text on the desktop under the machine name and says how that went. A
// desktop file of that name is replaced without a question when it is exactly what Generate
// writes for some form, or holds the very bytes to be written; any other file (a hand-written
// one, one of ours with hand edits) is replaced only when `questions` is given and answers yes,
// so that a machine called "notes" cannot silently cost the user a file of their own. A folder of
// that name is never replaced: the write fails and says why.
class ConfigExporter {
public:
    explicit ConfigExporter(ExportFormat format = {}, ReplaceQuestion* questions = nullptr)
        : m_format(std::move(format)), m_questions(questions) {}

    // `unchangedBytes`, when given, are written in place of the encoded text: the bytes of an
    // opened file whose text the box still shows as it was read.
    // `iniBytes`, when given, are the machine's INI, saved beside the HAL file as "<machine>.ini" by
    // the same rules: a question before an INI that is not exactly these bytes nor an unedited
    // written one, and No to either question writes neither file.
    [[nodiscard]] ExportOutcome exportToDesktop(const QString& machineName, const QString& text,
                                                const QByteArray* unchangedBytes = nullptr,
                                                const QByteArray* iniBytes = nullptr);

private:
    bool mayReplace(const QString& path, const QString& machineName, const QByteArray& bytes);
    bool mayReplaceIni(const QString& path, const QByteArray& bytes);

    ExportFormat m_format;
    ReplaceQuestion* m_questions;
};

} // namespace halconf
