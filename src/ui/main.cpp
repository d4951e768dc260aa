// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/application.h"

// The command line names at most one file, an exported HAL file to open at start.
int main(int argc, char** argv) {
    return halconf::runApplication(argc, argv);
}
