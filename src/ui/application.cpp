// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/application.h"

#include "export/config_exporter.h"
#include "halgen/pin_lists.h"
#include "ui/main_window.h"

#include <QApplication>

#include <cstdlib>
#include <future>
#include <system_error>
#include <utility>

#if defined(__linux__)
#include <dlfcn.h>
#endif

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

// On Linux the toolkit finds its fonts through fontconfig, whose first call reads the whole
// configuration and the font cache: the largest single piece of work before the first text can be
// measured. It does not depend on the display, so it runs on a thread while the toolkit connects.
// The library comes with the toolkit; where it is not loaded (Windows, or a platform without it)
// there is nothing to start.
std::future<void> startFontConfiguration() {
#if defined(__linux__)
    using FcInitFunction = int (*)();
    const auto fcInit = reinterpret_cast<FcInitFunction>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (fcInit) {
        try {
            return std::async(std::launch::async, [fcInit] { fcInit(); });
        } catch (const std::system_error&) {
            // No thread to be had: fontconfig is read when the first text is measured.
        }
    }
#endif
    return {};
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

    std::future<void> fonts = startFontConfiguration();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rpi5-halconf"));
    // Lets Wayland desktops match the window with the installed .desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("rpi5-halconf"));

    onStartup();
    registerExitRoutine();

    // fontconfig must be set up before the window measures its first text: a second thread that
    // found it still unread would read it again.
    if (fonts.valid())
        fonts.wait();
    MainWindow window;
    // The window draws its icon with its pictures; message boxes take it from the application.
    QApplication::setWindowIcon(window.windowIcon());
    window.show();
    return QApplication::exec();
}

} // namespace halconf
