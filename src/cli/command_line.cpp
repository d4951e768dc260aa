// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/command_line.h"

#include "catalog/command_line_texts.h"
#include <QByteArray>

#include <QtGlobal>

#include <array>
#include <string>
#include <string_view>

#if defined(Q_OS_LINUX)
#include <dlfcn.h>
#endif

#ifdef Q_OS_WIN
#include <windows.h>

#include <shellapi.h>
#endif

namespace halconf {

const std::string_view kCommandLineUsage = textOf(CommandLineText::Usage);

namespace {

// The options QGuiApplication and QApplication take out of the command line, and whether each is
// followed by a value.
struct ToolkitOption {
    std::string_view name;
    bool takesValue;
};
constexpr std::array<ToolkitOption, 22> kToolkitOptions{{
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"session", true},
    {"style", true},
    {"stylesheet", true},
    {"display", true},
    {"geometry", true},
    {"title", true},
    {"name", true},
    {"visual", true},
    {"ncols", true},
    {"cmap", true},
    {"reverse", false},
    {"widgetcount", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
}};

// The toolkit's option `argument` names, with "-name" or "--name" and "-name=value"; nothing for
// another word.
const ToolkitOption* toolkitOption(const QString& argument, bool& valueInline) {
    if (!argument.startsWith(u'-') || argument == QStringLiteral("--"))
        return nullptr;
    QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
    valueInline = false;
    if (const qsizetype equals = name.indexOf(u'='); equals > 0) {
        name.truncate(equals);
        valueInline = true;
    }
    for (const ToolkitOption& option : kToolkitOptions)
        if (name == QLatin1String(option.name.data(), static_cast<qsizetype>(option.name.size())))
            return &option;
    return nullptr;
}

QString sentence(CommandLineText text, std::string_view who, const QString& argument) {
    return QString::fromStdString(say(text, {who, argument.toStdString()}));
}

CommandLine usageError(QString error) {
    CommandLine line;
    line.kind = CommandLine::Kind::UsageError;
    line.error = std::move(error);
    return line;
}

} // namespace

CommandLine readCommandLine(const QStringList& arguments) {
    CommandLine line;
    bool check = false;
    bool options = true;
    std::optional<QString> unknown;
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (options && argument == QStringLiteral("--")) {
            options = false;
            continue;
        }
        bool valueInline = false;
        if (const ToolkitOption* option = options ? toolkitOption(argument, valueInline) : nullptr) {
            QString value;
            if (valueInline)
                value = argument.section(u'=', 1);
            else if (option->takesValue && i + 1 < arguments.size())
                value = arguments.at(++i);
            if (option->name == "platform")
                line.platform = value;
            else if (option->name == "display")
                line.display = value;
            continue;
        }
        if (options && argument == QStringLiteral("--check")) {
            check = true;
        } else if (options && (argument == QStringLiteral("--help") || argument == QStringLiteral("-h"))) {
            line.kind = CommandLine::Kind::Help;
            return line;
        } else if (options && argument == QStringLiteral("--version")) {
            line.kind = CommandLine::Kind::Version;
            return line;
        } else if (options && argument.startsWith(u'-') && argument.size() > 1) {
            if (!unknown)
                unknown = argument;
        } else {
            files.append(argument);
        }
    }
    if (check) {
        // With --check every other word is a file; an option here is a mistyped one, not a file name.
        if (unknown)
            return usageError(sentence(CommandLineText::UnknownOption, "rpi5-halconf --check", *unknown));
        if (files.isEmpty())
            return usageError(QString::fromStdString(std::string(textOf(CommandLineText::NoFilesToCheck))));
        line.kind = CommandLine::Kind::Check;
        line.files = files;
        return line;
    }
    // An error names no file: nothing opens, whatever came before it.
    if (unknown)
        return usageError(sentence(CommandLineText::UnknownOption, "rpi5-halconf", *unknown));
    if (files.size() > 1)
        return usageError(sentence(CommandLineText::MoreThanOneFile, "rpi5-halconf", files.at(1)));
    if (!files.isEmpty())
        line.file = files.constFirst();
    return line;
}

QStringList commandLineArguments(int argc, char** argv) {
    QStringList arguments;
#ifdef Q_OS_WIN
    (void)argc;
    (void)argv;
    int count = 0;
    if (LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            arguments.append(QString::fromWCharArray(words[i]));
        LocalFree(words);
    }
#else
    for (int i = 0; i < argc && argv; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i] ? argv[i] : ""));
#endif
    return arguments;
}

#if defined(Q_OS_LINUX)
namespace {

// Connects to the X server as Qt's xcb platform will (xcb_connect with the -display or DISPLAY,
// its authority included) and leaves again. libxcb is loaded here only, as the xcb platform loads
// it: without it, the toolkit is left to say what it lacks.
bool x11ServerAnswers(const QString& display) {
    void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return true;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(dlsym(library, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(library, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(library, "xcb_disconnect"));
    bool answers = true;
    if (connect != nullptr && hasError != nullptr && disconnect != nullptr) {
        const QByteArray name = display.toLocal8Bit();
        void* connection = connect(display.isEmpty() ? nullptr : name.constData(), nullptr);
        answers = hasError(connection) == 0;
        disconnect(connection);
    }
    dlclose(library);
    return answers;
}

} // namespace
#endif

std::optional<QString> missingDisplay(const CommandLine& line) {
#if defined(Q_OS_LINUX)
    QString platform = line.platform;
    if (platform.isEmpty())
        platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const bool x11 = !qEnvironmentVariable("DISPLAY").isEmpty() || !line.display.isEmpty();
    const bool wayland = !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty() ||
                         !qEnvironmentVariable("WAYLAND_SOCKET").isEmpty();
    // QT_QPA_PLATFORM may list platforms to try in turn ("wayland;xcb"), each with options after ':'.
    bool shown = platform.trimmed().isEmpty() && (x11 || wayland);
    // Only X11 can show the window: Qt's xcb platform aborts when its server does not answer.
    bool x11Only = platform.trimmed().isEmpty() && x11 && !wayland;
    for (const QString& entry : platform.split(u';', Qt::SkipEmptyParts)) {
        const QString name = entry.section(u':', 0, 0).trimmed();
        if (name == QStringLiteral("xcb")) {
            x11Only = x11Only || (x11 && !shown);
            shown = shown || x11;
        } else if (name.startsWith(QStringLiteral("wayland"))) {
            shown = shown || wayland;
            x11Only = x11Only && !wayland;
        } else if (!name.isEmpty()) {
            shown = true; // offscreen, eglfs, linuxfb, vnc ...: no display server needed
            x11Only = false;
        }
    }
    if (shown && !(x11Only && !x11ServerAnswers(line.display)))
        return std::nullopt;
    if (shown)
        return QString::fromStdString(std::string(textOf(CommandLineText::XServerSilent)));
    return QString::fromStdString(std::string(textOf(CommandLineText::NoDisplay)));
#else
    (void)line;
    return std::nullopt;
#endif
}

} // namespace halconf
