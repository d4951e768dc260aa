// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/choice_box.h"

#include "ui/qt_text.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QInputDevice>
#include <QItemDelegate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>
#include <array>
#include <functional>

namespace halconf {

namespace {

// Flags a stretch of code in which an activation comes from typed text, not from a pick.
class TypedTextScope {
public:
    explicit TypedTextScope(bool& flag) : m_flag(flag), m_previous(flag) { m_flag = true; }
    ~TypedTextScope() { m_flag = m_previous; }
    TypedTextScope(const TypedTextScope&) = delete;
    TypedTextScope& operator=(const TypedTextScope&) = delete;

private:
    bool& m_flag;
    bool m_previous;
};

// A closed field's text that does not fit is drawn a little smaller and narrower, the largest
// size first, each size at full width and then narrower, down to the smallest size the window's
// captions take; below that a text is cut and shown whole in the tooltip. This is what lets
// "MPG-100X" fit the 72-pixel input list beside "MPG-10X", and the five-character drive-enable label show
// its last character.
constexpr int kSmallestTextPixelSize = 9;
constexpr std::array<int, 3> kTextStretches{QFont::Unstretched, 90, 80};
constexpr int kNarrowestTextStretch = 75;
// QLineEdit keeps this much room free on either side of its text.
constexpr int kLineEditSideMargin = 2;

// The list's edit part. It measures the room its text has, and tells the list when that room
// changes: a new size, or a style sheet (the window's red frame on a field to mend) that takes
// some of it.
class ChoiceEdit : public QLineEdit {
public:
    ChoiceEdit(QWidget* parent, std::function<void()> roomChanged)
        : QLineEdit(parent), m_roomChanged(std::move(roomChanged)) {}

    // The width the text is drawn in, as QLineEdit lays it out.
    int textRoom() const {
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        const QRect contents =
            style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
        return contents.width() - 2 * kLineEditSideMargin;
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLineEdit::resizeEvent(event);
        m_roomChanged();
    }
    void changeEvent(QEvent* event) override {
        QLineEdit::changeEvent(event);
        if (event->type() == QEvent::StyleChange)
            m_roomChanged();
    }

private:
    std::function<void()> m_roomChanged;
};

// Whether `text` in `font` fits `room` pixels; QLineEdit counts one pixel more for the caret.
bool fitsIn(const QString& text, const QFont& font, int room) {
    return QFontMetrics(font).horizontalAdvance(text) + 1 <= room;
}

// The completer that each list's edit part holds for a moment while the list is built. One for
// all 70 lists, as making one costs as much as the rest of a list; the application owns it, so
// it goes when the application does and is made anew for a later one.
QCompleter* completerPlaceholder() {
    static QPointer<QCompleter> placeholder;
    if (!placeholder)
        placeholder = new QCompleter(QCoreApplication::instance());
    return placeholder;
}

// The role under which an entry keeps its English name, for the open list only.
constexpr int kEnglishNameRole = Qt::UserRole + 1;
// Between an entry's label and its English name in the open list.
constexpr std::u16string_view kEnglishNameGap = u"  ";

// A row a finger can hit: about 7 mm high, whatever the screen's pixel density.
constexpr qreal kFingerRowMillimetres = 7.0;
constexpr qreal kMillimetresPerInch = 25.4;

QString withEnglishName(const QString& label, const QVariant& english) {
    if (!english.isValid())
        return label;
    return label +
           QString::fromUtf16(kEnglishNameGap.data(), static_cast<qsizetype>(kEnglishNameGap.size())) +
           english.toString();
}

// The open list's rows: the item delegate that QComboBox gives an editable list (plain
// QItemDelegate rows), with the entry's English name drawn after its label and room for it, and
// rows at least `minimumHeight` high.
class EntryDelegate : public QItemDelegate {
public:
    using QItemDelegate::QItemDelegate;

    void setMinimumHeight(int height) { m_minimumHeight = height; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        m_englishOfPainted = index.data(kEnglishNameRole);
        QItemDelegate::paint(painter, option, index);
        m_englishOfPainted = QVariant();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QItemDelegate::sizeHint(option, index);
        const QString label = index.data(Qt::DisplayRole).toString();
        const QString shown = withEnglishName(label, index.data(kEnglishNameRole));
        const QFontMetrics metrics(option.font);
        size.rwidth() += metrics.horizontalAdvance(shown) - metrics.horizontalAdvance(label);
        size.setHeight(std::max(size.height(), m_minimumHeight));
        return size;
    }

protected:
    void drawDisplay(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                     const QString& text) const override {
        QItemDelegate::drawDisplay(painter, option, rect, withEnglishName(text, m_englishOfPainted));
    }

private:
    int m_minimumHeight = 0;
    // The English name of the row that paint() draws, for drawDisplay(), which gets its text only.
    mutable QVariant m_englishOfPainted;
};

bool touchScreenAttached() {
    const QList<const QInputDevice*> devices = QInputDevice::devices();
    return std::any_of(devices.begin(), devices.end(), [](const QInputDevice* device) {
        return device->type() == QInputDevice::DeviceType::TouchScreen;
    });
}

} // namespace

ChoiceBox::ChoiceBox(std::span<const std::string_view> entries, QWidget* parent) : QComboBox(parent) {
    // An editable QComboBox makes itself a completer unless its edit part already has one. That
    // completer would finish a typed "1" as "10" and fold letter case, so that the value would no
    // longer be what the user typed; it also takes most of the time of building the 70 lists. A
    // placeholder keeps it from being made and is taken off again at once.
    auto* edit = new ChoiceEdit(this, [this] { fitText(); });
    edit->setCompleter(completerPlaceholder());
    setLineEdit(edit);
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(entries.size()));
    for (std::string_view entry : entries)
        texts.append(toQString(entry));
    addItems(texts);
    setCurrentIndex(-1);
    lineEdit()->clear();

    // Click and Tab, not the wheel (QComboBox's own WheelFocus).
    setFocusPolicy(Qt::StrongFocus);
    setItemDelegate(new EntryDelegate(this));

    connect(this, &QComboBox::activated, this, [this] {
        // The list puts the caret at the end once the pick is through: the start is shown after.
        QTimer::singleShot(0, this, &ChoiceBox::showTextStart);
        if (!m_finishingTypedText)
            emit picked();
    });
    // Typing keeps the caret where the user types; any other change shows the start.
    connect(this, &QComboBox::editTextChanged, this, [this] {
        fitText();
        if (!lineEdit()->hasFocus())
            showTextStart();
    });
}

void ChoiceBox::fitText() {
    const auto* edit = dynamic_cast<const ChoiceEdit*>(lineEdit());
    if (!edit)
        return;
    const QString text = edit->text();
    // An empty field, as all 70 are at start, fits whatever its room: nothing to measure.
    if (text.isEmpty()) {
        if (edit->font() != font())
            lineEdit()->setFont(font());
        m_textCut = false;
        return;
    }
    const int room = edit->textRoom();
    QFont wanted = font();
    if (!fitsIn(text, wanted, room)) {
        const int largest = QFontInfo(wanted).pixelSize();
        [&] {
            for (int pixels = largest; pixels >= kSmallestTextPixelSize; --pixels) {
                for (int stretch : kTextStretches) {
                    wanted.setPixelSize(pixels);
                    wanted.setStretch(stretch);
                    if (fitsIn(text, wanted, room))
                        return;
                }
            }
            wanted.setStretch(kNarrowestTextStretch);
        }();
    }
    // Setting a font costs a new layout of the text: only a change sets one.
    if (edit->font() != wanted)
        lineEdit()->setFont(wanted);
    m_textCut = !fitsIn(text, wanted, room);
}

QString ChoiceBox::hoverText() const {
    QStringList parts;
    if (!toolTip().isEmpty())
        parts << toolTip();
    if (m_textCut)
        parts << currentText();
    return parts.join(QLatin1Char('\n'));
}

bool ChoiceBox::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip: {
        const QString text = hoverText();
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, this);
        return true;
    }
    case QEvent::FontChange: {
        const bool handled = QComboBox::event(event);
        fitText();
        return handled;
    }
    default:
        return QComboBox::event(event);
    }
}

void ChoiceBox::showTextStart() {
    lineEdit()->setCursorPosition(0);
}

void ChoiceBox::keyPressEvent(QKeyEvent* event) {
    const bool finishesTypedText = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!finishesTypedText) {
        QComboBox::keyPressEvent(event);
        return;
    }
    {
        TypedTextScope scope(m_finishingTypedText);
        QComboBox::keyPressEvent(event);
    }
    emit typedTextFinished();
}

void ChoiceBox::focusOutEvent(QFocusEvent* event) {
    {
        TypedTextScope scope(m_finishingTypedText);
        QComboBox::focusOutEvent(event);
        showTextStart();
    }
    if (event->reason() != Qt::PopupFocusReason)
        emit typedTextFinished();
}

void ChoiceBox::showEnglishNames(std::span<const FunctionLabel> labels) {
    for (const FunctionLabel& label : labels) {
        const int index = findText(toQString(label.label), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            setItemData(index, toQString(label.english), kEnglishNameRole);
    }
}

QString ChoiceBox::openListText(int index) const {
    return withEnglishName(itemText(index), itemData(index, kEnglishNameRole));
}

int ChoiceBox::fingerRowHeight() const {
    if (!touchScreenAttached())
        return 0;
    const QScreen* shownOn = screen();
    if (!shownOn)
        return 0;
    // Logical pixels per inch of the screen's glass, as the platform reports its physical size.
    return qCeil(kFingerRowMillimetres / kMillimetresPerInch * shownOn->physicalDotsPerInchY());
}

void ChoiceBox::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        // Left to the parent, as over any other part of the form.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void ChoiceBox::showPopup() {
    // Measured at each opening, with the font and style the list has by then. The entries are
    // short labels, so the list still fits on any screen; the closed field keeps its width.
    QAbstractItemView* list = view();
    if (auto* rows = dynamic_cast<EntryDelegate*>(list->itemDelegate()))
        rows->setMinimumHeight(fingerRowHeight());
    int widest = list->sizeHintForColumn(0) + 2 * list->frameWidth();
    if (count() > maxVisibleItems())
        widest += list->verticalScrollBar()->sizeHint().width();
    list->setMinimumWidth(widest);
    QComboBox::showPopup();
}

} // namespace halconf
