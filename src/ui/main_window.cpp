// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/main_window.h"

#include "catalog/finding_texts.h"
#include "catalog/generate_texts.h"
#include "catalog/settings_texts.h"
#include "catalog/window_texts.h"
#include "files/hal_file.h"
#include "files/machine_files.h"
#include "formcheck/config_check.h"
#include "settings/settings_from_ini.h"
#include "text/text_utils.h"
#include "ui/about_note.h"
#include "ui/message_box_sink.h"
#include "ui/qt_text.h"
#include "ui/settings_window.h"
#include "ui/ui_fonts.h"
#include "ui/window_layout.h"
#include "ui/wrapping_button.h"
#include "writeini/ini_writer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPlainTextEdit>
#include <QPointingDevice>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QShortcut>
#include <QStringList>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <array>
#include <chrono>
#include <future>
#include <iterator>
#include <utility>
#include <variant>

namespace halconf {

namespace {

// Each tap on a touch screen reaches the control under the finger as a press. Qt 6.8 reports a
// tap that follows another within the double-click time as a double click, wherever the first
// tap was (a tap on the name field, then one on a list), and the form's touch scrolling swallows
// double clicks, so the second tap did nothing: the list did not open. Nothing in the form uses a
// double tap, so on the window a double click made from a touch is delivered as the press of a
// new tap. Mouse double clicks are left as they are.
class TouchTapsArePresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        auto* doubleClick = static_cast<QMouseEvent*>(event);
        const QPointingDevice* device = doubleClick->pointingDevice();
        if (device == nullptr || device->type() != QInputDevice::DeviceType::TouchScreen)
            return false;
        QMouseEvent press(QEvent::MouseButtonPress, doubleClick->position(), doubleClick->scenePosition(),
                          doubleClick->globalPosition(), doubleClick->button(), doubleClick->buttons(),
                          doubleClick->modifiers(), device);
        press.setTimestamp(doubleClick->timestamp());
        QCoreApplication::sendEvent(watched, &press);
        return true;
    }
};

constexpr std::string_view kWindowCaption = textOf(WindowText::WindowCaption);

// The spaces before and between the halves are part of the captions.
constexpr std::string_view kGenerateCaption = textOf(WindowText::GenerateCaption);
constexpr std::string_view kExportCaption = textOf(WindowText::ExportCaption);

// Asked before the window closes on changes to the form or the output box that were not exported.
constexpr std::string_view kDiscardChangesQuestion = textOf(WindowText::DiscardChangesQuestion);
// Export before any Generate: the box holds the start-up note, which LinuxCNC cannot load.
constexpr std::string_view kNothingGeneratedMessage = textOf(WindowText::NothingGeneratedMessage);
// Export of a text that the form's later changes are not in.
constexpr std::string_view kStaleTextQuestion = textOf(WindowText::StaleTextQuestion);
constexpr std::string_view kYesButton = textOf(WindowText::YesButton);
constexpr std::string_view kNoButton = textOf(WindowText::NoButton);
constexpr std::string_view kDiscardHandEditsButton = textOf(WindowText::DiscardHandEditsButton);
constexpr std::string_view kKeepHandEditsButton = textOf(WindowText::KeepHandEditsButton);
// Asked before a file opens over changes to the form or the output box that were not exported.
constexpr std::string_view kOpenOverChangesQuestion = textOf(WindowText::OpenOverChangesQuestion);
constexpr std::string_view kOpenAndDiscardButton = textOf(WindowText::OpenAndDiscardButton);
constexpr std::string_view kDoNotOpenButton = textOf(WindowText::DoNotOpenButton);
// The file dialog of Ctrl+O. Export writes files without an extension, so every file is shown.
constexpr std::string_view kOpenDialogCaption = textOf(WindowText::OpenDialogCaption);
constexpr std::string_view kOpenDialogFilters = textOf(WindowText::OpenDialogFilters);
// Said when an INI names no HAL file of this program to open into the form.
constexpr std::string_view kIniNamesNoHalFileReason = textOf(WindowText::IniNamesNoHalFileReason);
// Heads the lines that Generate writes and the file lacks.
constexpr std::string_view kMissingLinesHeading = textOf(WindowText::MissingLinesHeading);
// halcmd reads at most 1,023 bytes a line: a longer one is no HAL line, and wrapping it costs the
// text box seconds, so such a file is shown unwrapped.
constexpr qsizetype kLongestWrappedLine = 1023;

// The lines the output box takes in one go while it fills with an opened text.
constexpr qsizetype kLinesShownAtOnce = 16384;

// Where the `lines` lines of `text` from `start` end, after their last line feed; the text's end
// when it has no more.
qsizetype endOfLines(const QString& text, qsizetype start, qsizetype lines) {
    for (qsizetype at = start; at < text.size(); ++at)
        if (text[at] == u'\n' && --lines == 0)
            return at + 1;
    return text.size();
}

// The INI's values as the form check asks for them.
IniValueOf valuesOf(const IniFile& ini) {
    return
        [&ini](std::string_view section, std::string_view key, int n) { return ini.value(section, key, n); };
}

constexpr int kHalTextPixelSize = 16;

// The keys of the two actions, from any field of the window. Ctrl+S is what saving is everywhere;
// F5 makes the text anew as it refreshes a page. Ctrl+E is left alone: in a text field it moves
// to the end of the line on Linux desktops.
constexpr std::array<QKeyCombination, 2> kGenerateKeys{Qt::ControlModifier | Qt::Key_G,
                                                       QKeyCombination(Qt::Key_F5)};
constexpr std::array<QKeyCombination, 1> kExportKeys{Qt::ControlModifier | Qt::Key_S};
// M for the machine's settings.
constexpr std::array<QKeyCombination, 1> kSettingsKeys{Qt::ControlModifier | Qt::Key_M};

// After the saved message when the settings stop the INI: the HAL file alone was written.
constexpr std::string_view kIniNotWrittenLead = textOf(WindowText::IniNotWrittenLead);
// After the saved message when the INI was written where none stood, with settings nobody set.
constexpr std::string_view kIniWithDefaultsNote = textOf(WindowText::IniWithDefaultsNote);
constexpr std::string_view kShortcutTip = textOf(WindowText::ShortcutTip);
constexpr std::string_view kShortcutsTip = textOf(WindowText::ShortcutsTip);

// Each of `keys` triggers `action`; the button's tooltip names them, as the platform writes keys.
template <std::size_t N>
void addShortcuts(QWidget* window, QPushButton* button, const std::array<QKeyCombination, N>& keys,
                  void (MainWindow::*action)(), MainWindow* target) {
    QStringList names;
    for (const QKeyCombination key : keys) {
        auto* shortcut = new QShortcut(QKeySequence(key), window);
        QObject::connect(shortcut, &QShortcut::activated, target, action);
        names << QKeySequence(key).toString(QKeySequence::NativeText);
    }
    button->setToolTip(toQString(N == 1 ? kShortcutTip : kShortcutsTip) + names.join(QStringLiteral(", ")));
}

// The box's characters as they are, with '\n' between its lines. QPlainTextEdit::toPlainText()
// would turn a no-break space into a plain space and a line separator U+2028 into a line break,
// so a line pasted in from elsewhere would not reach the file as the box shows it. The raw text
// has U+2029 only between the box's lines.
QString textAsShown(const QPlainTextEdit* box) {
    QString text = box->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

// The box keeps its lines apart itself and hands them back with LF; a CR left in the text would
// show up as a stray character.
QString withLfLineEnds(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// The first local file that a drag carries, if it carries one.
std::optional<QString> droppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return std::nullopt;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return std::nullopt;
}

// The form's scroll area. On a screen that holds the form it shows no scroll bar; on a small one
// the wheel scrolls down, or across when there is nothing to scroll down.
class FormScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent* event) override {
        if (verticalScrollBar()->maximum() == 0 && event->angleDelta().x() == 0) {
            QApplication::sendEvent(horizontalScrollBar(), event);
            return;
        }
        QScrollArea::wheelEvent(event);
    }
    // QScrollArea would bring the control that Tab reaches into view once more, after the
    // window's own focus handling did, and undo how that shows the output box.
    bool focusNextPrevChild(bool next) override { return QAbstractScrollArea::focusNextPrevChild(next); }
};

} // namespace

MainWindow::MainWindow(MessageSink* messages)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_ownMessages(messages ? nullptr : std::make_unique<MessageBoxSink>()),
      m_messages(messages ? *messages : *m_ownMessages), m_exporter({}, this) {
    setWindowTitle(toQString(kWindowCaption));
    setFixedSize(layout::kClientSize);

    fillWithBackgroundGrey(*this);

    // Every control stands on the form at its fixed place; the form fills the window whenever the
    // screen holds it, and scrolls inside a smaller window otherwise.
    m_scrollArea = new FormScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("formScrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    // The area itself is no stop for Tab: the focus goes round the form's controls only.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setGeometry(rect());
    // Owned by the scroll area at once: nothing of it is lost when a step below throws.
    m_form = new MachineForm(m_scrollArea);
    m_scrollArea->setWidget(m_form);
    buildActions();
    setWindowIcon(m_form->finishPictures());
    connect(m_form, &MachineForm::changed, this, [this] { m_formChanged = true; });
    scrollByTouch();
    // A field that takes the keyboard focus comes into view, whatever brought the focus there.
    // A text field comes into view where its caret is; the output box, the size of half the form,
    // comes into view as a whole, or from its top as far as the view reaches.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || !m_form->isAncestorOf(now))
            return;
        if (now != m_halText) {
            m_scrollArea->ensureWidgetVisible(now);
            return;
        }
        const QRect box(m_halText->mapTo(m_form, QPoint(0, 0)), m_halText->size());
        const QSize view = m_scrollArea->viewport()->size();
        auto bringIn = [](QScrollBar* bar, int start, int length, int room) {
            if (length > room || start < bar->value())
                bar->setValue(start);
            else if (start + length > bar->value() + room)
                bar->setValue(start + length - room);
        };
        bringIn(m_scrollArea->horizontalScrollBar(), box.left(), box.width(), view.width());
        bringIn(m_scrollArea->verticalScrollBar(), box.top(), box.height(), view.height());
    });

    auto* open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, this, &MainWindow::chooseFileToOpen);
    // A file dropped anywhere on the window opens, also over the fields that take dropped text.
    setAcceptDrops(true);
    for (QWidget* field : findChildren<QWidget*>())
        if (field->acceptDrops())
            field->installEventFilter(this);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildActions() {
    auto* generateButton = new WrappingButton(toQString(kGenerateCaption), m_form);
    place(generateButton, layout::kTopLevel.generateButton, "generateButton", "Generate HAL configuration");
    connect(generateButton, &QPushButton::clicked, this, &MainWindow::generate);

    auto* exportButton = new WrappingButton(toQString(kExportCaption), m_form);
    place(exportButton, layout::kTopLevel.exportButton, "exportButton",
          "Export the configuration file to the desktop");
    connect(exportButton, &QPushButton::clicked, this, &MainWindow::exportToDesktop);
    addShortcuts(this, generateButton, kGenerateKeys, &MainWindow::generate, this);
    addShortcuts(this, exportButton, kExportKeys, &MainWindow::exportToDesktop, this);

    auto* settingsButton = new WrappingButton(toQString(kSettingsButtonCaption), m_form);
    place(settingsButton, layout::kSettingsButton, "settingsButton", "Machine settings");
    connect(settingsButton, &QPushButton::clicked, this, &MainWindow::showSettings);
    addShortcuts(this, settingsButton, kSettingsKeys, &MainWindow::showSettings, this);

    m_halText = new QPlainTextEdit(m_form);
    place(m_halText, layout::kTopLevel.halText, "halText", "HAL configuration text");
    m_halText->setFont(chineseFont(kHalTextPixelSize));
    m_halText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_halText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_halText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_halText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // HAL lines need no tabs; Tab moves on to Export, as everywhere else in the form. The order
    // follows the work: Generate, read or edit the text, Export.
    m_halText->setTabChangesFocus(true);
    m_halText->setPlainText(toQString(AboutNote));
    m_halText->setPlaceholderText(toQString(OpenFileHint));
    m_halText->document()->setModified(false);
    setTabOrder(generateButton, m_halText);
    setTabOrder(m_halText, exportButton);
}

void MainWindow::generate() {
    const MachineConfig config = m_form->config();
    HalBuffer buffer;
    if (const std::optional<GenerateRefusal> refusal = HalGenerator::generate(config, buffer)) {
        m_messages.showMessage(MessageIcon::Error, kMessageCaption, say(*refusal));
        return;
    }
    showGeneratedText(buffer.text());
    m_generatedText = buffer.text();
    // The check never changes the text: the user sees it first, then what stands in its way. Beside
    // the INI read with the file last opened (as it is now), no note asks for what that INI has.
    std::vector<Finding> findings = checkConfig(config);
    if (!m_iniRead.isEmpty()) {
        const std::variant<MachineFiles, MachineFilesFailure> read = openMachineFiles(m_iniRead);
        if (const auto* machine = std::get_if<MachineFiles>(&read); machine && machine->ini)
            findings = findingsBesideIni(std::move(findings), config, valuesOf(machine->ini->ini));
    }
    m_form->markFindings(findings);
    if (!findings.empty())
        m_messages.showMessage(MessageIcon::Warning, kMessageCaption, findingsMessage(findings));
}

void MainWindow::showGeneratedText(const std::string& text) {
    // Export writes every line end as CR LF again, so an unedited text exports as the
    // generator's exact bytes.
    const QString shown = withLfLineEnds(toQString(text));
    m_halText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_halText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One edit that replaces the whole text, so that Ctrl+Z brings back what the box held before,
    // hand edits included.
    QTextCursor whole(m_halText->document());
    whole.beginEditBlock();
    whole.select(QTextCursor::Document);
    whole.insertText(shown);
    whole.endEditBlock();
    m_halText->document()->setModified(false);
    m_halText->moveCursor(QTextCursor::End);
    m_halText->ensureCursorVisible();
}

void MainWindow::exportToDesktop() {
    const QString text = textAsShown(m_halText);
    if (text == toQString(AboutNote)) {
        m_messages.showMessage(MessageIcon::Information, kMessageCaption, kNothingGeneratedMessage);
        return;
    }
    if (formDiffersFromGeneratedText() && !confirmExportOfStaleText())
        return;
    const MachineConfig config = m_form->config();
    // The box hands its lines back with LF and Export writes CR LF: an opened file that is still
    // shown as it was read is written as its own bytes, so that it does not change under the user.
    const bool asOpened = m_openedText && *m_openedText == text;
    // Once saved, the box's edits are no longer the window's to lose; changes to the form that
    // the saved text does not hold still are.
    const QString machineName = toQString(config.machineName);
    const MachineOfForm facts = factsOfForm();
    const bool iniStood = QFileInfo::exists(buildIniExportPath(desktopFolder(), machineName));
    const std::optional<QByteArray> ini = iniToExport(facts, machineName);
    const ExportOutcome outcome = m_exporter.exportToDesktop(
        machineName, text, asOpened ? &m_openedBytes : nullptr, ini ? &*ini : nullptr);
    std::string message = outcome.message;
    const bool iniStopped = outcome.written && !ini && !isBlankMachineName(machineName);
    if (iniStopped) {
        message += kIniNotWrittenLead;
        for (const SettingsIssue& issue : checkSettings(m_settings, facts))
            message += "\r\n" +
                       (issue.axis < facts.axisFacts.size()
                            ? std::string(1, facts.axisFacts[issue.axis].letter) + ": "
                            : std::string()) +
                       say(issue);
    } else if (outcome.iniWritten && !iniStood && !m_settingsOwn) {
        message += kIniWithDefaultsNote;
    }
    if (!message.empty())
        m_messages.showMessage(outcome.icon, kMessageCaption, message);
    if (outcome.written) {
        m_halText->document()->setModified(false);
        m_formChanged = formDiffersFromGeneratedText();
    }
    if (outcome.iniWritten)
        m_settingsChanged = false;
    // The settings are offered where they stopped the INI, and where an INI was written for the
    // first time from settings nobody looked at.
    if (iniStopped || (outcome.iniWritten && !iniStood && !m_settingsOwn))
        showSettings();
}

// The form's facts for the settings; settings nobody set follow the form (its unit, its shared
// home switch).
MachineOfForm MainWindow::factsOfForm() {
    MachineOfForm facts = machineOfForm(m_form->config());
    if (!m_settingsOwn)
        m_settings = defaultSettings(facts);
    return facts;
}

// The INI Export writes beside the HAL file, or nothing while a setting stops it. The INI it
// replaces on the desktop, or else the one last opened, gives the lines kept.
std::optional<QByteArray> MainWindow::iniToExport(const MachineOfForm& facts, const QString& machineName) {
    std::optional<IniFile> previous;
    QFile old(buildIniExportPath(desktopFolder(), machineName));
    if (old.exists() && old.size() <= static_cast<qint64>(kLargestIniFile) && old.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = old.readAll();
        auto read = readIniFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        if (auto* file = std::get_if<IniFile>(&read))
            previous = std::move(*file);
    } else if (m_openedIni) {
        previous = m_openedIni;
    }
    const std::optional<std::string> text = writeIni(m_settings, facts, previous ? &*previous : nullptr);
    if (!text)
        return std::nullopt;
    return QByteArray(text->data(), static_cast<qsizetype>(text->size()));
}

void MainWindow::showSettings() {
    if (m_settingsWindow == nullptr) {
        m_settingsWindow = new SettingsWindow(
            m_settings,
            [this] {
                m_settingsOwn = true;
                m_settingsChanged = true;
            },
            this);
        connect(m_form, &MachineForm::changed, m_settingsWindow, [this] {
            if (m_settingsWindow->isVisible())
                m_settingsWindow->refresh(factsOfForm());
        });
    }
    m_settingsWindow->showFor(factsOfForm());
}

void MainWindow::takeSettingsFromIni(const IniFile* ini) {
    const MachineOfForm facts = machineOfForm(m_form->config());
    m_settingsOwn = ini != nullptr;
    m_settingsChanged = false;
    if (ini != nullptr) {
        m_settings = settingsFromIni(*ini, facts);
        m_openedIni = *ini;
    } else {
        m_settings = defaultSettings(facts);
        m_openedIni.reset();
    }
    if (m_settingsWindow != nullptr && m_settingsWindow->isVisible())
        m_settingsWindow->refresh(facts);
}

// Whether Generate would now write another text than the one it last wrote: a field that the
// text does not hold (the machine name, the unit, the period jitter) or a change undone again
// does not count.
bool MainWindow::formDiffersFromGeneratedText() const {
    return m_generatedText && textOfForm() != m_generatedText;
}

// What Generate would write for the form as it stands, without a word: nothing for a blank axis
// count, which Generate refuses.
std::optional<std::string> MainWindow::textOfForm() const {
    return HalGenerator::textOf(m_form->config());
}

void MainWindow::chooseFileToOpen() {
    if (hasUnexportedWork() && !confirmOpenOverChanges())
        return;
    QFileDialog dialog(this, toQString(kOpenDialogCaption), desktopFolder(), toQString(kOpenDialogFilters));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    openWithoutAsking(dialog.selectedFiles().constFirst());
}

bool MainWindow::openFile(const QString& path) {
    // Not while another file opens (a drop that comes meanwhile).
    if (m_opening)
        return false;
    if (hasUnexportedWork() && !confirmOpenOverChanges())
        return false;
    return openWithoutAsking(path);
}

bool MainWindow::openWithoutAsking(const QString& path) {
    // The machine's files as LinuxCNC's launcher runs them, each read once: an INI opens the first
    // HAL file of this program that it runs, a HAL file is checked with the INI that runs it.
    std::variant<MachineFiles, MachineFilesFailure> opened = openMachineFiles(path);
    if (const auto* failure = std::get_if<MachineFilesFailure>(&opened)) {
        m_messages.showMessage(MessageIcon::Error, kMessageCaption,
                               openRefusedMessage(failure->path, failure->reason));
        return false;
    }
    const MachineFiles& machine = std::get<MachineFiles>(opened);
    QString halPath = path;
    if (isIniPath(path)) {
        const std::optional<QString> named = machine.halFileOfThisProgram();
        if (!named) {
            m_messages.showMessage(MessageIcon::Error, kMessageCaption,
                                   openRefusedMessage(path, kIniNamesNoHalFileReason));
            return false;
        }
        halPath = *named;
    }
    const QByteArray* bytes = machine.bytesOf(halPath);
    std::variant<LoadedHalFile, HalFileFailure> loaded =
        bytes ? loadHalFile(halPath, *bytes) : loadHalFile(halPath);
    if (const auto* failure = std::get_if<HalFileFailure>(&loaded)) {
        m_messages.showMessage(MessageIcon::Error, kMessageCaption,
                               openRefusedMessage(halPath, failure->reason));
        return false;
    }
    const std::optional<LoadedIni>& ini = machine.ini;
    LoadedHalFile& file = std::get<LoadedHalFile>(loaded);
    m_form->setConfig(file.read.config);
    takeSettingsFromIni(ini ? &ini->ini : nullptr);
    m_openedBytes = std::move(file.bytes);
    // What LinuxCNC does with the file's own lines (and the INI's). A file of many lines takes the
    // check a good part of a second: it runs on a thread of its own while the box fills with the
    // text, and the window paints and serves its timers meanwhile (not the user's input, which
    // waits; a close asked for then comes once the file is there). Nothing the check reads changes
    // until it is done. A file of fewer lines is checked at once, with no event served in between.
    std::vector<CheckedFile> checked;
    if (file.text.count(u'\n') <= kLinesShownAtOnce) {
        checked = checkMachineFiles(machine, m_form->config().unit);
        showOpenedText(file.text);
    } else {
        std::future<std::vector<CheckedFile>> fileCheck =
            std::async(std::launch::async,
                       [&machine, unit = m_form->config().unit] { return checkMachineFiles(machine, unit); });
        {
            const QScopedValueRollback<bool> opening(m_opening, true);
            showOpenedText(file.text);
            while (fileCheck.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        checked = fileCheck.get();
        if (std::exchange(m_closeAfterOpening, false))
            QTimer::singleShot(0, this, &QWidget::close);
    }
    m_openedText = textAsShown(m_halText);
    // What Generate writes for the form as it now stands: Export asks once the form has changed
    // from it, as after Generate. The form holds what was read, cut to its fields' limits.
    m_generatedText = textOfForm();
    m_formChanged = false;

    // First what LinuxCNC does with the file's own lines (and the INI's), then what the form check
    // adds of the wiring and the INI (what it says LinuxCNC refuses or ignores, the file check says
    // of the lines as they stand), then the lines the form does not explain or lacks.
    std::vector<Finding> findings = checkConfig(m_form->config());
    if (ini)
        findings = findingsBesideCheckedIni(std::move(findings), m_form->config(), valuesOf(ini->ini));
    // Generate asks the same INI again for what its notes request.
    m_iniRead = ini ? ini->path : QString();
    m_form->markFindings(findings);
    std::string message;
    if (ini)
        appendMessageSection(message, kIniReadHeading, QDir::toNativeSeparators(ini->path).toStdString());
    appendCheckedFilesSections(message, checked);
    std::vector<Finding> notes;
    std::copy_if(findings.begin(), findings.end(), std::back_inserter(notes), [](const Finding& finding) {
        return finding.severity == FindingSeverity::CheckWiring ||
               finding.severity == FindingSeverity::ForTheIni;
    });
    const std::string formNotes = findingsMessage(notes);
    if (!formNotes.empty())
        message += (message.empty() ? "" : "\r\n\r\n") + formNotes;
    appendForeignLinesSection(message, file.read.foreignLines);
    appendLinesTooLongForRowSection(message, file.read.linesTooLongForRow);
    if (!file.read.missingLines.empty()) {
        ListedLines missing;
        for (const MissingLine& line : file.read.missingLines)
            missing.add(line.beforeLine, line.text);
        appendListedLinesSection(message, kMissingLinesHeading, missing);
    }
    if (!message.empty())
        m_messages.showMessage(MessageIcon::Warning, kMessageCaption, message);
    return true;
}

void MainWindow::showOpenedText(const QString& text) {
    // A line far past what halcmd reads would take the box seconds to wrap: such a text is shown
    // as it stands, with a scroll bar across.
    const QString shown = withLfLineEnds(text);
    qsizetype longest = 0;
    for (qsizetype start = 0; start <= shown.size();) {
        qsizetype end = shown.indexOf(u'\n', start);
        if (end < 0)
            end = shown.size();
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    const bool wrap = longest <= kLongestWrappedLine;
    m_halText->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    m_halText->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // A new text with a history of its own: Ctrl+Z does not bring back what the box held before.
    // The box takes about two microseconds a line, so that a file of many short lines (1 MiB of
    // one-byte lines is half a million) would hold the window still for a second: such a text
    // goes in kLinesShownAtOnce lines at a time, and between the parts the window paints and
    // serves its timers. The user's input waits until the whole text is there (see openWithoutAsking).
    const qsizetype firstPart = endOfLines(shown, 0, kLinesShownAtOnce);
    m_halText->setPlainText(firstPart == shown.size() ? shown : shown.first(firstPart));
    if (firstPart < shown.size()) {
        QTextDocument* document = m_halText->document();
        document->setUndoRedoEnabled(false);
        QTextCursor end(document);
        end.movePosition(QTextCursor::End);
        for (qsizetype start = firstPart; start < shown.size();) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            const qsizetype stop = endOfLines(shown, start, kLinesShownAtOnce);
            end.insertText(shown.sliced(start, stop - start));
            start = stop;
        }
        document->setUndoRedoEnabled(true);
    }
    m_halText->document()->setModified(false);
    m_halText->moveCursor(QTextCursor::Start);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (droppedFile(event->mimeData()))
        event->acceptProposedAction();
    else
        QWidget::dragEnterEvent(event);
}

void MainWindow::dropEvent(QDropEvent* event) {
    const std::optional<QString> file = droppedFile(event->mimeData());
    if (!file) {
        QWidget::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    openFile(*file);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!droppedFile(drag->mimeData()))
            break;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!droppedFile(drop->mimeData()))
            break;
        dropEvent(drop);
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Only a key that the focused control leaves unused arrives here: an open list closes on
    // Esc itself, and only the next Esc closes the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const QString tapsName = QStringLiteral("touchTapsArePresses");
    if (QWindow* native = windowHandle();
        native != nullptr && native->findChild<QObject*>(tapsName, Qt::FindDirectChildrenOnly) == nullptr) {
        auto* taps = new TouchTapsArePresses(native);
        taps->setObjectName(tapsName);
        native->installEventFilter(taps);
    }
    if (m_placedOnScreen)
        return;
    m_placedOnScreen = true;
    placeOnScreen();
}

// Where the window manager adds its frame only after the window is shown (X11), the first
// placing could not count it: a window cut down to a small screen would reach past its bottom.
// It is placed again once, when the frame is known.
void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    placeAgainOnceTheFrameIsKnown();
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        placeAgainOnceTheFrameIsKnown();
}

void MainWindow::placeAgainOnceTheFrameIsKnown() {
    if (!m_placedOnScreen || m_frameCounted || isMaximized())
        return;
    const QWindow* native = windowHandle();
    if (!native || native->frameMargins() == m_placedWithFrame)
        return;
    m_frameCounted = true;
    placeOnScreen();
}

void MainWindow::placeOnScreen() {
    const QScreen* shownOn = screen();
    if (!shownOn || isMaximized())
        return;
    // The native window exists by now, and with it the frame on most platforms.
    QMargins frame;
    if (const QWindow* native = windowHandle())
        frame = native->frameMargins();
    m_placedWithFrame = frame;
    const QRect available = shownOn->availableGeometry();
    fitToScreen(available, frame);
    if (size() == layout::kClientSize) {
        move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size().grownBy(frame), available)
                 .topLeft());
        return;
    }
    // A window cut down to the screen (the form at 200 % on a 1920 x 1080 screen, or on a
    // 1280 x 720 monitor) starts at the top-left, its title bar in reach, and is maximized: only
    // the window manager or compositor knows the room beside its panels. Under Wayland a client
    // learns no work area, and the available area is the whole output, so a window cut to it
    // would reach under the panel. The cut size stays the size the window has when restored.
    move(available.topLeft());
    showMaximizedOnSmallScreen();
}

// The window keeps the form's size where the screen's available area holds it; otherwise it
// takes the room there is, with scroll bars where the form does not fit.
void MainWindow::fitToScreen(const QRect& available, const QMargins& frame) {
    const QSize room = available.size().shrunkBy(frame);
    const QSize form = layout::kClientSize;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scrollArea);
    bool across = form.width() > room.width();
    const bool down = form.height() + (across ? bar : 0) > room.height();
    across = form.width() + (down ? bar : 0) > room.width();
    const QSize fitted(std::min(form.width() + (down ? bar : 0), room.width()),
                       std::min(form.height() + (across ? bar : 0), room.height()));
    if (fitted == size())
        return;
    if (fitted == form) {
        setFixedSize(form);
        return;
    }
    // A fixed size would keep the window manager from giving the window its work area. The form
    // scrolls in whatever room the window gets, so any size will do.
    setMinimumSize(m_scrollArea->minimumSizeHint());
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(fitted);
}

void MainWindow::showMaximizedOnSmallScreen() {
    // X11 window managers offer maximizing only to a window that asks for the button.
    overrideWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    if (QWindow* native = windowHandle())
        native->setFlags(windowFlags());
    setWindowState(windowState() | Qt::WindowMaximized);
}

// On a touch panel (the Pi's 7-inch 800 x 480 display) a finger drag scrolls the form, with the
// flick carrying on for a moment as on a phone; the mouse and the wheel scroll only by the bars,
// and a tap still reaches the control under the finger.
void MainWindow::scrollByTouch() {
    QScroller::grabGesture(m_scrollArea->viewport(), QScroller::TouchGesture);
    QScrollerProperties properties = QScroller::scroller(m_scrollArea->viewport())->scrollerProperties();
    // The form has fixed edges: a flick stops at them instead of pulling the form past them.
    const QVariant off = QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff);
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, off);
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, off);
    QScroller::scroller(m_scrollArea->viewport())->setScrollerProperties(properties);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_scrollArea->setGeometry(rect());
}

bool MainWindow::hasUnexportedWork() const {
    return m_formChanged || m_halText->document()->isModified() || m_settingsChanged;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Not while a file opens: the window closes once the file is there.
    if (m_opening) {
        m_closeAfterOpening = true;
        event->ignore();
        return;
    }
    if (hasUnexportedWork() && !confirmDiscardChanges()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// A question whose safe answer keeps everything as it is: Enter and Esc alike take it, and only a
// deliberate click on `go` goes on. Yes/No questions keep the standard roles, the others mark the
// answer that discards work as destructive.
bool MainWindow::ask(QMessageBox::Icon icon, std::string_view question, std::string_view go,
                     std::string_view keep) {
    QMessageBox box(icon, toQString(kMessageCaption), toQString(question), QMessageBox::NoButton, this);
    box.setTextFormat(Qt::PlainText);
    const bool yesNo = go == kYesButton;
    QPushButton* goButton =
        box.addButton(toQString(go), yesNo ? QMessageBox::YesRole : QMessageBox::DestructiveRole);
    QPushButton* keepButton =
        box.addButton(toQString(keep), yesNo ? QMessageBox::NoRole : QMessageBox::RejectRole);
    box.setDefaultButton(keepButton);
    box.setEscapeButton(keepButton);
    box.exec();
    return box.clickedButton() == goButton;
}

bool MainWindow::confirmExportOfStaleText() {
    return ask(QMessageBox::Question, kStaleTextQuestion, kYesButton, kNoButton);
}

bool MainWindow::confirmReplace(std::string_view question) {
    return ask(QMessageBox::Question, question, kYesButton, kNoButton);
}

bool MainWindow::confirmOpenOverChanges() {
    return ask(QMessageBox::Warning, kOpenOverChangesQuestion, kOpenAndDiscardButton, kDoNotOpenButton);
}

bool MainWindow::confirmDiscardChanges() {
    return ask(QMessageBox::Warning, kDiscardChangesQuestion, kDiscardHandEditsButton, kKeepHandEditsButton);
}

} // namespace halconf
