// SPDX-License-Identifier: GPL-2.0-or-later
// One measured start of a window, run by startup_bench as a child process.
//
//   startup_probe main <spawn-ns>     the program's real entry, runApplication
//   startup_probe minimal <spawn-ns>  an empty QWidget of the same size, for comparison
//   startup_probe labelled <spawn-ns> the same with one label of the window caption in the
//                                     program's Chinese font, which loads the font system and a
//                                     CJK font as any text does
//   startup_probe generate [runs]     Generate-to-text-shown for the full form
//
// <spawn-ns> is the steady clock reading of the parent just before it started this process.
// The start modes print "shown_ns=<n>": the time from the spawn until the first window has been
// painted, and then end their message loop the way closing the window does.

#include "machine/choice_lists.h"
#include "machine/machine_config.h"
#include "ui/application.h"
#include "ui/choice_box.h"
#include "ui/main_window.h"
#include "ui/ui_fonts.h"
#include "ui/window_layout.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

long long g_spawnNs = 0;

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits for the first paint in a top-level window; the window paints all its widgets in one go,
// so once that paint has been delivered and the event loop is back, the window counts as shown.
// (A window whose children cover it wholly, as the program's form does, gets no paint event of
// its own.)
class FirstPaintWatcher : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_seen && event->type() == QEvent::Paint) {
            auto* painted = qobject_cast<QWidget*>(watched);
            QWidget* widget = painted ? painted->window() : nullptr;
            if (widget && widget->isVisible()) {
                m_seen = true;
                QMetaObject::invokeMethod(
                    widget,
                    [widget] {
                        std::printf("shown_ns=%lld\n", nowNs() - g_spawnNs);
                        std::fflush(stdout);
                        widget->close();
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    bool m_seen = false;
};

void watchFirstPaint() {
    qApp->installEventFilter(new FirstPaintWatcher);
}

// The baseline windows: empty, or with one label of the window caption, which starts the font
// system and loads a CJK font as any text does.
int runBaseline(bool withLabel) {
    static int argc = 1;
    static char name[] = "startup_probe";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(halconf::layout::kClientSize);
    if (withLabel) {
        auto* label = new QLabel(
            QString::fromUtf8("树莓派5 LinuxCNC HAL 配置工具 - Raspberry Pi 5 LinuxCNC HAL Configurator"),
            &window);
        label->setFont(halconf::chineseFont(16));
        label->move(8, 8);
    }
    window.show();
    return QApplication::exec();
}

// The full form reuses header lines, so Generate ends with the check's warning: measured, not
// shown. Any other message is reported.
class SilentSink : public halconf::MessageSink {
public:
    void showMessage(halconf::MessageIcon icon, std::string_view, std::string_view text) override {
        if (icon == halconf::MessageIcon::Warning)
            return;
        std::fprintf(stderr, "unexpected message: %.*s\n", static_cast<int>(text.size()), text.data());
    }
};

void pickEntry(halconf::ChoiceBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Axis count 6 and every row set, through the widgets, as a user would fill the whole form.
void fillFullForm(halconf::MainWindow& window) {
    using namespace halconf;
    pickEntry(window.findChild<ChoiceBox*>(QStringLiteral("axisCount")), 1);
    int pin = 0;
    auto fillRows = [&](const char* group, std::size_t rows, int firstFunction) {
        for (std::size_t r = 1; r <= rows; ++r) {
            const QString row = QStringLiteral("%1.%2.").arg(QLatin1String(group)).arg(r);
            pickEntry(window.findChild<ChoiceBox*>(row + QStringLiteral("function")),
                      firstFunction + static_cast<int>(r) - 1);
            pickEntry(window.findChild<ChoiceBox*>(row + QStringLiteral("headerPin")),
                      pin++ % static_cast<int>(HeaderPinChoice.size()));
        }
    };
    fillRows("outputs", kOutputRowCount, 1);
    fillRows("inputs", kInputRowCount, 0);
}

int runGenerate(int runs) {
    static int argc = 1;
    static char name[] = "startup_probe";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    SilentSink messages;
    halconf::MainWindow window(&messages);
    window.show();
    QApplication::processEvents();
    fillFullForm(window);
    auto* generateButton = window.findChild<QPushButton*>(QStringLiteral("generateButton"));
    auto* halText = window.findChild<QPlainTextEdit*>(QStringLiteral("halText"));

    std::vector<double> milliseconds;
    for (int run = 0; run < runs; ++run) {
        // Start from the note each time, so that every run replaces a text as the first one does.
        halText->setPlainText(QStringLiteral("note"));
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        generateButton->click();
        QApplication::processEvents(); // lays out and paints the new text
        milliseconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf("generate_to_shown_ms median=%.3f min=%.3f max=%.3f runs=%d text_bytes=%lld\n",
                milliseconds[milliseconds.size() / 2], milliseconds.front(), milliseconds.back(), runs,
                static_cast<long long>(halText->toPlainText().toUtf8().size()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "generate")
        return runGenerate(argc > 2 ? std::atoi(argv[2]) : 50);
    if ((mode != "main" && mode != "minimal" && mode != "labelled") || argc < 3) {
        std::fprintf(stderr, "usage: startup_probe main|minimal|labelled <spawn-ns> | generate [runs]\n");
        return 2;
    }
    g_spawnNs = std::atoll(argv[2]);
    qAddPreRoutine(watchFirstPaint);
    return mode == "main" ? halconf::runApplication() : runBaseline(mode == "labelled");
}
