// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/wrapping_button.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace halconf {

namespace {

// Room between the caption and the button's bevel.
constexpr int kCaptionMargin = 4;

} // namespace

WrappingButton::WrappingButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

// The caption is split at the runs, trimmed and joined again with newlines. A leading run yields
// an empty first part that SkipEmptyParts drops, so no blank line stands on top. An empty caption
// gives an empty string.
QString WrappingButton::displayedCaption() const {
    // Runs of two or more spaces separate the halves; single spaces belong to the English words.
    static const QRegularExpression kHalfSeparator(QStringLiteral(" {2,}"));
    QStringList halves = text().split(kHalfSeparator, Qt::SkipEmptyParts);
    for (QString& half : halves)
        half = half.trimmed();
    return halves.join(u'\n');
}

void WrappingButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, so that bit is masked out first. Auto-repeats go
    // to the base class, so holding the key down clicks once.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !event->isAutoRepeat()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void WrappingButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = displayedCaption();
    // With the text cleared the style draws the bevel alone; otherwise its own caption would show
    // beneath the wrapped one.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    const QRect captionRect = style()
                                  ->subElementRect(QStyle::SE_PushButtonContents, &option, this)
                                  .adjusted(kCaptionMargin / 2, 0, -kCaptionMargin / 2, 0);
    painter.setPen(
        option.palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // TextWordWrap breaks long lines and still keeps the newline between the halves.
    painter.drawText(captionRect, Qt::AlignCenter | Qt::TextWordWrap, caption);
}

} // namespace halconf
