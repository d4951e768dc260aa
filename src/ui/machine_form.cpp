// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/machine_form.h"

#include "catalog/finding_texts.h"
#include "catalog/window_texts.h"
#include "machine/choice_lists.h"
#include "machine/header_pin_map.h"
#include "ui/choice_box.h"
#include "ui/qt_text.h"
#include "ui/ui_fonts.h"
#include "ui/window_layout.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScrollArea>

#include <algorithm>
#include <system_error>
#include <utility>

namespace halconf {

namespace {

constexpr std::string_view kBasicGroupCaption = textOf(WindowText::BasicGroupCaption);
constexpr std::string_view kMachineNameLabel = textOf(WindowText::MachineNameLabel);
constexpr std::string_view kMachineNameEnglishLabel = textOf(WindowText::MachineNameEnglishLabel);
constexpr std::string_view kAxisCountLabel = textOf(WindowText::AxisCountLabel);
constexpr std::string_view kAxisCountEnglishLabel = textOf(WindowText::AxisCountEnglishLabel);
constexpr std::string_view kUnitLabel = textOf(WindowText::UnitLabel);
constexpr std::string_view kPeriodJitterLabel = textOf(WindowText::PeriodJitterLabel);

// The runs of spaces put Pin, GPIO and Invert above the columns of the rows.
constexpr std::string_view kOutputGroupCaption = textOf(WindowText::OutputGroupCaption);
constexpr std::string_view kInputGroupCaption = textOf(WindowText::InputGroupCaption);

constexpr std::string_view kYearLabel = textOf(WindowText::YearLabel);
constexpr int kYearLabelPixelSize = 14;
constexpr int kYearLabelRed = 128;
constexpr int kYearLabelGreen = 160;
constexpr int kYearLabelBlue = 128;

// hal_gpio is the LinuxCNC driver that the generated file loads; its page explains the pin lists.
constexpr std::string_view kDocsLinkCaption = textOf(WindowText::DocsLinkCaption);
constexpr std::string_view kDocsLinkTarget = "https://linuxcnc.org/docs/html/drivers/hal_gpio.html";

// The frame of a field that a finding of the configuration check concerns.
constexpr std::string_view kFindingMarkStyle = "border: 2px solid #d00000;";
constexpr int kSmallestCaptionPixelSize = 9;

// What a row's control is, and so how it is built, read, written and watched.
enum class ControlKind { FunctionList, HeaderPinList, Text, CheckBox };

// One field of a pin row: its control, its column, the names under which it is known (in
// objectName and accessible name alike), the text of the row it holds (none for the invert box,
// which holds PinRow::invert), and the finding field that marks it.
struct RowFieldBinding {
    RowField field;
    ControlKind kind;
    layout::RowColumn layout::RowColumns::* column;
    std::string_view key;
    std::string_view english;
    std::string PinRow::* text;
};

constexpr std::array<RowFieldBinding, kRowFieldCount> kRowFields{{
    {RowField::Function, ControlKind::FunctionList, &layout::RowColumns::function, "function", "function",
     &PinRow::function},
    {RowField::HeaderPin, ControlKind::HeaderPinList, &layout::RowColumns::headerPin, "headerPin",
     "header pin", &PinRow::headerPin},
    {RowField::Gpio, ControlKind::Text, &layout::RowColumns::gpio, "gpio", "GPIO", &PinRow::gpio},
    {RowField::Invert, ControlKind::CheckBox, &layout::RowColumns::invert, "invert", "invert", nullptr},
}};

constexpr bool bindsEveryRowFieldInOrder() {
    for (std::size_t i = 0; i < kRowFields.size(); ++i)
        if (static_cast<std::size_t>(kRowFields[i].field) != i)
            return false;
    return true;
}
static_assert(bindsEveryRowFieldInOrder(), "one binding per row field, in the order of RowField");

// The row field that a finding's mark frames; a finding about the axis count names a row's
// function when it names rows at all.
RowField markedRowField(FindingField field) {
    switch (field) {
    case FindingField::Gpio:
        return RowField::Gpio;
    case FindingField::HeaderPin:
        return RowField::HeaderPin;
    case FindingField::Function:
    case FindingField::AxisCount:
    case FindingField::PeriodJitter:
        break;
    }
    return RowField::Function;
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

// The documentation link: a label with one link, which is one Tab stop. A QLabel with links is
// a stop of its own before it is one for each link, and shows no focus at the first; this label
// hands the focus to its link as it gets it, and Tab and Shift+Tab leave it from there.
class LinkLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void focusInEvent(QFocusEvent* event) override {
        QLabel::focusInEvent(event);
        const bool byTab = event->reason() == Qt::TabFocusReason;
        if (byTab || event->reason() == Qt::BacktabFocusReason)
            QLabel::focusNextPrevChild(byTab);
    }
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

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

void setRowNames(QWidget* widget, std::string_view groupKey, std::string_view groupEnglish, int rowNumber,
                 const RowFieldBinding& field) {
    widget->setObjectName(
        QStringLiteral("%1.%2.%3").arg(toQString(groupKey)).arg(rowNumber).arg(toQString(field.key)));
    widget->setAccessibleName(QStringLiteral("%1 row %2 %3")
                                  .arg(toQString(groupEnglish))
                                  .arg(rowNumber)
                                  .arg(toQString(field.english)));
}

// An editable list shows a text as its value whether or not it is an entry; an entry's text
// also becomes the list's current entry, so that the arrow keys step on from it.
void showListText(ChoiceBox* list, const QString& text) {
    list->setCurrentIndex(list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    list->setEditText(text);
}

} // namespace

// What tells the output group from the input group when their rows are built.
struct MachineForm::RowGroupDescription {
    RowGroup group;
    const layout::RowGroupPlaces& places;
    std::span<const std::string_view> functions;
    std::span<const FunctionLabel> labels;
    std::string_view caption;
    std::string_view groupName;
    std::string_view groupEnglish;
    std::string_view key;
    std::string_view english;
};

void place(QWidget* widget, const QRect& where, std::string_view objectName,
           std::string_view accessibleName) {
    widget->setGeometry(where);
    widget->setObjectName(toQString(objectName));
    widget->setAccessibleName(toQString(accessibleName));
}

void fillWithBackgroundGrey(QWidget& widget) {
    QPalette background = widget.palette();
    background.setColor(QPalette::Window,
                        QColor(layout::kBackgroundGrey, layout::kBackgroundGrey, layout::kBackgroundGrey));
    widget.setPalette(background);
    widget.setAutoFillBackground(true);
}

MachineForm::MachineForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("form"));
    setFixedSize(layout::kClientSize);
    fillWithBackgroundGrey(*this);

    m_pictures = startDrawingPictures(devicePixelRatioF());
    buildBasicGroup();
    buildPictures();
    buildRowGroup({RowGroup::Output, layout::kOutputRows, OutputFunction, kOutputFunctionLabels,
                   kOutputGroupCaption, "outputGroup", "Outputs", "outputs", "Output"},
                  m_outputRows);
    buildRowGroup({RowGroup::Input, layout::kInputRows, InputFunction, kInputFunctionLabels,
                   kInputGroupCaption, "inputGroup", "Inputs", "inputs", "Input"},
                  m_inputRows);
    watchForChanges();
}

MachineForm::~MachineForm() = default;

QIcon MachineForm::finishPictures() {
    const WindowPictures drawn = m_pictures.get();
    m_pictureBoxes[0]->setPixmap(QPixmap::fromImage(drawn.pinLegend));
    m_pictureBoxes[1]->setPixmap(QPixmap::fromImage(drawn.piLogo));
    m_pictureBoxes[2]->setPixmap(QPixmap::fromImage(drawn.linuxCncLogo));
    return iconFromImages(drawn.icon);
}

void MachineForm::buildBasicGroup() {
    const layout::BasicGroupPlaces& at = layout::kBasicGroup;
    auto* group = new QGroupBox(toQString(kBasicGroupCaption), this);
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

void MachineForm::buildRowGroup(const RowGroupDescription& description, std::span<RowControls> rows) {
    const layout::RowGroupPlaces& places = description.places;
    auto* group = new QGroupBox(toQString(description.caption), this);
    place(group, places.group, description.groupName, description.groupEnglish);

    for (std::size_t index = 0; index < rows.size(); ++index) {
        const int rowNumber = static_cast<int>(index) + 1;
        const int top = places.rowTops[index];
        for (const RowFieldBinding& field : kRowFields) {
            const layout::RowColumn& column = places.columns.*field.column;
            QWidget* control = nullptr;
            switch (field.kind) {
            case ControlKind::FunctionList:
            case ControlKind::HeaderPinList: {
                const bool pins = field.kind == ControlKind::HeaderPinList;
                auto* list = new ChoiceBox(
                    pins ? std::span<const std::string_view>(HeaderPinChoice) : description.functions, group);
                list->lineEdit()->setMaxLength(kRowFieldMaxLength);
                if (pins) {
                    const RowGroup rowGroup = description.group;
                    connect(list, &ChoiceBox::picked, this, [this, rowGroup, rowNumber] {
                        headerPinChanged(rowGroup, rowNumber, PinEntry::Picked);
                    });
                    connect(list, &ChoiceBox::typedTextFinished, this, [this, rowGroup, rowNumber] {
                        headerPinChanged(rowGroup, rowNumber, PinEntry::Typed);
                    });
                } else {
                    list->showEnglishNames(description.labels);
                }
                control = list;
                break;
            }
            case ControlKind::Text: {
                auto* edit = new QLineEdit(group);
                edit->setMaxLength(kRowFieldMaxLength);
                // Only the user's own keys: the form's filling in and setConfig() are no typing.
                connect(edit, &QLineEdit::textEdited, this, [this, rowGroup = description.group, rowNumber] {
                    rowMemory(rowGroup, rowNumber).gpioTyped = true;
                });
                control = edit;
                break;
            }
            case ControlKind::CheckBox:
                control = new QCheckBox(group);
                break;
            }
            // The first output row's check box is wider than the others.
            const bool firstInvert = field.field == RowField::Invert && index == 0;
            control->setGeometry(
                layout::rowCell(column, top, firstInvert ? places.firstRowInvertWidth : column.width));
            setRowNames(control, description.key, description.english, rowNumber, field);
            rows[index][static_cast<std::size_t>(field.field)] = control;
        }
    }
}

// The boxes of the three pictures (legend, Pi header, LinuxCNC), still empty, and the link and
// label beside them.
void MachineForm::buildPictures() {
    // The legend scrolls inside its box when its table is taller than the box; the wheel over it
    // scrolls it, and it is no Tab stop.
    auto* legendBox = new QScrollArea(this);
    place(legendBox, layout::kTopLevel.pinLegend, "pinLegendBox", "Function legend");
    legendBox->setFrameShape(QFrame::NoFrame);
    legendBox->setFocusPolicy(Qt::NoFocus);
    legendBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    legendBox->setWidgetResizable(true);
    fillWithBackgroundGrey(*legendBox->viewport());
    auto* legend = addPicture(legendBox, QRect(QPoint(0, 0), layout::kTopLevel.pinLegend.size()), "pinLegend",
                              "Function legend");
    legendBox->setWidget(legend);
    m_pictureBoxes = {
        legend,
        addPicture(this, layout::kTopLevel.piLogo, "piLogo", "Raspberry Pi 5 header"),
        addPicture(this, layout::kTopLevel.linuxCncLogo, "linuxCncLogo", "LinuxCNC"),
    };

    auto* docsLink = new LinkLabel(this);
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

    auto* yearLabel = new QLabel(toQString(kYearLabel), this);
    place(yearLabel, layout::kTopLevel.yearLabel, "yearLabel", "Year of the snake");
    yearLabel->setFont(chineseFont(kYearLabelPixelSize, true));
    QPalette green = yearLabel->palette();
    green.setColor(QPalette::WindowText, QColor(kYearLabelRed, kYearLabelGreen, kYearLabelBlue));
    yearLabel->setPalette(green);
}

MachineConfig MachineForm::config() const {
    MachineConfig config;
    config.machineName = toUtf8(m_machineName->text());
    config.axisCount = toUtf8(m_axisCount->currentText());
    config.unit = toUtf8(m_unit->currentText());
    config.periodJitter = toUtf8(m_periodJitter->text());
    auto readRows = [](std::span<const RowControls> controls, std::span<PinRow> rows) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            for (const RowFieldBinding& field : kRowFields) {
                QWidget* control = controls[i][static_cast<std::size_t>(field.field)];
                switch (field.kind) {
                case ControlKind::FunctionList:
                case ControlKind::HeaderPinList:
                    rows[i].*field.text = toUtf8(static_cast<ChoiceBox*>(control)->currentText());
                    break;
                case ControlKind::Text:
                    rows[i].*field.text = toUtf8(static_cast<QLineEdit*>(control)->text());
                    break;
                case ControlKind::CheckBox:
                    rows[i].invert = static_cast<QCheckBox*>(control)->isChecked();
                    break;
                }
            }
        }
    };
    readRows(m_outputRows, config.outputs);
    readRows(m_inputRows, config.inputs);
    return config;
}

void MachineForm::setConfig(const MachineConfig& config) {
    {
        const QScopedValueRollback<bool> quiet(m_settingConfig, true);
        m_machineName->setText(toQString(config.machineName));
        showListText(m_axisCount, toQString(config.axisCount));
        showListText(m_unit, toQString(config.unit));
        m_periodJitter->setText(toQString(config.periodJitter));
        auto writeRows = [](std::span<const RowControls> controls, std::span<const PinRow> rows) {
            for (std::size_t i = 0; i < rows.size(); ++i) {
                for (const RowFieldBinding& field : kRowFields) {
                    QWidget* control = controls[i][static_cast<std::size_t>(field.field)];
                    switch (field.kind) {
                    case ControlKind::FunctionList:
                    case ControlKind::HeaderPinList:
                        showListText(static_cast<ChoiceBox*>(control), toQString(rows[i].*field.text));
                        break;
                    case ControlKind::Text:
                        static_cast<QLineEdit*>(control)->setText(toQString(rows[i].*field.text));
                        break;
                    case ControlKind::CheckBox:
                        static_cast<QCheckBox*>(control)->setChecked(rows[i].invert);
                        break;
                    }
                }
            }
        };
        writeRows(m_outputRows, config.outputs);
        writeRows(m_inputRows, config.inputs);
        auto remember = [](std::span<RowMemory> memory, std::span<const PinRow> rows) {
            for (std::size_t i = 0; i < rows.size(); ++i)
                memory[i] = {rows[i].headerPin, false};
        };
        remember(m_outputMemory, config.outputs);
        remember(m_inputMemory, config.inputs);
    }
    emit changed();
}

QWidget* MachineForm::fieldOf(const Finding& finding, const RowRef& row) const {
    return rowControls(row.group, row.row)[static_cast<std::size_t>(markedRowField(finding.field))];
}

void MachineForm::markFindings(const std::vector<Finding>& findings) {
    struct Mark {
        QWidget* field;
        QString tip;
        bool framed; // a field to mend; the base period for a typed jitter is a note, not a fault
    };
    std::vector<Mark> marks;
    auto add = [&marks](QWidget* field, const Finding& finding) {
        const bool framed = finding.kind != FindingKind::BasePeriodForJitter;
        const auto known =
            std::find_if(marks.begin(), marks.end(), [field](const Mark& m) { return m.field == field; });
        if (known == marks.end()) {
            marks.push_back({field, toQString(say(finding)), framed});
            return;
        }
        known->tip += QLatin1Char('\n') + toQString(say(finding));
        known->framed = known->framed || framed;
    };
    for (const Finding& finding : findings) {
        if (finding.field == FindingField::AxisCount)
            add(m_axisCount, finding);
        else if (finding.field == FindingField::PeriodJitter)
            add(m_periodJitter, finding);
        for (const RowRef& row : finding.rows)
            add(fieldOf(finding, row), finding);
    }
    // Applying a style sheet costs a restyle of the field: only a frame that comes or goes sets one.
    for (QWidget* field : m_markedFields) {
        const auto mark =
            std::find_if(marks.begin(), marks.end(), [field](const Mark& m) { return m.field == field; });
        if (mark == marks.end())
            field->setToolTip(QString());
        if (mark == marks.end() || !mark->framed)
            field->setStyleSheet(QString());
    }
    m_markedFields.clear();
    for (const Mark& mark : marks) {
        if (mark.framed && mark.field->styleSheet().isEmpty())
            mark.field->setStyleSheet(toQString(kFindingMarkStyle));
        else if (!mark.framed && !mark.field->styleSheet().isEmpty())
            mark.field->setStyleSheet(QString());
        mark.field->setToolTip(mark.tip);
        m_markedFields.push_back(mark.field);
    }
}

MachineForm::RowControls& MachineForm::rowControls(RowGroup group, int rowNumber) {
    const auto index = static_cast<std::size_t>(rowNumber - 1);
    return group == RowGroup::Output ? m_outputRows.at(index) : m_inputRows.at(index);
}

const MachineForm::RowControls& MachineForm::rowControls(RowGroup group, int rowNumber) const {
    const auto index = static_cast<std::size_t>(rowNumber - 1);
    return group == RowGroup::Output ? m_outputRows.at(index) : m_inputRows.at(index);
}

MachineForm::RowMemory& MachineForm::rowMemory(RowGroup group, int rowNumber) {
    const auto index = static_cast<std::size_t>(rowNumber - 1);
    return group == RowGroup::Output ? m_outputMemory.at(index) : m_inputMemory.at(index);
}

void MachineForm::headerPinChanged(RowGroup group, int rowNumber, PinEntry entry) {
    const RowControls& controls = rowControls(group, rowNumber);
    const auto* pin = static_cast<const ChoiceBox*>(controls[static_cast<std::size_t>(RowField::HeaderPin)]);
    auto* gpio = static_cast<QLineEdit*>(controls[static_cast<std::size_t>(RowField::Gpio)]);
    RowMemory& memory = rowMemory(group, rowNumber);
    PinRow row;
    row.headerPin = toUtf8(pin->currentText());
    row.gpio = toUtf8(gpio->text());
    const bool filled = applyHeaderPin(row, {entry, memory.pinBefore, memory.gpioTyped});
    memory.pinBefore = row.headerPin;
    if (!filled)
        return;
    // The field holds what the form wrote, until the user types in it again.
    gpio->setText(toQString(row.gpio));
    memory.gpioTyped = false;
}

void MachineForm::reportChange() {
    if (!m_settingConfig)
        emit changed();
}

void MachineForm::watchForChanges() {
    for (QLineEdit* field : {m_machineName, m_periodJitter})
        connect(field, &QLineEdit::textChanged, this, &MachineForm::reportChange);
    for (ChoiceBox* list : {m_axisCount, m_unit})
        connect(list, &QComboBox::editTextChanged, this, &MachineForm::reportChange);
    for (std::span<RowControls> rows :
         {std::span<RowControls>(m_outputRows), std::span<RowControls>(m_inputRows)}) {
        for (RowControls& row : rows) {
            for (const RowFieldBinding& field : kRowFields) {
                QWidget* control = row[static_cast<std::size_t>(field.field)];
                switch (field.kind) {
                case ControlKind::FunctionList:
                case ControlKind::HeaderPinList:
                    connect(static_cast<ChoiceBox*>(control), &QComboBox::editTextChanged, this,
                            &MachineForm::reportChange);
                    break;
                case ControlKind::Text:
                    connect(static_cast<QLineEdit*>(control), &QLineEdit::textChanged, this,
                            &MachineForm::reportChange);
                    break;
                case ControlKind::CheckBox:
                    connect(static_cast<QCheckBox*>(control), &QCheckBox::toggled, this,
                            &MachineForm::reportChange);
                    break;
                }
            }
        }
    }
}

} // namespace halconf
