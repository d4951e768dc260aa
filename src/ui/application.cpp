// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/application.h"

#include "export/config_exporter.h"
#include "halgen/pin_lists.h"
#include "ui/main_window.h"

#include <QApplication>

#include <cstdlib>
#include <utility>

namespace halconf {

namespace {

// Replaces a text by a new empty one, so that its storage goes too.
template <typename Text> void release(Text& text) {
    Text().swap(text);
}

// std::atexit would list the routine once per call; the program's exit routines are listed once.
void registerExitRoutine() {
    static const bool registered = std::atexit(releaseModuleTexts) == 0;
    (void)registered;
}

} // namespace

void onStartup() {}

void releaseModuleTexts() {
    release(exportPath);
    release(outputPinList);
    release(inputPinList);
}

int runApplication() {
    // The program takes no arguments; the toolkit still wants a program name to start from.
    static int argc = 1;
    static char programName[] = "rpi5-halconf";
    static char* argv[] = {programName, nullptr};

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rpi5-halconf"));
    // Lets Wayland desktops match the window with the installed .desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("rpi5-halconf"));

    onStartup();
    registerExitRoutine();

    MainWindow window;
    // The window draws its icon with its pictures; message boxes take it from the application.
    QApplication::setWindowIcon(window.windowIcon());
    window.show();
    return QApplication::exec();
}

} // namespace halconf
