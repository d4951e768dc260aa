// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "ui/message_sink.h"

#include <QDialog>
#include <QRect>

#include <memory>

namespace halconf {

// The modal box for one message, with one OK button and no owner window, for a screen whose
// available area is `available`. A message that fits is a plain QMessageBox; a longer one (the
// findings of a form with many faults) is a box of the same caption and icon whose text scrolls,
// so that the box is never taller than the screen and its OK button stays in reach.
std::unique_ptr<QDialog> makeMessageBox(MessageIcon icon, std::string_view caption, std::string_view text,
                                        const QRect& available);

// Shows each message in such a box and returns when the user has closed it: the action that
// reports goes on only after that.
class MessageBoxSink final : public MessageSink {
public:
    void showMessage(MessageIcon icon, std::string_view caption, std::string_view text) override;
};

} // namespace halconf
