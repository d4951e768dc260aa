// SPDX-License-Identifier: GPL-2.0-or-later
// A machine's files opened and checked as LinuxCNC's launcher runs them: the example INI beside a
// generated file ("my-mill"), changed one way a case, in a folder of its own.

#include "catalog/file_check_texts.h"
#include "files/machine_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <variant>

using namespace halconf;

namespace {

// A file that cannot be opened ends the whole test program through qFatal, so callers use the
// bytes without checking. An empty result therefore means an empty file, not one that failed to
// open.
QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Creates the parent folders first, which lets a case name "hal/more" without preparing the
// folder. A short write counts as a failure too, so no case runs against half a file.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The line (from 1) of the first line of `text` that starts with `start`.
int lineOf(const QByteArray& text, const QByteArray& start) {
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(start))
            return static_cast<int>(i + 1);
    return 0;
}

// Keeps the bare file name, since the folder is a temporary one whose path differs from run to
// run.
struct Found {
    QString file;
    FileFinding finding;
};

// Returns the findings of the one severity asked for, in the order of the files and of the
// findings in each. Callers wanting both errors and notes call it twice.
std::vector<Found> errorsAndNotes(const std::vector<CheckedFile>& files, Severity severity) {
    std::vector<Found> found;
    for (const CheckedFile& file : files)
        for (const FileFinding& finding : file.findings)
            if (finding.severity == severity)
                found.push_back({QFileInfo(file.path).fileName(), finding});
    return found;
}

// Lists every finding of every severity as "file:line text". It is the message of a failed check,
// so the log shows what was found instead of the expected result.
QString said(const std::vector<CheckedFile>& files) {
    QString text;
    for (const CheckedFile& file : files)
        for (const FileFinding& finding : file.findings)
            text += QFileInfo(file.path).fileName() + u':' + QString::number(finding.line) + u' ' +
                    QString::fromStdString(say(finding)) + u'\n';
    return text;
}

} // namespace

// Qt Test runs each private slot as a test. The slot with the `_data` ending is not a test: it
// runs first and fills the table, then launcherClasses() runs once for each row.
class MachineFilesTest : public QObject {
    Q_OBJECT

private slots:
    void launcherClasses_data();
    void launcherClasses();
    void aFileNamedOftenIsReadAndSaidOnce();
    void aHalFileFindsTheIniThatRunsIt();
    void halLibPath();
};

// Each case: the example INI's line `from` becomes `to` (empty `from`: `to` is added to [HAL]),
// the extra files are written beside it, and the check says an error at a line (file and the start
// of the line), a note at a line, or no error.
void MachineFilesTest::launcherClasses_data() {
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QStringList>("files"); // name, text, name, text ...
    QTest::addColumn<QString>("errorFile");
    QTest::addColumn<QByteArray>("errorLine"); // the start of the line; empty: no error
    QTest::addColumn<QByteArray>("noteLine");  // the start of an INI line with a note; empty: none needed

    // Converts to the exact column types declared above. A bare `const char*` would be stored as a
    // QString, which does not fit the QByteArray columns that QFETCH reads.
    const auto row = [](const char* name, const char* from, const char* to, QStringList files,
                        const char* errorFile, const char* errorLine, const char* noteLine) {
        QTest::newRow(name) << QByteArray(from) << QByteArray(to) << files << QString::fromUtf8(errorFile)
                            << QByteArray(errorLine) << QByteArray(noteLine);
    };
    // The line that most rows replace. A row that still wants the generated file must repeat
    // "HALFILE = my-mill" in its `to`, before or after the added line, as the order matters.
    const char* halfile = "HALFILE = my-mill";
    row("the HAL files run in order into one HAL", halfile, "HALFILE = my-mill\nHALFILE = more.hal",
        {"more.hal", "net test-counts stepgen.0.counts\n"}, "", "", "");
    // The same two files as the row above, in the other order. stepgen.0.counts does not exist yet
    // when first.hal runs, so the error stands in that file and not in the INI.
    row("a later file's pin is not there for an earlier one", halfile,
        "HALFILE = first.hal\nHALFILE = my-mill", {"first.hal", "net test-counts stepgen.0.counts\n"},
        "first.hal", "net test-counts", "");
    row("a file in a folder below the INI's", halfile, "HALFILE = my-mill\nHALFILE = hal/more",
        {"hal/more", "setp stepgen.0.maxvel 0\n"}, "", "", "");
    // The file lands beside the "machine" folder, still inside the case's temporary folder.
    row("a file in the folder above the INI's", halfile, "HALFILE = my-mill\nHALFILE = ../above.hal",
        {"../above.hal", "setp stepgen.0.maxvel 0\n"}, "", "", "");
    // The one expected error is at the INI line that names the missing file. Findings of error
    // severity from my-mill, named after it, would raise the count and fail the row.
    row("a missing file stops the launcher, nothing after it is judged", halfile,
        "HALFILE = nothere.hal\nHALFILE = my-mill", {}, "mill.ini", "HALFILE = nothere.hal", "");
    // my-mill is there, but the name is taken as written: no extension is dropped to find a file.
    row("a missing file named by its extension", halfile, "HALFILE = my-mill.hal", {}, "mill.ini",
        "HALFILE = my-mill.hal", "");
    row("the HAL file named among others", halfile, "HALFILE = extra.hal\nHALFILE = ./my-mill",
        {"extra.hal", "# nothing\n"}, "", "", "");
    // Neither line of the script may give an error, which shows that the text is not judged as HAL
    // commands. The note belongs to the INI line that names the script.
    row("a .tcl file runs under haltcl: a note, and it is not read as halcmd", halfile,
        "HALFILE = my-mill\nHALFILE = extra.tcl",
        {"extra.tcl", "set x [hal getp stepgen.0.maxvel]\nloadusr -W nothing_of_halcmd\n"}, "", "",
        "HALFILE = extra.tcl");
    // stepgen.0.counts is known from my-mill, but pyvcp.counts would come from the display. The
    // check cannot tell whether that pin exists, so it must give a note and no error.
    row("POSTGUI_HALFILE runs after the display, whose pins are not known", halfile,
        "HALFILE = my-mill\nPOSTGUI_HALFILE = postgui.hal",
        {"postgui.hal", "net test-counts stepgen.0.counts => pyvcp.counts\n"}, "", "",
        "POSTGUI_HALFILE = postgui.hal");
    row("a missing POSTGUI_HALFILE", halfile, "HALFILE = my-mill\nPOSTGUI_HALFILE = nothere.hal", {},
        "mill.ini", "POSTGUI_HALFILE = nothere.hal", "");
    // Only the number changes, from 2 to 3. The unchanged line passes in the rows above, so the
    // error comes from stepgen.3 alone.
    row("a HALCMD line of a joint the file lacks", "HALCMD = setp stepgen.2.steplen 1",
        "HALCMD = setp stepgen.3.steplen 1", {}, "mill.ini", "HALCMD = setp stepgen.3.steplen", "");
    row("#INCLUDE: the included file's lines are the INI's, named where they stand", "[EMC]",
        "#INCLUDE emc.inc\n[EMC_UNUSED]", {"emc.inc", "[EMC]\nVERSION = 1.0\nMACHINE = included\n"},
        "emc.inc", "VERSION = 1.0", "");
    row("an #INCLUDE file the launcher cannot read: the INI starts without it", "[DISPLAY]",
        "#INCLUDE nothere.inc\n[DISPLAY]", {}, "", "", "");
    row("a UTF-16 HAL file is one error", halfile, "HALFILE = my-mill\nHALFILE = wide.hal",
        {"wide.hal", "UTF-16"}, "wide.hal", "", "");
    row("[HAL]TWOPASS: the files' order is twopass.tcl's", halfile, "HALFILE = my-mill\nTWOPASS = on", {}, "",
        "", "TWOPASS = on");
    // Adds one of two rows, depending on the machine. With the library at hand a missing LIB: name
    // is a certain error; without it the check can only note that the name is unknown.
    if (QFileInfo(QString::fromLatin1(kLinuxCncHalLibrary)).isDir()) {
        row("LIB: a file hallib lacks", halfile, "HALFILE = my-mill\nHALFILE = LIB:nothere.hal", {},
            "mill.ini", "HALFILE = LIB:nothere.hal", "");
    } else {
        // Without LinuxCNC here, a name only its library could hold is not known: a note.
        row("a name only LinuxCNC's hallib could hold", halfile,
            "HALFILE = my-mill\nHALFILE = LIB:axis_manualtoolchange.hal", {}, "", "",
            "HALFILE = LIB:axis_manualtoolchange.hal");
    }
}

void MachineFilesTest::launcherClasses() {
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QStringList, files);
    QFETCH(QString, errorFile);
    QFETCH(QByteArray, errorLine);
    QFETCH(QByteArray, noteLine);

    QTemporaryDir root;
    // One level below the temporary root, so that "../above.hal" is still removed with it when the
    // case ends.
    const QString folder = root.path() + QStringLiteral("/machine");
    QByteArray ini = readAll(QStringLiteral(HALCONF_EXAMPLES_DIR "/mill-3axis-mm.ini"));
    const qsizetype at = ini.indexOf(from);
    // Fails the row if the example INI no longer holds the line, rather than testing an INI
    // changed at the wrong place.
    QVERIFY(at >= 0);
    ini.replace(at, from.size(), to);
    write(folder + QStringLiteral("/mill.ini"), ini);
    write(folder + QStringLiteral("/my-mill"), readAll(QStringLiteral(HALCONF_TEST_DATA_DIR "/typical.hal")));
    write(folder + QStringLiteral("/tool.tbl"), readAll(QStringLiteral(HALCONF_EXAMPLES_DIR "/tool.tbl")));
    QByteArray errorText;
    // The list holds pairs: the name at i, its text at i + 1.
    for (qsizetype i = 0; i + 1 < files.size(); i += 2) {
        QByteArray text = files[i + 1].toUtf8();
        // The two bytes are the little-endian byte order mark. "loadrt x\n" has 9 characters of 2
        // bytes each, hence 18, which leaves out the closing zero.
        if (text == "UTF-16")
            text = QByteArray("\xFF\xFE", 2) +
                   QByteArray::fromRawData(reinterpret_cast<const char*>(u"loadrt x\n"), 18);
        write(folder + u'/' + files[i], text);
        // Compares bare names, as Found holds them, so a row gives "more" for a file written as
        // "hal/more".
        if (QFileInfo(files[i]).fileName() == errorFile)
            errorText = text;
    }

    std::variant<MachineFiles, MachineFilesFailure> opened =
        openMachineFiles(folder + QStringLiteral("/mill.ini"));
    // Must come before std::get, which throws when the variant holds the failure. QVERIFY leaves
    // the function when it fails.
    QVERIFY(std::holds_alternative<MachineFiles>(opened));
    const std::vector<CheckedFile> checked = checkMachineFiles(std::get<MachineFiles>(opened));
    const std::vector<Found> errors = errorsAndNotes(checked, Severity::Error);
    if (errorFile.isEmpty()) {
        QVERIFY2(errors.empty(), qPrintable(said(checked)));
    } else {
        // One error, the launcher's reason, where it stands.
        QVERIFY2(errors.size() == 1, qPrintable(said(checked)));
        QCOMPARE(errors.front().file, errorFile);
        // Uses the INI after the replacement, because added lines shift the numbers of those below
        // them.
        const QByteArray& text = errorFile == QStringLiteral("mill.ini") ? ini : errorText;
        QCOMPARE(errors.front().finding.line, errorLine.isEmpty() ? 1 : lineOf(text, errorLine));
    }
    if (!noteLine.isEmpty()) {
        const std::vector<Found> notes = errorsAndNotes(checked, Severity::Note);
        const int line = lineOf(ini, noteLine);
        // Other notes may be present; one at the expected INI line is enough. Errors, by contrast,
        // are counted exactly.
        QVERIFY2(std::any_of(
                     notes.begin(), notes.end(),
                     [&](const Found& note) { return note.file == "mill.ini" && note.finding.line == line; }),
                 qPrintable(said(checked)));
    }
}

// An INI that names one file a thousand times: the file is read once, and what the check says of
// each of its lines is said once.
void MachineFilesTest::aFileNamedOftenIsReadAndSaidOnce() {
    QTemporaryDir root;
    QByteArray ini = readAll(QStringLiteral(HALCONF_EXAMPLES_DIR "/mill-3axis-mm.ini"));
    QByteArray more;
    for (int i = 0; i < 1000; ++i)
        more += "\nHALFILE = extra.hal";
    // Each added entry begins with its own line break, so the list follows the my-mill line and
    // the rest of the INI stays intact.
    ini.replace("HALFILE = my-mill", "HALFILE = my-mill" + more);
    write(root.path() + QStringLiteral("/mill.ini"), ini);
    write(root.path() + QStringLiteral("/my-mill"),
          readAll(QStringLiteral(HALCONF_TEST_DATA_DIR "/typical.hal")));
    write(root.path() + QStringLiteral("/extra.hal"), "setp stepgen.9.maxvel 0\n");
    std::variant<MachineFiles, MachineFilesFailure> opened =
        openMachineFiles(root.path() + QStringLiteral("/mill.ini"));
    QVERIFY(std::holds_alternative<MachineFiles>(opened));
    const std::vector<CheckedFile> checked = checkMachineFiles(std::get<MachineFiles>(opened));
    const std::vector<Found> errors = errorsAndNotes(checked, Severity::Error);
    QVERIFY2(errors.size() == 1, qPrintable(said(checked)));
    QCOMPARE(errors.front().file, QStringLiteral("extra.hal"));
    QCOMPARE(errors.front().finding.line, 1);
}

// A HAL file finds the INI that runs it, in its folder or the one above; the machine is the INI's.
void MachineFilesTest::aHalFileFindsTheIniThatRunsIt() {
    QTemporaryDir root;
    QByteArray ini = readAll(QStringLiteral(HALCONF_EXAMPLES_DIR "/mill-3axis-mm.ini"));
    ini.replace("HALFILE = my-mill", "HALFILE = hal/my-mill");
    write(root.path() + QStringLiteral("/mill.ini"), ini);
    // A second INI in the same folder that runs another file. Picking just any INI found there
    // would fail the test; the one naming hal/my-mill must be chosen.
    write(root.path() + QStringLiteral("/other.ini"), "[HAL]\nHALFILE = other\n");
    write(root.path() + QStringLiteral("/hal/my-mill"),
          readAll(QStringLiteral(HALCONF_TEST_DATA_DIR "/typical.hal")));
    std::variant<MachineFiles, MachineFilesFailure> opened =
        openMachineFiles(root.path() + QStringLiteral("/hal/my-mill"));
    QVERIFY(std::holds_alternative<MachineFiles>(opened));
    const MachineFiles& machine = std::get<MachineFiles>(opened);
    QVERIFY(machine.ini);
    QCOMPARE(QFileInfo(machine.ini->path).fileName(), QStringLiteral("mill.ini"));
    // An absent value becomes an empty string, so the comparison fails with a message instead of
    // throwing.
    QCOMPARE(machine.halFileOfThisProgram().value_or(QString()),
             QDir::cleanPath(root.path() + QStringLiteral("/hal/my-mill")));
}

// HALLIB_PATH is ".:$HALLIB_DIR": the INI's folder first, then LinuxCNC's hallib; LIB:NAME is the
// library's file alone.
void MachineFilesTest::halLibPath() {
#ifdef Q_OS_LINUX
    // The tests run where LinuxCNC is installed (linuxcnc-uspace); elsewhere there is no library.
    QVERIFY2(QFileInfo(QString::fromLatin1(kLinuxCncHalLibrary)).isDir(),
             "LinuxCNC's hallib is missing: install the Debian package linuxcnc-uspace");
#else
    QSKIP("LinuxCNC's hallib is on a Linux machine only");
#endif
    QTemporaryDir root;
    // Bears the same name as a file of the library, so the paths below show which of the two each
    // entry reached.
    write(root.path() + QStringLiteral("/core_stepper.hal"), "# the machine's own\n");
    const QByteArray text =
        "[HAL]\nHALFILE = LIB:core_stepper.hal\nHALFILE = core_sim.hal\nHALFILE = core_stepper.hal\n"
        "HALFILE = LIB:\nHALFILE = nothere.hal\n";
    // The INI is parsed from memory and m.ini is never written: its path only tells halFileSteps()
    // which folder to search.
    const auto read = readIniFile(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    QVERIFY(std::holds_alternative<IniFile>(read));
    const std::vector<HalFileStep> steps =
        halFileSteps(std::get<IniFile>(read), root.path() + QStringLiteral("/m.ini"));
    // Missing files keep their step, so the five HALFILE lines give five steps. The check also
    // guards the indexing below.
    QCOMPARE(steps.size(), std::size_t{5});
    const QString library = QString::fromLatin1(kLinuxCncHalLibrary);
    // LIB: passes over the machine's own file of the same name.
    QCOMPARE(steps[0].path, library + QStringLiteral("/core_stepper.hal"));
    // Not in the INI's folder, so the search goes on to the library.
    QCOMPARE(steps[1].path, library + QStringLiteral("/core_sim.hal"));
    QCOMPARE(steps[2].path, QDir::cleanPath(root.path() + QStringLiteral("/core_stepper.hal")));
    QVERIFY(steps[2].found == HalFileStep::Found::File);
    // "LIB:" with no name after it counts as missing, not as the library folder itself.
    QVERIFY(steps[3].found == HalFileStep::Found::Missing);
    QVERIFY(steps[4].found == HalFileStep::Found::Missing);
    QCOMPARE(steps[4].iniLine, 6);
}

// Runs without a display, as nothing here needs a window. The .moc file is included because the
// Q_OBJECT class is declared in this source file, not in a header.
QTEST_GUILESS_MAIN(MachineFilesTest)
#include "machine_files_test.moc"
