// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/message_box_sink.h"

#include "ui/qt_text.h"

#include <QMessageBox>

namespace halconf {

void MessageBoxSink::showMessage(MessageIcon icon, std::string_view caption, std::string_view text) {
    // The messages end their lines with CR LF; the box breaks the line at the LF alone.
    QString shownText = toQString(text);
    shownText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    QMessageBox::Icon shownIcon = QMessageBox::Information;
    switch (icon) {
    case MessageIcon::Error:
        shownIcon = QMessageBox::Critical;
        break;
    case MessageIcon::Warning:
        shownIcon = QMessageBox::Warning;
        break;
    case MessageIcon::Information:
        break;
    }
    QMessageBox box(shownIcon, toQString(caption), shownText, QMessageBox::Ok);
    // A machine name in the success message is shown as typed, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace halconf
