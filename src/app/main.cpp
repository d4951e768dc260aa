// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/check_command.h"
#include "ui/application.h"

// `rpi5-halconf --check FILE...` checks without a window; otherwise the command line names at most one
// file to open at start, an exported HAL file or an INI.
int main(int argc, char** argv) {
    if (const std::optional<int> status = halconf::runCommandLineTool(argc, argv))
        return *status;
    return halconf::runApplication(argc, argv);
}
