// SPDX-License-Identifier: GPL-2.0-or-later
// Opening an exported HAL file into the window: Ctrl+O, a drop, the command line; what opening
// does to the form, the output box and the check; and Export afterwards.
#include "ui/main_window.h"

#include "files/config_exporter.h"
#include "files/hal_file.h"
#include "files/machine_files.h"
#include "formcheck/config_check.h"
#include "generate/hal_generator.h"
#include "read/hal_reader.h"
#include "support/full_config.h"
#include "support/qt_files.h"
#include "support/recording_sink.h"
#include "ui/about_note.h"
#include "ui/application.h"
#include "ui/choice_box.h"
#include "ui/message_box_sink.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace halconf;

namespace {

using test::fileBytes;
using test::golden;
using test::q;
using test::writeBytes;

using test::RecordingSink;

// The text the box shows of a file: its line ends as LF, no byte-order mark.
QString shownText(QByteArray bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// typical.hal edited by hand, as a user does on the Pi: LF line ends, a changed setp, an added
// net and comment, and a last line without its end.
QByteArray handEdited() {
    QByteArray bytes = golden("typical.hal");
    bytes.replace("\r\n", "\n");
    bytes.append("# spare input, wired 2026-03\nnet spare <= hal_gpio.GPIO6-in");
    return bytes;
}

// Generate's text for a form, as the file Export wrote of it.
QByteArray generatedFile(const MachineConfig& config) {
    HalBuffer buffer;
    if (HalGenerator::generate(config, buffer))
        return {};
    return QByteArray::fromStdString(buffer.text());
}

QTemporaryDir& testHome() {
    static QTemporaryDir home;
    return home;
}

// What a question box said, and the answer given: Enter (the default) or the button of a role.
struct Question {
    bool shown = false;
    QString text;
    QStringList buttons;
};

void answerNextQuestion(Question& seen, std::optional<QMessageBox::ButtonRole> click) {
    QTimer::singleShot(0, [&seen, click] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.shown = true;
        seen.text = box->text();
        for (QAbstractButton* button : box->buttons())
            seen.buttons << button->text();
        seen.buttons.sort();
        if (!click) {
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == *click)
                button->click();
    });
}

enum class DropOn { Window, OutputBox, GpioField };

} // namespace

Q_DECLARE_METATYPE(DropOn)

class OpenFileTest : public QObject {
    Q_OBJECT

public:
    static void initMain() {
        const QString home = testHome().path();
        test::makeTestHome(home);
        QDir(home).mkpath(QStringLiteral("elsewhere"));
        // Qt's own dialog, which a test can drive, on every platform.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

private slots:
    void init();
    void cleanup();

    void ctrlOChoosesAFileFromTheDesktop();
    void droppedFileOpens_data();
    void droppedFileOpens();
    void commandLine_data();
    void commandLine();
    void openingAsksFirstOverUnexportedWork_data();
    void openingAsksFirstOverUnexportedWork();
    void noteAndPlaceholderTellHowToOpen();
    void linesNotFromTheFormAreListedAndUndoBringsThemBack();
    void longListOfForeignLinesIsCut();
    void changeOnePinAndTryAgain();
    void exportAfterOpenWritesTheFileBytes_data();
    void exportAfterOpenWritesTheFileBytes();
    void exportAsksBeforeReplacingAForeignDesktopFile_data();
    void exportAsksBeforeReplacingAForeignDesktopFile();
    void refusedFileLeavesFormAndBox_data();
    void refusedFileLeavesFormAndBox();
    void specialFileIsRefusedAtOnce_data();
    void specialFileIsRefusedAtOnce();
    void openedGpio0IsMarked();
    void anIniOpensItsHalFileAndIsCheckedWithIt();
    void aHalFileIsCheckedWithTheIniBesideIt();
    void notesAgreeWithTheIniRead_data();
    void notesAgreeWithTheIniRead();
    void aLineFarPastHalcmdsIsShownUnwrapped();
    void aFileOfManyLinesOpensWholeWhileTheWindowPaints();
    void screenshotAfterOpeningAHandEditedFile();

private:
    template <typename T> T* find(const QString& name) const {
        return test::findControl<T>(m_window.get(), name);
    }
    QPlainTextEdit* halText() const { return find<QPlainTextEdit>(QStringLiteral("halText")); }
    QString elsewhere(const QString& name) const {
        return testHome().path() + QStringLiteral("/elsewhere/") + name;
    }
    QString desktopPath(const QString& name) const {
        return testHome().path() + QStringLiteral("/Desktop/") + name;
    }
    void expectTypicalForm() const;
    // A folder of a machine of its own: a three-axis mill with a home switch on each axis, exported
    // as "my-mill", and the example INI beside it with `from` changed to `to`.
    QString machineFolder(const QByteArray& from = {}, const QByteArray& to = {}) const;

    RecordingSink m_messages;
    std::unique_ptr<MainWindow> m_window;
};

void OpenFileTest::init() {
    QVERIFY(QDir(testHome().path() + QStringLiteral("/Desktop")).removeRecursively());
    QVERIFY(QDir(testHome().path()).mkpath(QStringLiteral("Desktop")));
    m_messages.shown.clear();
    m_window = std::make_unique<MainWindow>(&m_messages);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void OpenFileTest::cleanup() {
    m_window.reset();
}

// The form of typical.hal, read back: what the rows and the name say, nothing marked.
void OpenFileTest::expectTypicalForm() const {
    const MachineConfig config = m_window->form().config();
    QCOMPARE(config.machineName, std::string("CNC1"));
    QCOMPARE(config.axisCount, std::string("3"));
    QCOMPARE(config.outputs[0].function, std::string("X轴脉冲"));
    QCOMPARE(config.outputs[0].headerPin, std::string("11"));
    QCOMPARE(config.outputs[0].gpio, std::string("GPIO17"));
    QCOMPARE(config.inputs[0].function, std::string("X轴原点"));
    QCOMPARE(config.inputs[0].gpio, std::string("GPIO5"));
    QCOMPARE(halText()->toPlainText(), shownText(golden("typical.hal")));
}

void OpenFileTest::ctrlOChoosesAFileFromTheDesktop() {
    const QString path = desktopPath(QStringLiteral("CNC1"));
    writeBytes(path, golden("typical.hal"));
    QString startedIn;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        startedIn = dialog->directory().absolutePath();
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
    QTest::keyClick(find<QLineEdit>(QStringLiteral("machineName")), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(QDir(startedIn).canonicalPath(), QDir(desktopPath(QString())).canonicalPath());
    expectTypicalForm();
    QVERIFY(m_messages.shown.empty());
    // Nothing changed since the file opened: closing asks nothing.
    Question none;
    answerNextQuestion(none, std::nullopt);
    m_window->close();
    QCoreApplication::processEvents();
    QVERIFY(!none.shown);
    QVERIFY(!m_window->isVisible());
}

void OpenFileTest::droppedFileOpens_data() {
    QTest::addColumn<DropOn>("target");
    QTest::newRow("on the window") << DropOn::Window;
    // The fields that take dropped text open the file too, instead of pasting its path.
    QTest::newRow("on the output box") << DropOn::OutputBox;
    QTest::newRow("on a GPIO field") << DropOn::GpioField;
}

void OpenFileTest::droppedFileOpens() {
    QFETCH(DropOn, target);
    const QString path = elsewhere(QStringLiteral("CNC1.hal"));
    writeBytes(path, golden("typical.hal"));
    QWidget* widget = target == DropOn::Window      ? static_cast<QWidget*>(m_window.get())
                      : target == DropOn::OutputBox ? halText()->viewport()
                                                    : find<QLineEdit>(QStringLiteral("inputs.3.gpio"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    data.setText(path);
    const QPoint at = widget->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    QVERIFY(drop.isAccepted());
    expectTypicalForm();
    QCOMPARE(find<QLineEdit>(QStringLiteral("inputs.3.gpio"))->text(), QString());
}

void OpenFileTest::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");
    const QString program = QStringLiteral("rpi5-halconf");
    QTest::newRow("nothing") << QStringList{program} << QString() << QString();
    QTest::newRow("one file") << QStringList{program, QStringLiteral("CNC1")} << QStringLiteral("CNC1")
                              << QString();
    QTest::newRow("a file named like an option, after --")
        << QStringList{program, QStringLiteral("--"), QStringLiteral("-x.hal")} << QStringLiteral("-x.hal")
        << QString();
    QTest::newRow("an unknown option")
        << QStringList{program, QStringLiteral("--verbose")} << QString()
        << QStringLiteral("rpi5-halconf：未知选项 “--verbose”。Unknown option \"--verbose\".");
    QTest::newRow("two files") << QStringList{program, QStringLiteral("a"), QStringLiteral("b")} << QString()
                               << QStringLiteral("rpi5-halconf：只能打开一个文件，多余的参数 “b”。"
                                                 "Only one file can be opened, not also \"b\".");
    // Read before the toolkit starts, the command line still holds the toolkit's own options.
    QTest::newRow("the toolkit's options passed over")
        << QStringList{program, QStringLiteral("-platform"), QStringLiteral("offscreen"),
                       QStringLiteral("-style=fusion"), QStringLiteral("mill.hal")}
        << QStringLiteral("mill.hal") << QString();
}

void OpenFileTest::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(QString, error);
    const CommandLine line = readCommandLine(arguments);
    QCOMPARE(line.file.value_or(QString()), file);
    QCOMPARE(line.error.value_or(QString()), error);
    QCOMPARE(line.file.has_value(), !file.isEmpty());
    // What the command line names opens as a drop or Ctrl+O does.
    if (line.file) {
        writeBytes(elsewhere(*line.file), golden("typical.hal"));
        QVERIFY(m_window->openFile(elsewhere(*line.file)));
        QCOMPARE(m_window->form().config().outputs[0].gpio, std::string("GPIO17"));
    }
}

void OpenFileTest::openingAsksFirstOverUnexportedWork_data() {
    QTest::addColumn<bool>("discard");
    QTest::newRow("Enter keeps the work") << false;
    QTest::newRow("open and discard") << true;
}

void OpenFileTest::openingAsksFirstOverUnexportedWork() {
    QFETCH(bool, discard);
    const QString path = elsewhere(QStringLiteral("CNC1"));
    writeBytes(path, golden("typical.hal"));
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("outputs.4.gpio")), QStringLiteral("GPIO22"));
    const MachineConfig before = m_window->form().config();
    const QString text = halText()->toPlainText();

    Question asked;
    answerNextQuestion(asked, discard ? std::optional(QMessageBox::DestructiveRole) : std::nullopt);
    QCOMPARE(m_window->openFile(path), discard);
    QVERIFY(asked.shown);
    QCOMPARE(
        asked.text,
        QStringLiteral(
            "表单或输出框中的修改尚未导出，打开文件将丢失这些修改。确定打开吗？"
            "The changes to the form or the output box have not been exported and are lost when the file opens. Open anyway?"));
    QCOMPARE(asked.buttons, (QStringList{QStringLiteral("不打开 Do not open"),
                                         QStringLiteral("打开并放弃修改 Open and discard")}));
    if (discard) {
        expectTypicalForm();
        return;
    }
    QCOMPARE(m_window->form().config().outputs[3].gpio, before.outputs[3].gpio);
    QCOMPARE(m_window->form().config().machineName, before.machineName);
    QCOMPARE(halText()->toPlainText(), text);
}

void OpenFileTest::noteAndPlaceholderTellHowToOpen() {
    const QString chinese = QStringLiteral(
        "打开已导出的文件：按 Ctrl+O，或把文件拖到窗口上，或在命令行中运行 rpi5-halconf 文件名。");
    const QString english = QStringLiteral(
        "To open an exported file: press Ctrl+O, drop the file on the window, or run rpi5-halconf FILE.");
    const QStringList lines = halText()->toPlainText().split(u'\n');
    QVERIFY(lines.contains(QStringLiteral("    ") + chinese));
    QVERIFY(lines.contains(QStringLiteral("    ") + english));
    // Each in its language's part of the note.
    const qsizetype englishPart = lines.indexOf(QStringLiteral("                         describe"));
    QVERIFY(englishPart > 0);
    QVERIFY(lines.indexOf(QStringLiteral("    ") + chinese) < englishPart);
    QVERIFY(lines.indexOf(QStringLiteral("    ") + english) > englishPart);
    QCOMPARE(halText()->placeholderText(), chinese + u'\n' + english);
    QCOMPARE(q(OpenFileHint), chinese + u'\n' + english);
}

void OpenFileTest::linesNotFromTheFormAreListedAndUndoBringsThemBack() {
    const QString path = elsewhere(QStringLiteral("CNC1"));
    writeBytes(path, handEdited());
    QVERIFY(m_window->openFile(path));
    const QString opened = halText()->toPlainText();
    QCOMPARE(opened, shownText(handEdited()));
    QCOMPARE(m_messages.shown.size(), std::size_t{1});
    QCOMPARE(m_messages.shown[0].icon, MessageIcon::Warning);
    const int lines = static_cast<int>(golden("typical.hal").count("\r\n"));
    const QString expected =
        QStringLiteral("这些行不是由表单生成的，按“生成”将删除它们：These lines do not come from the form; "
                       "Generate would remove them:\r\n"
                       "第 %1 行 line %1: # spare input, wired 2026-03\r\n"
                       "第 %2 行 line %2: net spare <= hal_gpio.GPIO6-in")
            .arg(lines + 1)
            .arg(lines + 2);
    // The hand-written net names a line the load line does not open: LinuxCNC stops there, and the
    // check of the file's own lines says so at that line, before the lines the form lacks.
    const QString said = q(m_messages.shown[0].text);
    QVERIFY2(
        said.startsWith(q(kFileErrorsHeading) + QStringLiteral("\r\nCNC1 第 %1 行 line %1: ").arg(lines + 2)),
        qPrintable(said));
    QVERIFY2(said.endsWith(expected), qPrintable(said));
    // Opening starts the box's history afresh: nothing to undo yet.
    QVERIFY(!halText()->document()->isUndoAvailable());

    // Generate writes the form's text in one step, and Ctrl+Z brings the hand-written lines back.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("generateButton")), Qt::LeftButton);
    QCOMPARE(halText()->toPlainText(), shownText(golden("typical.hal")));
    halText()->setFocus();
    QTest::keyClick(halText(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(halText()->toPlainText(), opened);
}

void OpenFileTest::longListOfForeignLinesIsCut() {
    ListedLines lines;
    lines.add(1, std::string(kListedForeignLineBytes, 'x') + "tail");
    lines.add(2, "setp a \\\nb");
    for (int i = 3; i <= static_cast<int>(kListedForeignLines) + 7; ++i)
        lines.add(i, "net n" + std::to_string(i));
    std::string message;
    appendForeignLinesSection(message, lines);
    const QStringList said = q(message).split(QStringLiteral("\r\n"));
    QCOMPARE(said.size(), 1 + static_cast<qsizetype>(kListedForeignLines) + 1 + 1);
    QCOMPARE(said[1], QStringLiteral("第 1 行 line 1: ") + QString(kListedForeignLineBytes, u'x') + u'…');
    QCOMPARE(said[2], QStringLiteral("第 2 行 line 2: setp a \\"));
    QCOMPARE(said[3], QStringLiteral("    b"));
    QCOMPARE(said.last(), QStringLiteral("…… 另有 7 行 … and 7 more"));
    std::string nothing;
    appendForeignLinesSection(nothing, {});
    QVERIFY(nothing.empty());
}

// The user at the machine: opens the file exported earlier, picks one other header pin, and
// writes the file again under the same name.
void OpenFileTest::changeOnePinAndTryAgain() {
    const QString exported = desktopPath(QStringLiteral("CNC1"));
    writeBytes(exported, golden("typical.hal"));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(m_window->openFile(exported));
    QVERIFY(m_messages.shown.empty());

    auto* pin = find<ChoiceBox>(QStringLiteral("outputs.1.headerPin"));
    pin->showPopup();
    pin->view()->setCurrentIndex(pin->model()->index(pin->findText(QStringLiteral("13")), 0));
    QTest::keyClick(pin->view(), Qt::Key_Return);
    QCOMPARE(find<QLineEdit>(QStringLiteral("outputs.1.gpio"))->text(), QStringLiteral("GPIO27"));

    QTest::mouseClick(find<QPushButton>(QStringLiteral("generateButton")), Qt::LeftButton);
    QVERIFY(m_messages.shown.empty());
    // The file is this program's own: Export replaces it without a question.
    Question none;
    answerNextQuestion(none, std::nullopt);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("exportButton")), Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(!none.shown);
    QCOMPARE(m_messages.shown.size(), std::size_t{1});
    QCOMPARE(m_messages.shown[0].icon, MessageIcon::Information);
    QCOMPARE(fileBytes(exported), golden("typical.hal")
                                      .replace("outputs=GPIO17 reset=GPIO17", "outputs=GPIO27 reset=GPIO27")
                                      .replace("hal_gpio.GPIO17-out", "hal_gpio.GPIO27-out"));

    // Everything is saved: closing asks nothing.
    Question onClose;
    answerNextQuestion(onClose, std::nullopt);
    m_window->close();
    QCoreApplication::processEvents();
    QVERIFY(!onClose.shown);
    QVERIFY(!m_window->isVisible());
}

void OpenFileTest::exportAfterOpenWritesTheFileBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    // Whether Export asks before it replaces the desktop file of these bytes: only a file that is
    // not what Generate writes takes a question. halcmd reads a byte-order mark as part of the
    // first command, so a file that starts with one is not.
    QTest::addColumn<bool>("asksToReplace");
    QTest::newRow("golden file") << golden("typical.hal") << false;
    QTest::newRow("hand-edited, LF, no last line end") << handEdited() << true;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + golden("gaps.hal") << true;
}

void OpenFileTest::exportAfterOpenWritesTheFileBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, asksToReplace);
    const QString path = elsewhere(QStringLiteral("CNC1.hal"));
    writeBytes(path, bytes);
    QVERIFY(m_window->openFile(path));
    m_messages.shown.clear();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("exportButton")), Qt::LeftButton);
    QCOMPARE(m_messages.shown.size(), std::size_t{1});
    QCOMPARE(m_messages.shown[0].icon, MessageIcon::Information);
    QCOMPARE(fileBytes(desktopPath(QStringLiteral("CNC1"))), bytes);

    // Once the box's text changes, it exports as shown, with CR LF line ends.
    halText()->setFocus();
    halText()->moveCursor(QTextCursor::End);
    QTest::keyClicks(halText(), QStringLiteral("#"));
    Question replace;
    answerNextQuestion(replace, QMessageBox::YesRole);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("exportButton")), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(replace.shown, asksToReplace);
    QCOMPARE(fileBytes(desktopPath(QStringLiteral("CNC1"))),
             (halText()->toPlainText()).replace(u'\n', QStringLiteral("\r\n")).toUtf8());

    // A form changed after opening: Export asks first, as after Generate; No writes nothing.
    const QByteArray exported = fileBytes(desktopPath(QStringLiteral("CNC1")));
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("outputs.5.gpio")), QStringLiteral("GPIO22"));
    Question stale;
    answerNextQuestion(stale, std::nullopt);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("exportButton")), Qt::LeftButton);
    QVERIFY(stale.shown);
    QVERIFY(stale.text.startsWith(QStringLiteral("表单在上次生成后已修改")));
    QCOMPARE(fileBytes(desktopPath(QStringLiteral("CNC1"))), exported);
}

void OpenFileTest::exportAsksBeforeReplacingAForeignDesktopFile_data() {
    QTest::addColumn<bool>("handEditedHalFile");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<int>("notHeld");
    QTest::newRow("text file, Enter: No, the default") << false << false << 1;
    QTest::newRow("text file, Yes") << false << true << 1;
    // The file Generate wrote for this form, then edited by hand: one line changed, one added.
    QTest::newRow("hand-edited HAL file, Enter: No, the default") << true << false << 2;
    QTest::newRow("hand-edited HAL file, Yes") << true << true << 2;
}

void OpenFileTest::exportAsksBeforeReplacingAForeignDesktopFile() {
    QFETCH(bool, handEditedHalFile);
    QFETCH(bool, replace);
    QFETCH(int, notHeld);
    const QString path = desktopPath(QStringLiteral("notes"));
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("machineName")), QStringLiteral("notes"));
    find<ChoiceBox>(QStringLiteral("axisCount"))->setEditText(QStringLiteral("3"));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("generateButton")), Qt::LeftButton);
    const QByteArray generated = halText()->toPlainText().replace(u'\n', QStringLiteral("\r\n")).toUtf8();
    QVERIFY(generated.contains("\r\nsetp pwmgen.0.pwm-freq 100.0\r\n"));
    const QByteArray before =
        handEditedHalFile ? QByteArray(generated)
                                .replace("setp pwmgen.0.pwm-freq 100.0", "setp pwmgen.0.pwm-freq 250.0")
                                .append("# my spindle relay\r\n")
                          : QByteArray("buy milk\n");
    writeBytes(path, before);
    m_messages.shown.clear();

    Question asked;
    answerNextQuestion(asked, replace ? std::optional(QMessageBox::YesRole) : std::nullopt);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("exportButton")), Qt::LeftButton);
    QVERIFY(asked.shown);
    QCOMPARE(
        asked.text,
        QStringLiteral(
            "桌面上已有一个名为“notes”的文件，它不是“生成”原样写出的文件，新的文本中没有它的 %1 行。替换它吗？"
            "There is already a file named \"notes\" on the desktop that is not exactly what Generate "
            "writes, and the new text does not hold %1 of its lines. Replace it?")
            .arg(notHeld));
    QCOMPARE(asked.buttons, (QStringList{QStringLiteral("否 No"), QStringLiteral("是 Yes")}));
    QCOMPARE(fileBytes(path), replace ? generated : before);
    QCOMPARE(m_messages.shown.size(), std::size_t(replace ? 1 : 0));
    // Now exactly what Generate writes: the next Export replaces it without a question.
    if (replace) {
        Question none;
        answerNextQuestion(none, std::nullopt);
        QTest::mouseClick(find<QPushButton>(QStringLiteral("exportButton")), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!none.shown);
    }
}

void OpenFileTest::refusedFileLeavesFormAndBox_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray tooLarge =
        golden("typical.hal") + QByteArray(static_cast<qsizetype>(kLargestHalFile), '#');
    QTest::newRow("empty") << "empty" << QByteArray() << q(refusalReason(HalFileRefusal::Empty));
    QTest::newRow("binary") << "binary" << QByteArray("loadrt hal_gpio\0x", 17)
                            << q(refusalReason(HalFileRefusal::Binary));
    QTest::newRow("UTF-16") << "utf16" << QByteArray("\xFF\xFEl\0o\0", 6)
                            << q(refusalReason(HalFileRefusal::Utf16));
    QTest::newRow("CR line ends") << "cr" << QByteArray("# mill\rloadrt hal_gpio\r")
                                  << q(refusalReason(HalFileRefusal::CarriageReturnLineEnds));
    QTest::newRow("no hal_gpio") << "notes" << QByteArray("buy milk\n")
                                 << q(refusalReason(HalFileRefusal::NotHalGpioFile));
    QTest::newRow("over 1 MiB") << "large" << tooLarge << q(refusalReason(HalFileRefusal::TooLarge));
    QTest::newRow("missing") << "missing" << QByteArray()
                             << QStringLiteral("无法读取文件。The file cannot be read: ");
}

void OpenFileTest::refusedFileLeavesFormAndBox() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = elsewhere(name);
    QFile::remove(path);
    if (name != QStringLiteral("missing"))
        writeBytes(path, bytes);
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("outputs.2.gpio")), QStringLiteral("GPIO22"));
    // The work so far is discarded on purpose: the refusal must leave it all the same.
    Question asked;
    answerNextQuestion(asked, QMessageBox::DestructiveRole);
    const MachineConfig before = m_window->form().config();
    const QString text = halText()->toPlainText();
    QVERIFY(!m_window->openFile(path));
    QVERIFY(asked.shown);
    QCOMPARE(m_messages.shown.size(), std::size_t{1});
    QCOMPARE(m_messages.shown[0].icon, MessageIcon::Error);
    const QString said = q(m_messages.shown[0].text);
    QVERIFY2(said.startsWith(QStringLiteral("无法打开这个文件：Cannot open this file:\r\n") +
                             QDir::toNativeSeparators(path) + QStringLiteral("\r\n") + reason),
             qPrintable(said));
    QCOMPARE(m_window->form().config().outputs[1].gpio, before.outputs[1].gpio);
    QCOMPARE(m_window->form().config().machineName, before.machineName);
    QCOMPARE(halText()->toPlainText(), text);
}

void OpenFileTest::specialFileIsRefusedAtOnce_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("fifo");
#ifdef Q_OS_UNIX
    QTest::newRow("FIFO without a writer") << elsewhere(QStringLiteral("pipe")) << true;
    QTest::newRow("FIFO named as an INI") << elsewhere(QStringLiteral("pipe.ini")) << true;
    QTest::newRow("device that never ends") << QStringLiteral("/dev/zero") << false;
    QTest::newRow("empty device") << QStringLiteral("/dev/null") << false;
#endif
}

// A FIFO with no writer would block the open for ever, and a device may never end: each is refused
// before it is read, with one message, and the form and the box stay as they were.
void OpenFileTest::specialFileIsRefusedAtOnce() {
#ifndef Q_OS_UNIX
    QSKIP("FIFOs and /dev are POSIX");
#else
    QFETCH(QString, path);
    QFETCH(bool, fifo);
    if (fifo) {
        QFile::remove(path);
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    // Should the open block after all, a writer comes and goes after a while, so that the test
    // fails on what is said instead of hanging.
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;
    std::thread writer([&] {
        std::unique_lock lock(mutex);
        if (doneChanged.wait_for(lock, std::chrono::seconds(5), [&] { return done; }) || !fifo)
            return;
        const int handle = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (handle >= 0)
            ::close(handle);
    });
    const QString text = halText()->toPlainText();
    const bool opened = m_window->openFile(path);
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    doneChanged.notify_one();
    writer.join();
    if (fifo)
        QFile::remove(path);
    QVERIFY(!opened);
    QCOMPARE(m_messages.shown.size(), std::size_t{1});
    QCOMPARE(m_messages.shown[0].icon, MessageIcon::Error);
    QCOMPARE(q(m_messages.shown[0].text),
             q(std::string_view("无法打开这个文件：Cannot open this file:\r\n")) +
                 QDir::toNativeSeparators(path) + QStringLiteral("\r\n") +
                 q(textOf(FileText::SpecialFileReason)));
    QCOMPARE(halText()->toPlainText(), text);
#endif
}

// A file of an earlier version drives GPIO0, which the Pi 5 has no line of: the check says so at
// once and frames the row's GPIO field.
void OpenFileTest::openedGpio0IsMarked() {
    MachineConfig config;
    config.axisCount = "3";
    config.outputs[0] = {"X轴脉冲", "", "GPIO0", false};
    const QString path = elsewhere(QStringLiteral("old"));
    writeBytes(path, generatedFile(config));
    QVERIFY(m_window->openFile(path));
    QCOMPARE(m_messages.shown.size(), std::size_t{1});
    QCOMPARE(m_messages.shown[0].icon, MessageIcon::Warning);
    // The load line names an output line the Pi lacks: hal_gpio skips it and loads on, so LinuxCNC
    // stops at the first line that needs it (the reset function that no opened line turns on); the
    // skipped line is said at the load line.
    const QString said = q(m_messages.shown[0].text);
    QVERIFY2(said.startsWith(q(kFileErrorsHeading) + QStringLiteral("\r\nold 第 18 行 line 18: ")),
             qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("old 第 6 行 line 6: ")) &&
                 said.contains(QStringLiteral("\"GPIO0\"")),
             qPrintable(said));
    QVERIFY(!find<QLineEdit>(QStringLiteral("outputs.1.gpio"))->styleSheet().isEmpty());
    QVERIFY(find<QLineEdit>(QStringLiteral("inputs.1.gpio"))->styleSheet().isEmpty());
}

QString OpenFileTest::machineFolder(const QByteArray& from, const QByteArray& to) const {
    const QString folder = testHome().path() + QStringLiteral("/machine");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const MachineConfig config = test::exampleMillConfig();
    writeBytes(folder + QStringLiteral("/my-mill"), generatedFile(config));
    QFile example(QStringLiteral(HALCONF_TEST_DATA_DIR "/../../examples/mill-3axis-mm.ini"));
    if (!example.open(QIODevice::ReadOnly))
        return {};
    QByteArray ini = example.readAll();
    if (!from.isEmpty())
        ini.replace(from, to);
    writeBytes(folder + QStringLiteral("/mill.ini"), ini);
    return folder;
}

// An INI opens the HAL file its [HAL]HALFILE names into the form, and the pair is checked as LinuxCNC
// starts it: a step rate above what BASE_PERIOD allows is said at its INI line.
void OpenFileTest::anIniOpensItsHalFileAndIsCheckedWithIt() {
    const QString folder = machineFolder("[JOINT_0]\nTYPE = LINEAR\nMAX_VELOCITY = 30.0",
                                         "[JOINT_0]\nTYPE = LINEAR\nMAX_VELOCITY = 45.0");
    QVERIFY(!folder.isEmpty());
    QVERIFY(m_window->openFile(folder + QStringLiteral("/mill.ini")));
    QCOMPARE(m_window->form().config().axisCount, std::string("3"));
    QCOMPARE(m_window->form().config().machineName, std::string("my-mill"));
    QCOMPARE(m_messages.shown.size(), std::size_t{1});
    const QString said = q(m_messages.shown[0].text);
    QVERIFY2(said.startsWith(q(kIniReadHeading) + QStringLiteral("\r\n") +
                             QDir::toNativeSeparators(folder + QStringLiteral("/mill.ini"))),
             qPrintable(said));
    QVERIFY2(said.contains(q(kFileWarningsHeading) + QStringLiteral("\r\nmill.ini 第 ")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("45000")), qPrintable(said));
    QVERIFY2(!said.contains(q(kFileErrorsHeading)), qPrintable(said));

    // Kept to look at: the findings as the box shows them.
    QVERIFY(QDir().mkpath(QStringLiteral(HALCONF_ARTIFACT_DIR)));
    const std::unique_ptr<QDialog> box =
        makeMessageBox(m_messages.shown[0].icon, m_messages.shown[0].caption, m_messages.shown[0].text,
                       m_window->screen()->availableGeometry());
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    const QString file = QStringLiteral(HALCONF_ARTIFACT_DIR "/findings_ini_step_rate.png");
    QVERIFY(box->grab().save(file));
    qInfo("screenshot: %s", qPrintable(file));
}

// Opening the HAL file itself finds the INI beside it that names it and checks the pair; an INI that
// names another file is not taken.
void OpenFileTest::aHalFileIsCheckedWithTheIniBesideIt() {
    const QString folder = machineFolder("JOINTS = 3", "JOINTS = 2");
    QVERIFY(!folder.isEmpty());
    writeBytes(folder + QStringLiteral("/other.ini"), "[HAL]\nHALFILE = other\n");
    QVERIFY(m_window->openFile(folder + QStringLiteral("/my-mill")));
    QCOMPARE(m_messages.shown.size(), std::size_t{1});
    const QString said = q(m_messages.shown[0].text);
    QVERIFY2(said.startsWith(q(kIniReadHeading) + QStringLiteral("\r\n") +
                             QDir::toNativeSeparators(folder + QStringLiteral("/mill.ini"))),
             qPrintable(said));
    QVERIFY2(said.contains(q(kFileErrorsHeading) + QStringLiteral("\r\nmill.ini 第 ")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("JOINTS")), qPrintable(said));
}

void OpenFileTest::notesAgreeWithTheIniRead_data() {
    QTest::addColumn<QString>("function");
    QTest::addColumn<QByteArrayList>(
        "jointKeys"); // in place of "HOME_SEQUENCE = 0" of [JOINT_0] to [JOINT_2]
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QStringList>("unsaid");
    QTest::addColumn<bool>("framed");
    // Generate afterwards, beside the same INI, which no INI check reads then.
    QTest::addColumn<QStringList>("generateSays");
    QTest::addColumn<QStringList>("generateDoesNotSay");
    QTest::addColumn<bool>("framedAfterGenerate");
    const QString anyIgnoreRequest = QStringLiteral("HOME_IGNORE_LIMITS = YES in [");
    const QString ignoreRequest = QStringLiteral("HOME_IGNORE_LIMITS = YES in [JOINT_1]:");
    const QString ignoreMissing = QStringLiteral("HOME_IGNORE_LIMITS = YES is missing");
    const QString sharedAdvice = QStringLiteral("share one switch as their home and limits");
    QTest::newRow("home and limits of Y, the INI has HOME_IGNORE_LIMITS")
        << QStringLiteral("Y轴原点限位")
        << QByteArrayList{"HOME_SEQUENCE = 0", "HOME_SEQUENCE = 0\nHOME_IGNORE_LIMITS = YES",
                          "HOME_SEQUENCE = 0"}
        << QStringList{} << QStringList{ignoreRequest, ignoreMissing} << false << QStringList{}
        << QStringList{anyIgnoreRequest} << false;
    // The INI check says it at the INI's line; the form's request would say it twice.
    QTest::newRow("home and limits of Y, the INI lacks it")
        << QStringLiteral("Y轴原点限位")
        << QByteArrayList{"HOME_SEQUENCE = 0", "HOME_SEQUENCE = 0", "HOME_SEQUENCE = 0"}
        << QStringList{ignoreMissing} << QStringList{ignoreRequest} << false << QStringList{ignoreRequest}
        << QStringList{} << true;
    // Homed one after another on the switch, the joints not homing still trip on it (control.c):
    // the advice stays.
    QTest::newRow("one switch for all, homed one after another")
        << QStringLiteral("全部原点限位")
        << QByteArrayList{"HOME_SEQUENCE = 0\nHOME_IS_SHARED = 1\nHOME_IGNORE_LIMITS = YES",
                          "HOME_SEQUENCE = 1\nHOME_IS_SHARED = 1\nHOME_IGNORE_LIMITS = YES",
                          "HOME_SEQUENCE = 2\nHOME_IS_SHARED = 1\nHOME_IGNORE_LIMITS = YES"}
        << QStringList{sharedAdvice} << QStringList{ignoreMissing} << true << QStringList{sharedAdvice}
        << QStringList{anyIgnoreRequest} << true;
    QTest::newRow("one switch for all, homed together")
        << QStringLiteral("全部原点限位")
        << QByteArrayList{"HOME_SEQUENCE = 0\nHOME_IGNORE_LIMITS = YES",
                          "HOME_SEQUENCE = 0\nHOME_IGNORE_LIMITS = YES",
                          "HOME_SEQUENCE = 0\nHOME_IGNORE_LIMITS = YES"}
        << QStringList{sharedAdvice} << QStringList{ignoreMissing} << true << QStringList{sharedAdvice}
        << QStringList{anyIgnoreRequest} << true;
}

// An INI opens its HAL file with the INI's own keys in view: the notes ask for nothing the INI has,
// and a row that is fine is not framed. The switch is on input row 2 (in place of home Y), or on
// row 1 alone when it homes every joint.
void OpenFileTest::notesAgreeWithTheIniRead() {
    QFETCH(QString, function);
    QFETCH(QByteArrayList, jointKeys);
    QFETCH(QStringList, said);
    QFETCH(QStringList, unsaid);
    QFETCH(bool, framed);
    QFETCH(QStringList, generateSays);
    QFETCH(QStringList, generateDoesNotSay);
    QFETCH(bool, framedAfterGenerate);
    MachineConfig config = test::exampleMillConfig();
    const bool alone = function == QStringLiteral("全部原点限位");
    const std::size_t row = alone ? 0 : 1;
    if (alone)
        config.inputs = {};
    config.inputs[row] = {function.toStdString(), "", "GPIO6", false};
    const QString folder = machineFolder();
    QVERIFY(!folder.isEmpty());
    writeBytes(folder + QStringLiteral("/my-mill"), generatedFile(config));
    QByteArray ini = fileBytes(folder + QStringLiteral("/mill.ini"));
    for (qsizetype j = 0; j < jointKeys.size(); ++j) {
        const qsizetype section = ini.indexOf("\n[JOINT_" + QByteArray::number(j) + "]\n");
        const qsizetype key = ini.indexOf("HOME_SEQUENCE = 0", section);
        QVERIFY(section >= 0 && key > section);
        ini.replace(key, qstrlen("HOME_SEQUENCE = 0"), jointKeys[j]);
    }
    writeBytes(folder + QStringLiteral("/mill.ini"), ini);

    QVERIFY(m_window->openFile(folder + QStringLiteral("/mill.ini")));
    QCOMPARE(m_window->form().config().inputs[row].function, function.toStdString());
    const QString message = m_messages.shown.empty() ? QString() : q(m_messages.shown.back().text);
    for (const QString& part : said)
        QVERIFY2(message.contains(part), qPrintable(part + QStringLiteral(" not in:\n") + message));
    for (const QString& part : unsaid)
        QVERIFY2(!message.contains(part), qPrintable(part + QStringLiteral(" in:\n") + message));
    const QString fields = QStringLiteral("inputs.%1.").arg(row + 1);
    QCOMPARE(!find<QWidget>(fields + QStringLiteral("function"))->styleSheet().isEmpty(), framed);
    for (const char* field : {"gpio", "headerPin"})
        QVERIFY2(find<QWidget>(fields + QLatin1String(field))->styleSheet().isEmpty(), field);

    const std::size_t shown = m_messages.shown.size();
    m_window->generate();
    const QString generated = m_messages.shown.size() > shown ? q(m_messages.shown.back().text) : QString();
    for (const QString& part : generateSays)
        QVERIFY2(generated.contains(part), qPrintable(part + QStringLiteral(" not in:\n") + generated));
    for (const QString& part : generateDoesNotSay)
        QVERIFY2(!generated.contains(part), qPrintable(part + QStringLiteral(" in:\n") + generated));
    QCOMPARE(!find<QWidget>(fields + QStringLiteral("function"))->styleSheet().isEmpty(),
             framedAfterGenerate);
}

// A line far past the 1,023 bytes halcmd reads would take the box seconds to wrap: the opened text
// is shown unwrapped, and Generate's text wraps again.
void OpenFileTest::aLineFarPastHalcmdsIsShownUnwrapped() {
    const QString path = elsewhere(QStringLiteral("long"));
    QByteArray bytes = golden("typical.hal");
    bytes.append("# " + QByteArray(256 * 1024, 'x') + "\r\n");
    writeBytes(path, bytes);
    QVERIFY(m_window->openFile(path));
    QCOMPARE(halText()->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(halText()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    m_window->generate();
    QCOMPARE(halText()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(halText()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// A file of many short lines goes into the box in parts, the window serving its events between
// them: the box then holds the file exactly, with no history and no change; another open that
// arrives meanwhile is not taken, and a close comes once the file is there.
void OpenFileTest::aFileOfManyLinesOpensWholeWhileTheWindowPaints() {
    const QString path = elsewhere(QStringLiteral("many"));
    QByteArray bytes = golden("typical.hal");
    for (int i = 0; i < 100000; ++i)
        bytes.append(i % 2 == 0 ? "#\r\n" : "# 第 2 行\r\n");
    writeBytes(path, bytes);
    const QString other = elsewhere(QStringLiteral("other"));
    writeBytes(other, golden("mpg.hal"));
    int turns = 0;
    bool closed = true;
    bool otherOpened = true;
    QTimer beat;
    beat.setInterval(0);
    connect(&beat, &QTimer::timeout, this, [&] {
        if (++turns == 1) {
            closed = m_window->close();
            otherOpened = m_window->openFile(other);
        }
    });
    beat.start();
    QVERIFY(m_window->openFile(path));
    beat.stop();
    QVERIFY(turns > 0);
    QVERIFY(!closed);
    QVERIFY(!otherOpened);
    QVERIFY(m_window->isVisible());
    QCOMPARE(halText()->toPlainText(), shownText(bytes));
    QVERIFY(!halText()->document()->isUndoAvailable());
    QVERIFY(!halText()->document()->isModified());
    QCOMPARE(halText()->textCursor().position(), 0);
    QCOMPARE(halText()->document()->blockCount(), shownText(bytes).count(u'\n') + 1);
    // The form is the file's.
    QCOMPARE(m_window->form().config().outputs[0].gpio, std::string("GPIO17"));
    // The close asked for while it opened is not lost.
    QTRY_VERIFY(!m_window->isVisible());
}

void OpenFileTest::screenshotAfterOpeningAHandEditedFile() {
    const QString path = elsewhere(QStringLiteral("CNC1"));
    QByteArray bytes = handEdited();
    // An earlier version's pin as well, so that the marks show.
    bytes.replace("GPIO5", "GPIO1");
    writeBytes(path, bytes);
    QVERIFY(m_window->openFile(path));
    QVERIFY(QDir().mkpath(QStringLiteral(HALCONF_ARTIFACT_DIR)));
    const QString file = QStringLiteral(HALCONF_ARTIFACT_DIR "/opened_hand_edited.png");
    QVERIFY(find<QWidget>(QStringLiteral("form"))->grab().save(file));
    qInfo("screenshot: %s", qPrintable(file));
}

QTEST_MAIN(OpenFileTest)
#include "open_file_test.moc"
