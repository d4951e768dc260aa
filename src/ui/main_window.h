// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "files/config_exporter.h"
#include "generate/hal_generator.h"
#include "ini/ini_file.h"
#include "machine/machine_config.h"
#include "settings/machine_settings.h"
#include "ui/machine_form.h"
#include "ui/message_sink.h"

#include <QByteArray>
#include <QMessageBox>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QPlainTextEdit;
class QScrollArea;

namespace halconf {

class SettingsWindow;

// The program's only window: the machine form, the output box that holds the HAL text (which the
// user may edit before exporting it), and the actions Generate, Export and Open. The form's
// controls are the machine configuration: nothing else holds it, and Generate and Export read it
// when they are pressed.
class MainWindow : public QWidget, private ReplaceQuestion {
    Q_OBJECT

public:
    // `messages` receives the actions' messages; without one they appear in modal message boxes.
    explicit MainWindow(MessageSink* messages = nullptr);
    ~MainWindow() override;

    // The form, with every field of the machine configuration.
    MachineForm& form() const { return *m_form; }

    // The Generate button: rebuilds the output box's text from the form, then shows what
    // LinuxCNC would refuse or ignore in it and marks those fields until the next Generate.
    void generate();
    // The Export button: saves the output box's text on the desktop under the machine name. Writes
    // nothing while the box holds the start-up note, and asks first when the form changed after the
    // last Generate or the last Open.
    void exportToDesktop();
    // Ctrl+O: asks first when there is unexported work, then lets the user choose a file, starting
    // in the desktop folder, and opens it.
    void chooseFileToOpen();
    // Opens an exported HAL file into the form and the output box, as Ctrl+O, a drop and the
    // command line do; asks first when there is unexported work. Returns whether it was opened.
    bool openFile(const QString& path);
    // The machine settings' window (the button beside Export, Ctrl+M), for the form as it stands.
    void showSettings();
    SettingsWindow* settingsWindow() const { return m_settingsWindow; }
    const MachineSettings& settings() const { return m_settings; }
    // The settings of an opened INI, as LinuxCNC reads it, for the form just opened; nothing: the
    // defaults for that form. The INI's own lines are kept when Export writes it again.
    void takeSettingsFromIni(const IniFile* ini);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Asks first when the form or the output box changed since the window opened or since the
    // last Export: the program keeps nothing, so closing is the only way to lose the user's work.
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // A file dropped on a field that takes dropped text (the output box, a line edit) opens
    // like one dropped anywhere else on the window.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildActions();
    void showGeneratedText(const std::string& text);
    void showOpenedText(const QString& text);
    bool confirmDiscardChanges();
    bool confirmOpenOverChanges();
    bool ask(QMessageBox::Icon icon, std::string_view question, std::string_view go, std::string_view keep);
    bool confirmExportOfStaleText();
    bool confirmReplace(std::string_view question) override;
    bool formDiffersFromGeneratedText() const;
    std::optional<std::string> textOfForm() const;
    bool hasUnexportedWork() const;
    bool openWithoutAsking(const QString& path);
    void placeOnScreen();
    void placeAgainOnceTheFrameIsKnown();
    void fitToScreen(const QRect& available, const QMargins& frame);
    void showMaximizedOnSmallScreen();
    void scrollByTouch();

    std::unique_ptr<MessageSink> m_ownMessages;
    MessageSink& m_messages;
    ConfigExporter m_exporter;

    // The form at its fixed size, inside a scroll area that shows scroll bars only on a screen
    // too small for it. The window's actions stand on the same page.
    QScrollArea* m_scrollArea = nullptr;
    MachineForm* m_form = nullptr;
    QPlainTextEdit* m_halText = nullptr;
    bool m_placedOnScreen = false;
    // The window manager's frame that the placing counted, and whether it has been seen since.
    QMargins m_placedWithFrame;
    bool m_frameCounted = false;
    // Whether a control of the form changed since the window opened, the last Open or the last
    // Export that wrote a text holding the change: what closing the window would lose.
    bool m_formChanged = false;
    // The text that Generate wrote, or would write for the form of the file last opened; nothing
    // before the first.
    std::optional<std::string> m_generatedText;
    // The last opened file's bytes and the text the box showed of them: while the box still shows
    // that text, Export writes the file's own bytes (its line ends, its byte-order mark).
    QByteArray m_openedBytes;
    std::optional<QString> m_openedText;
    // The machine settings: the defaults for the form until the user edits them or opens an INI.
    MachineSettings m_settings;
    bool m_settingsOwn = false;
    bool m_settingsChanged = false; // since the last Export that wrote the INI
    std::optional<IniFile> m_openedIni;
    SettingsWindow* m_settingsWindow = nullptr;
    MachineOfForm factsOfForm();
    std::optional<QByteArray> iniToExport(const MachineOfForm& facts, const QString& machineName);
    // The INI read with the file last opened, if any: Generate's notes ask for nothing it has.
    QString m_iniRead;
    // Whether a file is opening: its text filling the box and its check running (see
    // openWithoutAsking), while the window serves its events.
    bool m_opening = false;
    bool m_closeAfterOpening = false; // a close asked for while a file opened
};

} // namespace halconf
