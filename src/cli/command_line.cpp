// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/command_line.h"

#include <QByteArray>
#include <QtGlobal>

#include <array>

#if defined(Q_OS_LINUX)
#include <dlfcn.h>
#endif

#ifdef Q_OS_WIN
#include <windows.h>

#include <shellapi.h>
#endif

namespace halconf {

const std::string_view kCommandLineUsage =
    "用法 Usage:\n"
    "  rpi5-halconf [FILE]             打开窗口，可打开一个导出的 HAL 文件或 INI 文件"
    " open the window, with an exported HAL file or an INI\n"
    "  rpi5-halconf --check FILE...    检查 LinuxCNC 将读取的 HAL 文件和 INI 文件，不打开窗口"
    " check HAL files and INIs as LinuxCNC will read them, without a window\n"
    "  rpi5-halconf --help | --version\n"
    "--check 对每个问题打印一行 prints one line a finding:\n"
    "  FILE:LINE: error: …    LinuxCNC 拒绝加载或启动 LinuxCNC refuses to load or start\n"
    "  FILE:LINE: warning: …  能启动但机床会出错或某项不起作用 it starts, but the machine misbehaves or"
    " something does nothing\n"
    "  FILE:LINE: note: …     没有检查的部分（例如没有引脚表的组件、haltcl 文件），从这里起接受检查找不到的名字"
    " what the check does not follow (a component without a pin table, a haltcl file); from there it"
    " accepts the names it cannot find\n"
    "  INI 的 HALFILE 按启动器的顺序一起检查 An INI's HALFILEs are checked in the launcher's order, as one HAL.\n"
    "退出码 Exit status: 0 没有错误 no error, 1 有错误 an error, 2 用法错误或文件无法读取"
    " a usage error or a file that cannot be read.\n";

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

QString sentence(const char* who, const char* chinese, const char* english, const QString& argument) {
    return QStringLiteral("%1：%2 “%4”。%3 \"%4\".")
        .arg(QString::fromUtf8(who), QString::fromUtf8(chinese), QString::fromUtf8(english), argument);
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
            return usageError(sentence("rpi5-halconf --check", "未知选项", "Unknown option", *unknown));
        if (files.isEmpty())
            return usageError(
                QString::fromUtf8("rpi5-halconf --check：请指定要检查的文件。Name the files to check."));
        line.kind = CommandLine::Kind::Check;
        line.files = files;
        return line;
    }
    // An error names no file: nothing opens, whatever came before it.
    if (unknown)
        return usageError(sentence("rpi5-halconf", "未知选项", "Unknown option", *unknown));
    if (files.size() > 1)
        return usageError(sentence("rpi5-halconf", "只能打开一个文件，多余的参数",
                                   "Only one file can be opened, not also", files.at(1)));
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
        return QString::fromUtf8(
            "rpi5-halconf：连不上 DISPLAY 指定的 X 显示服务器，无法打开窗口；在 SSH 中，rpi5-halconf --check FILE... "
            "不用窗口检查文件。The X server that DISPLAY names does not answer, so the window cannot open; over SSH, "
            "rpi5-halconf --check FILE... checks files without a window.");
    return QString::fromUtf8(
        "rpi5-halconf：没有可以打开窗口的显示（没有设置 DISPLAY 或 WAYLAND_DISPLAY）；在 SSH 中，"
        "rpi5-halconf --check FILE... 不用窗口检查文件。No display to open the window on (neither DISPLAY nor "
        "WAYLAND_DISPLAY is set); over SSH, rpi5-halconf --check FILE... checks files without a window.");
#else
    (void)line;
    return std::nullopt;
#endif
}

} // namespace halconf
