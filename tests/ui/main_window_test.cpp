// SPDX-License-Identifier: GPL-2.0-or-later
#include "catalog/finding_texts.h"
#include "catalog/generate_texts.h"
#include "ui/main_window.h"

#include "files/config_exporter.h"
#include "formcheck/config_check.h"
#include "machine/choice_lists.h"
#include "support/qt_files.h"
#include "support/recording_sink.h"
#include "ui/about_note.h"
#include "ui/choice_box.h"
#include "ui/message_box_sink.h"
#include "ui/pictures.h"
#include "ui/ui_fonts.h"
#include "ui/window_layout.h"
#include "ui/wrapping_button.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QItemDelegate>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace halconf;

namespace {

using test::fileBytes;
using test::golden;
using test::q;

using test::RecordingSink;
using test::ShownMessage;

// What the box shows, with the line ends that a file of it gets.
QByteArray withCrLf(QString text) {
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text.toUtf8();
}

// The home folder of the tests, with an empty desktop in it: set up before Qt starts, because the
// toolkit reads where the desktop is only once.
QTemporaryDir& testHome() {
    static QTemporaryDir home;
    return home;
}

// How a test chooses an entry of a list.
enum class PickWay { OpenListKeyboard, OpenListMouse, ClosedListArrows };

// Stands in for the platform's default handler of web addresses, the browser.
class UrlCatcher : public QObject {
    Q_OBJECT

public slots:
    void open(const QUrl& url) { opened << url; }

public:
    QList<QUrl> opened;
};

// One notch of the mouse wheel with the pointer over `point` of the window. As the toolkit does
// with the wheel, the control under the pointer gets it first, then each parent in turn while
// none has taken it.
void wheelOver(QWidget* window, QPoint point, int notches) {
    for (QWidget* widget = window->childAt(point); widget; widget = widget->parentWidget()) {
        const QPointF local = widget->mapFrom(window, QPointF(point));
        QWheelEvent event(local, widget->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
        if (event.isAccepted() || widget->isWindow())
            return;
    }
}

// How the window is closed.
enum class CloseWay { EscKey, CloseButton };

// What the box that closing the window shows said; filled in once the box's modal loop runs.
struct CloseQuestion {
    bool shown = false;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Answers the question that the next action may ask: Enter takes the default answer, otherwise
// the button of role `click` is clicked. Without a question nothing is recorded.
void answerQuestion(CloseQuestion& seen, bool withEnter, QMessageBox::ButtonRole click) {
    QTimer::singleShot(0, [&seen, withEnter, click] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.shown = true;
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* button : box->buttons())
            seen.buttons << button->text();
        if (withEnter) {
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == click)
                button->click();
    });
}

// The question that closing the window asks; without Enter the discarding button is clicked.
void answerCloseQuestion(CloseQuestion& seen, bool withEnter) {
    answerQuestion(seen, withEnter, QMessageBox::DestructiveRole);
}

// A three-axis form whose every row drives a line the Pi lacks, each output row on X step: a finding
// or more a row.
MachineConfig everyRowFaultyConfig() {
    MachineConfig config;
    config.axisCount = "3";
    for (std::size_t r = 0; r < kOutputRowCount; ++r)
        config.outputs[r] = {"X轴脉冲", "", "GPIO9" + std::to_string(r)};
    for (std::size_t r = 0; r < kInputRowCount; ++r)
        config.inputs[r] = {"", "", "GPIO9" + std::to_string(r)};
    return config;
}

} // namespace

Q_DECLARE_METATYPE(PickWay)
Q_DECLARE_METATYPE(CloseWay)

class MainWindowTest : public QObject {
    Q_OBJECT

public:
    static void initMain() { test::makeTestHome(testHome().path()); }

private slots:
    void init();
    void cleanup();

    void startsWithInitialValues();
    void generateAtStartIsRefusedAndLeavesTheBox();
    void layoutFitsTheFixedWindow();
    void pictureAndLabelResources();
    void legendHoldsEveryLabel();
    void pickFillsOnlyThatRowsGpio_data();
    void pickFillsOnlyThatRowsGpio();
    void typingIsNoPick_data();
    void typingIsNoPick();
    void pickingTheShownEntryAgainRestoresGpio();
    void typedTextStaysAsTyped();
    void typicalUseGeneratesAndExportsTheGoldenText();
    void handEditsStayUntilNextGenerateAndExportAsShown();
    void docsLinkOpensTheDriverPage();
    void escClosesTheWindow_data();
    void escClosesTheWindow();
    void escClosesAnOpenListFirst();
    void tabLeavesTheTextBoxForExport();
    void tabWalksTheFormInOrder();
    void everyTabStopShowsItsFocus();
    void generateAndExportHaveShortcuts_data();
    void generateAndExportHaveShortcuts();
    void exportWritesTheBoxCharactersAsShown();
    void rowFieldsStopAtTheLimit();
    void wheelChangesOnlyAFocusedList();
    void openListShowsEveryEntryInFull_data();
    void openListShowsEveryEntryInFull();
    void openListsShowTheEnglishNames();
    void typedHeaderPinFillsAFreeGpio_data();
    void typedHeaderPinFillsAFreeGpio();
    void exportBeforeGenerateWritesNothing();
    void exportAfterAFormChangeAsksFirst();
    void closeAsksOnlyForUnexportedWork_data();
    void closeAsksOnlyForUnexportedWork();
    void windowLargerThanTheScreenStartsAtItsTopLeft();
    void smallScreenScrollsTheForm_data();
    void smallScreenScrollsTheForm();
    void undoAfterGenerateRestoresTheText();
    void enterPressesAFocusedButton_data();
    void enterPressesAFocusedButton();
    void closedListShowsTheStartOfItsText();
    void findingsFollowTheTextAndMarkTheirFields();
    void longFindingsBoxFitsTheScreen();
    void findingsBoxIsNeverTallerThanTheScreen_data();
    void findingsBoxIsNeverTallerThanTheScreen();
    void screenshot();

private:
    template <typename T> T* find(const QString& name) const {
        return test::findControl<T>(m_window.get(), name);
    }
    ChoiceBox* choice(const QString& name) const { return find<ChoiceBox>(name); }
    QLineEdit* edit(const QString& name) const { return find<QLineEdit>(name); }
    QPlainTextEdit* halText() const { return find<QPlainTextEdit>(QStringLiteral("halText")); }
    void pick(ChoiceBox* box, const QString& entry, PickWay way = PickWay::OpenListKeyboard);
    QString desktopPath(const QString& name) const {
        return testHome().path() + QStringLiteral("/Desktop/") + name;
    }
    QStringList allGpioTexts() const;
    void typicalUse();
    void close(CloseWay way);

    RecordingSink m_messages;
    std::unique_ptr<MainWindow> m_window;
};

void MainWindowTest::init() {
    // Each test starts on an empty desktop: a file that an earlier test exported there is not
    // what this one's Export finds.
    QVERIFY(QDir(testHome().path() + QStringLiteral("/Desktop")).removeRecursively());
    QVERIFY(QDir(testHome().path()).mkpath(QStringLiteral("Desktop")));
    m_messages.shown.clear();
    m_window = std::make_unique<MainWindow>(&m_messages);
}

void MainWindowTest::cleanup() {
    m_window.reset();
}

void MainWindowTest::pick(ChoiceBox* box, const QString& entry, PickWay way) {
    const int index = box->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive);
    QVERIFY2(index >= 0, qPrintable(entry));
    switch (way) {
    case PickWay::OpenListKeyboard: {
        box->showPopup();
        QAbstractItemView* list = box->view();
        list->setCurrentIndex(box->model()->index(index, 0));
        QTest::keyClick(list, Qt::Key_Return);
        break;
    }
    case PickWay::OpenListMouse: {
        box->showPopup();
        QAbstractItemView* list = box->view();
        const QModelIndex item = box->model()->index(index, 0);
        list->scrollTo(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
        break;
    }
    case PickWay::ClosedListArrows: {
        box->setFocus();
        // Home on an editable list moves the caret, so walk up to the first entry and down again.
        for (int i = box->currentIndex(); i > 0; --i)
            QTest::keyClick(box, Qt::Key_Up);
        if (box->currentIndex() < 0)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() < index)
            QTest::keyClick(box, Qt::Key_Down);
        break;
    }
    }
    QVERIFY(!box->view()->isVisible());
    QCOMPARE(box->currentText(), entry);
}

QStringList MainWindowTest::allGpioTexts() const {
    QStringList texts;
    for (std::size_t r = 1; r <= kOutputRowCount; ++r)
        texts << edit(QStringLiteral("outputs.%1.gpio").arg(r))->text();
    for (std::size_t r = 1; r <= kInputRowCount; ++r)
        texts << edit(QStringLiteral("inputs.%1.gpio").arg(r))->text();
    return texts;
}

void MainWindowTest::typicalUse() {
    QTest::keyClicks(edit(QStringLiteral("machineName")), QStringLiteral("CNC1"));
    pick(choice(QStringLiteral("axisCount")), QStringLiteral("3"));
    pick(choice(QStringLiteral("outputs.1.function")), QStringLiteral("X轴脉冲"));
    pick(choice(QStringLiteral("outputs.1.headerPin")), QStringLiteral("11"));
    pick(choice(QStringLiteral("inputs.1.function")), QStringLiteral("X轴原点"));
    pick(choice(QStringLiteral("inputs.1.headerPin")), QStringLiteral("29"));
    QCOMPARE(edit(QStringLiteral("outputs.1.gpio"))->text(), QStringLiteral("GPIO17"));
    QCOMPARE(edit(QStringLiteral("inputs.1.gpio"))->text(), QStringLiteral("GPIO5"));
}

void MainWindowTest::startsWithInitialValues() {
    auto expectList = [&](const QString& name, std::span<const std::string_view> entries) {
        ChoiceBox* box = choice(name);
        QVERIFY2(box->isEditable(), qPrintable(name));
        QCOMPARE(box->currentIndex(), -1);
        QCOMPARE(box->currentText(), QString());
        QCOMPARE(box->count(), static_cast<int>(entries.size()));
        for (int i = 0; i < box->count(); ++i)
            QCOMPARE(box->itemText(i), q(entries[static_cast<std::size_t>(i)]));
        QVERIFY(!box->accessibleName().isEmpty());
    };
    auto expectEmptyEdit = [&](const QString& name) {
        QCOMPARE(edit(name)->text(), QString());
        QVERIFY(!edit(name)->accessibleName().isEmpty());
    };

    expectEmptyEdit(QStringLiteral("machineName"));
    expectList(QStringLiteral("axisCount"), AxisCountChoice);
    expectList(QStringLiteral("unit"), UnitChoice);
    expectEmptyEdit(QStringLiteral("periodJitter"));
    auto expectRows = [&](const QString& group, std::size_t rows,
                          std::span<const std::string_view> functions) {
        for (std::size_t r = 1; r <= rows; ++r) {
            const QString row = QStringLiteral("%1.%2.").arg(group).arg(r);
            expectList(row + QStringLiteral("function"), functions);
            expectList(row + QStringLiteral("headerPin"), HeaderPinChoice);
            expectEmptyEdit(row + QStringLiteral("gpio"));
            auto* invert = find<QCheckBox>(row + QStringLiteral("invert"));
            QVERIFY(!invert->isChecked());
            QCOMPARE(invert->text(), QString());
            QVERIFY(!invert->accessibleName().isEmpty());
        }
    };
    expectRows(QStringLiteral("outputs"), kOutputRowCount, OutputFunction);
    expectRows(QStringLiteral("inputs"), kInputRowCount, InputFunction);

    QCOMPARE(halText()->toPlainText(), q(AboutNote));
    QVERIFY(!halText()->isReadOnly());
    QCOMPARE(find<QPushButton>(QStringLiteral("generateButton"))->accessibleName(),
             QStringLiteral("Generate HAL configuration"));
    QVERIFY(!find<QPushButton>(QStringLiteral("exportButton"))->accessibleName().isEmpty());
    QCOMPARE(m_window->windowTitle(),
             QStringLiteral("树莓派5 LinuxCNC HAL 配置工具 - Raspberry Pi 5 LinuxCNC HAL Configurator"));

    const MachineConfig config = m_window->form().config();
    QVERIFY(config.machineName.empty() && config.axisCount.empty() && config.unit.empty() &&
            config.periodJitter.empty());
    QVERIFY(m_messages.shown.empty());
}

void MainWindowTest::generateAtStartIsRefusedAndLeavesTheBox() {
    halText()->appendPlainText(QStringLiteral("a hand edit"));
    const QString before = halText()->toPlainText();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("generateButton")), Qt::LeftButton);

    QCOMPARE(m_messages.shown.size(), std::size_t{1});
    QCOMPARE(m_messages.shown[0].icon, MessageIcon::Error);
    QCOMPARE(m_messages.shown[0].caption, std::string("信息："));
    QCOMPARE(m_messages.shown[0].text, std::string(kAxisCountEmptyMessage));
    QCOMPARE(halText()->toPlainText(), before);
}

void MainWindowTest::layoutFitsTheFixedWindow() {
    QCOMPARE(m_window->minimumSize(), layout::kClientSize);
    QCOMPARE(m_window->maximumSize(), layout::kClientSize);
    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QCOMPARE(m_window->palette().color(QPalette::Window), QColor(192, 192, 192));

    // Every control of the client area is whole inside it, and none covers another.
    const QRect client(QPoint(0, 0), layout::kClientSize);
    // The controls stand on the form, which fills the window on a screen that holds it.
    const QWidget* form = find<QWidget>(QStringLiteral("form"));
    QCOMPARE(form->size(), layout::kClientSize);
    const QList<QWidget*> topLevel = form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(topLevel.size() >= 11);
    for (const QWidget* control : topLevel) {
        QVERIFY2(client.contains(control->geometry()), qPrintable(control->objectName()));
        for (const QWidget* other : topLevel)
            QVERIFY2(control == other || !control->geometry().intersects(other->geometry()),
                     qPrintable(control->objectName() + QStringLiteral(" / ") + other->objectName()));
    }

    // Rows lie inside their group, one below the other, and their controls side by side.
    auto expectRows = [&](const QString& groupBox, const QString& group, std::size_t rows) {
        const QRect groupArea(QPoint(0, 0), find<QGroupBox>(groupBox)->size());
        int previousBottom = 0;
        for (std::size_t r = 1; r <= rows; ++r) {
            const QString row = QStringLiteral("%1.%2.").arg(group).arg(r);
            int previousRight = 0;
            for (const char* field : {"function", "headerPin", "gpio"}) {
                const QRect cell = find<QWidget>(row + QLatin1String(field))->geometry();
                QVERIFY2(groupArea.contains(cell), qPrintable(row + QLatin1String(field)));
                QVERIFY(cell.left() >= previousRight);
                previousRight = cell.right();
                QCOMPARE(cell.top(), find<QWidget>(row + QStringLiteral("function"))->y());
            }
            const QRect invert = find<QWidget>(row + QStringLiteral("invert"))->geometry();
            QVERIFY(invert.left() > previousRight && invert.left() < groupArea.right());
            QCOMPARE(invert.top(), find<QWidget>(row + QStringLiteral("function"))->y());
            QVERIFY(invert.top() >= previousBottom);
            previousBottom = find<QWidget>(row + QStringLiteral("function"))->geometry().bottom();
        }
        QVERIFY(previousBottom < groupArea.bottom());
    };
    expectRows(QStringLiteral("outputGroup"), QStringLiteral("outputs"), kOutputRowCount);
    expectRows(QStringLiteral("inputGroup"), QStringLiteral("inputs"), kInputRowCount);
    QCOMPARE(find<QWidget>(QStringLiteral("outputs.11.headerPin"))->y(), 368);

    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QRect screenArea = m_window->screen()->availableGeometry();
    QVERIFY(qAbs(m_window->frameGeometry().center().x() - screenArea.center().x()) <= 1);
    QVERIFY(qAbs(m_window->frameGeometry().center().y() - screenArea.center().y()) <= 1);
    // Shown on a screen that holds it, the window is exactly the form, with no scroll bar.
    QCOMPARE(m_window->size(), layout::kClientSize);
    QCOMPARE(form->mapTo(m_window.get(), QPoint(0, 0)), QPoint(0, 0));
    const auto* scrollArea = find<QScrollArea>(QStringLiteral("formScrollArea"));
    QVERIFY(!scrollArea->horizontalScrollBar()->isVisible());
    QVERIFY(!scrollArea->verticalScrollBar()->isVisible());
}

// Every label of `labels` stands in exactly one line of `pairs`, and a line of one label shows
// that label and its English name as the table has them.
void checkLegendCovers(const std::vector<LegendPair>& pairs, std::span<const FunctionLabel> labels) {
    for (const FunctionLabel& label : labels) {
        int lines = 0;
        for (const LegendPair& pair : pairs)
            lines += static_cast<int>(std::count(pair.members.begin(), pair.members.end(), label.label));
        QVERIFY2(lines == 1, label.label.data());
    }
    std::size_t members = 0;
    for (const LegendPair& pair : pairs) {
        members += pair.members.size();
        if (pair.members.size() != 1)
            continue;
        const auto entry = std::find_if(labels.begin(), labels.end(),
                                        [&](const FunctionLabel& l) { return l.label == pair.members[0]; });
        QCOMPARE(pair.label, q(entry->label));
        QCOMPARE(pair.english, q(entry->english));
    }
    QCOMPARE(members, labels.size());
}

// The legend of the program's lists: each label in one line, labels that differ in an axis letter
// or a digit in one line, and every line's texts in full inside their cells; the picture is the
// box's size while its rows fit, and otherwise as wide as leaves room for the scroll bar.
void MainWindowTest::legendHoldsEveryLabel() {
    const std::vector<LegendPair> outputs = legendPairs(kOutputFunctionLabels);
    const std::vector<LegendPair> inputs = legendPairs(kInputFunctionLabels);
    checkLegendCovers(outputs, kOutputFunctionLabels);
    checkLegendCovers(inputs, kInputFunctionLabels);
    QCOMPARE(static_cast<int>(outputs.size()), 12);
    QCOMPARE(static_cast<int>(inputs.size()), 16);
    auto line = [](const std::vector<LegendPair>& pairs, const QString& label) {
        const auto found =
            std::find_if(pairs.begin(), pairs.end(), [&](const LegendPair& p) { return p.label == label; });
        return found == pairs.end() ? QString() : found->english;
    };
    QCOMPARE(line(inputs, QStringLiteral("X–\u2060C轴负限位")), QStringLiteral("Minimum limit X–\u2060C"));
    QCOMPARE(line(inputs, QStringLiteral("X–\u2060C轴原点")), QStringLiteral("Home X–\u2060C"));
    QCOMPARE(line(inputs, QStringLiteral("MPG-A/\u2060B")), QStringLiteral("MPG phase A/\u2060B"));
    QCOMPARE(line(outputs, QStringLiteral("数字输出0–\u20603")), QStringLiteral("Digital out 0–\u20603"));
    QCOMPARE(line(outputs, QStringLiteral("主轴反转")), QStringLiteral("Spindle CCW"));

    const LegendLayout legend = layOutLegend(outputs, inputs);
    const QSize box = layout::kPinLegendPicture;
    QCOMPARE(legend.rowTops.size(), std::max(outputs.size(), inputs.size()) + 1);
    QVERIFY(std::is_sorted(legend.rowTops.begin(), legend.rowTops.end()));
    QVERIFY(legend.rowTops.back() <= legend.picture.height());
    if (legend.picture.height() > box.height())
        QVERIFY(legend.picture.width() + 16 <= layout::kTopLevel.pinLegend.width());
    else
        QCOMPARE(legend.picture, box);
    const QFontMetricsF metrics(chineseFont(14));
    auto checkCells = [&](const std::vector<LegendPair>& pairs, std::size_t column) {
        for (std::size_t row = 0; row < pairs.size(); ++row) {
            const qreal height = legend.rowTops[row + 1] - legend.rowTops[row];
            for (std::size_t c : {column, column + 1}) {
                const QString& text = c == column ? pairs[row].label : pairs[row].english;
                const qreal width = legend.columnEdges[c + 1] - legend.columnEdges[c] - 6;
                const QRectF needs =
                    metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::AlignLeft | Qt::TextWordWrap, text);
                QVERIFY2(needs.height() <= height && needs.width() <= width, qPrintable(text));
            }
        }
    };
    checkCells(outputs, 0);
    checkCells(inputs, 2);
    // Kept to look at.
    QVERIFY(QDir().mkpath(QStringLiteral(HALCONF_ARTIFACT_DIR)));
    QVERIFY(drawPinLegend(2, outputs, inputs).save(QStringLiteral(HALCONF_ARTIFACT_DIR "/legend.png")));
}

void MainWindowTest::pictureAndLabelResources() {
    // The legend pairs come from the label tables: every label of each list in exactly one line.
    const std::vector<LegendPair> outputs = outputLegendPairs();
    const std::vector<LegendPair> inputs = inputLegendPairs();
    QCOMPARE(outputs.front().label, QStringLiteral("急停输出"));
    QCOMPARE(outputs.front().english, QStringLiteral("ESTOP Out"));
    QCOMPARE(outputs[1].label, QStringLiteral("X–\u2060C轴脉冲"));
    QCOMPARE(outputs[1].english, QStringLiteral("X–\u2060C Step"));
    QCOMPARE(outputs.back().english, QStringLiteral("Digital out 0–\u20603"));
    QCOMPARE(inputs.back().label, QStringLiteral("全部原点限位"));
    QCOMPARE(inputs.back().english, QStringLiteral("All limits + homes"));
    checkLegendCovers(outputs, kOutputFunctionLabels);
    checkLegendCovers(inputs, kInputFunctionLabels);
    for (const LegendPair& pair : outputs)
        for (std::string_view member : pair.members)
            QVERIFY(choice(QStringLiteral("outputs.1.function"))->findText(q(member), Qt::MatchExactly) > 0);

    // The lists' legend is taller than its box: it scrolls inside the box's rectangle, as wide as
    // leaves room for the scroll bar.
    const QSize legend = find<QLabel>(QStringLiteral("pinLegend"))->pixmap().deviceIndependentSize().toSize();
    QVERIFY(legend.height() > layout::kPinLegendPicture.height());
    QVERIFY(legend.width() + 16 <= layout::kTopLevel.pinLegend.width());
    QCOMPARE(find<QLabel>(QStringLiteral("piLogo"))->pixmap().deviceIndependentSize().toSize(),
             layout::kPiLogoPicture);
    QCOMPARE(find<QLabel>(QStringLiteral("linuxCncLogo"))->pixmap().deviceIndependentSize().toSize(),
             layout::kLinuxCncLogoPicture);

    auto* year = find<QLabel>(QStringLiteral("yearLabel"));
    QCOMPARE(year->text(), QStringLiteral("乙巳年乙"));
    QVERIFY(year->font().bold());
    QCOMPARE(year->font().pixelSize(), 14);
    QCOMPARE(year->palette().color(QPalette::WindowText), QColor(128, 160, 128));

    QCOMPARE(halText()->font().pixelSize(), 16);
    QCOMPARE(halText()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(halText()->lineWrapMode(), QPlainTextEdit::WidgetWidth);

    // Captions keep their spaces; the buttons show the Chinese half above the English half.
    auto* generateButton = find<WrappingButton>(QStringLiteral("generateButton"));
    QCOMPARE(generateButton->text(), QStringLiteral("        生成hal配置        Generate HAL configuration"));
    QCOMPARE(generateButton->displayedCaption(), QStringLiteral("生成hal配置\nGenerate HAL configuration"));
    auto* exportButton = find<WrappingButton>(QStringLiteral("exportButton"));
    QCOMPARE(exportButton->displayedCaption(),
             QStringLiteral("导出配置文件到桌面\nExport the configuration file to the desktop"));
    QCOMPARE(find<QGroupBox>(QStringLiteral("outputGroup"))->title(),
             QStringLiteral("输出名称Outputs   Pin       GPIO     Invert"));
    QCOMPARE(find<QGroupBox>(QStringLiteral("inputGroup"))->title(),
             QStringLiteral("输入名称Inputs    Pin       GPIO     Invert"));
}

void MainWindowTest::pickFillsOnlyThatRowsGpio_data() {
    QTest::addColumn<PickWay>("way");
    QTest::newRow("open list, keyboard") << PickWay::OpenListKeyboard;
    QTest::newRow("open list, mouse") << PickWay::OpenListMouse;
    QTest::newRow("closed list, arrow keys") << PickWay::ClosedListArrows;
}

void MainWindowTest::pickFillsOnlyThatRowsGpio() {
    QFETCH(PickWay, way);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The output row at top 368 is row 11.
    ChoiceBox* pin = choice(QStringLiteral("outputs.11.headerPin"));
    QCOMPARE(pin->y(), 368);
    edit(QStringLiteral("inputs.11.gpio"))->setText(QStringLiteral("typed"));
    const MachineConfig before = m_window->form().config();

    pick(pin, QStringLiteral("11"), way);

    MachineConfig expected = before;
    expected.outputs[10].headerPin = "11";
    expected.outputs[10].gpio = "GPIO17";
    const MachineConfig after = m_window->form().config();
    for (std::size_t i = 0; i < kOutputRowCount; ++i) {
        QCOMPARE(after.outputs[i].gpio, expected.outputs[i].gpio);
        QCOMPARE(after.outputs[i].headerPin, expected.outputs[i].headerPin);
        QCOMPARE(after.outputs[i].function, expected.outputs[i].function);
    }
    for (std::size_t i = 0; i < kInputRowCount; ++i)
        QCOMPARE(after.inputs[i].gpio, expected.inputs[i].gpio);
    QCOMPARE(halText()->toPlainText(), q(AboutNote));
}

void MainWindowTest::typingIsNoPick_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("finishingKey");
    QTest::newRow("an entry, then Enter") << QStringLiteral("11") << int(Qt::Key_Return);
    QTest::newRow("an entry, then keypad Enter") << QStringLiteral("29") << int(Qt::Key_Enter);
    QTest::newRow("an entry, then Tab away") << QStringLiteral("11") << int(Qt::Key_Tab);
    QTest::newRow("a power pin, then Enter") << QStringLiteral("1") << int(Qt::Key_Return);
}

void MainWindowTest::typingIsNoPick() {
    QFETCH(QString, typed);
    QFETCH(int, finishingKey);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    ChoiceBox* pin = choice(QStringLiteral("outputs.11.headerPin"));
    QLineEdit* gpio = edit(QStringLiteral("outputs.11.gpio"));
    gpio->setText(QStringLiteral("by hand"));

    pin->setFocus();
    QTest::keyClicks(pin, typed);
    if (finishingKey == Qt::Key_Tab)
        gpio->setFocus(Qt::TabFocusReason);
    else
        QTest::keyClick(pin, static_cast<Qt::Key>(finishingKey));

    QCOMPARE(pin->currentText(), typed);
    QCOMPARE(gpio->text(), QStringLiteral("by hand"));
    QCOMPARE(pin->count(), static_cast<int>(HeaderPinChoice.size()));
}

void MainWindowTest::pickingTheShownEntryAgainRestoresGpio() {
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    ChoiceBox* pin = choice(QStringLiteral("inputs.16.headerPin"));
    QLineEdit* gpio = edit(QStringLiteral("inputs.16.gpio"));
    pick(pin, QStringLiteral("40"));
    QCOMPARE(gpio->text(), QStringLiteral("GPIO21"));

    gpio->selectAll();
    QTest::keyClicks(gpio, QStringLiteral("GPIO9"));
    QCOMPARE(m_window->form().config().inputs[15].gpio, std::string("GPIO9"));

    pick(pin, QStringLiteral("40"));
    QCOMPARE(gpio->text(), QStringLiteral("GPIO21"));

    // A typed pin leaves a GPIO that is not the line of the pin before; picking it writes the line.
    gpio->setText(QStringLiteral("GPIO9"));
    pin->lineEdit()->selectAll();
    QTest::keyClicks(pin, QStringLiteral("27"));
    QTest::keyClick(pin, Qt::Key_Return);
    QCOMPARE(gpio->text(), QStringLiteral("GPIO9"));
    pick(pin, QStringLiteral("27"));
    QCOMPARE(gpio->text(), QStringLiteral("ID_SDA"));
}

void MainWindowTest::typedTextStaysAsTyped() {
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Neither completed to an entry ("1" to "10"), nor matched to one in another letter case,
    // nor added to the list.
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("outputs.2.headerPin"), QStringLiteral("1")},
        {QStringLiteral("inputs.2.function"), QStringLiteral("mpg-a")},
        {QStringLiteral("inputs.3.function"), QStringLiteral("MPG-A ")},
        {QStringLiteral("axisCount"), QStringLiteral("7")},
    };
    for (const auto& [name, typed] : cases) {
        ChoiceBox* box = choice(name);
        const int entries = box->count();
        box->setFocus();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        edit(QStringLiteral("machineName"))->setFocus();
        QCOMPARE(box->currentText(), typed);
        QCOMPARE(box->count(), entries);
    }
    const MachineConfig config = m_window->form().config();
    QCOMPARE(config.outputs[1].headerPin, std::string("1"));
    QCOMPARE(config.inputs[1].function, std::string("mpg-a"));
    QCOMPARE(config.inputs[2].function, std::string("MPG-A "));
    QCOMPARE(config.axisCount, std::string("7"));
}

void MainWindowTest::typicalUseGeneratesAndExportsTheGoldenText() {
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    typicalUse();

    QTest::mouseClick(find<QPushButton>(QStringLiteral("generateButton")), Qt::LeftButton);
    QVERIFY(m_messages.shown.empty());
    const QByteArray expected = golden("typical.hal");
    QCOMPARE(withCrLf(halText()->toPlainText()), expected);
    QVERIFY(!halText()->toPlainText().contains(u'\r'));
    // The caret stands at the end of the new text, scrolled into view.
    QVERIFY(halText()->textCursor().atEnd());
    QVERIFY(halText()->viewport()->rect().contains(halText()->cursorRect()));
    QCOMPARE(halText()->verticalScrollBar()->value(), halText()->verticalScrollBar()->maximum());

    const QString path = desktopPath(QStringLiteral("CNC1"));
    QCOMPARE(QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)),
             QDir::cleanPath(testHome().path() + QStringLiteral("/Desktop")));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("exportButton")), Qt::LeftButton);
    QCOMPARE(fileBytes(path), expected);
    QCOMPARE(m_messages.shown.size(), std::size_t{1});
    QCOMPARE(m_messages.shown[0].icon, MessageIcon::Information);
    QCOMPARE(m_messages.shown[0].caption, std::string("信息："));
    // The HAL file's path, then the INI written beside it with the default settings, and a word on them.
    QVERIFY2(q(m_messages.shown[0].text)
                 .startsWith(QStringLiteral("文件已保存到桌面：\r\nThe file was saved on the desktop:\r\n") +
                             QDir::toNativeSeparators(path) + QStringLiteral("\r\nINI: ") +
                             QDir::toNativeSeparators(path + QStringLiteral(".ini")) +
                             QStringLiteral("\r\n\r\n")),
             qPrintable(q(m_messages.shown[0].text)));
    QVERIFY(q(m_messages.shown[0].text).contains(QStringLiteral("Ctrl+M")));
    QVERIFY(fileBytes(path + QStringLiteral(".ini")).startsWith("# The INI of the machine \"CNC1\""));
    QCOMPARE(exportPath, path);
}

void MainWindowTest::handEditsStayUntilNextGenerateAndExportAsShown() {
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    typicalUse();
    auto* generateButton = find<QPushButton>(QStringLiteral("generateButton"));
    QTest::mouseClick(generateButton, Qt::LeftButton);

    // Typed at the end, with Enter for the line break, and a change in the middle of the text.
    halText()->setFocus();
    halText()->moveCursor(QTextCursor::End);
    QTest::keyClicks(halText(), QStringLiteral("net spare <= hal_gpio.GPIO6-in"));
    QTest::keyClick(halText(), Qt::Key_Return);
    QTextCursor cursor = halText()->document()->find(QStringLiteral("GPIO17-out"));
    QVERIFY(!cursor.isNull());
    cursor.insertText(QStringLiteral("GPIO27-out"));
    halText()->setTextCursor(cursor);

    const QByteArray expected = golden("typical.hal")
                                    .replace("hal_gpio.GPIO17-out", "hal_gpio.GPIO27-out")
                                    .append("net spare <= hal_gpio.GPIO6-in\r\n");
    // Something else in the form changes; the box keeps the edits until Generate is pressed.
    pick(choice(QStringLiteral("outputs.2.headerPin")), QStringLiteral("3"));
    QCOMPARE(withCrLf(halText()->toPlainText()), expected);

    // The form changed after Generate, so Export asks first; Yes saves the box as shown.
    CloseQuestion staleText;
    answerQuestion(staleText, false, QMessageBox::YesRole);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("exportButton")), Qt::LeftButton);
    QVERIFY(staleText.shown);
    QCOMPARE(fileBytes(desktopPath(QStringLiteral("CNC1"))), expected);

    QTest::mouseClick(generateButton, Qt::LeftButton);
    QVERIFY(!halText()->toPlainText().contains(QStringLiteral("GPIO6-in")));
    QVERIFY(!halText()->toPlainText().contains(QStringLiteral("GPIO27-out")));
    QVERIFY(halText()->toPlainText().contains(QStringLiteral("outputs=GPIO17,GPIO2")));
}

void MainWindowTest::docsLinkOpensTheDriverPage() {
    UrlCatcher browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto* link = find<QLabel>(QStringLiteral("docsLink"));
    QCOMPARE(link->text(), QStringLiteral("<a href=\"https://linuxcnc.org/docs/html/drivers/hal_gpio.html\">"
                                          "hal_gpio 文档 Docs</a>"));
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(link->width() / 2, link->height() / 3));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(browser.opened,
             QList<QUrl>{QUrl(QStringLiteral("https://linuxcnc.org/docs/html/drivers/hal_gpio.html"))});
}

void MainWindowTest::escClosesTheWindow_data() {
    QTest::addColumn<QString>("focused");
    QTest::newRow("machine name") << QStringLiteral("machineName");
    QTest::newRow("closed function list") << QStringLiteral("outputs.1.function");
    QTest::newRow("invert check box") << QStringLiteral("inputs.3.invert");
    QTest::newRow("output box") << QStringLiteral("halText");
    QTest::newRow("Generate button") << QStringLiteral("generateButton");
}

void MainWindowTest::escClosesTheWindow() {
    QFETCH(QString, focused);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QWidget* control = find<QWidget>(focused);
    control->setFocus();
    QTest::keyClick(control, Qt::Key_Escape);
    QVERIFY(!m_window->isVisible());
}

void MainWindowTest::tabLeavesTheTextBoxForExport() {
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto* halText = m_window->findChild<QPlainTextEdit*>(QStringLiteral("halText"));
    halText->setFocus();
    const QString before = halText->toPlainText();
    QTest::keyClick(halText, Qt::Key_Tab);
    QCOMPARE(halText->toPlainText(), before);
    QCOMPARE(QApplication::focusWidget(), m_window->findChild<QPushButton*>(QStringLiteral("exportButton")));
}

// Tab goes through the form as it reads: the basic fields, the link, each output row, each input
// row, Generate, the text box, Export, the machine settings.
void MainWindowTest::tabWalksTheFormInOrder() {
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QStringList expected{QStringLiteral("machineName"), QStringLiteral("axisCount"), QStringLiteral("unit"),
                         QStringLiteral("periodJitter"),
                         // The label hands the focus to its link at once: one stop.
                         QStringLiteral("docsLink")};
    for (const auto& [group, rows] :
         {std::pair{"outputs", kOutputRowCount}, std::pair{"inputs", kInputRowCount}})
        for (std::size_t r = 1; r <= rows; ++r)
            for (const char* field : {"function", "headerPin", "gpio", "invert"})
                expected
                    << QStringLiteral("%1.%2.%3").arg(QLatin1String(group)).arg(r).arg(QLatin1String(field));
    expected << QStringLiteral("generateButton") << QStringLiteral("halText")
             << QStringLiteral("exportButton") << QStringLiteral("settingsButton")
             << QStringLiteral("machineName");
    edit(QStringLiteral("machineName"))->setFocus(Qt::TabFocusReason);
    // A list's edit part has the focus for the list: name the list.
    auto focused = [] {
        QWidget* widget = QApplication::focusWidget();
        while (widget && widget->objectName().isEmpty())
            widget = widget->parentWidget();
        return widget ? widget->objectName() : QString();
    };
    QStringList walked{focused()};
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << focused();
    }
    QCOMPARE(walked, expected);

    // Shift+Tab walks the same stops back.
    QStringList back{focused()};
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        back << focused();
    }
    std::reverse(back.begin(), back.end());
    QCOMPARE(back, expected);
}

// Each stop that Tab reaches is in view and looks focused: its picture with the focus differs
// from its picture once the focus has moved on.
void MainWindowTest::everyTabStopShowsItsFocus() {
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QWidget* first = edit(QStringLiteral("machineName"));
    first->setFocus(Qt::TabFocusReason);
    // The named control that the focus stands in: a list's edit part has it for the list.
    auto focusedControl = [] {
        QWidget* widget = QApplication::focusWidget();
        while (widget && widget->objectName().isEmpty())
            widget = widget->parentWidget();
        return widget;
    };
    struct Stop {
        QWidget* control;
        QImage focused;
    };
    std::vector<Stop> stops;
    QImage firstUnfocused;
    do {
        QWidget* control = focusedControl();
        QVERIFY(control);
        QVERIFY2(control->isVisible() && !control->visibleRegion().isEmpty(),
                 qPrintable(control->objectName()));
        stops.push_back({control, control->grab().toImage()});
        if (stops.size() == 2)
            firstUnfocused = first->grab().toImage();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(stops.size() <= 200);
    } while (QApplication::focusWidget() != first);
    // The focus is back at the first stop: every other control is drawn without it.
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const QImage unfocused =
            stops[i].control == first ? firstUnfocused : stops[i].control->grab().toImage();
        QVERIFY2(stops[i].focused != unfocused, qPrintable(QStringLiteral("no focus shown at stop %1 (%2)")
                                                               .arg(i + 1)
                                                               .arg(stops[i].control->objectName())));
    }
    QCOMPARE(stops.size(), std::size_t{4 + 1 + 4 * (kOutputRowCount + kInputRowCount) + 4});
}

void MainWindowTest::generateAndExportHaveShortcuts_data() {
    QTest::addColumn<QString>("focused");
    QTest::newRow("machine name") << QStringLiteral("machineName");
    QTest::newRow("header pin list") << QStringLiteral("outputs.1.headerPin");
    QTest::newRow("GPIO field") << QStringLiteral("inputs.4.gpio");
    QTest::newRow("output box") << QStringLiteral("halText");
}

// Ctrl+G and F5 generate, Ctrl+S exports, from whichever field has the focus; the buttons'
// tooltips name their keys.
void MainWindowTest::generateAndExportHaveShortcuts() {
    QFETCH(QString, focused);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    auto* generateButton = find<QPushButton>(QStringLiteral("generateButton"));
    auto* exportButton = find<QPushButton>(QStringLiteral("exportButton"));
    QCOMPARE(generateButton->toolTip(), QStringLiteral("快捷键 Shortcuts: Ctrl+G, F5"));
    QCOMPARE(exportButton->toolTip(), QStringLiteral("快捷键 Shortcut: Ctrl+S"));
    typicalUse();
    find<QWidget>(focused)->setFocus();
    QWidget* keys = QApplication::focusWidget();

    QTest::keyClick(keys, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(withCrLf(halText()->toPlainText()), golden("typical.hal"));
    halText()->setPlainText(QStringLiteral("x"));
    QTest::keyClick(keys, Qt::Key_F5);
    QCOMPARE(withCrLf(halText()->toPlainText()), golden("typical.hal"));
    QFile::remove(desktopPath(QStringLiteral("CNC1")));
    QTest::keyClick(keys, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(fileBytes(desktopPath(QStringLiteral("CNC1"))), golden("typical.hal"));
    QVERIFY(QFile::remove(desktopPath(QStringLiteral("CNC1"))));
}

void MainWindowTest::escClosesAnOpenListFirst() {
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    ChoiceBox* box = choice(QStringLiteral("inputs.5.headerPin"));
    box->setFocus();
    box->showPopup();
    QVERIFY(box->view()->isVisible());
    QTest::keyClick(box->view(), Qt::Key_Escape);
    QVERIFY(!box->view()->isVisible());
    QVERIFY(m_window->isVisible());
    QCOMPARE(edit(QStringLiteral("inputs.5.gpio"))->text(), QString());

    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(!m_window->isVisible());
}

// A no-break space and a line separator U+2028, as a text pasted from a web page may hold them,
// reach the file as they stand in the box; only the line ends become CR LF.
void MainWindowTest::exportWritesTheBoxCharactersAsShown() {
    QTest::keyClicks(edit(QStringLiteral("machineName")), QStringLiteral("CNC1"));
    halText()->setPlainText(QStringLiteral("net\u00A0spare <= hal_gpio.GPIO6-in\n# X\u2028Y\n"));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("exportButton")), Qt::LeftButton);
    QCOMPARE(m_messages.shown.size(), std::size_t{1});
    QCOMPARE(m_messages.shown[0].icon, MessageIcon::Information);
    QCOMPARE(fileBytes(desktopPath(QStringLiteral("CNC1"))),
             QByteArray("net\xc2\xa0spare <= hal_gpio.GPIO6-in\r\n# X\xe2\x80\xa8Y\r\n"));
}

void MainWindowTest::rowFieldsStopAtTheLimit() {
    // Inserted as a paste inserts the clipboard's text.
    const QString pasted(kRowFieldMaxLength + 45, u'7');
    for (ChoiceBox* box : m_window->findChildren<ChoiceBox*>())
        box->lineEdit()->insert(pasted);
    for (QLineEdit* gpio : m_window->findChildren<QLineEdit*>(QRegularExpression(QStringLiteral("gpio$"))))
        gpio->insert(pasted);

    const MachineConfig config = m_window->form().config();
    const std::string cut(kRowFieldMaxLength, '7');
    auto expectCut = [&](std::span<const PinRow> rows) {
        for (const PinRow& row : rows) {
            QCOMPARE(row.function, cut);
            QCOMPARE(row.headerPin, cut);
            QCOMPARE(row.gpio, cut);
        }
    };
    expectCut(config.outputs);
    expectCut(config.inputs);
}

void MainWindowTest::wheelChangesOnlyAFocusedList() {
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    ChoiceBox* pin = choice(QStringLiteral("outputs.5.headerPin"));
    ChoiceBox* axisCount = choice(QStringLiteral("axisCount"));
    QLineEdit* gpio = edit(QStringLiteral("outputs.5.gpio"));
    pick(pin, QStringLiteral("11"));
    pick(axisCount, QStringLiteral("3"));
    gpio->setText(QStringLiteral("HAND"));
    QLineEdit* machineName = edit(QStringLiteral("machineName"));
    machineName->setFocus();

    // The pointer crosses the form and the wheel turns over each list on the way.
    for (ChoiceBox* box : {pin, axisCount, choice(QStringLiteral("inputs.2.function"))}) {
        const QString before = box->currentText();
        wheelOver(m_window.get(), box->mapTo(m_window.get(), box->rect().center()), 1);
        wheelOver(m_window.get(), box->mapTo(m_window.get(), box->rect().center()), -1);
        QCOMPARE(box->currentText(), before);
        QCOMPARE(QApplication::focusWidget(), machineName);
    }
    QCOMPARE(gpio->text(), QStringLiteral("HAND"));
    QCOMPARE(m_window->form().config().axisCount, std::string("3"));

    // A list that has the focus steps on, and in a pin list that is a pick.
    pin->setFocus();
    wheelOver(m_window.get(), pin->mapTo(m_window.get(), pin->rect().center()), -1);
    QCOMPARE(pin->currentText(), QStringLiteral("12"));
    QCOMPARE(gpio->text(), QStringLiteral("GPIO18"));
}

void MainWindowTest::openListShowsEveryEntryInFull_data() {
    QTest::addColumn<QString>("list");
    // 驱动器使能 and the two MPG scales are the longest labels of their lists.
    QTest::newRow("output function") << QStringLiteral("outputs.9.function");
    QTest::newRow("input function") << QStringLiteral("inputs.16.function");
    QTest::newRow("header pin") << QStringLiteral("inputs.1.headerPin");
}

void MainWindowTest::openListShowsEveryEntryInFull() {
    QFETCH(QString, list);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    ChoiceBox* box = choice(list);
    const QRect closed = box->geometry();
    box->showPopup();
    QAbstractItemView* view = box->view();
    QVERIFY(view->isVisible());
    // An entry is drawn in full when the width it asks for fits beside the scroll bar.
    for (int i = 0; i < box->count(); ++i)
        QVERIFY2(view->sizeHintForIndex(box->model()->index(i, 0)).width() <= view->viewport()->width(),
                 qPrintable(box->itemText(i)));
    QCOMPARE(box->geometry(), closed);
    box->hidePopup();
    QCOMPARE(box->geometry(), closed);
}

// Each label's English name stands beside it in the open list, for every label of both tables;
// the closed field and the value hold the label alone, and with a mouse the rows keep the height
// of a plain list row.
void MainWindowTest::openListsShowTheEnglishNames() {
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    for (const auto& [list, labels] : {std::pair{QStringLiteral("outputs.9.function"),
                                                 std::span<const FunctionLabel>(kOutputFunctionLabels)},
                                       std::pair{QStringLiteral("inputs.9.function"),
                                                 std::span<const FunctionLabel>(kInputFunctionLabels)}}) {
        ChoiceBox* box = choice(list);
        box->showPopup();
        QAbstractItemView* view = box->view();
        QCOMPARE(box->fingerRowHeight(), 0);
        QStyleOptionViewItem plainRow;
        plainRow.initFrom(view);
        QItemDelegate plain;
        for (const FunctionLabel& label : labels) {
            const int index = box->findText(q(label.label), Qt::MatchExactly | Qt::MatchCaseSensitive);
            QVERIFY2(index >= 0, label.label.data());
            QCOMPARE(box->itemText(index), q(label.label));
            const QString shown = q(label.label) + QStringLiteral("  ") + q(label.english);
            QCOMPARE(box->openListText(index), shown);
            const QModelIndex item = box->model()->index(index, 0);
            QVERIFY(view->sizeHintForIndex(item).width() >= view->fontMetrics().horizontalAdvance(shown));
            QCOMPARE(view->sizeHintForIndex(item).height(), plain.sizeHint(plainRow, item).height());
        }
        box->hidePopup();
        const FunctionLabel& last = labels.back();
        pick(box, q(last.label), PickWay::OpenListMouse);
        QCOMPARE(box->lineEdit()->text(), q(last.label));
    }
    const MachineConfig config = m_window->form().config();
    QCOMPARE(config.outputs[8].function, std::string(kOutputFunctionLabels.back().label));
    QCOMPARE(config.inputs[8].function, std::string(kInputFunctionLabels.back().label));
    // The pin list has no English names.
    QCOMPARE(choice(QStringLiteral("inputs.1.headerPin"))->openListText(0), QStringLiteral("3"));
}

// How a typed header pin is finished.
enum class FinishWay { Tab, Enter, ClickElsewhere };

void MainWindowTest::typedHeaderPinFillsAFreeGpio_data() {
    QTest::addColumn<QString>("pickedBefore");
    QTest::addColumn<QString>("gpioTyped");
    QTest::addColumn<int>("finish");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty GPIO, Tab") << QString() << QString() << int(FinishWay::Tab)
                                     << QStringLiteral("GPIO18");
    QTest::newRow("empty GPIO, Enter")
        << QString() << QString() << int(FinishWay::Enter) << QStringLiteral("GPIO18");
    QTest::newRow("empty GPIO, click elsewhere")
        << QString() << QString() << int(FinishWay::ClickElsewhere) << QStringLiteral("GPIO18");
    QTest::newRow("line of the pin picked before")
        << QStringLiteral("40") << QString() << int(FinishWay::Enter) << QStringLiteral("GPIO18");
    QTest::newRow("GPIO the user typed")
        << QString() << QStringLiteral("GPIO9") << int(FinishWay::Tab) << QStringLiteral("GPIO9");
    QTest::newRow("the pin's line, typed by the user") << QStringLiteral("40") << QStringLiteral("GPIO21")
                                                       << int(FinishWay::Enter) << QStringLiteral("GPIO21");
}

void MainWindowTest::typedHeaderPinFillsAFreeGpio() {
    QFETCH(QString, pickedBefore);
    QFETCH(QString, gpioTyped);
    QFETCH(int, finish);
    QFETCH(QString, expected);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    ChoiceBox* pin = choice(QStringLiteral("inputs.7.headerPin"));
    QLineEdit* gpio = edit(QStringLiteral("inputs.7.gpio"));
    if (!pickedBefore.isEmpty())
        pick(pin, pickedBefore);
    if (!gpioTyped.isEmpty()) {
        gpio->setFocus();
        gpio->selectAll();
        QTest::keyClicks(gpio, gpioTyped);
    }
    const MachineConfig before = m_window->form().config();

    pin->setFocus();
    pin->lineEdit()->selectAll();
    QTest::keyClicks(pin, QStringLiteral("12"));
    switch (static_cast<FinishWay>(finish)) {
    case FinishWay::Tab:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), gpio);
        break;
    case FinishWay::Enter:
        QTest::keyClick(pin, Qt::Key_Return);
        break;
    case FinishWay::ClickElsewhere:
        QTest::mouseClick(edit(QStringLiteral("machineName")), Qt::LeftButton);
        break;
    }

    QCOMPARE(pin->currentText(), QStringLiteral("12"));
    QCOMPARE(gpio->text(), expected);
    // Only that row's GPIO: every other field is as it was.
    MachineConfig after = m_window->form().config();
    QCOMPARE(after.inputs[6].headerPin, std::string("12"));
    after.inputs[6].headerPin = before.inputs[6].headerPin;
    after.inputs[6].gpio = before.inputs[6].gpio;
    auto same = [](const PinRow& a, const PinRow& b) {
        return std::tie(a.function, a.headerPin, a.gpio, a.invert) ==
               std::tie(b.function, b.headerPin, b.gpio, b.invert);
    };
    QVERIFY(std::equal(after.inputs.begin(), after.inputs.end(), before.inputs.begin(), same));
    QVERIFY(std::equal(after.outputs.begin(), after.outputs.end(), before.outputs.begin(), same));
    // Leaving the field again without typing changes nothing more.
    gpio->setText(QString());
    pin->setFocus();
    QTest::keyClick(pin, Qt::Key_Tab);
    QCOMPARE(gpio->text(), QString());
}

void MainWindowTest::exportBeforeGenerateWritesNothing() {
    const QString path = desktopPath(QStringLiteral("NoteOnly"));
    QFile::remove(path);
    m_window->show();
    QTest::keyClicks(edit(QStringLiteral("machineName")), QStringLiteral("NoteOnly"));
    auto* exportButton = find<QPushButton>(QStringLiteral("exportButton"));
    QTest::mouseClick(exportButton, Qt::LeftButton);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(m_messages.shown.size(), std::size_t{1});
    QCOMPARE(m_messages.shown[0].icon, MessageIcon::Information);
    QCOMPARE(m_messages.shown[0].caption, std::string("信息："));
    QCOMPARE(q(m_messages.shown[0].text),
             QStringLiteral("请先按“生成”：输出框中还没有配置。"
                            "Press Generate first: the output box holds no configuration yet."));

    // A note that the user changed is the user's text, and exports as it stands.
    halText()->setFocus();
    halText()->moveCursor(QTextCursor::End);
    QTest::keyClicks(halText(), QStringLiteral("x"));
    QTest::mouseClick(exportButton, Qt::LeftButton);
    QCOMPARE(fileBytes(path), withCrLf(q(AboutNote) + QStringLiteral("x")));
    QCOMPARE(m_messages.shown.back().icon, MessageIcon::Information);
}

// Generate, then another header pin, then Export: the box still drives the old line.
void MainWindowTest::exportAfterAFormChangeAsksFirst() {
    const QString path = desktopPath(QStringLiteral("CNC1"));
    QFile::remove(path);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    typicalUse();
    auto* generateButton = find<QPushButton>(QStringLiteral("generateButton"));
    auto* exportButton = find<QPushButton>(QStringLiteral("exportButton"));
    QTest::mouseClick(generateButton, Qt::LeftButton);
    const QByteArray generated = withCrLf(halText()->toPlainText());
    pick(choice(QStringLiteral("outputs.1.headerPin")), QStringLiteral("13"));
    QCOMPARE(edit(QStringLiteral("outputs.1.gpio"))->text(), QStringLiteral("GPIO27"));

    // Enter takes the default, No: nothing is written and nothing is said.
    CloseQuestion first;
    answerQuestion(first, true, QMessageBox::YesRole);
    QTest::mouseClick(exportButton, Qt::LeftButton);
    QVERIFY(first.shown);
    QCOMPARE(first.caption, QStringLiteral("信息："));
    QCOMPARE(
        first.text,
        QStringLiteral(
            "表单在上次生成后已修改，输出框中的文本没有这些修改。仍然导出吗？"
            "The form changed after the last Generate, and the text in the output box does not show it. Export anyway?"));
    first.buttons.sort();
    QCOMPARE(first.buttons, (QStringList{QStringLiteral("否 No"), QStringLiteral("是 Yes")}));
    QVERIFY(!QFile::exists(path));
    QVERIFY(m_messages.shown.empty());

    // Yes writes the box's text as it stands, the old GPIO in it.
    CloseQuestion second;
    answerQuestion(second, false, QMessageBox::YesRole);
    QTest::mouseClick(exportButton, Qt::LeftButton);
    QVERIFY(second.shown);
    QCOMPARE(fileBytes(path), generated);
    QCOMPARE(m_messages.shown.size(), std::size_t{1});
    QCOMPARE(m_messages.shown[0].icon, MessageIcon::Information);

    // The file does not hold the new pin: closing still asks.
    CloseQuestion onClose;
    answerCloseQuestion(onClose, true);
    m_window->windowHandle()->close();
    QCoreApplication::processEvents();
    QVERIFY(onClose.shown);
    QVERIFY(m_window->isVisible());

    // After Generate the box shows the form again: Export asks nothing, and then neither does closing.
    QTest::mouseClick(generateButton, Qt::LeftButton);
    CloseQuestion none;
    answerQuestion(none, false, QMessageBox::YesRole);
    QTest::mouseClick(exportButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(!none.shown);
    QVERIFY(fileBytes(path).contains("net xstep => hal_gpio.GPIO27-out\r\n"));
    CloseQuestion afterwards;
    answerCloseQuestion(afterwards, false);
    m_window->windowHandle()->close();
    QCoreApplication::processEvents();
    QVERIFY(!afterwards.shown);
    QVERIFY(!m_window->isVisible());
}

void MainWindowTest::close(CloseWay way) {
    if (way == CloseWay::EscKey)
        QTest::keyClick(halText(), Qt::Key_Escape);
    else
        m_window->windowHandle()->close(); // what the title bar's button asks for
}

// What the user did before closing.
enum class Work {
    None,
    FormFilled,
    FormExported,
    HandEditAfterExport,
    FormChangeAfterExport,
    InvertAfterExport
};
Q_DECLARE_METATYPE(Work)

void MainWindowTest::closeAsksOnlyForUnexportedWork_data() {
    QTest::addColumn<Work>("work");
    QTest::addColumn<CloseWay>("way");
    QTest::addColumn<bool>("asks");

    QTest::newRow("untouched, Esc") << Work::None << CloseWay::EscKey << false;
    QTest::newRow("untouched, close button") << Work::None << CloseWay::CloseButton << false;
    QTest::newRow("form filled and generated, Esc") << Work::FormFilled << CloseWay::EscKey << true;
    QTest::newRow("form filled and generated, close button")
        << Work::FormFilled << CloseWay::CloseButton << true;
    QTest::newRow("exported, Esc") << Work::FormExported << CloseWay::EscKey << false;
    QTest::newRow("hand edit after the export") << Work::HandEditAfterExport << CloseWay::CloseButton << true;
    QTest::newRow("GPIO changed after the export") << Work::FormChangeAfterExport << CloseWay::EscKey << true;
    QTest::newRow("invert box after the export") << Work::InvertAfterExport << CloseWay::CloseButton << true;
}

void MainWindowTest::closeAsksOnlyForUnexportedWork() {
    QFETCH(Work, work);
    QFETCH(CloseWay, way);
    QFETCH(bool, asks);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    if (work != Work::None) {
        typicalUse();
        QTest::mouseClick(find<QPushButton>(QStringLiteral("generateButton")), Qt::LeftButton);
    }
    if (work >= Work::FormExported)
        QTest::mouseClick(find<QPushButton>(QStringLiteral("exportButton")), Qt::LeftButton);
    switch (work) {
    case Work::HandEditAfterExport:
        halText()->setFocus();
        halText()->moveCursor(QTextCursor::End);
        QTest::keyClicks(halText(), QStringLiteral("net spare <= hal_gpio.GPIO6-in"));
        break;
    case Work::FormChangeAfterExport:
        QTest::keyClicks(edit(QStringLiteral("outputs.2.gpio")), QStringLiteral("GPIO27"));
        break;
    case Work::InvertAfterExport:
        find<QCheckBox>(QStringLiteral("inputs.1.invert"))->click();
        break;
    default:
        break;
    }
    halText()->setFocus();
    const QString text = halText()->toPlainText();

    CloseQuestion first;
    answerCloseQuestion(first, true);
    close(way);
    QCoreApplication::processEvents(); // runs the answer when no question held the close up
    QCOMPARE(first.shown, asks);
    QCOMPARE(m_window->isVisible(), asks);
    if (!asks)
        return;
    QCOMPARE(first.caption, QStringLiteral("信息："));
    QCOMPARE(first.icon, QMessageBox::Warning);
    QCOMPARE(
        first.text,
        QStringLiteral(
            "表单或输出框中的修改尚未导出，关闭窗口将丢失这些修改。确定关闭吗？"
            "The changes to the form or the output box have not been exported and are lost when the window closes. Close anyway？"));
    first.buttons.sort();
    QCOMPARE(first.buttons, (QStringList{QStringLiteral("不关闭 Do not close"),
                                         QStringLiteral("关闭并放弃修改 Close and discard")}));
    // Enter took the default answer: the window and the work stay.
    QCOMPARE(halText()->toPlainText(), text);

    CloseQuestion second;
    answerCloseQuestion(second, false);
    close(way);
    QVERIFY(second.shown);
    QVERIFY(!m_window->isVisible());
}

// The second screen of the test platform is 1920 x 1080 at 200 %: 960 x 540 logical pixels, too
// small for the fixed window.
void MainWindowTest::windowLargerThanTheScreenStartsAtItsTopLeft() {
    QScreen* scaled = nullptr;
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == QStringLiteral("scaled"))
            scaled = screen;
    QVERIFY2(scaled, "the test platform has no second screen");
    QCOMPARE(scaled->devicePixelRatio(), 2.0);
    const QRect available = scaled->availableGeometry();
    QVERIFY(available.width() < layout::kClientSize.width());

    // Placed on that screen, away from its top-left corner, before it is first shown.
    m_window->setScreen(scaled);
    m_window->move(available.topLeft() + QPoint(40, 30));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_window->screen(), scaled);
    QCOMPARE(m_window->frameGeometry().topLeft(), available.topLeft());
    QVERIFY(available.contains(m_window->frameGeometry()));
}

// The Pi's own screens, and a desktop at 200 %: the window takes the available area and the form
// scrolls inside it; the focus brings every control into view.
void MainWindowTest::smallScreenScrollsTheForm_data() {
    QTest::addColumn<QString>("screenName");
    QTest::newRow("1280 x 720") << QStringLiteral("hd720");
    QTest::newRow("1024 x 600") << QStringLiteral("panel600");
    QTest::newRow("800 x 480") << QStringLiteral("panel480");
    QTest::newRow("1920 x 1080 at 200 %") << QStringLiteral("scaled");
}

void MainWindowTest::smallScreenScrollsTheForm() {
    QFETCH(QString, screenName);
    QScreen* small = nullptr;
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == screenName)
            small = screen;
    QVERIFY2(small, "the test platform lacks that screen");
    const QRect available = small->availableGeometry();
    m_window->setScreen(small);
    m_window->move(available.topLeft());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(available.contains(m_window->frameGeometry()));
    QVERIFY(m_window->width() < layout::kClientSize.width());
    // The form keeps its exact layout: only the view onto it is smaller.
    QCOMPARE(find<QWidget>(QStringLiteral("form"))->size(), layout::kClientSize);
    auto* scrollArea = find<QScrollArea>(QStringLiteral("formScrollArea"));
    QVERIFY(scrollArea->horizontalScrollBar()->isVisible());
    QCOMPARE(scrollArea->verticalScrollBar()->isVisible(),
             m_window->height() < layout::kClientSize.height() + scrollArea->horizontalScrollBar()->height());

    const QRect view(scrollArea->viewport()->mapTo(m_window.get(), QPoint(0, 0)),
                     scrollArea->viewport()->size());
    for (const char* name : {"generateButton", "exportButton", "inputs.16.gpio", "outputs.18.invert",
                             "machineName", "halText"}) {
        auto* control = find<QWidget>(QLatin1String(name));
        control->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const QRect shown(control->mapTo(m_window.get(), QPoint(0, 0)), control->size());
        // A control larger than the view (the text box on 800 x 480) shows as much as fits.
        // A text field comes into view where its caret is; the text box may be larger than the view.
        const bool textField = qobject_cast<QLineEdit*>(control) || qobject_cast<QPlainTextEdit*>(control);
        QVERIFY2(textField ? view.intersects(shown) : view.contains(shown), name);
    }
    // Kept to look at: the window as the small screen shows it.
    QVERIFY(QDir().mkpath(QStringLiteral(HALCONF_ARTIFACT_DIR)));
    QVERIFY(
        m_window->grab().save(QStringLiteral(HALCONF_ARTIFACT_DIR "/main_window_on_%1.png").arg(screenName)));
}

// Generate replaces the box's text in one step that Ctrl+Z takes back, hand edits and all.
void MainWindowTest::undoAfterGenerateRestoresTheText() {
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    typicalUse();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("generateButton")), Qt::LeftButton);
    halText()->setFocus();
    halText()->moveCursor(QTextCursor::End);
    QTest::keyClicks(halText(), QStringLiteral("net spare <= hal_gpio.GPIO6-in"));
    const QString edited = halText()->toPlainText();

    QTest::mouseClick(find<QPushButton>(QStringLiteral("generateButton")), Qt::LeftButton);
    const QString generated = halText()->toPlainText();
    QVERIFY(!generated.contains(QStringLiteral("net spare")));
    QCOMPARE(halText()->textCursor().position(), generated.size());
    halText()->setFocus();
    QTest::keyClick(halText(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(halText()->toPlainText(), edited);
    // Those edits are not exported: closing asks again.
    QVERIFY(halText()->document()->isModified());
    QTest::keyClick(halText(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(halText()->toPlainText(), generated);
}

void MainWindowTest::enterPressesAFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
}

void MainWindowTest::enterPressesAFocusedButton() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    typicalUse();
    auto* generate = find<QPushButton>(QStringLiteral("generateButton"));
    generate->setFocus();
    QTest::keyClick(generate, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(halText()->toPlainText().contains(QStringLiteral("net xstep => hal_gpio.GPIO17-out")));
    auto* exportButton = find<QPushButton>(QStringLiteral("exportButton"));
    exportButton->setFocus();
    QTest::keyClick(exportButton, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_messages.shown.size(), std::size_t{1});
    QCOMPARE(m_messages.shown[0].icon, MessageIcon::Information);
    QVERIFY(QFile::remove(desktopPath(QStringLiteral("CNC1"))));
}

// A closed field too narrow for its label shows the label's start, not its end.
void MainWindowTest::closedListShowsTheStartOfItsText() {
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    for (const auto& [name, label] :
         {std::pair{"outputs.13.function", "驱动器使能"}, std::pair{"inputs.16.function", "MPG-100X"}}) {
        ChoiceBox* list = choice(QLatin1String(name));
        pick(list, q(label));
        QCoreApplication::processEvents();
        QCOMPARE(list->lineEdit()->cursorPosition(), 0);
        find<QLineEdit>(QStringLiteral("machineName"))->setFocus();
        QCOMPARE(list->lineEdit()->cursorPosition(), 0);
        list->setEditText(q(label).repeated(2));
        QCOMPARE(list->lineEdit()->cursorPosition(), 0);
    }
}

// Remembers what the output box held when each message was shown.
class BoxWatchingSink : public RecordingSink {
public:
    void showMessage(MessageIcon icon, std::string_view caption, std::string_view text) override {
        boxTexts << (box ? box->toPlainText() : QString());
        RecordingSink::showMessage(icon, caption, text);
    }
    QPlainTextEdit* box = nullptr;
    QStringList boxTexts;
};

void MainWindowTest::findingsFollowTheTextAndMarkTheirFields() {
    BoxWatchingSink messages;
    MainWindow window(&messages);
    messages.box = window.findChild<QPlainTextEdit*>(QStringLiteral("halText"));
    auto field = [&window](const char* name) { return window.findChild<QWidget*>(QLatin1String(name)); };
    window.findChild<ChoiceBox*>(QStringLiteral("axisCount"))->setEditText(QStringLiteral("2"));
    window.findChild<ChoiceBox*>(QStringLiteral("outputs.3.function"))->setEditText(q("Z轴脉冲"));
    window.findChild<QLineEdit*>(QStringLiteral("outputs.3.gpio"))->setText(QStringLiteral("GPIO17"));
    window.findChild<ChoiceBox*>(QStringLiteral("inputs.2.function"))->setEditText(q("X轴原点"));
    window.findChild<QLineEdit*>(QStringLiteral("inputs.2.gpio"))->setText(QStringLiteral("GPIO28"));

    window.generate();
    // One box, after the text is in place, with what the check says of the form.
    QCOMPARE(messages.shown.size(), std::size_t{1});
    QCOMPARE(messages.shown[0].icon, MessageIcon::Warning);
    QCOMPARE(messages.shown[0].caption, std::string("信息："));
    QCOMPARE(messages.shown[0].text, findingsMessage(checkConfig(window.form().config())));
    QVERIFY(messages.shown[0].text.starts_with("LinuxCNC 会拒绝载入这个文件："));
    QVERIFY(messages.boxTexts[0].contains(QStringLiteral("net zstep => hal_gpio.GPIO17-out")));
    QCOMPARE(messages.boxTexts[0], messages.box->toPlainText());
    // The field to mend in each of the two rows is framed and explains itself; no other is.
    const QStringList marked{QStringLiteral("outputs.3.function"), QStringLiteral("inputs.2.gpio")};
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        const bool expected = marked.contains(widget->objectName());
        QCOMPARE(!widget->styleSheet().isEmpty(), expected);
        QCOMPARE(!widget->toolTip().isEmpty() && widget->objectName().contains(u'.'), expected);
    }
    QVERIFY(field("inputs.2.gpio")->toolTip().contains(QStringLiteral("GPIO28")));
    // Kept to look at: the framed fields among the 34 rows.
    QVERIFY(QDir().mkpath(QStringLiteral(HALCONF_ARTIFACT_DIR)));
    QVERIFY(window.grab().save(QStringLiteral(HALCONF_ARTIFACT_DIR "/main_window_findings.png")));

    // A header pin that carries another line than the row's GPIO: the pin field is framed.
    window.findChild<ChoiceBox*>(QStringLiteral("axisCount"))->setEditText(QStringLiteral("3"));
    window.findChild<QLineEdit*>(QStringLiteral("inputs.2.gpio"))->setText(QStringLiteral("GPIO5"));
    window.findChild<ChoiceBox*>(QStringLiteral("outputs.3.headerPin"))->setEditText(QStringLiteral("13"));
    window.generate();
    QCOMPARE(messages.shown.size(), std::size_t{2});
    QVERIFY(messages.shown[1].text.starts_with("请核对接线：Check the wiring:"));
    QVERIFY(!field("outputs.3.headerPin")->styleSheet().isEmpty());
    QVERIFY(field("outputs.3.gpio")->styleSheet().isEmpty());

    // Mended, the next Generate says nothing and clears the marks.
    window.findChild<QLineEdit*>(QStringLiteral("outputs.3.gpio"))->setText(QStringLiteral("GPIO27"));
    window.generate();
    QCOMPARE(messages.shown.size(), std::size_t{2});
    QVERIFY(field("outputs.3.function")->styleSheet().isEmpty());
    QVERIFY(field("inputs.2.gpio")->toolTip().isEmpty());

    // A typed jitter: the box gives its base period alone, which the jitter field's tooltip holds
    // too; a note asks for no change, so the field is not framed. A jitter that is no time is.
    window.findChild<QLineEdit*>(QStringLiteral("periodJitter"))->setText(QStringLiteral("12us"));
    window.generate();
    QCOMPARE(messages.shown.size(), std::size_t{3});
    QCOMPARE(messages.shown[2].icon, MessageIcon::Warning);
    QVERIFY(messages.shown[2].text.starts_with("INI 设置：For the INI:\r\n周期抖动 Period jitter: "));
    QVERIFY(field("periodJitter")->toolTip().contains(QStringLiteral("BASE_PERIOD = 25000")));
    QVERIFY(field("periodJitter")->styleSheet().isEmpty());
    window.findChild<QLineEdit*>(QStringLiteral("periodJitter"))->setText(QStringLiteral("12 seconds"));
    window.generate();
    QCOMPARE(messages.shown.size(), std::size_t{4});
    QVERIFY(!field("periodJitter")->styleSheet().isEmpty());
    window.findChild<QLineEdit*>(QStringLiteral("periodJitter"))->setText(QStringLiteral("12us"));
    window.generate();
    QVERIFY(field("periodJitter")->styleSheet().isEmpty());
    window.findChild<QLineEdit*>(QStringLiteral("periodJitter"))->clear();
    window.generate();
    QCOMPARE(messages.shown.size(), std::size_t{5});
    QVERIFY(field("periodJitter")->styleSheet().isEmpty());
    QVERIFY(field("periodJitter")->toolTip().isEmpty());
}

// A form with 36 faults: the box fits a 1080-pixel screen, its OK button in reach, and it says
// each thing once.
void MainWindowTest::longFindingsBoxFitsTheScreen() {
    MachineConfig config = everyRowFaultyConfig();
    config.inputs[0].function = "全部回零";
    config.inputs[1] = {"Y轴原点", "40", ""};
    const std::vector<Finding> findings = checkConfig(config);
    QVERIFY(findings.size() >= 36);
    const std::string message = findingsMessage(findings);
    QStringList paragraphs = q(message).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const qsizetype said = paragraphs.size();
    paragraphs.removeDuplicates();
    QCOMPARE(paragraphs.size(), said);

    QScreen* desktop = QGuiApplication::primaryScreen();
    QCOMPARE(desktop->size(), QSize(1920, 1080));
    const QRect available = desktop->availableGeometry();
    std::unique_ptr<QDialog> box = makeMessageBox(MessageIcon::Warning, kMessageCaption, message, available);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QCOMPARE(box->windowTitle(), QStringLiteral("信息："));
    QVERIFY(box->frameGeometry().height() <= available.height());
    auto* ok = box->findChild<QPushButton*>();
    QVERIFY(ok && ok->isVisible());
    QVERIFY(QRect(QPoint(0, 0), box->size()).contains(QRect(ok->mapTo(box.get(), QPoint(0, 0)), ok->size())));
    auto* text = box->findChild<QLabel*>(QStringLiteral("longMessageText"));
    QVERIFY(text);
    QCOMPARE(text->text(), q(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QVERIFY(text->height() > box->height()); // the list scrolls
    QVERIFY(QDir().mkpath(QStringLiteral(HALCONF_ARTIFACT_DIR)));
    QVERIFY(box->grab().save(QStringLiteral(HALCONF_ARTIFACT_DIR "/findings_box_long.png")));
    // Enter closes it, as OK.
    QTest::keyClick(box.get(), Qt::Key_Return);
    QVERIFY(!box->isVisible());

    // A short message stays an ordinary message box.
    std::unique_ptr<QDialog> shortBox = makeMessageBox(MessageIcon::Error, kMessageCaption, "x", available);
    QVERIFY(qobject_cast<QMessageBox*>(shortBox.get()));
}

void MainWindowTest::findingsBoxIsNeverTallerThanTheScreen_data() {
    QTest::addColumn<QString>("screen");
    for (const QScreen* screen : QGuiApplication::screens())
        QTest::newRow(qPrintable(screen->name())) << screen->name();
}

// At every length, from a few findings to many, on every screen: the box, with room for its frame,
// and its OK button stay inside the screen's available area.
void MainWindowTest::findingsBoxIsNeverTallerThanTheScreen() {
    QFETCH(QString, screen);
    constexpr int kWindowManagerFrame = 48;
    const auto screens = QGuiApplication::screens();
    const auto found =
        std::find_if(screens.begin(), screens.end(), [&](QScreen* s) { return s->name() == screen; });
    QVERIFY(found != screens.end());
    const QRect available = (*found)->availableGeometry();
    // Real findings' paragraphs, as many as a form can give and more.
    const QStringList paragraphs = q(findingsMessage(checkConfig(everyRowFaultyConfig())))
                                       .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QVERIFY(paragraphs.size() > 30);
    for (qsizetype count = 1; count <= 2 * paragraphs.size(); ++count) {
        QStringList shown;
        for (qsizetype i = 0; i < count; ++i)
            shown << paragraphs[i % paragraphs.size()];
        const std::string message = shown.join(QStringLiteral("\r\n")).toStdString();
        std::unique_ptr<QDialog> box =
            makeMessageBox(MessageIcon::Warning, kMessageCaption, message, available);
        box->move(available.topLeft());
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        // Offscreen windows have no frame: a window manager's title bar and borders need room too.
        QVERIFY2(box->frameGeometry().height() + kWindowManagerFrame <= available.height(),
                 qPrintable(QStringLiteral("%1 paragraphs: %2 px on %3 px")
                                .arg(count)
                                .arg(box->frameGeometry().height())
                                .arg(available.height())));
        QVERIFY(box->frameGeometry().width() <= available.width());
        auto* ok = box->findChild<QPushButton*>();
        QVERIFY(ok && ok->isVisible());
        QVERIFY(
            QRect(QPoint(0, 0), box->size()).contains(QRect(ok->mapTo(box.get(), QPoint(0, 0)), ok->size())));
        box->hide();
    }
}

void MainWindowTest::screenshot() {
    // Kept as build artefacts to compare with the layout by eye, at the scaling of this run: the
    // window at start with its note, and after the typical use with the generated text.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(QDir().mkpath(QStringLiteral(HALCONF_ARTIFACT_DIR)));
    const qreal ratio = m_window->devicePixelRatioF();
    // The whole form, also where a small screen shows only part of it in the window.
    QWidget* form = find<QWidget>(QStringLiteral("form"));
    auto save = [&](const char* state) {
        const QPixmap shot = form->grab();
        QCOMPARE(shot.size(), layout::kClientSize * ratio);
        const QString file = QStringLiteral(HALCONF_ARTIFACT_DIR "/main_window_%1_%2pct.png")
                                 .arg(QLatin1String(state))
                                 .arg(qRound(ratio * 100));
        QVERIFY(shot.save(file));
        qInfo("screenshot: %s", qPrintable(file));
    };
    save("start");
    typicalUse();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("generateButton")), Qt::LeftButton);
    save("generated");

    // An open function list is a window of its own: drawn onto the window's picture where it
    // stands, so that its entries can be read against the field that opened it.
    auto saveOpenList = [&](const QString& list, const QString& longest, const char* state) {
        ChoiceBox* box = choice(list);
        box->showPopup();
        // Scrolled to the longest entry, which is the one a too narrow list would cut short.
        const QModelIndex entry = box->model()->index(box->findText(longest, Qt::MatchExactly), 0);
        box->view()->setCurrentIndex(entry);
        box->view()->scrollTo(entry, QAbstractItemView::PositionAtCenter);
        QWidget* popup = box->view()->window();
        QVERIFY(popup->isVisible());
        QPixmap shot = form->grab();
        {
            QPainter painter(&shot);
            painter.drawPixmap(form->mapFromGlobal(popup->geometry().topLeft()), popup->grab());
        }
        const QString file = QStringLiteral(HALCONF_ARTIFACT_DIR "/main_window_%1_%2pct.png")
                                 .arg(QLatin1String(state))
                                 .arg(qRound(ratio * 100));
        QVERIFY(shot.save(file));
        qInfo("screenshot: %s", qPrintable(file));
        box->hidePopup();
    };
    saveOpenList(QStringLiteral("outputs.9.function"), QStringLiteral("驱动器使能"), "output_functions_open");
    saveOpenList(QStringLiteral("inputs.9.function"), QStringLiteral("MPG-100X"), "input_functions_open");
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
