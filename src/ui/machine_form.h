// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "formcheck/config_check.h"
#include "machine/header_pin_map.h"
#include "machine/machine_config.h"
#include "ui/pictures.h"

#include <QWidget>

#include <array>
#include <future>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace halconf {

class ChoiceBox;

// The longest text a row's function, header pin or GPIO field takes; a paste is cut there. A GPIO
// field holds one GPIO line name: the kernel keeps line names under 32 bytes, and a HAL pin name
// built from one is at most 47 characters long, so no real entry comes near this. Without a
// limit, a few fields of tens of thousands of characters make lines that the output box takes
// a minute to lay out after Generate.
inline constexpr int kRowFieldMaxLength = 255;

// The four fields of a pin row, in the order they stand in the row.
enum class RowField { Function, HeaderPin, Gpio, Invert };
inline constexpr std::size_t kRowFieldCount = 4;

// The window's light grey, on the window and on the form that scrolls in it.
void fillWithBackgroundGrey(QWidget& widget);

// Puts a control of the window at its fixed place, under the object name that tests find it by
// and the accessible name that screen readers say.
void place(QWidget* widget, const QRect& where, std::string_view objectName, std::string_view accessibleName);

// The machine configuration as the user sees and edits it: the basic-information group, the
// 18 output rows and the 16 input rows, with the function legend, the two logos, the driver's
// documentation link and the year label, each at its fixed place on a page of the window's
// client size. Its controls are the configuration: nothing else holds it. The window puts its
// own actions (Generate, the output box, Export) on the same page.
class MachineForm : public QWidget {
    Q_OBJECT

public:
    // Starts drawing the pictures on a thread of their own while the controls are built;
    // finishPictures() shows them.
    explicit MachineForm(QWidget* parent);
    ~MachineForm() override;

    // Waits for the pictures, puts them in their boxes and returns the window's icon. Once only.
    QIcon finishPictures();

    // Every field of the form, as the controls show it now.
    MachineConfig config() const;
    // Shows `config` in the controls, every field of it, without picking anything: a header pin
    // set here fills in no GPIO. Emits changed() once.
    void setConfig(const MachineConfig& config);

    // The control that a finding concerns in one of its rows.
    QWidget* fieldOf(const Finding& finding, const RowRef& row) const;
    // A red frame on each field to mend, with its findings as the tooltip, so that the user finds
    // the rows among the 34; the marks of the previous check go.
    void markFindings(const std::vector<Finding>& findings);

signals:
    // Anything the user does to a field: typing, a pick, the invert box, a GPIO that a pick filled
    // in; and setConfig().
    void changed();

private:
    using RowControls = std::array<QWidget*, kRowFieldCount>;
    struct RowGroupDescription;
    // What a row's GPIO field needs to know of the row's past when its header pin changes.
    struct RowMemory {
        std::string pinBefore;  // the header pin as of the last pick, finished typing or setConfig()
        bool gpioTyped = false; // the user typed in the GPIO field since the form last filled it
    };

    void buildBasicGroup();
    void buildRowGroup(const RowGroupDescription& description, std::span<RowControls> rows);
    void buildPictures();
    RowControls& rowControls(RowGroup group, int rowNumber);
    const RowControls& rowControls(RowGroup group, int rowNumber) const;
    RowMemory& rowMemory(RowGroup group, int rowNumber);
    // A new header pin in one row (number from 1), picked or typed: fills in the row's GPIO name
    // as applyHeaderPin(PinRow&, ...) says.
    void headerPinChanged(RowGroup group, int rowNumber, PinEntry entry);
    void watchForChanges();
    void reportChange();

    std::future<WindowPictures> m_pictures;
    std::array<QLabel*, 3> m_pictureBoxes{};
    QLineEdit* m_machineName = nullptr;
    ChoiceBox* m_axisCount = nullptr;
    ChoiceBox* m_unit = nullptr;
    QLineEdit* m_periodJitter = nullptr;
    std::array<RowControls, kOutputRowCount> m_outputRows{};
    std::array<RowControls, kInputRowCount> m_inputRows{};
    std::array<RowMemory, kOutputRowCount> m_outputMemory{};
    std::array<RowMemory, kInputRowCount> m_inputMemory{};
    std::vector<QWidget*> m_markedFields;
    // Set while setConfig() fills the controls: their own change signals are one change then.
    bool m_settingConfig = false;
};

} // namespace halconf
