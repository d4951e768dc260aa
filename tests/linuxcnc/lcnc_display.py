# SPDX-License-Identifier: GPL-2.0-or-later
"""What the display programs share: the `linuxcnc` launcher starts a display as [DISPLAY]DISPLAY
with `-ini INI`; it runs in the INI's folder, writes display.log there, and results.json when it
ends. Each check copies this file beside its display.
"""

import json
import os
import sys
import traceback

import hal
import linuxcnc

STATE_TIMEOUT = 5.0
POLL = 0.002
STEP_TIMING = ("steplen", "stepspace", "dirhold", "dirsetup")


class Operator:
    """The operator's side of the machine: LinuxCNC's command, status and error channels, and the
    operator messages the task sent, each also noted in the display's log."""

    def __init__(self, log):
        self.log = log
        self.command = linuxcnc.command()
        self.stat = linuxcnc.stat()
        self.errors = linuxcnc.error_channel()
        self.messages = []

    def note(self, text):
        self.log.write(text + "\n")
        self.log.flush()

    def drain_errors(self):
        while True:
            message = self.errors.poll()
            if not message:
                return
            self.messages.append(message[1])
            self.note("message: %s" % message[1])


def reapply_step_timing(hal_path):
    """Sets every `setp stepgen.N.steplen|stepspace|dirhold|dirsetup VALUE` of the HAL file again,
    once the threads run, so that stepgen rounds it with the base period it knows by then; returns
    what each parameter was before."""
    found = {}
    with open(hal_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            fields = line.split()
            if len(fields) == 3 and fields[0] == "setp" and fields[1].startswith("stepgen.") and \
                    fields[1].rsplit(".", 1)[1] in STEP_TIMING:
                found[fields[1]] = int(hal.get_value(fields[1]))
                hal.set_p(fields[1], fields[2])
    return found


def run_display(results, body):
    """Runs `body(case_dir, log)`; an exception it raises is the results' error. Writes `results`
    to results.json beside the INI and returns the display's exit status."""
    ini = sys.argv[sys.argv.index("-ini") + 1]
    case_dir = os.path.dirname(os.path.abspath(ini))
    with open(os.path.join(case_dir, "display.log"), "w") as log:
        try:
            body(case_dir, log)
        except Exception:
            results["error"] = traceback.format_exc().strip().splitlines()[-1]
            log.write(traceback.format_exc())
    with open(os.path.join(case_dir, "results.json"), "w") as out:
        json.dump(results, out, indent=1)
    return 0
