// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QPushButton>

namespace halconf {

// A push button whose caption is centred and wraps over several lines. The captions are made
// of a Chinese half and an English half with a run of spaces before and between them; the
// Chinese half stands on the first line and the English half below it, wrapped further when
// the button is too narrow for it. text() stays the caption exactly as given. Enter presses it
// when it has the focus, as Space does.
class WrappingButton : public QPushButton {
    Q_OBJECT

public:
    WrappingButton(const QString& caption, QWidget* parent);

    // The caption as it is drawn: one line per half, without the spaces around the halves.
    QString displayedCaption() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Enter and the keypad's Enter press a focused button, as Space does.
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace halconf
