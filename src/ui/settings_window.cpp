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

struct FieldCaption {
    AxisField field;
    std::string_view name; // the object name's part
    std::string_view caption;
};

constexpr std::array<FieldCaption, kAxisFieldCount> kFieldCaptions{{
    {AxisField::MotorSteps, "motorSteps", "电机每转步数\nMotor steps per turn"},
    {AxisField::Microsteps, "microsteps", "驱动器细分\nMicrosteps"},
    {AxisField::MotorTeeth, "motorTeeth", "电机带轮齿数\nMotor pulley teeth"},
    {AxisField::ScrewTeeth, "screwTeeth", "丝杠带轮齿数\nScrew pulley teeth"},
    {AxisField::Lead, "lead", "导程\nLead"},
    {AxisField::Scale, "scale", "手填 SCALE（留空按机械计算）\nTyped SCALE (blank: from the mechanics)"},
    {AxisField::MaxVelocity, "maxVelocity", "最大速度\nMax velocity /s"},
    {AxisField::MaxAcceleration, "maxAcceleration", "最大加速度\nMax acceleration /s²"},
    {AxisField::MinLimit, "minLimit", "最小行程\nTravel minimum (MIN_LIMIT)"},
    {AxisField::MaxLimit, "maxLimit", "最大行程\nTravel maximum (MAX_LIMIT)"},
    {AxisField::HomePosition, "home", "回零后位置\nHome position (HOME)"},
    {AxisField::HomeSwitchAt, "homeOffset", "原点开关位置\nSwitch position (HOME_OFFSET)"},
    {AxisField::SearchVelocity, "searchVelocity", "寻找开关速度\nSearch velocity"},
    {AxisField::LatchVelocity, "latchVelocity", "回退速度\nLatch velocity"},
    {AxisField::HomeSequence, "homeSequence", "回零顺序\nHome sequence"},
}};

constexpr std::string_view kRedFrame = "QLineEdit { border: 2px solid #d00000; }";

std::string leadCaption(bool inch) {
    return inch ? "每英寸牙数（旋转轴：每转度数）\nThreads per inch (rotary: degrees per turn)"
                : "导程 毫米/转（旋转轴：每转度数）\nLead, mm per turn (rotary: degrees per turn)";
}

std::string whole(double value) {
    return std::to_string(static_cast<long long>(std::llround(value)));
}

} // namespace

SettingsWindow::SettingsWindow(MachineSettings& settings, std::function<void()> changed, QWidget* parent)
    : QWidget(parent, Qt::Window), m_settings(settings), m_changed(std::move(changed)) {
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(toQString(kSettingsWindowCaption));
    build();
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

void SettingsWindow::build() {
    auto* outer = new QVBoxLayout(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("settingsScrollArea"));
    m_scroll->setWidgetResizable(true);
    outer->addWidget(m_scroll);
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
    for (const FieldCaption& caption : kFieldCaptions) {
        const auto f = static_cast<std::size_t>(caption.field);
        m_rowLabels[f] = new QLabel(toQString(caption.caption), page);
        grid->addWidget(m_rowLabels[f], row, 0);
        for (std::size_t a = 0; a < kSettingsAxisCount; ++a) {
            auto* edit = new QLineEdit(page);
            edit->setObjectName(QStringLiteral("settings.%1.%2").arg(a).arg(toQString(caption.name)));
            edit->setMaxLength(32);
            edit->setMinimumWidth(90);
            connect(edit, &QLineEdit::textEdited, this, &SettingsWindow::edited);
            m_fields[a][f] = edit;
            grid->addWidget(edit, row, 1 + static_cast<int>(a));
        }
        ++row;
        if (caption.field == AxisField::Scale) {
            grid->addWidget(new QLabel(QStringLiteral("反向\nReverse direction"), page), row, 0);
            for (std::size_t a = 0; a < kSettingsAxisCount; ++a) {
                m_reversed[a] = new QCheckBox(page);
                m_reversed[a]->setObjectName(QStringLiteral("settings.%1.reversed").arg(a));
                connect(m_reversed[a], &QCheckBox::toggled, this, &SettingsWindow::edited);
                grid->addWidget(m_reversed[a], row, 1 + static_cast<int>(a));
            }
            ++row;
            grid->addWidget(new QLabel(QStringLiteral("SCALE（每单位步数）\nsteps per unit"), page), row, 0);
            for (std::size_t a = 0; a < kSettingsAxisCount; ++a) {
                m_scales[a] = new QLabel(page);
                m_scales[a]->setObjectName(QStringLiteral("settings.%1.scaleShown").arg(a));
                grid->addWidget(m_scales[a], row, 1 + static_cast<int>(a));
            }
            ++row;
        }
        if (caption.field == AxisField::MaxVelocity) {
            grid->addWidget(new QLabel(QStringLiteral("步频（步/秒）\nStep rate, steps/s"), page), row, 0);
            for (std::size_t a = 0; a < kSettingsAxisCount; ++a) {
                m_rates[a] = new QLabel(page);
                m_rates[a]->setObjectName(QStringLiteral("settings.%1.stepRate").arg(a));
                grid->addWidget(m_rates[a], row, 1 + static_cast<int>(a));
            }
            ++row;
        }
        if (caption.field == AxisField::LatchVelocity) {
            grid->addWidget(new QLabel(QStringLiteral("开关在正端\nSwitch at the maximum end"), page), row,
                            0);
            for (std::size_t a = 0; a < kSettingsAxisCount; ++a) {
                m_towardsMax[a] = new QCheckBox(page);
                m_towardsMax[a]->setObjectName(QStringLiteral("settings.%1.towardsMax").arg(a));
                connect(m_towardsMax[a], &QCheckBox::toggled, this, &SettingsWindow::edited);
                grid->addWidget(m_towardsMax[a], row, 1 + static_cast<int>(a));
            }
            ++row;
        }
    }
    m_spindleLabel = new QLabel(QStringLiteral("主轴最高转速\nSpindle top speed (rpm)"), page);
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
    m_issues->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(m_issues, row, 0, 1, 1 + static_cast<int>(kSettingsAxisCount));
    grid->setRowStretch(row + 1, 1);
    m_scroll->setWidget(page);

    auto* closeButton = new QPushButton(QStringLiteral("关闭 Close"), this);
    closeButton->setObjectName(QStringLiteral("settingsClose"));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    outer->addWidget(closeButton, 0, Qt::AlignRight);
}

QLineEdit* SettingsWindow::field(std::size_t axis, AxisField f) const {
    return m_fields[axis][static_cast<std::size_t>(f)];
}

void SettingsWindow::showFor(const MachineOfForm& form) {
    refresh(form);
    if (!isVisible()) {
        // As large as the content wants, never larger than the screen's free area.
        const QRect free = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
        const QSize wanted = m_scroll->widget()->sizeHint() + QSize(48, 72);
        resize(std::min(wanted.width(), free.width()), std::min(wanted.height(), free.height()));
    }
    show();
    raise();
    activateWindow();
}

void SettingsWindow::refresh(const MachineOfForm& form) {
    m_form = form;
    m_filling = true;
    m_rowLabels[static_cast<std::size_t>(AxisField::Lead)]->setText(toQString(leadCaption(form.inch)));
    for (std::size_t a = 0; a < kSettingsAxisCount; ++a) {
        const bool shown = a < form.axisFacts.size();
        const AxisOfForm facts = shown ? form.axisFacts[a] : AxisOfForm{};
        m_heads[a]->setVisible(shown);
        m_heads[a]->setText(shown ? QStringLiteral("<b>%1</b>%2")
                                        .arg(QChar(facts.letter))
                                        .arg(homesOnItsSwitch(facts) ? QStringLiteral(" ⌂") : QString())
                                  : QString());
        m_heads[a]->setToolTip(
            facts.homeSwitch ? QStringLiteral("有原点开关 Has a home switch")
                             : QStringLiteral("无原点开关：原地回零 No home switch: homes where it stands"));
        for (std::size_t f = 0; f < kAxisFieldCount; ++f) {
            QLineEdit* edit = m_fields[a][f];
            edit->setVisible(shown);
            edit->setText(toQString(m_settings.axes[a].fields[f]));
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
    m_filling = false;
    updateChecks();
}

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
    if (m_changed)
        m_changed();
}

void SettingsWindow::updateChecks() {
    const std::string unit = m_form.inch ? "英寸 inch" : "毫米 mm";
    std::string machine =
        "单位 Unit: " + unit + "　　BASE_PERIOD = " + std::to_string(m_form.basePeriodNs) + " ns";
    if (m_form.jitter == JitterState::Blank)
        machine +=
            "（表单未填周期抖动，取 25000 ns；请测量延迟后填写 The form has no period jitter: 25,000 ns; "
            "measure the latency and type it in the form）";
    m_machineLine->setText(toQString(machine));

    const std::vector<SettingsIssue> issues = checkSettings(m_settings, m_form);
    for (std::size_t a = 0; a < kSettingsAxisCount; ++a)
        for (QLineEdit* edit : m_fields[a]) {
            edit->setStyleSheet(QString());
            edit->setToolTip(QString());
        }
    m_spindle->setStyleSheet(QString());
    m_spindle->setToolTip(QString());
    std::string listed;
    for (const SettingsIssue& issue : issues) {
        QLineEdit* edit = issue.spindle ? m_spindle
                          : issue.field ? m_fields[issue.axis][static_cast<std::size_t>(*issue.field)]
                                        : nullptr;
        if (edit != nullptr) {
            edit->setStyleSheet(toQString(kRedFrame));
            edit->setToolTip(edit->toolTip().isEmpty() ? toQString(issue.text)
                                                       : edit->toolTip() + u'\n' + toQString(issue.text));
        }
        std::string where;
        if (issue.axis < m_form.axisFacts.size())
            where = std::string(1, m_form.axisFacts[issue.axis].letter) + ": ";
        listed += (listed.empty() ? "" : "\n") + where + issue.text;
    }
    m_issues->setText(
        issues.empty()
            ? QStringLiteral("导出时与 HAL 文件一同写出 INI。Export writes the INI with the HAL file.")
            : QStringLiteral("未写出 INI，请先改正红框中的项 No INI is written until the framed "
                             "fields are mended:\n") +
                  toQString(listed));

    for (std::size_t a = 0; a < m_form.axisFacts.size() && a < kSettingsAxisCount; ++a) {
        const AxisOfForm& facts = m_form.axisFacts[a];
        const std::optional<double> scale = scaleOf(m_settings.axes[a], facts, m_form.inch);
        m_scales[a]->setText(scale ? toQString(settingsNumberText(*scale)) : QStringLiteral("—"));
        const std::optional<StepRate> rate = stepRateOf(m_settings.axes[a], facts, m_form);
        if (!rate) {
            m_rates[a]->setText(QStringLiteral("—"));
            continue;
        }
        const std::string text = whole(rate->needed) + " / " + whole(rate->top) + "\n" +
                                 whole(100 * rate->needed / rate->top) + " %, ≤ " +
                                 settingsNumberText(rate->fittingVelocity) + "/s";
        m_rates[a]->setText(toQString(text));
        m_rates[a]->setStyleSheet(rate->fits ? QString() : QStringLiteral("color: #d00000;"));
        m_rates[a]->setToolTip(
            QStringLiteral("需要的步频 / BASE_PERIOD 下的最高步频；适合的最高速度（95 %）"
                           "Needed step rate / the top rate at BASE_PERIOD; the highest velocity "
                           "that fits (95 %)"));
    }
}

} // namespace halconf
