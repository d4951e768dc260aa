// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The Qt application of a window benchmark: Qt's offscreen platform unless there is a display or
// a platform was chosen.

#include <QApplication>
#include <QtGlobal>

#include <optional>

namespace halconf::bench {

class WindowBenchApplication {
public:
    explicit WindowBenchApplication(char* name) : m_argv{name, nullptr} {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY") &&
            !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_application.emplace(m_argc, m_argv);
    }

private:
    int m_argc = 1;
    char* m_argv[2];
    std::optional<QApplication> m_application;
};

} // namespace halconf::bench
