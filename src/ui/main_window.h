// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "config/machine_config.h"
#include "config/message_sink.h"
#include "export/config_exporter.h"
#include "halgen/config_check.h"
#include "halgen/hal_generator.h"

#include <QWidget>

#include <array>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;

namespace halconf {

class ChoiceBox;

// The longest text a row's function, header pin or GPIO field takes; a paste is cut there. A GPIO
// field holds one GPIO line name: the kernel keeps line names under 32 bytes, and a HAL pin name
// built from one is at most 47 characters long, so no real entry comes near this. Without a
// limit, a few fields of tens of thousands of characters make lines that the output box takes
// a minute to lay out after Generate.
inline constexpr int kRowFieldMaxLength = 255;

// The program's only window. Its controls are the machine configuration: nothing else holds it,
// and Generate and Export read it from the controls when they are pressed. The output box holds
// the HAL text, which the user may edit before exporting it.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    // `messages` receives the actions' messages; without one they appear in modal message boxes.
    explicit MainWindow(MessageSink* messages = nullptr);
    ~MainWindow() override;

    // Every field of the form, as the controls show it now.
    MachineConfig readConfig() const;

    // The Generate button: rebuilds the output box's text from the form, then shows what
    // LinuxCNC would refuse or ignore in it and marks those fields until the next Generate.
    void generate();
    // The Export button: saves the output box's text on the desktop under the machine name.
    void exportToDesktop();
    // A pick in the header pin list of one row (number from 1): fills in that row's GPIO name.
    void applyHeaderPin(RowGroup group, int rowNumber);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Asks first when the form or the output box changed since the window opened or since the
    // last Export: the program keeps nothing, so closing is the only way to lose the user's work.
    void closeEvent(QCloseEvent* event) override;

private:
    struct RowControls {
        ChoiceBox* function = nullptr;
        ChoiceBox* headerPin = nullptr;
        QLineEdit* gpio = nullptr;
        QCheckBox* invert = nullptr;
    };
    struct RowGroupDescription;

    void buildBasicGroup();
    void buildRowGroup(const RowGroupDescription& description, std::span<RowControls> rows);
    std::array<QLabel*, 3> buildPictures();
    void buildActions();
    RowControls& rowControls(RowGroup group, int rowNumber);
    void showGeneratedText(const std::string& text);
    QWidget* fieldOf(const Finding& finding, const RowRef& row);
    void markFindings(const std::vector<Finding>& findings);
    bool confirmDiscardChanges();
    bool hasUnexportedWork() const;
    void watchForChanges();
    void placeOnScreen();
    void placeAgainOnceTheFrameIsKnown();
    void fitToScreen(const QRect& available, const QMargins& frame);
    void showMaximizedOnSmallScreen();
    void scrollByTouch();

    std::unique_ptr<MessageSink> m_ownMessages;
    MessageSink& m_messages;
    HalGenerator m_generator;
    ConfigExporter m_exporter;

    QLineEdit* m_machineName = nullptr;
    ChoiceBox* m_axisCount = nullptr;
    ChoiceBox* m_unit = nullptr;
    QLineEdit* m_periodJitter = nullptr;
    std::array<RowControls, kOutputRowCount> m_outputRows{};
    std::array<RowControls, kInputRowCount> m_inputRows{};
    QPlainTextEdit* m_halText = nullptr;
    // The form at its fixed size, inside a scroll area that shows scroll bars only on a screen
    // too small for it.
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_form = nullptr;
    std::vector<QWidget*> m_markedFields;
    bool m_placedOnScreen = false;
    // The window manager's frame that the placing counted, and whether it has been seen since.
    QMargins m_placedWithFrame;
    bool m_frameCounted = false;
    // Whether a control of the form changed since the window opened or the last Export.
    bool m_formChanged = false;
};

} // namespace halconf
