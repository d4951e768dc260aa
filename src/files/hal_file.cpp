// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/hal_file.h"

#include "text/text_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include "files/ansi_code_page_win.h"
#endif

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace halconf {

namespace {

// Loads a HAL file in two steps: a bounded read that takes in regular files only, then a parse
// that yields the form beside the raw bytes and the display text. The two yes/no checks go through
// the same bounded read, so a file that can't be read answers no. The rest builds the message text
// for refused files and for lists of lines, with CR LF between lines.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kContinuationIndent = "    ";

// The view borrows the array's storage: `bytes` must outlive it and stay unmodified while it is in
// use.
std::string_view viewOf(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

std::string unreadable(const QString& systemReason) {
    return say(FileText::FileUnreadable, {systemReason.toStdString()});
}

// At most `limit` bytes of `text`, cut before a UTF-8 sequence rather than inside it.
std::string_view cutAtCharacter(std::string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return text;
    // text[end] is the first byte left out; while it is a continuation byte (10xxxxxx), the cut
    // would split a character. With limit 200 and a three-byte character at offsets 199 to 201,
    // end steps back to 199 and the whole character goes.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

std::variant<LoadedHalFile, HalFileFailure> loadHalFile(const QString& path) {
    std::variant<QByteArray, std::string> bytes = readAtMost(path, kLargestHalFile);
    if (auto* reason = std::get_if<std::string>(&bytes))
        return HalFileFailure{std::move(*reason)};
    return loadHalFile(path, std::get<QByteArray>(std::move(bytes)));
}

std::variant<LoadedHalFile, HalFileFailure> loadHalFile(const QString& path, QByteArray bytes) {
    LoadedHalFile loaded;
    loaded.bytes = std::move(bytes);
    const std::string fileName = QFileInfo(path).fileName().toStdString();

    std::variant<ReadHalFile, HalFileRefusal> read = readHalFile(viewOf(loaded.bytes), fileName);
    std::string_view text = viewOf(loaded.bytes);
    // Only the display text loses the mark; loaded.bytes keeps it, and the reader was given it
    // too.
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    loaded.text = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
#ifdef Q_OS_WIN
    // A text with bytes that are no UTF-8 is taken for the ANSI code page's, which Export writes.
    if (const auto* asUtf8 = std::get_if<ReadHalFile>(&read);
        asUtf8 && !asUtf8->linesWithMalformedBytes.empty()) {
        // When the code page can't decode the bytes either, the first reading and its text stand.
        if (const auto decoded = decodeFromAnsiCodePage(viewOf(loaded.bytes))) {
            loaded.text = QString::fromStdU16String(*decoded);
            // The reader is given UTF-8 again, so the decoded text is encoded anew for it;
            // loaded.bytes still holds the file as stored.
            const QByteArray utf8 = loaded.text.toUtf8();
            read = readHalFile(viewOf(utf8), fileName);
        }
    }
#endif
    // Tested after the possible second reading, whose result replaces the first, so a refusal from
    // either ends here.
    if (const auto* refusal = std::get_if<HalFileRefusal>(&read))
        return HalFileFailure{std::string(refusalReason(*refusal))};
    loaded.read = std::move(std::get<ReadHalFile>(read));
    return loaded;
}

std::variant<QByteArray, std::string> readAtMost(const QString& path, std::size_t limit) {
    const QFileInfo info(path);
    // A directory is no regular file either; tested first, it gets the system's own words instead
    // of the special-file reason.
    if (info.isDir())
        return unreadable(QString::fromLocal8Bit(std::strerror(EISDIR)));
    // A FIFO without a writer blocks its reader's open for ever, a device may never end: what is
    // no regular file is refused before it is opened.
    if (info.exists() && !info.isFile())
        return std::string(textOf(FileText::SpecialFileReason));
    QFile file(path);
#ifdef Q_OS_UNIX
    // Opened without waiting, and refused unless it is a regular file: a path that became a FIFO
    // since the look above does not block here either.
    const int handle =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (handle < 0)
        return unreadable(qt_error_string(errno));
    struct stat status{};
    // fstat asks about the file actually opened, so a path replaced in the meantime can't mislead
    // it.
    if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(handle);
        return std::string(textOf(FileText::SpecialFileReason));
    }
    // On success the QFile owns the descriptor and closes it when it goes out of scope; on failure
    // it is still ours to close.
    if (!file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        return unreadable(file.errorString());
    }
#else
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(file.errorString());
#endif
    // The extra byte marks an oversized file: with a limit of 10, a result of 11 bytes means there
    // is more than allowed. Judging that size is left to the caller.
    QByteArray bytes = file.read(static_cast<qint64>(limit) + 1);
    // A failed read can return an empty array just as an empty file does; only the error state
    // tells them apart.
    if (file.error() != QFileDevice::NoError)
        return unreadable(file.errorString());
    return bytes;
}

bool isHalFileOfThisProgram(const QString& path) {
    const std::variant<QByteArray, std::string> bytes = readAtMost(path, kLargestHalFile);
    const auto* read = std::get_if<QByteArray>(&bytes);
    return read && !refusalOf(viewOf(*read));
}

bool isExactlyGeneratedFile(const QString& path) {
    const std::variant<QByteArray, std::string> bytes = readAtMost(path, kLargestHalFile);
    const auto* read = std::get_if<QByteArray>(&bytes);
    return read && isExactlyGenerated(viewOf(*read), QFileInfo(path).fileName().toStdString());
}

std::string openRefusedMessage(const QString& path, std::string_view reason) {
    return say(FileText::OpenRefused, {QDir::toNativeSeparators(path).toStdString(), reason});
}

void appendForeignLinesSection(std::string& message, const ListedLines& lines) {
    appendListedLinesSection(message, textOf(FileText::ForeignLinesHeading), lines);
}

void appendLinesTooLongForRowSection(std::string& message, const ListedLines& lines) {
    appendListedLinesSection(message, textOf(FileText::LinesTooLongForRowHeading), lines);
}

void appendListedLinesSection(std::string& message, std::string_view heading, const ListedLines& lines) {
    if (lines.empty())
        return;
    std::string list;
    // With 45 lines, 40 are listed and the closing line below reports 5 more.
    const std::size_t listed = std::min(lines.size(), kListedForeignLines);
    for (std::size_t i = 0; i < listed; ++i) {
        const std::string number = std::to_string(lines[i].lineNumber);
        if (i > 0)
            list += "\r\n";
        list += say(FileText::ListedLine, {number});
        const std::string_view text = lines[i].text;
        const std::string_view shown = cutAtCharacter(text, kListedForeignLineBytes);
        for (const char c : shown) {
            if (c == '\n') {
                list += "\r\n";
                list += kContinuationIndent;
            } else {
                list += c;
            }
        }
        // The ellipsis marks a line that was cut; one of exactly kListedForeignLineBytes bytes is
        // shown whole, without it.
        if (shown.size() < text.size())
            list += "…";
    }
    if (lines.size() > listed) {
        const std::string more = std::to_string(lines.size() - listed);
        list += "\r\n";
        list += say(FileText::MoreLines, {more});
    }
    appendMessageSection(message, heading, list);
}

} // namespace halconf
