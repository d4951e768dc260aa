// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/application.h"

#include "files/config_exporter.h"
#include "generate/pin_lists.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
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

int runApplication(int argc, char** argv) {
    // Without a command line the toolkit still wants a program name to start from.
    static int noArguments = 1;
    static char programName[] = "rpi5-halconf";
    static char* programOnly[] = {programName, nullptr};
    int& argumentCount = argc > 0 && argv ? argc : noArguments;
    char** arguments = argc > 0 && argv ? argv : programOnly;

    std::future<void> fonts = startFontConfiguration();
    QApplication application(argumentCount, arguments);
    QApplication::setApplicationName(QStringLiteral("rpi5-halconf"));
    // Lets Wayland desktops match the window with the installed .desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("rpi5-halconf"));

    onStartup();
    registerExitRoutine();

    const CommandLine commandLine = readCommandLine(QCoreApplication::arguments());
    if (commandLine.kind != CommandLine::Kind::Window) {
        // main runs every other command line without a window; here it can only be an error.
        std::fprintf(stderr, "%s\n%s", commandLine.error.value_or(QString()).toLocal8Bit().constData(),
                     std::string(kCommandLineUsage).c_str());
        return kCommandLineExitCode;
    }

    // fontconfig must be set up before the window measures its first text: a second thread that
    // found it still unread would read it again.
    if (fonts.valid())
        fonts.wait();
    MainWindow window;
    // The window draws its icon with its pictures; message boxes take it from the application.
    QApplication::setWindowIcon(window.windowIcon());
    window.show();
    // Opened once the loop runs, so that a message about the file stands over a window drawn.
    if (commandLine.file)
        QTimer::singleShot(0, &window, [&window, file = *commandLine.file] { window.openFile(file); });
    return QApplication::exec();
}

} // namespace halconf
