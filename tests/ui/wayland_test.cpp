// SPDX-License-Identifier: GPL-2.0-or-later
// The window as a native Wayland client under a real compositor (weston, headless, one 800 x 480
// output with the desktop shell's panel at its top: the Pi's 7-inch panel), started by
// run_under_weston.sh. Qt learns no work area from a Wayland compositor: its available area is the
// whole output, so only the compositor can fit the window beside the panel.

#include "qt_test_paths.h"
#include "support/recording_sink.h"
#include "ui/main_window.h"
#include "ui/window_layout.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace halconf;

class WaylandTest : public QObject {
    Q_OBJECT

private slots:
    void windowAndScrollBarsFitTheOutput();
};

void WaylandTest::windowAndScrollBarsFitTheOutput() {
    // Anything but the wayland plugin would prove nothing here.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    const QScreen* output = QGuiApplication::primaryScreen();
    QCOMPARE(output->size(), QSize(800, 480));
    QCOMPARE(output->availableGeometry(), output->geometry());

    test::RecordingSink messages;
    MainWindow window(&messages);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.isMaximized());
    // The compositor's size for a maximized window is the output less the panel: once it has
    // arrived, the frame (the title bar Qt draws itself included) is lower than the output.
    QTRY_VERIFY(window.frameGeometry().height() < output->size().height());
    QVERIFY(window.frameGeometry().width() <= output->size().width());
    QCOMPARE(window.frameGeometry().size(), window.frameGeometry().size().boundedTo(output->size()));

    auto* area = window.findChild<QScrollArea*>(QStringLiteral("formScrollArea"));
    QVERIFY(area);
    QCOMPARE(area->geometry(), window.rect());
    QScrollBar* across = area->horizontalScrollBar();
    QScrollBar* down = area->verticalScrollBar();
    QVERIFY(across->isVisible());
    QVERIFY(down->isVisible());
    for (const QScrollBar* bar : {across, down})
        QVERIFY(window.rect().contains(QRect(bar->mapTo(&window, QPoint(0, 0)), bar->size())));

    // Scrolled to the bottom, Generate and Export are in view down to their lower edges.
    down->setValue(down->maximum());
    for (const char* name : {"generateButton", "exportButton"}) {
        auto* button = window.findChild<QPushButton*>(QLatin1String(name));
        QVERIFY(button);
        across->setValue(std::min(across->maximum(), button->mapTo(area->widget(), QPoint(0, 0)).x()));
        const QRect shown(button->mapTo(area->viewport(), QPoint(0, 0)), button->size());
        QVERIFY2(area->viewport()->rect().contains(shown), name);
    }
    across->setValue(0);
    down->setValue(0);

    // The compositor's own picture of its output, kept to look at.
    QCoreApplication::processEvents();
    const QString folder = QStringLiteral(HALCONF_ARTIFACT_DIR);
    QVERIFY(QDir().mkpath(folder));
    QDir shots(folder, QStringLiteral("wayland-screenshot-*.png"));
    for (const QString& old : shots.entryList())
        QFile::remove(shots.filePath(old));
    QProcess screenshooter;
    screenshooter.setWorkingDirectory(folder);
    screenshooter.start(QStringLiteral("weston-screenshooter"), {});
    QVERIFY(screenshooter.waitForStarted());
    // The screenshooter waits for the next repaint of the output, which this loop paints.
    while (!screenshooter.waitForFinished(10))
        QCoreApplication::processEvents();
    QCOMPARE(screenshooter.exitCode(), 0);
    shots.refresh();
    QCOMPARE(shots.entryList().size(), 1);
    const QString kept = folder + QStringLiteral("/weston-800x480.png");
    QFile::remove(kept);
    QVERIFY(QFile::rename(shots.filePath(shots.entryList().first()), kept));
    QCOMPARE(QImage(kept).size(), QSize(800, 480));
    qInfo("screenshot: %s", qPrintable(kept));
}

QTEST_MAIN(WaylandTest)
#include "wayland_test.moc"
