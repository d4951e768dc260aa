// SPDX-License-Identifier: GPL-2.0-or-later
// The window on the Pi's own small screens, on Qt's offscreen platform: maximized where the form
// does not fit, a finger drag that scrolls the form, the output box in view when it takes the
// focus, and closed lists whose texts are cut.

#include "support/qt_files.h"
#include "support/recording_sink.h"
#include "ui/choice_box.h"
#include "ui/main_window.h"
#include "ui/window_layout.h"

#include <QAbstractItemView>
#include <QDir>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointingDevice>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <memory>

using namespace halconf;

namespace {

using test::q;

QScreen* screenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

// The part of `widget` that the scroll area's view shows, in the view's coordinates.
QRect shownPart(const QScrollArea* area, const QWidget* widget) {
    const QWidget* view = area->viewport();
    const QRect where(widget->mapTo(view, QPoint(0, 0)), widget->size());
    return where.intersected(view->rect());
}

} // namespace

class PiDesktopTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void smallScreenShowsTheWindowMaximized_data();
    void smallScreenShowsTheWindowMaximized();
    void fingerDragScrollsTheForm();
    void mouseDragDoesNotScroll();
    void tapStillFocusesAndOpens();
    void outputBoxComesIntoViewOnFocus();
    void cutClosedListHasItsWholeTextAsTooltip_data();
    void cutClosedListHasItsWholeTextAsTooltip();
    void lookAlikeEntriesReadApartWhenClosed();
    void findingNoteComesBeforeTheWholeText();
    void openListRowsFitAFinger();

private:
    template <typename T> T* find(const QString& name) const {
        return test::findControl<T>(m_window.get(), name);
    }
    ChoiceBox* choice(const char* name) const { return find<ChoiceBox>(QLatin1String(name)); }
    QScrollArea* scrollArea() const { return find<QScrollArea>(QStringLiteral("formScrollArea")); }
    // Shows the window on the named screen of the test platform.
    void showOn(const QString& screenName);

    test::RecordingSink m_messages;
    std::unique_ptr<MainWindow> m_window;
    QPointingDevice* m_touchScreen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
};

void PiDesktopTest::init() {
    m_messages.shown.clear();
    m_window = std::make_unique<MainWindow>(&m_messages);
}

void PiDesktopTest::cleanup() {
    m_window.reset();
}

void PiDesktopTest::showOn(const QString& screenName) {
    QScreen* screen = screenNamed(screenName);
    QVERIFY2(screen, qPrintable(screenName));
    m_window->setScreen(screen);
    m_window->move(screen->availableGeometry().topLeft());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Where the screen holds the form nothing changes: the fixed window, centred. Where it does not,
// the window is maximized and its scroll area fills whatever room the manager gives it.
void PiDesktopTest::smallScreenShowsTheWindowMaximized_data() {
    QTest::addColumn<QString>("screenName");
    QTest::addColumn<bool>("maximized");
    QTest::newRow("1920 x 1080") << QStringLiteral("desktop") << false;
    QTest::newRow("1280 x 720") << QStringLiteral("hd720") << true;
    QTest::newRow("800 x 480") << QStringLiteral("panel480") << true;
}

void PiDesktopTest::smallScreenShowsTheWindowMaximized() {
    QFETCH(QString, screenName);
    QFETCH(bool, maximized);
    showOn(screenName);
    const QRect available = m_window->screen()->availableGeometry();
    QCOMPARE(m_window->isMaximized(), maximized);
    QVERIFY(available.contains(m_window->frameGeometry()));
    QCOMPARE(scrollArea()->geometry(), m_window->rect());
    if (!maximized) {
        QCOMPARE(m_window->minimumSize(), layout::kClientSize);
        QCOMPARE(m_window->maximumSize(), layout::kClientSize);
        QVERIFY((m_window->frameGeometry().center() - available.center()).manhattanLength() <= 2);
        return;
    }
    QVERIFY(m_window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(m_window->minimumWidth() < available.width() && m_window->minimumHeight() < available.height());
    // Whatever size the manager settles on, the scroll area follows it.
    m_window->resize(available.size() - QSize(100, 60));
    QCOMPARE(scrollArea()->geometry(), m_window->rect());
}

// A finger drawn up and to the left across the form moves the form with it.
void PiDesktopTest::fingerDragScrollsTheForm() {
    showOn(QStringLiteral("panel480"));
    QScrollBar* down = scrollArea()->verticalScrollBar();
    QScrollBar* across = scrollArea()->horizontalScrollBar();
    QCOMPARE(down->value(), 0);
    QCOMPARE(across->value(), 0);
    // Over the legend picture, which takes no input of its own.
    QWidget* legend = find<QWidget>(QStringLiteral("pinLegend"));
    QPoint at = legend->mapTo(m_window.get(), legend->rect().center());
    QTest::touchEvent(m_window.get(), m_touchScreen).press(0, at);
    for (int step = 0; step < 10; ++step) {
        at -= QPoint(12, 15);
        QTest::touchEvent(m_window.get(), m_touchScreen).move(0, at);
    }
    QTest::touchEvent(m_window.get(), m_touchScreen).release(0, at);
    QTRY_VERIFY(down->value() > 0);
    QTRY_VERIFY(across->value() > 0);
}

// The mouse scrolls by the bars alone: a drag over the form moves nothing.
void PiDesktopTest::mouseDragDoesNotScroll() {
    showOn(QStringLiteral("panel480"));
    QWidget* legend = find<QWidget>(QStringLiteral("pinLegend"));
    const QPoint start = legend->rect().center();
    QTest::mousePress(legend, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(legend, start - QPoint(12, 15) * step);
    QTest::mouseRelease(legend, Qt::LeftButton, {}, start - QPoint(120, 150));
    QCoreApplication::processEvents();
    QCOMPARE(scrollArea()->verticalScrollBar()->value(), 0);
    QCOMPARE(scrollArea()->horizontalScrollBar()->value(), 0);
}

// A tap is still a click: in a text field it gives the focus, on a list's arrow it opens the list.
void PiDesktopTest::tapStillFocusesAndOpens() {
    showOn(QStringLiteral("panel480"));
    auto tap = [this](QWidget* target, QPoint local) {
        const QPoint at = target->mapTo(m_window.get(), local);
        QTest::touchEvent(m_window.get(), m_touchScreen).press(0, at);
        QTest::touchEvent(m_window.get(), m_touchScreen).release(0, at);
    };
    auto* machineName = find<QLineEdit>(QStringLiteral("machineName"));
    tap(machineName, machineName->rect().center());
    QTRY_VERIFY(machineName->hasFocus());
    QTest::keyClicks(machineName, QStringLiteral("CNC1"));
    QCOMPARE(machineName->text(), QStringLiteral("CNC1"));

    ChoiceBox* function = choice("outputs.2.function");
    tap(function, QPoint(function->width() - 6, function->height() / 2));
    QTRY_VERIFY(function->view()->isVisible());
    function->hidePopup();
    QCOMPARE(scrollArea()->verticalScrollBar()->value(), 0);
}

// Tab from Generate into the output box on 800 x 480: as much of the box as the view can hold is
// in view, not a strip of it.
void PiDesktopTest::outputBoxComesIntoViewOnFocus() {
    showOn(QStringLiteral("panel480"));
    QScrollArea* area = scrollArea();
    auto* box = find<QPlainTextEdit>(QStringLiteral("halText"));
    find<QPushButton>(QStringLiteral("generateButton"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(box->hasFocus());
    const QSize view = area->viewport()->size();
    QVERIFY(box->height() > view.height());
    const QRect shown = shownPart(area, box);
    QCOMPARE(shown.size(), box->size().boundedTo(view));
    // The box's top, where its text begins, is in view.
    QCOMPARE(box->mapTo(area->viewport(), QPoint(0, 0)).y(), 0);
}

// Every closed list whose text does not fit shows it whole as its tooltip, and none that fits
// has one; the tooltip follows the text as it changes.
void PiDesktopTest::cutClosedListHasItsWholeTextAsTooltip_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cut");
    QTest::newRow("an entry that fits") << "outputs.1.function" << q("急停输出") << false;
    QTest::newRow("the longest output entry") << "outputs.9.function" << q("驱动器使能") << false;
    QTest::newRow("the longest input entry") << "inputs.16.function" << q("MPG-100X") << false;
    QTest::newRow("typed, far too long") << "outputs.4.function" << q("驱动器使能驱动器使能") << true;
    QTest::newRow("a typed header pin") << "inputs.3.headerPin" << QStringLiteral("GPIO17 pin 11") << true;
    QTest::newRow("the axis count") << "axisCount" << QStringLiteral("3 axes: X, Y and Z") << true;
}

void PiDesktopTest::cutClosedListHasItsWholeTextAsTooltip() {
    QFETCH(QString, list);
    QFETCH(QString, text);
    QFETCH(bool, cut);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    ChoiceBox* box = find<ChoiceBox>(list);
    box->setEditText(text);
    QCOMPARE(box->textIsCut(), cut);
    QCOMPARE(box->hoverText(), cut ? text : QString());
    // The toolkit's own help event over the edit part, as the pointer resting there sends it.
    QLineEdit* edit = box->lineEdit();
    const QPoint over = edit->rect().center();
    QHelpEvent help(QEvent::ToolTip, over, edit->mapToGlobal(over));
    QApplication::sendEvent(edit, &help);
    QCOMPARE(QToolTip::isVisible(), cut);
    if (cut)
        QCOMPARE(QToolTip::text(), text);
    QToolTip::hideText();
    // The start stays in view, and the text is never drawn smaller than a caption is.
    QCOMPARE(edit->cursorPosition(), 0);
    QVERIFY(QFontInfo(edit->font()).pixelSize() >= 9);
    // A short text takes the tooltip away again, and the list's own font back.
    box->setEditText(QStringLiteral("1"));
    QVERIFY(!box->textIsCut());
    QVERIFY(box->hoverText().isEmpty());
    QCOMPARE(edit->font(), box->font());
}

// "MPG-10X" and "MPG-100X" side by side in two closed input lists: each is drawn whole, so that
// they look different, and "驱动器使能" shows its last character.
void PiDesktopTest::lookAlikeEntriesReadApartWhenClosed() {
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    ChoiceBox* ten = choice("inputs.15.function");
    ChoiceBox* hundred = choice("inputs.16.function");
    ChoiceBox* enable = choice("outputs.13.function");
    ten->setEditText(QStringLiteral("MPG-10X"));
    hundred->setEditText(QStringLiteral("MPG-100X"));
    enable->setEditText(q("驱动器使能"));
    for (ChoiceBox* box : {ten, hundred, enable}) {
        QVERIFY2(!box->textIsCut(), qPrintable(box->currentText()));
        QCOMPARE(box->lineEdit()->cursorPosition(), 0);
    }
    QVERIFY(ten->lineEdit()->grab().toImage() != hundred->lineEdit()->grab().toImage());
    // Kept to look at: the three closed lists among their rows.
    QVERIFY(QDir().mkpath(QStringLiteral(HALCONF_ARTIFACT_DIR)));
    QWidget* form = find<QWidget>(QStringLiteral("form"));
    QPixmap shot = form->grab(QRect(380, 420, 600, 250));
    QVERIFY(shot.save(QStringLiteral(HALCONF_ARTIFACT_DIR "/closed_lists.png")));
}

// A field to mend keeps its finding as the first part of the tooltip, with its whole text after
// it when the field cuts the text; once mended, the whole text alone is left.
void PiDesktopTest::findingNoteComesBeforeTheWholeText() {
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    find<ChoiceBox>(QStringLiteral("axisCount"))->setEditText(QStringLiteral("3"));
    ChoiceBox* function = choice("outputs.5.function");
    const QString typed = q("驱动器使能驱动器使能");
    function->setEditText(typed);
    find<QLineEdit>(QStringLiteral("outputs.5.gpio"))->setText(QStringLiteral("GPIO17"));
    m_window->generate();
    QCOMPARE(m_messages.shown.size(), std::size_t{1});
    const QString note = function->toolTip();
    QVERIFY(!note.isEmpty());
    QVERIFY(function->textIsCut());
    QCOMPARE(function->hoverText(), note + u'\n' + typed);
    // The red frame takes some of the field's room: the text is measured again.
    QVERIFY(!function->styleSheet().isEmpty());

    function->setEditText(q("驱动器使能"));
    m_window->generate();
    QVERIFY(function->toolTip().isEmpty());
    QVERIFY(function->styleSheet().isEmpty());
    QCOMPARE(function->hoverText(), function->textIsCut() ? q("驱动器使能") : QString());
}

// With a touch screen attached, an open list's rows are about 7 mm high on the panel's glass, so
// that a finger hits the row it means; the list still fits the screen, and a tap picks.
void PiDesktopTest::openListRowsFitAFinger() {
    showOn(QStringLiteral("panel480"));
    ChoiceBox* box = choice("inputs.3.function");
    const qreal pixelsPerMillimetre = box->screen()->physicalDotsPerInchY() / 25.4;
    QVERIFY(box->fingerRowHeight() >= 7 * pixelsPerMillimetre);
    box->showPopup();
    QAbstractItemView* view = box->view();
    QVERIFY(view->isVisible());
    for (int i = 0; i < box->count(); ++i)
        QVERIFY2(view->visualRect(box->model()->index(i, 0)).height() >= box->fingerRowHeight(),
                 qPrintable(box->itemText(i)));
    QVERIFY(box->screen()->geometry().contains(view->window()->geometry()));
    // A press in the middle of the third row picks it.
    const QModelIndex third = box->model()->index(2, 0);
    view->scrollTo(third);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(third).center());
    QCOMPARE(box->currentText(), box->itemText(2));
}

QTEST_MAIN(PiDesktopTest)
#include "pi_desktop_test.moc"
