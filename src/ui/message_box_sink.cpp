// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/message_box_sink.h"

#include "ui/qt_text.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>

namespace halconf {

namespace {

// Room the window manager takes around a box (title bar and borders), which is not known before
// the box is shown.
constexpr int kFrameAllowance = 64;
// The width at which a long message wraps in the box of the program's own.
constexpr int kLongTextWidth = 600;
// QMessageBox's own width for a text it wraps (at most half the screen's width), and what its
// icon column and margins take of it beside the icon.
constexpr int kMessageBoxSoftWidth = 500;
constexpr int kMessageBoxMargins = 64;

// The box's icon, and the same icon as the style draws it for a box of the program's own.
struct IconOf {
    QMessageBox::Icon box;
    QStyle::StandardPixmap pixmap;
};

IconOf iconOf(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Error:
        return {QMessageBox::Critical, QStyle::SP_MessageBoxCritical};
    case MessageIcon::Warning:
        return {QMessageBox::Warning, QStyle::SP_MessageBoxWarning};
    case MessageIcon::Information:
        break;
    }
    return {QMessageBox::Information, QStyle::SP_MessageBoxInformation};
}

// The same box with its text in a scroll area, as tall as the screen allows.
std::unique_ptr<QDialog> scrollingBox(MessageIcon icon, const QString& caption, const QString& text,
                                      const QRect& available) {
    auto box = std::make_unique<QDialog>();
    box->setObjectName(QStringLiteral("longMessageBox"));
    box->setWindowTitle(caption);
    auto* grid = new QGridLayout(box.get());

    auto* iconLabel = new QLabel(box.get());
    const int iconSize = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box.get());
    iconLabel->setPixmap(
        box->style()->standardIcon(iconOf(icon).pixmap, nullptr, box.get()).pixmap(iconSize));
    grid->addWidget(iconLabel, 0, 0, Qt::AlignTop);

    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("longMessageText"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const int textWidth = std::min(kLongTextWidth, available.width() - iconSize - 2 * kFrameAllowance);
    label->setFixedWidth(std::max(textWidth, 200));
    auto* scroll = new QScrollArea(box.get());
    scroll->setObjectName(QStringLiteral("longMessageScroll"));
    scroll->setWidget(label);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->addWidget(scroll, 0, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, box.get());
    QObject::connect(buttons, &QDialogButtonBox::accepted, box.get(), &QDialog::accept);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    grid->addWidget(buttons, 1, 0, 1, 2);

    // As tall as the text, but never taller than the screen: the list scrolls, OK stays.
    const int bar = box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    scroll->setMinimumWidth(label->width() + bar);
    const int chrome = buttons->sizeHint().height() + grid->verticalSpacing() +
                       grid->contentsMargins().top() + grid->contentsMargins().bottom();
    const int wanted = label->heightForWidth(label->width()) + chrome;
    const int tallest = available.height() - kFrameAllowance;
    box->setMaximumHeight(tallest);
    box->resize(grid->sizeHint().width(), std::min(wanted, tallest));
    return box;
}

} // namespace

std::unique_ptr<QDialog> makeMessageBox(MessageIcon icon, std::string_view caption, std::string_view text,
                                        const QRect& available) {
    // The messages end their lines with CR LF; the box breaks the line at the LF alone.
    QString shownText = toQString(text);
    shownText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    auto box =
        std::make_unique<QMessageBox>(iconOf(icon).box, toQString(caption), shownText, QMessageBox::Ok);
    // A machine name in the success message is shown as typed, never read as markup.
    box->setTextFormat(Qt::PlainText);
    // QMessageBox sizes itself only when shown, wrapping a long text at about half the screen's
    // width (at most 500 pixels) less its icon and margins, far narrower than kLongTextWidth: the
    // text is measured at that narrower width, so that a box that would not fit scrolls instead.
    const int iconSize = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    const int wrapWidth =
        std::max(std::min(available.width() / 2, kMessageBoxSoftWidth) - iconSize - kMessageBoxMargins, 100);
    const QRect needed =
        box->fontMetrics().boundingRect(QRect(0, 0, wrapWidth, 1 << 20), Qt::TextWordWrap, shownText);
    const int chrome = 2 * iconSize + kFrameAllowance;
    if (needed.height() + chrome <= available.height())
        return box;
    return scrollingBox(icon, toQString(caption), shownText, available);
}

void MessageBoxSink::showMessage(MessageIcon icon, std::string_view caption, std::string_view text) {
    const QWidget* active = QApplication::activeWindow();
    const QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 600);
    makeMessageBox(icon, caption, text, available)->exec();
}

} // namespace halconf
