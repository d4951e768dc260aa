// SPDX-License-Identifier: GPL-2.0-or-later
// The program's entry end to end: the real runApplication with its real message boxes, driven
// from inside its own message loop, and the exit routine checked after main has returned.
//
// runApplication runs twice. The exit routine must be listed once, whatever the number of runs,
// and must run only when the program ends, not when a window closes. Exit routines run in the
// reverse order of their registration, so two checks registered around the first run bracket
// it: the later check runs before the routine and must still find the texts, the earlier one
// runs after it and must find them empty.

#include "catalog/finding_texts.h"
#include "catalog/generate_texts.h"
#include "files/config_exporter.h"
#include "formcheck/config_check.h"
#include "generate/hal_generator.h"
#include "generate/pin_lists.h"
#include "qt_test_paths.h"
#include "ui/application.h"
#include "ui/choice_box.h"
#include "ui/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

using namespace halconf;

namespace {

int g_runs = 0;
int g_passes = 0;
int g_failures = 0;

void check(bool condition, const char* what) {
    std::printf("%s: %s\n", condition ? "PASS" : "FAIL", what);
    std::fflush(stdout);
    ++(condition ? g_passes : g_failures);
}

bool moduleTextsEmpty() {
    return exportPath.isEmpty() && outputPinList.empty() && inputPinList.empty();
}

MainWindow* shownWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<MainWindow*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

// Answers the message box that the action under way shows, once its modal loop runs.
void answerMessageBox(const QString& expectedText, QMessageBox::Icon expectedIcon) {
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        check(box != nullptr, "the action shows a modal message box");
        if (!box)
            return;
        check(box->windowTitle() == QStringLiteral("信息："), "the box has the caption 信息：");
        check(box->icon() == expectedIcon, "the box has the expected icon");
        check(box->text() == expectedText, "the box shows the message");
        check(box->textFormat() == Qt::PlainText, "the box never reads a machine name as markup");
        check(box->buttons().size() == 1 && box->button(QMessageBox::Ok), "the box has one OK button");
        check(box->parentWidget() == nullptr, "the box has no owner window");
        box->button(QMessageBox::Ok)->click();
    });
}

// The first run: Generate and Export fill the three texts, then Esc closes the window.
void useAndClose() {
    MainWindow* window = shownWindow();
    check(window != nullptr, "runApplication shows the main window");
    if (!window)
        return;
    check(moduleTextsEmpty(), "the three texts are empty at start");
    const QList<QSize> iconSizes{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}};
    check(window->windowIcon().availableSizes() == iconSizes &&
              QApplication::windowIcon().availableSizes() == iconSizes,
          "the window and its message boxes have the header icon at 16 to 128 pixels");

    answerMessageBox(QString::fromUtf8(kAxisCountEmptyMessage.data(), kAxisCountEmptyMessage.size()),
                     QMessageBox::Critical);
    window->findChild<QPushButton*>(QStringLiteral("generateButton"))->click();

    auto* axisCount = window->findChild<ChoiceBox*>(QStringLiteral("axisCount"));
    axisCount->setFocus();
    QTest::keyClick(axisCount, Qt::Key_Down);
    QTest::keyClick(axisCount, Qt::Key_Down);
    check(axisCount->currentText() == QStringLiteral("6"), "the arrow keys pick axis count 6");
    window->findChild<QLineEdit*>(QStringLiteral("outputs.1.gpio"))->setText(QStringLiteral("GPIO17"));
    window->findChild<QLineEdit*>(QStringLiteral("inputs.1.gpio"))->setText(QStringLiteral("GPIO5"));
    // Two lines without a function: the text is written, then the check's warning follows.
    MachineConfig checked;
    checked.axisCount = "6";
    checked.outputs[0].gpio = "GPIO17";
    checked.inputs[0].gpio = "GPIO5";
    const std::string findings = findingsMessage(checkConfig(checked));
    answerMessageBox(QString::fromStdString(findings).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                     QMessageBox::Warning);
    window->findChild<QPushButton*>(QStringLiteral("generateButton"))->click();
    check(outputPinList == "GPIO17" && inputPinList == "GPIO5", "Generate keeps the two pin lists");

    // An empty machine name is refused, after the path has been kept.
    answerMessageBox(QString::fromUtf8(kMachineNameEmptyMessage.data(), kMachineNameEmptyMessage.size()),
                     QMessageBox::Critical);
    window->findChild<QPushButton*>(QStringLiteral("exportButton"))->click();
    check(!exportPath.isEmpty(), "Export keeps the path it built");

    // The form changed and nothing was exported: closing asks first; discarding closes.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        check(box != nullptr, "closing a changed form asks first");
        if (!box)
            return;
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::DestructiveRole)
                button->click();
    });
    QTest::keyClick(window->findChild<QLineEdit*>(QStringLiteral("machineName")), Qt::Key_Escape);
    check(!window->isVisible(), "Esc closes the window");
}

// The second run: closed right after start, with no action taken.
void closeAtOnce() {
    MainWindow* window = shownWindow();
    check(window != nullptr, "the second run shows the main window");
    if (window)
        window->close();
}

// The third run: started with an exported file on the command line, which the window opens once
// its loop runs; a clean file shows no box, and closing right after opening asks nothing.
void openedFromTheCommandLine() {
    MainWindow* window = shownWindow();
    check(window != nullptr, "a run with a file shows the main window");
    if (!window)
        return;
    // The file opens on the loop's first turn, after this one.
    QTimer::singleShot(0, [window] {
        check(QApplication::activeModalWidget() == nullptr, "a clean file opens without a message");
        auto* machineName = window->findChild<QLineEdit*>(QStringLiteral("machineName"));
        auto* gpio = window->findChild<QLineEdit*>(QStringLiteral("outputs.1.gpio"));
        check(machineName->text() == QStringLiteral("typical") && gpio->text() == QStringLiteral("GPIO17"),
              "the form holds what the file on the command line says");
        window->close();
        check(!window->isVisible(), "closing right after opening asks nothing");
    });
}

// Called by the toolkit while each run's QApplication is set up; acts once the loop runs.
void driveRun() {
    ++g_runs;
    QTimer::singleShot(0, g_runs == 1 ? useAndClose : g_runs == 2 ? closeAtOnce : openedFromTheCommandLine);
}

void checkAfterExitRoutine() {
    check(moduleTextsEmpty(), "the exit routine has emptied the three texts by the end");
    std::printf("%d passed, %d failed\n", g_passes, g_failures);
    std::fflush(stdout);
    if (g_failures != 0)
        std::_Exit(EXIT_FAILURE);
}

void checkBeforeExitRoutine() {
    check(!exportPath.isEmpty() && !outputPinList.empty() && !inputPinList.empty(),
          "the exit routine is listed once and runs only at the end");
}

} // namespace

int main(int, char**) {
    std::atexit(checkAfterExitRoutine);
    qAddPreRoutine(driveRun);

    const int firstExit = runApplication();
    check(firstExit == 0, "the message loop ends normally when the window closes");
    check(!exportPath.isEmpty() && outputPinList == "GPIO17",
          "closing the window keeps the texts until exit");

    std::atexit(checkBeforeExitRoutine);
    const int secondExit = runApplication();
    check(secondExit == 0, "a second run ends normally too");
    check(g_runs == 2, "both runs were driven");

    static char program[] = "rpi5-halconf";
    static char file[] = HALCONF_TEST_DATA_DIR "/typical.hal";
    static char* withFile[] = {program, file, nullptr};
    const int thirdExit = runApplication(2, withFile);
    check(thirdExit == 0, "a run with a file on the command line ends normally");
    check(g_runs == 3, "the run with a file was driven");

    return g_failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
