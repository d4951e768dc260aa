#include "ui/message_box_sink.h"

#include "ui/qt_text.h"

#include <QMessageBox>

namespace halconf {

void MessageBoxSink::showMessage(MessageIcon icon, std::string_view caption, std::string_view text) {
    // The messages end their lines with CR LF; the box breaks the line at the LF alone.
    QString shownText = toQString(text);
    shownText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information,
                    toQString(caption), shownText, QMessageBox::Ok);
    // A machine name in the success message is shown as typed, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace halconf
