// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace halconf {

// The icon of the box that shows an outcome: a refusal or a failure, a warning, a success.
enum class MessageIcon { Error, Warning, Information };

} // namespace halconf
