// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "catalog/settings_texts.h"
#include "settings/machine_settings.h"

#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace halconf {

// The machine's mechanics beside the form, one column an axis of the form's count: what the INI
// written with the HAL file takes. Every edit is checked at once: a field that stops the INI is
// framed red with what to write, and each axis shows its SCALE and step rate against the top rate
// of the file's step timing at the form's BASE_PERIOD. The window scrolls when the screen is
// smaller than its content (the Pi's 800 × 480 panel).
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    // `settings` is the main window's, edited in place; `changed` is called after every edit.
    SettingsWindow(MachineSettings& settings, std::function<void()> changed, QWidget* parent = nullptr);

    // Shows the settings for the form as it now stands: its axes, units, switches and base period.
    void showFor(const MachineOfForm& form);
    // The form changed, or the settings were replaced (an opened INI): the fields again.
    void refresh(const MachineOfForm& form);

    // The line edit of an axis's field, for the tests and the focus.
    QLineEdit* field(std::size_t axis, AxisField field) const;

private:
    void build();
    void edited();
    void updateChecks();

    MachineSettings& m_settings;
    std::function<void()> m_changed;
    MachineOfForm m_form;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_machineLine = nullptr;
    QLabel* m_issues = nullptr;
    QLineEdit* m_spindle = nullptr;
    QLabel* m_spindleLabel = nullptr;
    std::array<QLabel*, kAxisFieldCount> m_rowLabels{};
    std::array<QLabel*, kSettingsAxisCount> m_heads{};
    std::array<std::array<QLineEdit*, kAxisFieldCount>, kSettingsAxisCount> m_fields{};
    std::array<QCheckBox*, kSettingsAxisCount> m_reversed{};
    std::array<QCheckBox*, kSettingsAxisCount> m_towardsMax{};
    std::array<QLabel*, kSettingsAxisCount> m_scales{};
    std::array<QLabel*, kSettingsAxisCount> m_rates{};
    bool m_filling = false;
};

} // namespace halconf
