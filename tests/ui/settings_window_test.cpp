// SPDX-License-Identifier: GPL-2.0-or-later
// The machine settings' window: opened from its button and by Ctrl+M, every field checked as it is
// typed, Export writing the INI beside the HAL file by the HAL file's rules, an opened INI giving
// the settings back, and the window at 800 × 480 and 1920 × 1080.
#include "ui/main_window.h"
#include "ui/settings_window.h"

#include "support/full_config.h"
#include "support/qt_files.h"
#include "support/recording_sink.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace halconf;

namespace {

using test::fileBytes;
using test::q;

QTemporaryDir& testHome() {
    static QTemporaryDir home;
    return home;
}

QString desktopPath(const QString& name) {
    return testHome().path() + QStringLiteral("/Desktop/") + name;
}

struct Question {
    bool shown = false;
    QString text;
};

// Answers the next question with Enter (its default) or with the Yes button.
void answer(Question& seen, bool yes) {
    QTimer::singleShot(0, [&seen, yes] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.shown = true;
        seen.text = box->text();
        if (!yes) {
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::YesRole)
                button->click();
    });
}

void retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

} // namespace

class SettingsWindowTest : public QObject {
    Q_OBJECT

public:
    static void initMain() { test::makeTestHome(testHome().path()); }

private slots:
    void init();
    void cleanup();
    void openedByItsButtonAndCtrlM();
    void badInputIsFramedAndStopsTheIni();
    void exportReplacesTheIniAsItDoesTheHalFile();
    void anOpenedIniGivesTheSettingsBack();
    void fitsSmallAndLargeScreens_data();
    void fitsSmallAndLargeScreens();

private:
    void fillForm() {
        MachineConfig config = test::exampleMillConfig();
        config.machineName = "CNC1";
        config.unit = "毫米";
        m_window->form().setConfig(config);
        m_window->generate();
        m_messages.shown.clear();
    }
    SettingsWindow* settings() const { return m_window->settingsWindow(); }
    QLineEdit* field(std::size_t axis, AxisField f) const { return settings()->field(axis, f); }
    QLabel* label(const QString& name) const { return test::findControl<QLabel>(settings(), name); }

    test::RecordingSink m_messages;
    std::unique_ptr<MainWindow> m_window;
};

void SettingsWindowTest::init() {
    QVERIFY(QDir(testHome().path() + QStringLiteral("/Desktop")).removeRecursively());
    QVERIFY(QDir(testHome().path()).mkpath(QStringLiteral("Desktop")));
    m_messages.shown.clear();
    m_window = std::make_unique<MainWindow>(&m_messages);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void SettingsWindowTest::cleanup() {
    m_window.reset();
}

void SettingsWindowTest::openedByItsButtonAndCtrlM() {
    fillForm();
    QVERIFY(!settings());
    QTest::mouseClick(test::findControl<QPushButton>(m_window.get(), QStringLiteral("settingsButton")),
                      Qt::LeftButton);
    QVERIFY(settings() && settings()->isVisible());
    // One column an axis of the form's count.
    QVERIFY(field(2, AxisField::MaxVelocity)->isVisible());
    QVERIFY(!field(3, AxisField::MaxVelocity)->isVisible());
    QCOMPARE(label(QStringLiteral("settings.0.scaleShown"))->text(), QStringLiteral("1000.0"));
    QVERIFY2(label(QStringLiteral("settings.0.stepRate"))
                 ->text()
                 .startsWith(QStringLiteral("30000 / 40000\n75 %, ≤ 38.0/s")),
             qPrintable(label(QStringLiteral("settings.0.stepRate"))->text()));
    // The mechanics give SCALE at once.
    retype(field(0, AxisField::Microsteps), QStringLiteral("16"));
    QCOMPARE(label(QStringLiteral("settings.0.scaleShown"))->text(), QStringLiteral("640.0"));
    settings()->close();
    QVERIFY(!settings()->isVisible());
    m_window->activateWindow();
    QTest::keyClick(m_window.get(), Qt::Key_M, Qt::ControlModifier);
    QVERIFY(settings()->isVisible());
    QCOMPARE(field(0, AxisField::Microsteps)->text(), QStringLiteral("16"));
}

void SettingsWindowTest::badInputIsFramedAndStopsTheIni() {
    fillForm();
    m_window->showSettings();
    QVERIFY(field(1, AxisField::MaxAcceleration)->styleSheet().isEmpty());
    retype(field(1, AxisField::MaxAcceleration), QStringLiteral("0"));
    QVERIFY(field(1, AxisField::MaxAcceleration)->styleSheet().contains(QStringLiteral("#d00000")));
    QVERIFY2(field(1, AxisField::MaxAcceleration)->toolTip().contains(QStringLiteral("above 0")),
             qPrintable(field(1, AxisField::MaxAcceleration)->toolTip()));
    // Faster than the step timing carries: the rate is red and says what fits.
    retype(field(0, AxisField::MaxVelocity), QStringLiteral("45"));
    QVERIFY(field(0, AxisField::MaxVelocity)->styleSheet().contains(QStringLiteral("#d00000")));
    QVERIFY(label(QStringLiteral("settings.0.stepRate"))->text().contains(QStringLiteral("≤ 38.0")));
    QVERIFY(field(0, AxisField::MaxVelocity)->toolTip().contains(QStringLiteral("write at most 38.0 mm/s")));
    QVERIFY(label(QStringLiteral("settingsIssues"))->text().contains(QStringLiteral("No INI is written")));

    // Export writes the HAL file alone and says why.
    m_window->exportToDesktop();
    QVERIFY(QFile::exists(desktopPath(QStringLiteral("CNC1"))));
    QVERIFY(!QFile::exists(desktopPath(QStringLiteral("CNC1.ini"))));
    QCOMPARE(m_messages.shown.size(), std::size_t{1});
    QVERIFY(q(m_messages.shown[0].text).contains(QStringLiteral("The INI was not written")));
    QVERIFY(q(m_messages.shown[0].text).contains(QStringLiteral("Y: ")));

    retype(field(1, AxisField::MaxAcceleration), QStringLiteral("300"));
    retype(field(0, AxisField::MaxVelocity), QStringLiteral("38"));
    QVERIFY(field(0, AxisField::MaxVelocity)->styleSheet().isEmpty());
    m_window->exportToDesktop();
    QVERIFY(fileBytes(desktopPath(QStringLiteral("CNC1.ini"))).contains("\nMAX_VELOCITY = 38\n"));
}

void SettingsWindowTest::exportReplacesTheIniAsItDoesTheHalFile() {
    fillForm();
    const QString ini = desktopPath(QStringLiteral("CNC1.ini"));
    m_window->exportToDesktop();
    const QByteArray first = fileBytes(ini);
    QVERIFY(first.startsWith("# The INI of the machine \"CNC1\""));
    QVERIFY(q(m_messages.shown.back().text).contains(QStringLiteral("default machine settings")));
    // Where no INI stood, Export offers the settings it wrote it from.
    QVERIFY(settings() && settings()->isVisible());

    // An INI the program wrote and nobody edited is replaced without a question.
    m_window->showSettings();
    retype(field(2, AxisField::MaxVelocity), QStringLiteral("20.0"));
    Question none;
    answer(none, false);
    m_window->exportToDesktop();
    // The answer waits for a question that never came: let it run out before the next one.
    QTest::qWait(1);
    QVERIFY(!none.shown);
    QVERIFY(fileBytes(ini).contains("[AXIS_Z]\nMAX_VELOCITY = 20.0\n"));

    // Edited by hand, it is replaced only after a question; No, the default, writes neither file.
    QByteArray edited = fileBytes(ini);
    edited.replace("[AXIS_Z]\n", "# my Z axis\n[AXIS_Z]\n");
    test::writeBytes(ini, edited);
    const QByteArray hal = fileBytes(desktopPath(QStringLiteral("CNC1")));
    retype(field(2, AxisField::MaxVelocity), QStringLiteral("25.0"));
    Question asked;
    answer(asked, false);
    m_window->exportToDesktop();
    QVERIFY(asked.shown);
    // The comment, the two old MAX_VELOCITY lines of Z, its STEPGEN line stays; and the checksum.
    QVERIFY2(asked.text.contains(QStringLiteral("does not hold 4 of its lines")), qPrintable(asked.text));
    QCOMPARE(fileBytes(ini), edited);
    QCOMPARE(fileBytes(desktopPath(QStringLiteral("CNC1"))), hal);

    Question yes;
    answer(yes, true);
    m_window->exportToDesktop();
    QVERIFY(yes.shown);
    QVERIFY(fileBytes(ini).contains("[AXIS_Z]\nMAX_VELOCITY = 25.0\n"));
}

void SettingsWindowTest::anOpenedIniGivesTheSettingsBack() {
    fillForm();
    m_window->showSettings();
    retype(field(1, AxisField::Lead), QStringLiteral("4"));
    m_window->exportToDesktop();
    QByteArray ini = fileBytes(desktopPath(QStringLiteral("CNC1.ini")));
    // A SCALE typed by hand on X, which no mechanics give.
    ini.replace("SCALE = 1000.0\n", "SCALE = 1234.5\n");
    test::writeBytes(desktopPath(QStringLiteral("CNC1.ini")), ini);

    m_window = std::make_unique<MainWindow>(&m_messages);
    QVERIFY(m_window->openFile(desktopPath(QStringLiteral("CNC1.ini"))));
    QCOMPARE(m_window->settings().axes[1][AxisField::Lead], std::string("4"));
    QCOMPARE(m_window->settings().axes[0][AxisField::Scale], std::string("1234.5"));
    m_window->showSettings();
    QCOMPARE(label(QStringLiteral("settings.0.scaleShown"))->text(), QStringLiteral("1234.5"));
    QCOMPARE(label(QStringLiteral("settings.1.scaleShown"))->text(), QStringLiteral("1250.0"));
    // A HAL file with its INI beside it brings the same settings.
    m_window = std::make_unique<MainWindow>(&m_messages);
    QVERIFY(m_window->openFile(desktopPath(QStringLiteral("CNC1"))));
    QCOMPARE(m_window->settings().axes[0][AxisField::Scale], std::string("1234.5"));
    QCOMPARE(m_window->settings().axes[1][AxisField::Lead], std::string("4"));
    m_window->showSettings();
    // Written back with the typed SCALE as it stood.
    Question asked;
    answer(asked, true);
    m_window->exportToDesktop();
    QVERIFY(fileBytes(desktopPath(QStringLiteral("CNC1.ini"))).contains("\nSCALE = 1234.5\n"));
}

void SettingsWindowTest::fitsSmallAndLargeScreens_data() {
    QTest::addColumn<QSize>("screen");
    QTest::newRow("800x480") << QSize(800, 480);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

// The window within the screen; on the Pi's panel its page scrolls to every field. Its picture
// goes to the artifacts folder (docs/screenshots keeps a copy).
void SettingsWindowTest::fitsSmallAndLargeScreens() {
    QFETCH(QSize, screen);
    MachineConfig config = test::everyFunctionFourAxesConfig();
    config.machineName = "CNC4";
    config.unit = "毫米";
    m_window->form().setConfig(config);
    m_window->showSettings();
    settings()->resize(std::min(screen.width(), settings()->width()),
                       std::min(screen.height(), settings()->height()));
    QVERIFY(QTest::qWaitForWindowExposed(settings()));
    QVERIFY(settings()->width() <= screen.width() && settings()->height() <= screen.height());
    auto* scroll = test::findControl<QScrollArea>(settings(), QStringLiteral("settingsScrollArea"));
    QLineEdit* last = field(3, AxisField::HomeSequence);
    scroll->ensureWidgetVisible(last);
    QVERIFY(!last->visibleRegion().isEmpty());
    if (screen.height() < 600)
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    scroll->verticalScrollBar()->setValue(0);
    scroll->horizontalScrollBar()->setValue(0);
    retype(field(0, AxisField::MaxVelocity), QStringLiteral("45"));
    QApplication::processEvents();
    const QImage picture = settings()->grab().toImage();
    QVERIFY(QDir().mkpath(QStringLiteral(HALCONF_ARTIFACT_DIR)));
    QVERIFY(picture.save(
        QStringLiteral(HALCONF_ARTIFACT_DIR "/settings-%1x%2.png").arg(screen.width()).arg(screen.height())));
}

QTEST_MAIN(SettingsWindowTest)
#include "settings_window_test.moc"
