// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "machine/choice_lists.h"

#include <QComboBox>

#include <span>
#include <string_view>

namespace halconf {

// An editable drop-down list whose value is whatever its edit part shows. A typed text is a
// value like any other: it never becomes an entry, is never completed to an entry and never
// has its letter case changed to match one.
//
// `picked` tells a real pick apart from typing: choosing an entry in the open list with the
// mouse or the keyboard, or stepping through the closed list with the arrow keys (or the
// wheel, once the list has the focus), picking the entry already shown included. Enter after
// typed text, and leaving the field, are not picks, even when the typed text equals an entry.
//
// The wheel over a list that does not have the focus scrolls past it and changes nothing, and
// the wheel never gives a list the focus: a pointer crossing the form must not pick a pin.
// The open list is as wide as its widest entry, however narrow the closed field is. A closed
// field too narrow for its text shows the text's start, not its end: after a pick,
// when the text is set from outside, and once the field loses the focus.
//
// The closed field's text is drawn a little smaller where that makes all of it fit, so that
// "MPG-10X" and "MPG-100X" read apart; a text that is cut even then shows whole in the tooltip.
class ChoiceBox : public QComboBox {
    Q_OBJECT

public:
    ChoiceBox(std::span<const std::string_view> entries, QWidget* parent);

    void showPopup() override;

    // Shows each entry's English name beside it in the open list (the X home label, then "Home X"), for the
    // entries that `labels` names; the closed field and the value stay the label alone.
    void showEnglishNames(std::span<const FunctionLabel> labels);
    // The text a row of the open list shows for entry `index`.
    QString openListText(int index) const;
    // The least height of a row of the open list: one a finger can hit where a touch screen is
    // attached (about 7 mm on the screen the list opens on), none otherwise, so that the rows
    // keep the height the style gives them for the mouse.
    int fingerRowHeight() const;

    // Whether the closed field shows less than its whole text.
    bool textIsCut() const { return m_textCut; }
    // What the pointer resting on the field shows: the tooltip set on the list (the window's
    // note on a field to mend) first, then the whole text when the field cuts it. Empty when
    // there is neither.
    QString hoverText() const;

signals:
    void picked();
    // Typed text finished with Enter, or by leaving the field (Tab, a click elsewhere); an open
    // list taking the keys for a moment does not count.
    void typedTextFinished();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void showTextStart();
    // Sets the edit part's font for the text it holds now and notes whether the text is cut.
    void fitText();

    // Set while the edit part finishes typed text: QComboBox then selects a matching entry
    // and reports it as activated, as if it had been picked.
    bool m_finishingTypedText = false;
    bool m_textCut = false;
};

} // namespace halconf
