#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The stand-in display of the sample-configuration check: the `linuxcnc` launcher starts it as
[DISPLAY]DISPLAY once every HALFILE and HALCMD line of the INI ran and the threads are started, so
that it runs at all is the sign that the launcher got that far. It waits until the task answers on
NML, writes started.txt beside the INI's case (the folder named by HALCONF_CASE_DIR), and exits,
which makes the launcher stop the machine.

It makes none of a real display's pins and runs no POSTGUI_HALFILE: those files are judged by the
check as files it cannot follow.
"""

import os
import sys
import time

import linuxcnc

TASK_TIMEOUT = 30.0


def main():
    case_dir = os.environ.get("HALCONF_CASE_DIR", ".")
    deadline = time.monotonic() + TASK_TIMEOUT
    error = "the task did not answer within %.0f s" % TASK_TIMEOUT
    while time.monotonic() < deadline:
        try:
            stat = linuxcnc.stat()
            stat.poll()
            error = ""
            break
        except linuxcnc.error as failure:
            error = str(failure)
            time.sleep(0.1)
    with open(os.path.join(case_dir, "started.txt" if not error else "display-failed.txt"), "w") as out:
        out.write((error or "task up") + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
