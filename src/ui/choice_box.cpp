// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/choice_box.h"

#include "ui/qt_text.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>
#include <QWheelEvent>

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

} // namespace

ChoiceBox::ChoiceBox(std::span<const std::string_view> entries, QWidget* parent) : QComboBox(parent) {
    // An editable QComboBox makes itself a completer unless its edit part already has one. That
    // completer would finish a typed "1" as "10" and fold letter case, so that the value would no
    // longer be what the user typed; it also takes most of the time of building the 70 lists. A
    // placeholder keeps it from being made and is taken off again at once, before it goes out
    // of scope: nothing outlives the box, or the application.
    QCompleter placeholder;
    auto* edit = new QLineEdit(this);
    edit->setCompleter(&placeholder);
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

    connect(this, &QComboBox::activated, this, [this] {
        // The list puts the caret at the end once the pick is through: the start is shown after.
        QTimer::singleShot(0, this, &ChoiceBox::showTextStart);
        if (!m_finishingTypedText)
            emit picked();
    });
    // Typing keeps the caret where the user types; any other change shows the start.
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (!lineEdit()->hasFocus())
            showTextStart();
    });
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
    TypedTextScope scope(m_finishingTypedText);
    QComboBox::keyPressEvent(event);
}

void ChoiceBox::focusOutEvent(QFocusEvent* event) {
    TypedTextScope scope(m_finishingTypedText);
    QComboBox::focusOutEvent(event);
    showTextStart();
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
    int widest = list->sizeHintForColumn(0) + 2 * list->frameWidth();
    if (count() > maxVisibleItems())
        widest += list->verticalScrollBar()->sizeHint().width();
    list->setMinimumWidth(widest);
    QComboBox::showPopup();
}

} // namespace halconf
