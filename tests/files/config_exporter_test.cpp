// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/config_exporter.h"
#include "files/machine_files.h"

#include "generate/hal_generator.h"
#include "halfile/hal_buffer.h"
#include "machine/machine_config.h"
#include "support/qt_files.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace halconf;

namespace {

using test::fileBytes;
using test::writeBytes;

// An Export's message as the window shows it: none when the outcome has no message.
struct ShownMessage {
    MessageIcon icon;
    std::string text;
};

// Refused and NotPlain both leave the desktop as it was. They are kept apart because each has its
// own message: one for a name that is empty or all blanks, one for a name that cannot be a plain
// file name.
enum class Outcome { Written, Refused, NotPlain, Failed };

// The desktop that QStandardPaths reports: set up by main() through the user-dirs file, in a
// home folder inside a sandbox folder of the test's own, so that a name that leads out of the
// desktop, or out of the home, still lands where the test looks.
QString g_sandbox;
// init() empties the desktop folder but not the home above it, so what a test puts here stays for
// the rows that follow. plainFileNameRule() therefore writes its home file again with the same
// bytes before it takes its snapshot.
QString g_home;
QString g_desktop;

// Not Generate's output, so a plain file holding these bytes is replaced after a yes. Tests that
// must get as far as the write pass an AnsweringQuestion(true) for that reason.
const QByteArray kEarlierBytes = "# the user's earlier file\r\nloadrt hal_gpio outputs=GPIO17\r\n";

// Every entry under `folder`, hidden ones too, so that a temporary file left behind shows up.
QStringList entriesUnder(const QString& folder) {
    // Paths come back relative to `folder`, with entries inside sub-folders included and no mark
    // on folders: a folder CNC1 holding a file gives "CNC1" and "CNC1/inner". The sort is needed
    // because QDirIterator promises no order and callers compare whole lists.
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(folder).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

// Every folder and file under `root`, hidden ones too, each file with its bytes.
QStringList treeSnapshot(const QString& root) {
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        // A folder becomes "sub/" and a file becomes "name = bytes", so one list comparison
        // catches an added, removed or changed entry. A test that predicts a new file must build
        // its entry in this same form and sort again.
        entries << (QFileInfo(path).isDir() ? relative + '/'
                                            : relative + " = " + QString::fromUtf8(fileBytes(path)));
    }
    entries.sort();
    return entries;
}

// The text of the typical form: 3 axes, X step on header pin 11, home X on pin 29.
std::string generatedTypicalText() {
    // generate() returns something that tests true when it fails, and the result is then an empty
    // string. Callers look for a known line in the text first, so a failed generation cannot pass
    // as an expected result.
    MachineConfig config;
    config.machineName = "CNC1";
    config.axisCount = "3";
    config.unit = "mm";
    config.periodJitter = "25000";
    // The row's GPIO name ends up in the line "net xstep => hal_gpio.GPIO17-out", which several
    // tests look for. Changing this row means changing those checks too.
    config.outputs[0] = {"X轴脉冲", "11", "GPIO17", false};
    config.inputs[0] = {"X轴原点", "29", "GPIO5", false};
    HalBuffer buffer;
    if (HalGenerator::generate(config, buffer))
        return {};
    return buffer.text();
}

// The text of another form: four axes, the same rows.
std::string generatedText4Axes() {
    // Fields not set here keep MachineConfig's defaults. If generation failed, value_or() would
    // give an empty file, and since an empty file makes Export ask, the row that expects no
    // question would fail rather than pass by accident.
    MachineConfig config;
    config.axisCount = "4";
    config.outputs[0] = {"X轴脉冲", "11", "GPIO17", false};
    config.inputs[0] = {"X轴原点", "29", "GPIO5", false};
    return HalGenerator::textOf(config).value_or(std::string());
}

// The size is passed explicitly, so the copy does not depend on a terminating zero and would keep
// a zero byte inside the text.
QByteArray bytesOf(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Answers Export's question as told, and keeps what was asked.
class AnsweringQuestion final : public ReplaceQuestion {
public:
    explicit AnsweringQuestion(bool answer) : m_answer(answer) {}
    bool confirmReplace(std::string_view question) override {
        // The view is copied into a string of its own, because the text it points to need not
        // outlive this call and the test reads it after the export has returned.
        asked.emplace_back(question);
        return m_answer;
    }
    // The number of entries matters as much as the words: a test that expects no question checks
    // that this is empty, whatever answer was prepared.
    std::vector<std::string> asked;

private:
    bool m_answer;
};

// What stands on the desktop under the machine's name before Export.
enum class Existing {
    Nothing,
    OurHalFile,
    SameBytes,
    HandEditedHalFile,
    LfHalFile,
    HandWrittenHalFile,
    LineTwice,
    TextFile,
    BinaryFile,
    EmptyFile,
    Folder
};

} // namespace

// QTest's data columns carry values through the meta-type system, so an enum used in addColumn()
// and QFETCH is declared to it here, outside any namespace as the macro requires.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Existing)

class ConfigExporterTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs each private slot as a test, except init(), cleanup() and the slots ending in
    // _data. A _data slot supplies the rows for the slot it is named after, and init() and
    // cleanup() run around every row, so each row starts with an empty desktop.
    void fileFindingsAreListedAsTheForeignLinesAre();
    void init();
    void cleanup();

    void pathRule_data();
    void pathRule();
    void nameRule_data();
    void nameRule();
    void plainFileNameRule_data();
    void plainFileNameRule();
    void exportPathReplacedBeforeNameCheck();

    void encodedBytes_data();
    void encodedBytes();
    void exportedBytes_data();
    void exportedBytes();
    void secondExportReplacesFirst();
    void existingFileIsReplacedOnlyWhenOursOrAnswered_data();
    void existingFileIsReplacedOnlyWhenOursOrAnswered();
    void linesNotHeldCountsEachLine_data();
    void linesNotHeldCountsEachLine();
    void unencodableTextKeepsEarlierFile_data();
    void unencodableTextKeepsEarlierFile();

    void targetIsFolderFails();
    void missingDesktopIsCreated();
    void desktopThatCannotBeMadeFails();
    void failedWriteKeepsEarlierFile();
    void readOnlyTargetFails_data();
    void readOnlyTargetFails();

private:
    // The failure message: the Chinese text, the system's reason (when given, exactly that),
    // then the desktop folder.
    void verifyFailureMessage(std::string_view reason = {}) const;

    // Runs Export and keeps its message as the window would show it; returns whether it wrote.
    bool exportWith(ConfigExporter& exporter, const QString& name, const QString& text);

    // Filled by exportWith() and emptied by init(), so its size is the number of messages shown in
    // the current row. A test that exports twice counts both or clears it in between.
    std::vector<ShownMessage> m_shown;
};

bool ConfigExporterTest::exportWith(ConfigExporter& exporter, const QString& name, const QString& text) {
    // An outcome without a message adds nothing to m_shown. That is how a declined replacement,
    // which returns false and stays silent, is told from a failure, which returns false and shows
    // an error.
    const ExportOutcome outcome = exporter.exportToDesktop(name, text);
    if (!outcome.message.empty())
        m_shown.push_back({outcome.icon, outcome.message});
    return outcome.written;
}

// The findings of the files LinuxCNC reads, in the window's words: by severity, each with its file
// and line, and a file of thousands of bad lines cut to a list the box can hold.
void ConfigExporterTest::fileFindingsAreListedAsTheForeignLinesAre() {
    CheckedFile hal{QStringLiteral("/home/pi/my-mill"), {}};
    for (int line = 1; line <= 50; ++line)
        hal.findings.push_back(saidFinding(Severity::Error, line, "E"));
    // This warning must still appear although the errors of the same file were cut, which shows
    // that errors do not use up the room for warnings.
    hal.findings.push_back(saidFinding(Severity::Warning, 7, "W"));
    const CheckedFile ini{QStringLiteral("mill.ini"), {saidFinding(Severity::Warning, 0, "missing")}};
    std::string message;
    appendCheckedFilesSections(message, {ini, hal});
    const QString text = QString::fromStdString(message);
    QVERIFY(
        text.startsWith(QString::fromUtf8(kFileErrorsHeading) +
                        QStringLiteral("\r\nmy-mill 第 1 行 line 1: E\r\n\r\nmy-mill 第 2 行 line 2: E")));
    QVERIFY(text.contains(QStringLiteral("my-mill 第 40 行 line 40: E\r\n\r\n…… 另有 10 条 … and 10 more")));
    QVERIFY(!text.contains(QStringLiteral("line 41:")));
    QVERIFY(text.endsWith(QString::fromUtf8(kFileWarningsHeading) +
                          QStringLiteral("\r\nmill.ini: missing\r\n\r\nmy-mill 第 7 行 line 7: W")));
}

void ConfigExporterTest::init() {
    // removeRecursively() also succeeds when the folder is already gone, so a test may delete the
    // desktop. It needs write access to the folder, which cleanup() gives back after a read-only
    // row.
    QVERIFY(QDir(g_desktop).removeRecursively());
    QVERIFY(QDir().mkpath(g_desktop));
    m_shown.clear();
    // exportPath outlives a single exporter. Without this, a path left by the row before could
    // satisfy a check even if Export had not set it.
    exportPath.clear();
}

void ConfigExporterTest::cleanup() {
    // Give back write access so the next init() can empty the desktop.
    QFile::setPermissions(g_desktop, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // CNC1 is the one name whose file a test makes read-only. The isFile() test matters because
    // targetIsFolderFails() leaves a folder under this name, and these permissions would take away
    // its execute bit, so the next init() could not empty it.
    const QString target = g_desktop + kNativeSeparator + "CNC1";
    if (QFileInfo(target).isFile())
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}

void ConfigExporterTest::verifyFailureMessage(std::string_view reason) const {
    // A check that fails here returns from this helper and not from the test that called it.
    // QtTest still records the failure, but the caller's next lines run.
    QCOMPARE(m_shown.size(), std::size_t{1});
    QCOMPARE(m_shown[0].icon, MessageIcon::Error);
    const std::string& text = m_shown[0].text;
    const std::string lead = std::string(kExportFailedMessage) + std::string(kExportFailedReasonLead);
    const std::string folder =
        std::string(kExportFailedFolderLead) + QDir::toNativeSeparators(g_desktop).toStdString();
    QVERIFY2(text.starts_with(lead) && text.ends_with(folder), text.c_str());
    // Cuts out what stands between the fixed lead and the folder part. For a message made of lead,
    // "File too large" and folder, `said` is "File too large". Without a given reason it merely
    // has to be non-empty, for cases where the system's wording is not pinned.
    const std::string said = text.substr(lead.size(), text.size() - lead.size() - folder.size());
    QVERIFY2(!said.empty(), text.c_str());
    if (!reason.empty())
        QCOMPARE(said, std::string(reason));
}

void ConfigExporterTest::pathRule_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("path");

    // buildExportPath() takes the separator as an argument, so the Windows rows run on Linux and
    // the other way round. No file is touched here.
    const QString win = "C:\\Users\\cnc\\Desktop";
    QTest::newRow("windows plain name") << win << "CNC1" << QChar(u'\\') << win + "\\CNC1";
    // Qt hands folders out with forward slashes. With a backslash as separator the folder part is
    // expected in native form, so "C:/Users/cnc/Desktop" and "CNC1" give the same path as the row
    // above.
    QTest::newRow("windows folder in Qt form") << "C:/Users/cnc/Desktop"
                                               << "CNC1" << QChar(u'\\') << win + "\\CNC1";
    QTest::newRow("windows blanks kept") << win << " CNC1\u3000" << QChar(u'\\') << win + "\\ CNC1\u3000";
    // A folder that already ends in the separator gets no second one: "D:\" and "CNC1" give
    // "D:\CNC1". The Linux root folder below is the same case, "/" giving "/CNC1".
    QTest::newRow("windows trailing separator") << "D:\\"
                                                << "CNC1" << QChar(u'\\') << "D:\\CNC1";
    QTest::newRow("windows sub-folder") << win << "sub\\CNC1" << QChar(u'\\') << win + "\\sub\\CNC1";
    // An empty folder still gets the separator, so the result is a path from the root of the
    // current drive and not a bare name.
    QTest::newRow("windows no desktop") << ""
                                        << "CNC1" << QChar(u'\\') << "\\CNC1";

    const QString lin = "/home/cnc/Desktop";
    QTest::newRow("linux plain name") << lin << "CNC1" << QChar(u'/') << lin + "/CNC1";
    QTest::newRow("linux blanks kept") << lin << " CNC1\u3000" << QChar(u'/') << lin + "/ CNC1\u3000";
    QTest::newRow("linux trailing separator") << lin + "/" << "CNC1" << QChar(u'/') << lin + "/CNC1";
    QTest::newRow("linux root folder") << "/"
                                       << "CNC1" << QChar(u'/') << "/CNC1";
    QTest::newRow("linux sub-folder") << lin << "sub/CNC1" << QChar(u'/') << lin + "/sub/CNC1";
    // With '/' as separator a backslash is an ordinary character and must not be converted. The
    // path rule lets it through; refusing such a name is left to the name check.
    QTest::newRow("linux backslash is a character") << lin << "a\\b" << QChar(u'/') << lin + "/a\\b";
}

void ConfigExporterTest::pathRule() {
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QChar, separator);
    QFETCH(QString, path);
    QCOMPARE(buildExportPath(folder, name, separator), path);
}

// Through the real desktop lookup and the real file system, with the platform's separator.
void ConfigExporterTest::nameRule_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Outcome>("outcome");

    QTest::newRow("plain name") << "CNC1" << Outcome::Written;
    // The blanks become part of the file name. The name is tested for being all blank but is not
    // trimmed, so the file on disk keeps both the leading space and the ideographic one.
    QTest::newRow("blanks around the name") << " CNC1\u3000" << Outcome::Written;
    // A tab is no blank: the name passes the blank test and is refused as a control character.
    QTest::newRow("single tab") << "\t" << Outcome::NotPlain;
    QTest::newRow("empty") << "" << Outcome::Refused;
    QTest::newRow("only spaces") << "   " << Outcome::Refused;
    QTest::newRow("only ideographic spaces") << "\u3000\u3000" << Outcome::Refused;
    QTest::newRow("both blanks") << " \u3000 " << Outcome::Refused;
    // A separator in the name is refused whether or not the folder it names exists. The pair of
    // rows shows that the decision does not depend on what is on the disk.
    QTest::newRow("into an existing sub-folder")
        << QString("sub") + kNativeSeparator + "CNC1" << Outcome::NotPlain;
    QTest::newRow("into a missing sub-folder")
        << QString("missing") + kNativeSeparator + "CNC1" << Outcome::NotPlain;
}

void ConfigExporterTest::nameRule() {
    QFETCH(QString, name);
    QFETCH(Outcome, outcome);
    // Gives the sub-folder row a real folder to aim at. It exists in every row, which is why "sub"
    // is always among the expected entries.
    QVERIFY(QDir(g_desktop).mkdir("sub"));

    ConfigExporter exporter;
    QCOMPARE(exportWith(exporter, name, "net xstep => hal_gpio.GPIO17-out\n"), outcome == Outcome::Written);

    const QString path = g_desktop + kNativeSeparator + name;
    // Holds for refused names as well: Export stores the path it built before it judges the name,
    // so this check stands ahead of the switch on the outcome.
    QCOMPARE(exportPath, path);
    QCOMPARE(m_shown.size(), std::size_t{1});
    QStringList expectedEntries{"sub"};
    switch (outcome) {
    case Outcome::Written:
        QCOMPARE(m_shown[0].icon, MessageIcon::Information);
        QCOMPARE(m_shown[0].text,
                 std::string(kExportSavedMessage) + QDir::toNativeSeparators(path).toStdString());
        QCOMPARE(fileBytes(path), QByteArray("net xstep => hal_gpio.GPIO17-out\r\n"));
        expectedEntries << QDir(g_desktop).relativeFilePath(path);
        break;
    case Outcome::Refused:
        QCOMPARE(m_shown[0].icon, MessageIcon::Error);
        QCOMPARE(m_shown[0].text, std::string(kMachineNameEmptyMessage));
        break;
    case Outcome::NotPlain:
        QCOMPARE(m_shown[0].icon, MessageIcon::Error);
        QCOMPARE(m_shown[0].text, std::string(kMachineNameNotPlainMessage));
        break;
    case Outcome::Failed:
        verifyFailureMessage();
        break;
    }
    expectedEntries.sort();
    QCOMPARE(entriesUnder(g_desktop), expectedEntries);
}

// Each kind of name that is no plain file name once, and the names that stay plain ones. A refused
// name writes nothing anywhere in the sandbox: not on the desktop, not in the home folder above
// it (where "../.bashrc" points), not beside the home; the earlier files keep their bytes.
void ConfigExporterTest::plainFileNameRule_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");

    QTest::newRow("up out of the desktop") << "../.bashrc" << false;
    // Steps from the desktop: into sub, back to the desktop, up to the home, up to the sandbox,
    // then victim. The target lies beside the home but still inside the sandbox, where the
    // snapshot would show it.
    QTest::newRow("through a sub-folder out of the home") << "sub/../../../victim" << false;
    QTest::newRow("backslash") << "..\\.bashrc" << false;
    QTest::newRow("colon") << "C:CNC1" << false;
    QTest::newRow("asterisk") << "CNC*" << false;
    QTest::newRow("question mark") << "CNC1?" << false;
    QTest::newRow("double quote") << "\"CNC1\"" << false;
    QTest::newRow("less-than") << "<CNC1" << false;
    QTest::newRow("greater-than") << "CNC1>" << false;
    QTest::newRow("vertical bar") << "CNC|1" << false;
    // Joined from pieces because a QString made from a literal ends at the first zero character,
    // which would turn the name into a harmless "CNC".
    QTest::newRow("U+0000 inside") << QString("CNC") + QChar(0) + "2" << false;
    QTest::newRow("U+001F") << "CNC\x1f" << false;
    QTest::newRow("U+007F") << "CNC\x7f" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    // Windows reserves these device names in any letter case and with any extension. The rows
    // stand under no platform condition, so such a name is refused on Linux too.
    QTest::newRow("CON") << "CON" << false;
    QTest::newRow("prn with an extension") << "prn.txt" << false;
    QTest::newRow("Aux, mixed case") << "Aux" << false;
    QTest::newRow("NUL with two extensions") << "NUL.tar.gz" << false;
    QTest::newRow("COM1") << "COM1" << false;
    QTest::newRow("lpt9 with an extension") << "lpt9.hal" << false;
    // The part before the dot is "con " with a blank. The blank must not hide the device name from
    // the check.
    QTest::newRow("device name, blank before the dot") << "con .hal" << false;

    QTest::newRow("Chinese") << "数控铣床" << true;
    QTest::newRow("blank inside") << "my mill" << true;
    QTest::newRow("dots inside") << "mill.v2..hal" << true;
    QTest::newRow("starts like a device") << "CONSOLE" << true;
    // Reserved names have a single digit after COM or LPT, so a check that looked just at the
    // first four characters would wrongly refuse this one.
    QTest::newRow("COM10") << "COM10" << true;
    QTest::newRow("255 characters") << QString(255, u'x') << true;
}

void ConfigExporterTest::plainFileNameRule() {
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QVERIFY(QDir(g_desktop).mkdir("sub"));
    // These files must exist before the snapshot is taken. The one in the home folder is exactly
    // where the row "../.bashrc" points, so a write through that name would change its bytes in
    // the second snapshot.
    writeBytes(g_desktop + "/CNC1", kEarlierBytes);
    writeBytes(g_home + "/.bashrc", kEarlierBytes);
    QStringList expected = treeSnapshot(g_sandbox);

    ConfigExporter exporter;
    QCOMPARE(exportWith(exporter, name, "net estop\n"), plain);

    QCOMPARE(exportPath, g_desktop + kNativeSeparator + name);
    QCOMPARE(m_shown.size(), std::size_t{1});
    if (plain) {
        QCOMPARE(m_shown[0].icon, MessageIcon::Information);
        // The whole sandbox may differ by this one entry. It has the form treeSnapshot() gives a
        // file, with the line feed already turned into CR LF, and the list is sorted again to
        // match.
        expected << QDir(g_sandbox).relativeFilePath(g_desktop + kNativeSeparator + name) +
                        " = net estop\r\n";
        expected.sort();
    } else {
        QCOMPARE(m_shown[0].icon, MessageIcon::Error);
        QCOMPARE(m_shown[0].text, std::string(kMachineNameNotPlainMessage));
    }
    QCOMPARE(treeSnapshot(g_sandbox), expected);
}

void ConfigExporterTest::exportPathReplacedBeforeNameCheck() {
    ConfigExporter exporter;
    QVERIFY(exportWith(exporter, "CNC1", "a"));
    QCOMPARE(exportPath, g_desktop + kNativeSeparator + "CNC1");

    // The name is refused, yet exportPath moves on from the path of the first export to the
    // desktop plus two blanks. An exporter that checked the name first would leave the old path
    // standing.
    QVERIFY(!exportWith(exporter, "  ", "a"));
    QCOMPARE(m_shown.back().text, std::string(kMachineNameEmptyMessage));
    QCOMPARE(exportPath, g_desktop + kNativeSeparator + "  ");
}

void ConfigExporterTest::encodedBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<bool>("encodable");
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray utf8 = "UTF-8";
    // Each line end, be it LF, CR LF or a lone CR, is expected as one CR LF, and none is added
    // where the text has none.
    QTest::newRow("LF only") << "a\nb\n" << utf8 << true << QByteArray("a\r\nb\r\n");
    QTest::newRow("CR LF kept") << "a\r\nb\r\n" << utf8 << true << QByteArray("a\r\nb\r\n");
    QTest::newRow("lone CR") << "a\rb" << utf8 << true << QByteArray("a\r\nb");
    // CR LF must be taken as one unit: the input reads as LF, CR LF, LF and gives three line ends.
    // Handling CR and LF one by one would give four.
    QTest::newRow("empty lines") << "\n\r\n\n" << utf8 << true << QByteArray("\r\n\r\n\r\n");
    QTest::newRow("no line end added") << "a" << utf8 << true << QByteArray("a");
    QTest::newRow("empty") << "" << utf8 << true << QByteArray();
    // The same three characters and line end are checked in two encodings: GBK takes two bytes a
    // character, 8 bytes in all, and UTF-8 takes three, 11 in all.
    QTest::newRow("Chinese in GBK") << "机床\u3000\n"
                                    << QByteArray("GBK") << true << QByteArray::fromHex("bbfab4b2a1a10d0a");
    QTest::newRow("Chinese in UTF-8") << "机床\u3000\n"
                                      << utf8 << true << QByteArray::fromHex("e69cbae5ba8ae380800d0a");
#ifndef Q_OS_WIN
    QTest::newRow("system code page is UTF-8")
        << "机床\u3000" << QByteArray(kSystemEncoding) << true << QByteArray::fromHex("e69cbae5ba8ae38080");
#endif
    QTest::newRow("emoji not in GBK") << "a\U0001F600" << QByteArray("GBK") << false << QByteArray();
    QTest::newRow("Hangul not in GBK") << "\uD55C" << QByteArray("GBK") << false << QByteArray();
    // Half of a surrogate pair is no character, so even UTF-8 has no bytes for it. The expected
    // result is a failure and not a replacement character written to the file.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << utf8 << false << QByteArray();
}

void ConfigExporterTest::encodedBytes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, encoding);
    QFETCH(bool, encodable);
    QFETCH(QByteArray, bytes);

    // An empty text encodes to an empty array, while a failure gives no value at all. The first
    // comparison keeps the two apart, and since it returns on a mismatch, the value is read just
    // when there is one.
    const std::optional<QByteArray> encoded = encodeExportText(text, encoding);
    QCOMPARE(encoded.has_value(), encodable);
    if (encodable)
        QCOMPARE(*encoded, bytes);
}

void ConfigExporterTest::exportedBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("bytes");

    const std::string generated = generatedTypicalText();
    // Guards the rows below: if generation failed, the text would be empty and they would compare
    // nothing with nothing.
    QVERIFY(generated.find("net xstep => hal_gpio.GPIO17-out\r\n") != std::string::npos);
    const QString generatedText = QString::fromStdString(generated);
    QString asTheBoxHandsItBack = generatedText;
    // A text box returns plain LF line ends. Export has to restore CR LF so that the file matches
    // Generate's text byte for byte.
    asTheBoxHandsItBack.replace("\r\n", "\n");

    const QByteArray system = kSystemEncoding;
    QTest::newRow("generated text") << generatedText << system << bytesOf(generated);
    QTest::newRow("generated text, LF from the box") << asTheBoxHandsItBack << system << bytesOf(generated);
    // Expects the same bytes as the rows above although the encoding differs, which holds as long
    // as this form's generated text is plain ASCII. A Chinese character in the output would break
    // this row.
    QTest::newRow("generated text in GBK") << asTheBoxHandsItBack << QByteArray("GBK") << bytesOf(generated);
    QTest::newRow("line added with Enter")
        << "loadrt hal_gpio\n# 主轴\n"
        << system << QByteArray("loadrt hal_gpio\r\n# \xe4\xb8\xbb\xe8\xbd\xb4\r\n");
    QTest::newRow("Chinese in GBK") << "# 主轴\u3000\n"
                                    << QByteArray("GBK") << QByteArray::fromHex("2320d6f7d6e1a1a10d0a");
    QTest::newRow("empty text") << "" << system << QByteArray();
}

void ConfigExporterTest::exportedBytes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, bytes);

    // A longer earlier file shows that the new bytes replace it rather than overwrite its start.
    const QString path = g_desktop + kNativeSeparator + "CNC1";
    writeBytes(path, kEarlierBytes + kEarlierBytes);

    // The earlier file is no text of Generate's: the user says yes to replacing it.
    AnsweringQuestion yes(true);
    // The exporter is given a pointer to the question, so `yes` is declared first and outlives it.
    ConfigExporter exporter({kNativeSeparator, encoding}, &yes);
    QVERIFY(exportWith(exporter, "CNC1", text));
    QCOMPARE(m_shown.size(), std::size_t{1});
    QCOMPARE(m_shown[0].icon, MessageIcon::Information);
    QCOMPARE(fileBytes(path), bytes);
    // Also shows that no temporary file stays on the desktop, since entriesUnder() lists hidden
    // entries.
    QCOMPARE(entriesUnder(g_desktop), QStringList{"CNC1"});
}

void ConfigExporterTest::secondExportReplacesFirst() {
    // The first text is no HAL file: replacing it takes a yes.
    AnsweringQuestion yes(true);
    ConfigExporter exporter({}, &yes);
    // The desktop is empty at this point, so nothing has to be asked. The second export is the one
    // that uses the yes.
    QVERIFY(exportWith(exporter, "CNC1", "first export, the longer one\n"));
    QVERIFY(exportWith(exporter, "CNC1", "second\n"));
    QCOMPARE(fileBytes(g_desktop + kNativeSeparator + "CNC1"), QByteArray("second\r\n"));
    QCOMPARE(entriesUnder(g_desktop), QStringList{"CNC1"});
    QCOMPARE(m_shown.size(), std::size_t{2});
    QCOMPARE(m_shown[1].icon, MessageIcon::Information);
}

void ConfigExporterTest::existingFileIsReplacedOnlyWhenOursOrAnswered_data() {
    QTest::addColumn<Existing>("existing");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<int>("notHeld");
    QTest::addColumn<bool>("written");

    // Each case runs with both answers. Where no question is expected, yes and no must lead to the
    // same result, which shows that the answer played no part.
    for (const bool answer : {true, false}) {
        const char* said = answer ? "yes" : "no";
        QTest::addRow("no file, %s", said) << Existing::Nothing << answer << false << 0 << true;
        QTest::addRow("Generate's text of another form, %s", said)
            << Existing::OurHalFile << answer << false << 0 << true;
        QTest::addRow("the very bytes to be written, %s", said)
            << Existing::SameBytes << answer << false << 0 << true;
        // Two lines with another GPIO and one line added.
        QTest::addRow("hand-edited HAL file, %s", said)
            << Existing::HandEditedHalFile << answer << true << 3 << answer;
        // Every line held, but the line ends are LF: not what Generate writes.
        QTest::addRow("our HAL file with LF line ends, %s", said)
            << Existing::LfHalFile << answer << true << 0 << answer;
        // Seven lines: the comment, both load lines and the setp are not in the new text.
        QTest::addRow("hand-written HAL file, %s", said)
            << Existing::HandWrittenHalFile << answer << true << 4 << answer;
        // A line twice: the new text holds it once.
        QTest::addRow("a line twice, %s", said) << Existing::LineTwice << answer << true << 1 << answer;
        QTest::addRow("text file, %s", said) << Existing::TextFile << answer << true << 1 << answer;
        QTest::addRow("binary file, %s", said) << Existing::BinaryFile << answer << true << 1 << answer;
        // Losing no line is not enough to skip the question: what counts is whether the file is
        // exactly a text Generate writes, and an empty one is not. The LF row makes the same point
        // with 0 lines.
        QTest::addRow("empty file, %s", said) << Existing::EmptyFile << answer << true << 0 << answer;
        // A folder is never replaced: no question, and the write fails with the system's reason.
        QTest::addRow("folder, %s", said) << Existing::Folder << answer << false << 0 << false;
    }
}

void ConfigExporterTest::existingFileIsReplacedOnlyWhenOursOrAnswered() {
    QFETCH(Existing, existing);
    QFETCH(bool, answer);
    QFETCH(bool, asks);
    QFETCH(int, notHeld);
    QFETCH(bool, written);
    const QString path = g_desktop + kNativeSeparator + "notes";
    // The new text is Generate's text of the typical form, as the box hands it back.
    const QByteArray ours = bytesOf(generatedTypicalText());
    QVERIFY(ours.contains("net xstep => hal_gpio.GPIO17-out\r\n"));
    // replace() changes the array it is called on, so it works on a copy here and in the cases
    // below. `ours` must keep its CR LF ends because it is compared with the file at the end.
    const QString text = QString::fromUtf8(QByteArray(ours).replace("\r\n", "\n"));
    QByteArray before;
    switch (existing) {
    case Existing::Nothing:
        break;
    case Existing::OurHalFile:
        before = bytesOf(generatedText4Axes());
        break;
    case Existing::SameBytes:
        before = ours;
        break;
    case Existing::HandEditedHalFile:
        before = QByteArray(ours).replace("GPIO17", "GPIO27").append("net spare <= hal_gpio.GPIO6-in\n");
        break;
    case Existing::LfHalFile:
        before = QByteArray(ours).replace("\r\n", "\n");
        break;
    case Existing::HandWrittenHalFile:
        before = "# my own mill: do not lose!\n"
                 "loadrt hal_gpio outputs=GPIO17\n"
                 "loadrt threads name1=base-thread period1=25000\n"
                 "addf hal_gpio.read base-thread\n"
                 "addf hal_gpio.write base-thread\n"
                 "net xstep => hal_gpio.GPIO17-out\n"
                 "setp hal_gpio.reset_ns 2000\n";
        break;
    case Existing::LineTwice:
        before = "net xstep => hal_gpio.GPIO17-out\nnet xstep => hal_gpio.GPIO17-out\n";
        break;
    case Existing::TextFile:
        before = "shopping: milk, bread\n";
        break;
    case Existing::BinaryFile:
        // The length is given because the data has a zero byte inside: 15 characters of text plus
        // 3 bytes make 18. Without it the array would end after the text.
        before = QByteArray("loadrt hal_gpio\0\x01\x02", 18);
        break;
    // `before` stays empty, but unlike Nothing this case still reaches writeBytes() below, which
    // creates the file.
    case Existing::EmptyFile:
        break;
    case Existing::Folder:
        QVERIFY(QDir().mkdir(path));
        break;
    }
    if (existing != Existing::Nothing && existing != Existing::Folder)
        writeBytes(path, before);
    // Taken after the setup and before the export, so a declined or failed export can be held
    // against the exact state it found.
    const QStringList untouched = treeSnapshot(g_desktop);
    // Checks the count on its own before the export, so that a wrong number is told apart from a
    // wrong wording of the question.
    if (asks)
        QCOMPARE(linesNotHeld(path, ours), std::size_t(notHeld));

    AnsweringQuestion question(answer);
    ConfigExporter exporter({}, &question);
    QCOMPARE(exportWith(exporter, "notes", text), written);

    QCOMPARE(question.asked.size(), std::size_t(asks ? 1 : 0));
    if (asks) {
        // The count appears twice in the question, in the Chinese half and in the English half,
        // and both must show the same number.
        const QString n = QString::number(notHeld);
        QCOMPARE(QString::fromStdString(question.asked[0]),
                 QString::fromUtf8(
                     "桌面上已有一个名为“notes”的文件，它不是“生成”原样写出的文件，新的文本中没有它的 ") +
                     n +
                     QString::fromUtf8(
                         " 行。替换它吗？There is already a file named \"notes\" on the desktop that is "
                         "not exactly what Generate writes, and the new text does not hold ") +
                     n + " of its lines. Replace it?");
    }
    if (written) {
        QCOMPARE(fileBytes(path), ours);
        QCOMPARE(m_shown.size(), std::size_t{1});
        QCOMPARE(m_shown[0].icon, MessageIcon::Information);
    } else {
        // No writes nothing and says nothing more; a folder fails with the reason.
        QCOMPARE(treeSnapshot(g_desktop), untouched);
        if (existing == Existing::Folder)
            verifyFailureMessage();
        else
            QVERIFY(m_shown.empty());
    }
    // Without anyone to ask, a file that is not exactly Generate's is never replaced.
    if (asks) {
        // After a yes the file holds the new text, so the earlier one is put back before the
        // second export. Otherwise that export would find its own bytes and succeed without
        // asking.
        if (QFileInfo(path).isFile())
            writeBytes(path, before);
        m_shown.clear();
        // Built without a question object. Export then acts as if the answer were no: it returns
        // false, shows no message and leaves the file alone.
        ConfigExporter unasked;
        QVERIFY(!exportWith(unasked, "notes", text));
        QCOMPARE(fileBytes(path), before);
        QVERIFY(m_shown.empty());
    }
}

void ConfigExporterTest::linesNotHeldCountsEachLine_data() {
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<int>("notHeld");

    QTest::newRow("line ends differ only") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n") << 0;
    QTest::newRow("order differs only") << QByteArray("b\r\na\r\n") << QByteArray("a\r\nb\r\n") << 0;
    QTest::newRow("last line without a line end") << QByteArray("a\nb") << QByteArray("a\r\n") << 1;
    // A line in the new text covers one equal line of the old file, not all of them: three old
    // lines less one held leaves 2. A plain set of lines would give 0.
    QTest::newRow("a line thrice, held once") << QByteArray("a\na\na\n") << QByteArray("a\r\n") << 2;
    QTest::newRow("empty lines count") << QByteArray("\n\n") << QByteArray("\r\n") << 1;
    // A CR is dropped just where it stands directly before the LF. Inside a line it is part of the
    // text and has to match.
    QTest::newRow("a CR inside a line") << QByteArray("a\rb\n") << QByteArray("a\rb\r\n") << 0;
    QTest::newRow("a line far longer than any held one") << QByteArray(100000, 'x') + "\nshort\n"
                                                         << QByteArray("short\r\n") << 1;
    // Twelve x's begin with the held five but are another line, so they count as lost, while the
    // second line is held: 1 in all.
    QTest::newRow("a held line's start is not the line")
        << QByteArray("xxxxxxxxxxxx\nxxxxx\n") << QByteArray("xxxxx\r\n") << 1;
    QTest::newRow("empty file") << QByteArray() << QByteArray("a\r\n") << 0;
    QTest::newRow("empty new text") << QByteArray("a\nb\n") << QByteArray() << 2;
}

void ConfigExporterTest::linesNotHeldCountsEachLine() {
    QFETCH(QByteArray, existing);
    QFETCH(QByteArray, replacement);
    QFETCH(int, notHeld);
    const QString path = g_desktop + kNativeSeparator + "CNC1";
    writeBytes(path, existing);
    QCOMPARE(linesNotHeld(path, replacement), std::size_t(notHeld));
}

void ConfigExporterTest::unencodableTextKeepsEarlierFile_data() {
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("text");

    QTest::newRow("emoji in GBK") << QByteArray("GBK") << "net estop\n# \U0001F600\n";
    QTest::newRow("lone surrogate in the system code page")
        << QByteArray(kSystemEncoding) << "net estop" + QString(QChar(0xDC00));
}

void ConfigExporterTest::unencodableTextKeepsEarlierFile() {
    QFETCH(QByteArray, encoding);
    QFETCH(QString, text);
    const QString path = g_desktop + kNativeSeparator + "CNC1";
    writeBytes(path, kEarlierBytes);

    // No question is passed although the earlier file is not Generate's. The failure message
    // expected below shows that the encoding is tried first: had the replacement been decided
    // first, the export would have ended without a message.
    ConfigExporter exporter({kNativeSeparator, encoding});
    QVERIFY(!exportWith(exporter, "CNC1", text));
    verifyFailureMessage(kExportNotEncodableReason);
    QCOMPARE(fileBytes(path), kEarlierBytes);
    QCOMPARE(entriesUnder(g_desktop), QStringList{"CNC1"});
}

void ConfigExporterTest::targetIsFolderFails() {
    const QString folder = g_desktop + kNativeSeparator + "CNC1";
    QVERIFY(QDir().mkdir(folder));
    writeBytes(folder + "/inner", kEarlierBytes);

    ConfigExporter exporter;
    // There is nobody to ask, yet a message must appear. A folder under the name counts as a
    // failed write and not as a file to be replaced, which would have ended in silence.
    QVERIFY(!exportWith(exporter, "CNC1", "net estop\n"));
    verifyFailureMessage();
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(fileBytes(folder + "/inner"), kEarlierBytes);
    // The extra parentheses keep the comma inside the braces from being read as a separator
    // between the macro's arguments.
    QCOMPARE(entriesUnder(g_desktop), (QStringList{"CNC1", "CNC1/inner"}));
}

// A fresh Raspberry Pi OS Lite home has no desktop folder, and XDG_DESKTOP_DIR may name one not
// made yet: Export makes it.
void ConfigExporterTest::missingDesktopIsCreated() {
    // Undoes the mkpath() of init(), so the export itself has to make the folder.
    QVERIFY(QDir(g_desktop).removeRecursively());

    ConfigExporter exporter;
    QVERIFY(exportWith(exporter, "CNC1", "net estop\n"));
    QCOMPARE(m_shown.size(), std::size_t{1});
    QCOMPARE(m_shown[0].icon, MessageIcon::Information);
    QCOMPARE(fileBytes(g_desktop + kNativeSeparator + "CNC1"), QByteArray("net estop\r\n"));
    QCOMPARE(entriesUnder(g_desktop), QStringList{"CNC1"});
}

// A file where the desktop folder should be: nothing is written, and the message says why.
void ConfigExporterTest::desktopThatCannotBeMadeFails() {
    QVERIFY(QDir(g_desktop).removeRecursively());
    writeBytes(g_desktop, kEarlierBytes);

    ConfigExporter exporter;
    QVERIFY(!exportWith(exporter, "CNC1", "net estop\n"));
    verifyFailureMessage(std::strerror(ENOTDIR)); // "Not a directory"
    QCOMPARE(exportPath, g_desktop + kNativeSeparator + "CNC1");
    QCOMPARE(fileBytes(g_desktop), kEarlierBytes);
    // The next init() needs a folder here. removeRecursively() does not delete a plain file, and
    // mkpath() fails where one stands in the way.
    QVERIFY(QFile::remove(g_desktop));
    QVERIFY(QDir().mkpath(g_desktop));
}

// A write that fails after the file was opened (a full disk, here a file size limit) must not
// cost the user the earlier file.
void ConfigExporterTest::failedWriteKeepsEarlierFile() {
#ifdef Q_OS_UNIX
    const QString path = g_desktop + kNativeSeparator + "CNC1";
    writeBytes(path, kEarlierBytes);
    // One byte a character in UTF-8, so 65536 bytes against the limit of 4096 set below: the file
    // can be opened, but the text cannot be written in full.
    const QString text(64 * 1024, u'#');

    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Just the soft limit is lowered. The hard limit stays, so the saved value can be set again
    // without special rights.
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    // Going past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with EFBIG instead, and the exporter can report it.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    AnsweringQuestion yes(true);
    ConfigExporter exporter({}, &yes);
    // The result is stored and checked later because a failed QVERIFY returns at once, which would
    // leave the limit and the ignored signal in force for the tests that follow.
    const bool written = exportWith(exporter, "CNC1", text);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!written);
    verifyFailureMessage(std::strerror(EFBIG)); // the system's words: "File too large"
    QCOMPARE(fileBytes(path), kEarlierBytes);
    QCOMPARE(entriesUnder(g_desktop), QStringList{"CNC1"});
#else
    QSKIP("the file size limit that makes the write fail is a POSIX facility");
#endif
}

void ConfigExporterTest::readOnlyTargetFails_data() {
    QTest::addColumn<bool>("folderReadOnly");
#ifndef Q_OS_WIN // Windows keeps no read-only mode on folders
    QTest::newRow("read-only folder") << true;
#endif
    QTest::newRow("read-only file") << false;
}

void ConfigExporterTest::readOnlyTargetFails() {
    QFETCH(bool, folderReadOnly);
#ifdef Q_OS_UNIX
    // File modes do not bind root, so the write would succeed and the test would mean nothing.
    // With the environment variable set, the skip becomes a failure, so a run meant for an
    // ordinary user cannot pass by skipping.
    if (geteuid() == 0) {
        if (qEnvironmentVariableIsSet("HALCONF_EXPORT_REQUIRE_UNPRIVILEGED"))
            QFAIL("must run as an unprivileged user");
        QSKIP("root writes through file modes; export_tests_read_only_unprivileged runs this as nobody");
    }
#endif
    const QString path = g_desktop + kNativeSeparator + "CNC1";
    writeBytes(path, kEarlierBytes);
    // The folder keeps its execute right, so the file inside can still be reached and read back.
    // What is taken away is the right to create or replace entries in it.
    if (folderReadOnly)
        QVERIFY(QFile::setPermissions(g_desktop, QFile::ReadOwner | QFile::ExeOwner));
    else
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));

    // Without a yes the export would stop at the question and never reach the write that has to
    // fail.
    AnsweringQuestion yes(true);
    ConfigExporter exporter({}, &yes);
    QVERIFY(!exportWith(exporter, "CNC1", "net estop\n"));
    // A folder that the user may not write: the system's "Permission denied".
    verifyFailureMessage(folderReadOnly ? std::string_view(std::strerror(EACCES)) : std::string_view());
    QCOMPARE(fileBytes(path), kEarlierBytes);
    QCOMPARE(entriesUnder(g_desktop), QStringList{"CNC1"});
}

int main(int argc, char** argv) {
    // Point the real desktop lookup at a folder of our own: on Linux QStandardPaths reads the
    // desktop from $XDG_CONFIG_HOME/user-dirs.dirs, with $HOME expanded. Set before Qt starts.
    QTemporaryDir sandbox(QDir::tempPath() + "/halconf-export-test-XXXXXX");
    if (!sandbox.isValid())
        return EXIT_FAILURE;
    g_sandbox = sandbox.path();
    g_home = g_sandbox + "/home";
    const QString config = g_home + "/config";
    // Makes the home folder as well, since config lies inside it. The desktop is not made here;
    // init() does that before each row.
    if (!QDir().mkpath(config))
        return EXIT_FAILURE;
    {
        // The inner block closes the file, and so flushes it, before the desktop lookup reads it.
        QFile userDirs(config + "/user-dirs.dirs");
        if (!userDirs.open(QIODevice::WriteOnly))
            return EXIT_FAILURE;
        userDirs.write("XDG_DESKTOP_DIR=\"$HOME/\xe6\xa1\x8c\xe9\x9d\xa2\"\n"); // $HOME/桌面
    }
    qputenv("HOME", QFile::encodeName(g_home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    g_desktop = g_home + QString::fromUtf8("/桌面");

    QCoreApplication app(argc, argv);
    // Stops before any test runs if the lookup gives another folder, since the exports would then
    // write to a desktop outside the sandbox. Both sides are put in native form so that separators
    // alone make no difference.
    if (QDir::toNativeSeparators(desktopFolder()) != QDir::toNativeSeparators(g_desktop)) {
        qCritical("desktop lookup gives %s", qPrintable(desktopFolder()));
        return EXIT_FAILURE;
    }
    ConfigExporterTest test;
    // qExec() returns the number of failed tests, so the exit code is 0 when none failed. The
    // sandbox folder lives as long as main() and is removed when it returns.
    return QTest::qExec(&test, argc, argv);
}

#include "config_exporter_test.moc"
