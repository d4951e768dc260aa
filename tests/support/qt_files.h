// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Small helpers of the Qt tests: texts from the core's UTF-8, files read and written whole, and
// the controls of a window found by their object names.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTest>

#include <string_view>

// The window tests' folders (HALCONF_TEST_DATA_DIR, HALCONF_ARTIFACT_DIR), where the build made them.
#if __has_include("qt_test_paths.h")
#include "qt_test_paths.h"
#endif

namespace halconf::test {

inline QString q(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Makes `home` the tests' home folder, with an empty desktop that the XDG user folders name: set
// up before Qt starts, because the toolkit reads where the desktop is only once.
inline void makeTestHome(const QString& home) {
    QDir(home).mkpath(QStringLiteral("Desktop"));
    QDir(home).mkpath(QStringLiteral("config"));
    QFile userDirs(home + QStringLiteral("/config/user-dirs.dirs"));
    if (userDirs.open(QIODevice::WriteOnly))
        userDirs.write("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")));
}

#ifdef HALCONF_TEST_DATA_DIR
// A golden HAL file of tests/data, as its bytes.
inline QByteArray golden(const char* name) {
    QFile file(QStringLiteral(HALCONF_TEST_DATA_DIR "/%1").arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return "<missing golden file>";
    return file.readAll();
}
#endif

// The control of `window` named `name`; a test that names a control the window lacks stops there.
template <typename T> T* findControl(const QObject* window, const QString& name) {
    T* widget = window->findChild<T*>(name);
    if (!widget)
        qFatal("no control named %s", qPrintable(name));
    return widget;
}

} // namespace halconf::test
