// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/application.h"

// The program takes no command-line arguments: whatever stands on the command line is ignored.
int main(int, char**) {
    return halconf::runApplication();
}
