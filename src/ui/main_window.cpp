// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/main_window.h"

#include "config/choice_lists.h"
#include "config/header_pin_map.h"
#include "ui/about_note.h"
#include "ui/choice_box.h"
#include "ui/message_box_sink.h"
#include "ui/pictures.h"
#include "ui/qt_text.h"
#include "ui/ui_fonts.h"
#include "ui/window_layout.h"
#include "ui/wrapping_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMoveEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QStyle>
#include <QTextCursor>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <future>
#include <system_error>

namespace halconf {

namespace {

constexpr std::string_view kWindowCaption =
    "树莓派5 LinuxCNC HAL 配置工具 - Raspberry Pi 5 LinuxCNC HAL Configurator";

constexpr std::string_view kBasicGroupCaption = "基本信息 Basic information";
constexpr std::string_view kMachineNameLabel = "设备名称：";
constexpr std::string_view kMachineNameEnglishLabel = "Machine Name";
constexpr std::string_view kAxisCountLabel = "轴数配置：";
constexpr std::string_view kAxisCountEnglishLabel = "Axis configuration";
constexpr std::string_view kUnitLabel = "设备单位：";
constexpr std::string_view kPeriodJitterLabel = "周期抖动：";

// The runs of spaces put Pin, GPIO and Invert above the columns of the rows.
constexpr std::string_view kOutputGroupCaption = "输出名称Outputs   Pin       GPIO     Invert";
constexpr std::string_view kInputGroupCaption = "输入名称Inputs    Pin       GPIO     Invert";

// The spaces before and between the halves are part of the captions.
constexpr std::string_view kGenerateCaption = "        生成hal配置        Generate HAL configuration";
constexpr std::string_view kExportCaption =
    "            导出配置文件到桌面            Export the configuration file to the desktop";

constexpr std::string_view kYearLabel = "乙巳年乙";
constexpr int kYearLabelPixelSize = 14;
constexpr int kYearLabelRed = 128;
constexpr int kYearLabelGreen = 160;
constexpr int kYearLabelBlue = 128;

// hal_gpio is the LinuxCNC driver that the generated file loads; its page explains the pin lists.
constexpr std::string_view kDocsLinkCaption = "hal_gpio 文档 Docs";
constexpr std::string_view kDocsLinkTarget = "https://linuxcnc.org/docs/html/drivers/hal_gpio.html";

// Asked before the window closes on changes to the form or the output box that were not exported.
constexpr std::string_view kDiscardChangesQuestion =
    "表单或输出框中的修改尚未导出，关闭窗口将丢失这些修改。确定关闭吗？"
    "The changes to the form or the output box have not been exported and are lost when the window "
    "closes. Close anyway？";
constexpr std::string_view kDiscardHandEditsButton = "关闭并放弃修改 Close and discard";
constexpr std::string_view kKeepHandEditsButton = "不关闭 Do not close";

constexpr int kHalTextPixelSize = 16;
// The frame of a field that a finding of the configuration check concerns.
constexpr std::string_view kFindingMarkStyle = "border: 2px solid #d00000;";
constexpr int kSmallestCaptionPixelSize = 9;

// The names under which the fields of a row are known, in objectName and accessible name alike.
struct RowFieldNames {
    std::string_view key;
    std::string_view english;
};
constexpr RowFieldNames kFunctionField{"function", "function"};
constexpr RowFieldNames kHeaderPinField{"headerPin", "header pin"};
constexpr RowFieldNames kGpioField{"gpio", "GPIO"};
constexpr RowFieldNames kInvertField{"invert", "invert"};

void place(QWidget* widget, const QRect& where, std::string_view objectName,
           std::string_view accessibleName) {
    widget->setGeometry(where);
    widget->setObjectName(toQString(objectName));
    widget->setAccessibleName(toQString(accessibleName));
}

// The frame is fixed, so a caption that the platform's font makes wider than its place is drawn
// a little smaller instead of being cut off or broken over two lines.
QLabel* addLabel(QWidget* parent, const QRect& where, std::string_view caption) {
    auto* label = new QLabel(toQString(caption), parent);
    label->setGeometry(where);
    QFont font = label->font();
    const int advance = QFontMetrics(font).horizontalAdvance(label->text());
    if (advance <= where.width())
        return label;
    // Text width grows nearly in proportion to the size, so the first guess is almost always it.
    font.setPixelSize(
        std::max(kSmallestCaptionPixelSize, QFontInfo(font).pixelSize() * where.width() / advance));
    while (QFontMetrics(font).horizontalAdvance(label->text()) > where.width() &&
           font.pixelSize() > kSmallestCaptionPixelSize)
        font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
    return label;
}

QLabel* addPicture(QWidget* parent, const QRect& where, std::string_view objectName,
                   std::string_view accessibleName) {
    auto* box = new QLabel(parent);
    place(box, where, objectName, accessibleName);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

// The pictures are drawn on a thread of their own while the window builds its controls; where
// no thread can be started, they are drawn when they are asked for.
std::future<WindowPictures> startDrawingPictures(qreal ratio) {
    try {
        return std::async(std::launch::async, drawWindowPictures, ratio);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, drawWindowPictures, ratio);
    }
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

void setRowNames(QWidget* widget, std::string_view groupKey, std::string_view groupEnglish, int rowNumber,
                 const RowFieldNames& field) {
    widget->setObjectName(
        QStringLiteral("%1.%2.%3").arg(toQString(groupKey)).arg(rowNumber).arg(toQString(field.key)));
    widget->setAccessibleName(QStringLiteral("%1 row %2 %3")
                                  .arg(toQString(groupEnglish))
                                  .arg(rowNumber)
                                  .arg(toQString(field.english)));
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

// What tells the output group from the input group when their rows are built.
struct MainWindow::RowGroupDescription {
    RowGroup group;
    const layout::RowGroupPlaces& places;
    std::span<const std::string_view> functions;
    std::string_view caption;
    std::string_view groupName;
    std::string_view groupEnglish;
    std::string_view key;
    std::string_view english;
};

MainWindow::MainWindow(MessageSink* messages)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_ownMessages(messages ? nullptr : std::make_unique<MessageBoxSink>()),
      m_messages(messages ? *messages : *m_ownMessages), m_generator(m_messages), m_exporter(m_messages) {
    setWindowTitle(toQString(kWindowCaption));
    setFixedSize(layout::kClientSize);

    QPalette background = palette();
    background.setColor(QPalette::Window,
                        QColor(layout::kBackgroundGrey, layout::kBackgroundGrey, layout::kBackgroundGrey));
    setPalette(background);
    setAutoFillBackground(true);

    // Every control stands on the form at its fixed place; the form fills the window whenever the
    // screen holds it, and scrolls inside a smaller window otherwise.
    m_scrollArea = new FormScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("formScrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    // The area itself is no stop for Tab: the focus goes round the form's controls only.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setGeometry(rect());
    m_form = new QWidget;
    m_form->setObjectName(QStringLiteral("form"));
    m_form->setFixedSize(layout::kClientSize);
    m_form->setPalette(background);
    m_form->setAutoFillBackground(true);

    std::future<WindowPictures> pictures = startDrawingPictures(devicePixelRatioF());
    buildBasicGroup();
    const std::array<QLabel*, 3> pictureBoxes = buildPictures();
    buildRowGroup({RowGroup::Output, layout::kOutputRows, OutputFunction, kOutputGroupCaption, "outputGroup",
                   "Outputs", "outputs", "Output"},
                  m_outputRows);
    buildRowGroup({RowGroup::Input, layout::kInputRows, InputFunction, kInputGroupCaption, "inputGroup",
                   "Inputs", "inputs", "Input"},
                  m_inputRows);
    buildActions();
    const WindowPictures drawn = pictures.get();
    pictureBoxes[0]->setPixmap(QPixmap::fromImage(drawn.pinLegend));
    pictureBoxes[1]->setPixmap(QPixmap::fromImage(drawn.piLogo));
    pictureBoxes[2]->setPixmap(QPixmap::fromImage(drawn.linuxCncLogo));
    setWindowIcon(iconFromImages(drawn.icon));
    m_scrollArea->setWidget(m_form);
    scrollByTouch();
    watchForChanges();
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
}

MainWindow::~MainWindow() = default;

void MainWindow::buildBasicGroup() {
    const layout::BasicGroupPlaces& at = layout::kBasicGroup;
    auto* group = new QGroupBox(toQString(kBasicGroupCaption), m_form);
    place(group, layout::kTopLevel.basicGroup, "basicGroup", "Basic information");

    addLabel(group, at.machineNameLabel, kMachineNameLabel);
    addLabel(group, at.machineNameEnglishLabel, kMachineNameEnglishLabel);
    m_machineName = new QLineEdit(group);
    place(m_machineName, at.machineName, "machineName", "Machine name");

    addLabel(group, at.axisCountLabel, kAxisCountLabel);
    addLabel(group, at.axisCountEnglishLabel, kAxisCountEnglishLabel);
    m_axisCount = new ChoiceBox(AxisCountChoice, group);
    place(m_axisCount, at.axisCount, "axisCount", "Axis count");

    addLabel(group, at.unitLabel, kUnitLabel);
    m_unit = new ChoiceBox(UnitChoice, group);
    place(m_unit, at.unit, "unit", "Unit");

    addLabel(group, at.periodJitterLabel, kPeriodJitterLabel);
    m_periodJitter = new QLineEdit(group);
    place(m_periodJitter, at.periodJitter, "periodJitter", "Period jitter");
}

void MainWindow::buildRowGroup(const RowGroupDescription& description, std::span<RowControls> rows) {
    const layout::RowGroupPlaces& places = description.places;
    const layout::RowColumns& columns = places.columns;
    auto* group = new QGroupBox(toQString(description.caption), m_form);
    place(group, places.group, description.groupName, description.groupEnglish);

    for (std::size_t index = 0; index < rows.size(); ++index) {
        const int rowNumber = static_cast<int>(index) + 1;
        const int top = places.rowTops[index];
        RowControls& row = rows[index];

        row.function = new ChoiceBox(description.functions, group);
        row.function->setGeometry(layout::rowCell(columns.function, top));
        row.function->lineEdit()->setMaxLength(kRowFieldMaxLength);
        setRowNames(row.function, description.key, description.english, rowNumber, kFunctionField);

        row.headerPin = new ChoiceBox(HeaderPinChoice, group);
        row.headerPin->setGeometry(layout::rowCell(columns.headerPin, top));
        row.headerPin->lineEdit()->setMaxLength(kRowFieldMaxLength);
        setRowNames(row.headerPin, description.key, description.english, rowNumber, kHeaderPinField);
        connect(row.headerPin, &ChoiceBox::picked, this,
                [this, group = description.group, rowNumber] { applyHeaderPin(group, rowNumber); });

        row.gpio = new QLineEdit(group);
        row.gpio->setGeometry(layout::rowCell(columns.gpio, top));
        row.gpio->setMaxLength(kRowFieldMaxLength);
        setRowNames(row.gpio, description.key, description.english, rowNumber, kGpioField);

        row.invert = new QCheckBox(group);
        row.invert->setGeometry(layout::rowCell(
            columns.invert, top, index == 0 ? places.firstRowInvertWidth : columns.invert.width));
        setRowNames(row.invert, description.key, description.english, rowNumber, kInvertField);
    }
}

// The boxes of the three pictures (legend, Pi header, LinuxCNC), still empty, and the link and
// label beside them.
std::array<QLabel*, 3> MainWindow::buildPictures() {
    const std::array<QLabel*, 3> boxes{
        addPicture(m_form, layout::kTopLevel.pinLegend, "pinLegend", "Function legend"),
        addPicture(m_form, layout::kTopLevel.piLogo, "piLogo", "Raspberry Pi 5 header"),
        addPicture(m_form, layout::kTopLevel.linuxCncLogo, "linuxCncLogo", "LinuxCNC"),
    };

    auto* docsLink = new QLabel(m_form);
    place(docsLink, layout::kTopLevel.docsLink, "docsLink", "hal_gpio documentation");
    docsLink->setTextFormat(Qt::RichText);
    docsLink->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                          .arg(toQString(kDocsLinkTarget), toQString(kDocsLinkCaption).toHtmlEscaped()));
    docsLink->setToolTip(toQString(kDocsLinkTarget));
    docsLink->setWordWrap(true);
    docsLink->setAlignment(Qt::AlignCenter);
    // Opens the page with the platform's default handler, the user's web browser.
    docsLink->setOpenExternalLinks(true);
    docsLink->setTextInteractionFlags(Qt::TextBrowserInteraction);

    auto* yearLabel = new QLabel(toQString(kYearLabel), m_form);
    place(yearLabel, layout::kTopLevel.yearLabel, "yearLabel", "Year of the snake");
    yearLabel->setFont(chineseFont(kYearLabelPixelSize, true));
    QPalette green = yearLabel->palette();
    green.setColor(QPalette::WindowText, QColor(kYearLabelRed, kYearLabelGreen, kYearLabelBlue));
    yearLabel->setPalette(green);
    return boxes;
}

void MainWindow::buildActions() {
    auto* generateButton = new WrappingButton(toQString(kGenerateCaption), m_form);
    place(generateButton, layout::kTopLevel.generateButton, "generateButton", "Generate HAL configuration");
    connect(generateButton, &QPushButton::clicked, this, &MainWindow::generate);

    auto* exportButton = new WrappingButton(toQString(kExportCaption), m_form);
    place(exportButton, layout::kTopLevel.exportButton, "exportButton",
          "Export the configuration file to the desktop");
    connect(exportButton, &QPushButton::clicked, this, &MainWindow::exportToDesktop);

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
    m_halText->document()->setModified(false);
    setTabOrder(generateButton, m_halText);
    setTabOrder(m_halText, exportButton);
}

MachineConfig MainWindow::readConfig() const {
    MachineConfig config;
    config.machineName = toUtf8(m_machineName->text());
    config.axisCount = toUtf8(m_axisCount->currentText());
    config.unit = toUtf8(m_unit->currentText());
    config.periodJitter = toUtf8(m_periodJitter->text());
    auto readRows = [](std::span<const RowControls> controls, std::span<PinRow> rows) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].function = toUtf8(controls[i].function->currentText());
            rows[i].headerPin = toUtf8(controls[i].headerPin->currentText());
            rows[i].gpio = toUtf8(controls[i].gpio->text());
            rows[i].invert = controls[i].invert->isChecked();
        }
    };
    readRows(m_outputRows, config.outputs);
    readRows(m_inputRows, config.inputs);
    return config;
}

void MainWindow::generate() {
    const MachineConfig config = readConfig();
    HalBuffer buffer;
    if (!m_generator.generate(config, buffer))
        return;
    showGeneratedText(buffer.text());
    // The check never changes the text: the user sees it first, then what stands in its way.
    const std::vector<Finding> findings = checkConfig(config);
    markFindings(findings);
    if (!findings.empty())
        m_messages.showMessage(MessageIcon::Warning, kMessageCaption, findingsMessage(findings));
}

QWidget* MainWindow::fieldOf(const Finding& finding, const RowRef& row) {
    RowControls& controls = rowControls(row.group, row.row);
    switch (finding.field) {
    case FindingField::Gpio:
        return controls.gpio;
    case FindingField::HeaderPin:
        return controls.headerPin;
    case FindingField::Function:
    case FindingField::AxisCount:
        break;
    }
    return controls.function;
}

// A red frame on each field to mend, with its findings as the tooltip, so that the user finds
// the rows among the 34; the marks of the previous Generate go.
void MainWindow::markFindings(const std::vector<Finding>& findings) {
    std::vector<std::pair<QWidget*, QString>> marks;
    auto add = [&marks](QWidget* field, const std::string& text) {
        const auto known =
            std::find_if(marks.begin(), marks.end(), [field](const auto& m) { return m.first == field; });
        if (known != marks.end())
            known->second += QLatin1Char('\n') + toQString(text);
        else
            marks.emplace_back(field, toQString(text));
    };
    for (const Finding& finding : findings) {
        if (finding.field == FindingField::AxisCount)
            add(m_axisCount, finding.text);
        for (const RowRef& row : finding.rows)
            add(fieldOf(finding, row), finding.text);
    }
    // Applying a style sheet costs a restyle of the field: only a mark that comes or goes sets one.
    for (QWidget* field : m_markedFields) {
        if (std::none_of(marks.begin(), marks.end(), [field](const auto& m) { return m.first == field; })) {
            field->setStyleSheet(QString());
            field->setToolTip(QString());
        }
    }
    m_markedFields.clear();
    for (const auto& [field, tip] : marks) {
        if (field->styleSheet().isEmpty())
            field->setStyleSheet(toQString(kFindingMarkStyle));
        field->setToolTip(tip);
        m_markedFields.push_back(field);
    }
}

void MainWindow::showGeneratedText(const std::string& text) {
    // The box keeps its lines apart itself and hands them back with LF; a CR left in the text
    // would show up as a stray character. Export writes every line end as CR LF again, so an
    // unedited text exports as the generator's exact bytes.
    QString shown = toQString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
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
    const MachineConfig config = readConfig();
    // Once saved, the edits are no longer the window's to lose.
    if (m_exporter.exportToDesktop(toQString(config.machineName), textAsShown(m_halText))) {
        m_halText->document()->setModified(false);
        m_formChanged = false;
    }
}

MainWindow::RowControls& MainWindow::rowControls(RowGroup group, int rowNumber) {
    const auto index = static_cast<std::size_t>(rowNumber - 1);
    return group == RowGroup::Output ? m_outputRows.at(index) : m_inputRows.at(index);
}

void MainWindow::applyHeaderPin(RowGroup group, int rowNumber) {
    RowControls& row = rowControls(group, rowNumber);
    if (const auto gpioName = gpioNameForPinText(toUtf8(row.headerPin->currentText())))
        row.gpio->setText(toQString(*gpioName));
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
// as before, and a tap still reaches the control under the finger.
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

// Anything the user does to a field counts: typing, a pick, the invert box, a GPIO that a pick
// filled in.
void MainWindow::watchForChanges() {
    const auto changed = [this] { m_formChanged = true; };
    for (QLineEdit* field : {m_machineName, m_periodJitter})
        connect(field, &QLineEdit::textChanged, this, changed);
    for (ChoiceBox* list : {m_axisCount, m_unit})
        connect(list, &QComboBox::editTextChanged, this, changed);
    for (std::span<RowControls> rows :
         {std::span<RowControls>(m_outputRows), std::span<RowControls>(m_inputRows)}) {
        for (RowControls& row : rows) {
            connect(row.function, &QComboBox::editTextChanged, this, changed);
            connect(row.headerPin, &QComboBox::editTextChanged, this, changed);
            connect(row.gpio, &QLineEdit::textChanged, this, changed);
            connect(row.invert, &QCheckBox::toggled, this, changed);
        }
    }
}

bool MainWindow::hasUnexportedWork() const {
    return m_formChanged || m_halText->document()->isModified();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (hasUnexportedWork() && !confirmDiscardChanges()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool MainWindow::confirmDiscardChanges() {
    QMessageBox box(QMessageBox::Warning, toQString(kMessageCaption), toQString(kDiscardChangesQuestion),
                    QMessageBox::NoButton, this);
    box.setTextFormat(Qt::PlainText);
    QPushButton* discard = box.addButton(toQString(kDiscardHandEditsButton), QMessageBox::DestructiveRole);
    QPushButton* keep = box.addButton(toQString(kKeepHandEditsButton), QMessageBox::RejectRole);
    // Enter and Esc alike keep the window open; only a deliberate choice discards.
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == discard;
}

} // namespace halconf
