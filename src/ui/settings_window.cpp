// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/settings_window.h"

#include "ui/qt_text.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>
#include <string>

namespace halconf {

namespace {

// The object name's part of each axis field, in the order of the fields.
constexpr std::array<std::string_view, kAxisFieldCount> kFieldNames{
    "motorSteps", "microsteps",  "motorTeeth",      "screwTeeth",    "lead",
    "scale",      "maxVelocity", "maxAcceleration", "minLimit",      "maxLimit",
    "home",       "homeOffset",  "searchVelocity",  "latchVelocity", "homeSequence",
};

// Style sheet that updateChecks() sets on a field with an issue. An empty sheet takes the frame
// away again, so updateChecks() clears the line edits before it marks any.
constexpr std::string_view kRedFrame = "QLineEdit { border: 2px solid #d00000; }";

// Rounds to the nearest whole number, halves away from zero, before printing, because
// std::to_string on a double would add six decimals: 12499.6 becomes "12500".
std::string whole(double value) {
    return std::to_string(static_cast<long long>(std::llround(value)));
}

} // namespace

// Qt::Window gives the widget a top-level window of its own even when it has a parent. The
// settings are held by reference and must outlive this window. The fields stay blank until
// refresh() or showFor() fills them, since build() only creates the widgets.
SettingsWindow::SettingsWindow(MachineSettings& settings, std::function<void()> changed, QWidget* parent)
    : QWidget(parent, Qt::Window), m_settings(settings), m_changed(std::move(changed)) {
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(toQString(kSettingsWindowCaption));
    build();
    // A plain QWidget does not close on Escape as a QDialog does, so the shortcut supplies that.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

// Creates the widgets once, for the full kSettingsAxisCount columns; refresh() later hides the
// columns the form has no axis for. Column 0 holds the row labels and axis a stands in column a +
// 1. The running row counter lets the extra rows slip in after certain fields without fixed row
// numbers.
void SettingsWindow::build() {
    auto* outer = new QVBoxLayout(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("settingsScrollArea"));
    m_scroll->setWidgetResizable(true);
    outer->addWidget(m_scroll);
    // The page has no parent here; setWidget() at the end hands it to the scroll area, which then
    // owns it and what was placed on it.
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);

    m_machineLine = new QLabel(page);
    m_machineLine->setObjectName(QStringLiteral("settingsMachine"));
    m_machineLine->setWordWrap(true);
    grid->addWidget(m_machineLine, 0, 0, 1, 1 + static_cast<int>(kSettingsAxisCount));

    int row = 1;
    for (std::size_t a = 0; a < kSettingsAxisCount; ++a) {
        m_heads[a] = new QLabel(page);
        m_heads[a]->setAlignment(Qt::AlignCenter);
        grid->addWidget(m_heads[a], row, 1 + static_cast<int>(a));
    }
    ++row;
    // The loop index doubles as the AxisField value and as the index into kFieldNames, m_rowLabels
    // and m_fields, so the enumerators and these arrays have to keep one common order starting at
    // 0.
    for (std::size_t f = 0; f < kAxisFieldCount; ++f) {
        const auto field = static_cast<AxisField>(f);
        m_rowLabels[f] = new QLabel(toQString(textOf(field)), page);
        grid->addWidget(m_rowLabels[f], row, 0);
        for (std::size_t a = 0; a < kSettingsAxisCount; ++a) {
            auto* edit = new QLineEdit(page);
            // Axis 0's lead, for instance, is named "settings.0.lead".
            edit->setObjectName(QStringLiteral("settings.%1.%2").arg(a).arg(toQString(kFieldNames[f])));
            edit->setMaxLength(32);
            edit->setMinimumWidth(90);
            // textEdited reports typing but not setText(), so filling a line edit from refresh()
            // does not come back as an edit.
            connect(edit, &QLineEdit::textEdited, this, &SettingsWindow::edited);
            m_fields[a][f] = edit;
            grid->addWidget(edit, row, 1 + static_cast<int>(a));
        }
        ++row;
        // Two rows follow the scale: the direction check boxes and the computed SCALE, a label
        // that updateChecks() writes.
        if (field == AxisField::Scale) {
            grid->addWidget(new QLabel(toQString(textOf(SettingsText::Reversed)), page), row, 0);
            for (std::size_t a = 0; a < kSettingsAxisCount; ++a) {
                m_reversed[a] = new QCheckBox(page);
                m_reversed[a]->setObjectName(QStringLiteral("settings.%1.reversed").arg(a));
                // Unlike textEdited, toggled also fires when setChecked() changes the box. The
                // m_filling flag keeps those calls from being taken for the user's edits.
                connect(m_reversed[a], &QCheckBox::toggled, this, &SettingsWindow::edited);
                grid->addWidget(m_reversed[a], row, 1 + static_cast<int>(a));
            }
            ++row;
            grid->addWidget(new QLabel(toQString(textOf(SettingsText::ScaleShown)), page), row, 0);
            for (std::size_t a = 0; a < kSettingsAxisCount; ++a) {
                m_scales[a] = new QLabel(page);
                m_scales[a]->setObjectName(QStringLiteral("settings.%1.scaleShown").arg(a));
                grid->addWidget(m_scales[a], row, 1 + static_cast<int>(a));
            }
            ++row;
        }
        // The step rate stands directly below the maximum velocity it is worked out from.
        if (field == AxisField::MaxVelocity) {
            grid->addWidget(new QLabel(toQString(textOf(SettingsText::StepRate)), page), row, 0);
            for (std::size_t a = 0; a < kSettingsAxisCount; ++a) {
                m_rates[a] = new QLabel(page);
                m_rates[a]->setObjectName(QStringLiteral("settings.%1.stepRate").arg(a));
                grid->addWidget(m_rates[a], row, 1 + static_cast<int>(a));
            }
            ++row;
        }
        if (field == AxisField::LatchVelocity) {
            grid->addWidget(new QLabel(toQString(textOf(SettingsText::TowardsMax)), page), row, 0);
            for (std::size_t a = 0; a < kSettingsAxisCount; ++a) {
                m_towardsMax[a] = new QCheckBox(page);
                m_towardsMax[a]->setObjectName(QStringLiteral("settings.%1.towardsMax").arg(a));
                connect(m_towardsMax[a], &QCheckBox::toggled, this, &SettingsWindow::edited);
                grid->addWidget(m_towardsMax[a], row, 1 + static_cast<int>(a));
            }
            ++row;
        }
    }
    // Kept as a member, unlike the labels of the inserted rows, because refresh() shows and hides
    // it together with its line edit.
    m_spindleLabel = new QLabel(toQString(textOf(SettingsText::SpindleTopSpeed)), page);
    grid->addWidget(m_spindleLabel, row, 0);
    m_spindle = new QLineEdit(page);
    m_spindle->setObjectName(QStringLiteral("settings.spindleTopSpeed"));
    m_spindle->setMaxLength(32);
    connect(m_spindle, &QLineEdit::textEdited, this, &SettingsWindow::edited);
    grid->addWidget(m_spindle, row, 1);
    ++row;
    m_issues = new QLabel(page);
    m_issues->setObjectName(QStringLiteral("settingsIssues"));
    m_issues->setWordWrap(true);
    // Lets the user select and copy the listed issues.
    m_issues->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(m_issues, row, 0, 1, 1 + static_cast<int>(kSettingsAxisCount));
    // The empty row below the last one takes up spare height, so the rows above stay close
    // together in a tall window.
    grid->setRowStretch(row + 1, 1);
    m_scroll->setWidget(page);

    // Placed in the outer layout and not on the page, so the button stays in view while the page
    // scrolls.
    auto* closeButton = new QPushButton(toQString(textOf(SettingsText::Close)), this);
    closeButton->setObjectName(QStringLiteral("settingsClose"));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    outer->addWidget(closeButton, 0, Qt::AlignRight);
}

// Neither index is checked: axis must be below kSettingsAxisCount.
QLineEdit* SettingsWindow::field(std::size_t axis, AxisField f) const {
    return m_fields[axis][static_cast<std::size_t>(f)];
}

// The refresh comes first because hiding unused columns changes the page's size hint, which the
// sizing below reads. A window that is already open keeps the size the user gave it.
void SettingsWindow::showFor(const MachineOfForm& form) {
    refresh(form);
    if (!isVisible()) {
        // As large as the content wants, never larger than the screen's free area.
        const QRect free = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
        const QSize wanted = m_scroll->widget()->sizeHint() + QSize(48, 72);
        // Width and height are capped separately: a wish of 1400 × 900 on a free area of 800 × 480
        // gives 800 × 480, and the scroll area reaches the rest.
        resize(std::min(wanted.width(), free.width()), std::min(wanted.height(), free.height()));
    }
    show();
    // A window that was already open may lie behind another one; show() alone would leave it
    // there.
    raise();
    activateWindow();
}

// Keeps a copy of the form, because later edits run updateChecks() without being handed one.
void SettingsWindow::refresh(const MachineOfForm& form) {
    m_form = form;
    // From here to the reset below, edited() returns at once. Otherwise the first check box to
    // change would make it read the half-filled widgets back over m_settings.
    m_filling = true;
    m_rowLabels[static_cast<std::size_t>(AxisField::Lead)]->setText(
        toQString(textOf(form.inch ? SettingsText::LeadInch : SettingsText::LeadMm)));
    for (std::size_t a = 0; a < kSettingsAxisCount; ++a) {
        const bool shown = a < form.axisFacts.size();
        // Columns beyond the form's axes get default facts, so the code below can treat shown and
        // hidden columns alike without reading past axisFacts.
        const AxisOfForm facts = shown ? form.axisFacts[a] : AxisOfForm{};
        m_heads[a]->setVisible(shown);
        m_heads[a]->setText(shown ? QStringLiteral("<b>%1</b>%2")
                                        .arg(QChar(facts.letter))
                                        .arg(homesOnItsSwitch(facts) ? QStringLiteral(" ⌂") : QString())
                                  : QString());
        m_heads[a]->setToolTip(
            toQString(textOf(facts.homeSwitch ? SettingsText::HasHomeSwitch : SettingsText::NoHomeSwitch)));
        for (std::size_t f = 0; f < kAxisFieldCount; ++f) {
            QLineEdit* edit = m_fields[a][f];
            edit->setVisible(shown);
            // Hidden columns are filled too. edited() reads the whole grid back, so a blank hidden
            // field would wipe that axis's stored value at the next edit.
            edit->setText(toQString(m_settings.axes[a].fields[f]));
            // A field the axis does not use is greyed out but keeps its text, so the value is
            // still there when the form needs it again.
            edit->setEnabled(axisFieldInUse(static_cast<AxisField>(f), facts));
        }
        for (QWidget* w : {static_cast<QWidget*>(m_reversed[a]), static_cast<QWidget*>(m_towardsMax[a]),
                           static_cast<QWidget*>(m_scales[a]), static_cast<QWidget*>(m_rates[a])})
            w->setVisible(shown);
        m_reversed[a]->setChecked(m_settings.axes[a].reversed);
        m_towardsMax[a]->setChecked(m_settings.axes[a].searchTowardsMax);
        m_towardsMax[a]->setEnabled(homesOnItsSwitch(facts));
    }
    m_spindle->setText(toQString(m_settings.spindleTopSpeed));
    m_spindle->setVisible(form.spindlePwm);
    m_spindleLabel->setVisible(form.spindlePwm);
    // The signals were ignored while filling, so the checks are run once here on the finished
    // state.
    m_filling = false;
    updateChecks();
}

// One slot serves the line edits and check boxes: it copies the complete grid into m_settings
// instead of asking which widget changed.
void SettingsWindow::edited() {
    if (m_filling)
        return;
    for (std::size_t a = 0; a < kSettingsAxisCount; ++a) {
        for (std::size_t f = 0; f < kAxisFieldCount; ++f)
            m_settings.axes[a].fields[f] = toUtf8(m_fields[a][f]->text());
        m_settings.axes[a].reversed = m_reversed[a]->isChecked();
        m_settings.axes[a].searchTowardsMax = m_towardsMax[a]->isChecked();
    }
    m_settings.spindleTopSpeed = toUtf8(m_spindle->text());
    updateChecks();
    // Calling an empty std::function would throw. The callback comes last, so it finds the
    // settings and the marks on screen already up to date.
    if (m_changed)
        m_changed();
}

// Derives what the window shows besides the inputs from m_settings and m_form: the machine line,
// the red frames with their tooltips, the issue list, and the scale and step rate per axis. It
// changes neither of the two, so it can be run again at will.
void SettingsWindow::updateChecks() {
    std::string machine =
        say(SettingsText::MachineLine, {textOf(m_form.inch ? SettingsText::UnitInch : SettingsText::UnitMm),
                                        std::to_string(m_form.basePeriodNs)});
    if (m_form.jitter == JitterState::Blank)
        machine += textOf(SettingsText::NoJitter);
    m_machineLine->setText(toQString(machine));

    const std::vector<SettingsIssue> issues = checkSettings(m_settings, m_form);
    for (std::size_t a = 0; a < kSettingsAxisCount; ++a)
        for (QLineEdit* edit : m_fields[a]) {
            // An issue may have gone since the last run, so old frames and tooltips are removed
            // before the current issues are marked.
            edit->setStyleSheet(QString());
            edit->setToolTip(QString());
        }
    m_spindle->setStyleSheet(QString());
    m_spindle->setToolTip(QString());
    std::string listed;
    for (const SettingsIssue& issue : issues) {
        // An issue belongs to the spindle, to one field of an axis, or to no single field; the
        // last kind gives a null edit and appears in the list below the grid only.
        QLineEdit* edit = issue.spindle ? m_spindle
                          : issue.field ? m_fields[issue.axis][static_cast<std::size_t>(*issue.field)]
                                        : nullptr;
        if (edit != nullptr) {
            edit->setStyleSheet(toQString(kRedFrame));
            // A field with several issues collects them in its tooltip, one a line, instead of
            // keeping just the last.
            edit->setToolTip(edit->toolTip().isEmpty() ? toQString(say(issue))
                                                       : edit->toolTip() + u'\n' + toQString(say(issue)));
        }
        std::string where;
        if (issue.axis < m_form.axisFacts.size())
            where = std::string(1, m_form.axisFacts[issue.axis].letter) + ": ";
        listed += (listed.empty() ? "" : "\n") + where + say(issue);
    }
    m_issues->setText(toQString(issues.empty() ? std::string(textOf(SettingsText::IniWritten))
                                               : say(SettingsText::IniNotWritten, {listed})));

    // Bounded by both counts, since a form could list more axes than the window has columns.
    for (std::size_t a = 0; a < m_form.axisFacts.size() && a < kSettingsAxisCount; ++a) {
        const AxisOfForm& facts = m_form.axisFacts[a];
        const std::optional<double> scale = scaleOf(m_settings.axes[a], facts, m_form.inch);
        // A dash stands for a scale that cannot be worked out from the present inputs.
        m_scales[a]->setText(scale ? toQString(settingsNumberText(*scale)) : QStringLiteral("—"));
        const std::optional<StepRate> rate = stepRateOf(m_settings.axes[a], facts, m_form);
        if (!rate) {
            m_rates[a]->setText(QStringLiteral("—"));
            continue;
        }
        // With 12000 steps needed and a top rate of 20000 the label reads "12000 / 20000" and, on
        // its second line, "60 %", followed by the highest velocity that fits.
        const std::string text = whole(rate->needed) + " / " + whole(rate->top) + "\n" +
                                 whole(100 * rate->needed / rate->top) + " %, ≤ " +
                                 settingsNumberText(rate->fittingVelocity) + "/s";
        m_rates[a]->setText(toQString(text));
        m_rates[a]->setStyleSheet(rate->fits ? QString() : QStringLiteral("color: #d00000;"));
        m_rates[a]->setToolTip(toQString(textOf(SettingsText::StepRateTip)));
    }
}

} // namespace halconf
