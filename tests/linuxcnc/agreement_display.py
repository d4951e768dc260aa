#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The display of the agreement check's INI cases: the `linuxcnc` launcher starts it as
[DISPLAY]DISPLAY once the HAL file is loaded and the threads run, so that it runs at all is the
sign that the machine started. It says so in results.json beside the INI, then, when probe.json
beside the INI names a probe, drives the machine to show how a machine that starts misbehaves:

- "move": machine on, one G0 on joint 0 at the joint's top speed; records the largest lag of
  stepgen's position behind motion's command, stepgen's top frequency and the messages (a
  following error among them).
- "home": machine on, joint 0 homed on its own; records how far the joint moved, whether it was
  homed, and the messages.

Before either, stepgen's step timing is set again from the file's own values: stepgen 2.9 may
round it with a wrong base period at start-up (stepgen_race.py), and the probes show the INI's
faults, not that one.
"""

import json
import os
import sys
import time

import hal
import linuxcnc

from lcnc_display import POLL, STATE_TIMEOUT, Operator, reapply_step_timing, run_display


class Probe(Operator):
    def __init__(self, case_dir, probe, log):
        self.case_dir = case_dir
        self.probe = probe
        super().__init__(log)

    def poll(self):
        self.stat.poll()
        self.drain_errors()
        return self.stat

    def wait_for(self, condition, timeout, what, during=None):
        deadline = time.monotonic() + timeout
        while True:
            if during is not None:
                during()
            if condition(self.poll()):
                return True
            if time.monotonic() > deadline:
                self.note("%s did not happen within %.0f s" % (what, timeout))
                return False
            time.sleep(POLL)

    def release_estop(self):
        """The e-stop switch at rest: its line reads so that estop-ext is true (may run)."""
        with open(os.path.join(self.case_dir, self.probe["hal_file"]), encoding="utf-8", errors="replace") as f:
            for line in f:
                fields = line.split()
                if fields[:2] == ["net", "estop-ext"] and fields[-1].startswith("hal_gpio."):
                    name = fields[-1][len("hal_gpio."):]
                    gpio, inverted = (name[:-len("-in-not")], True) if name.endswith("-in-not") else (name[:-3], False)
                    hal.set_p("hal_gpio.%s-sim-level" % gpio, "0" if inverted else "1")
                    time.sleep(0.05)

    def machine_on(self):
        self.release_estop()
        for state in (linuxcnc.STATE_ESTOP_RESET, linuxcnc.STATE_ON):
            self.command.state(state)
            self.command.wait_complete(STATE_TIMEOUT)
            if not self.wait_for(lambda s, state=state: s.task_state == state, STATE_TIMEOUT, "task state %d" % state):
                raise RuntimeError("the machine did not turn on (task state %d)" % self.stat.task_state)

    def set_mode(self, mode):
        self.command.mode(mode)
        self.command.wait_complete(STATE_TIMEOUT)
        self.wait_for(lambda s: s.task_mode == mode, STATE_TIMEOUT, "task mode %d" % mode)

    def move(self, figures):
        target = self.probe["target"]
        self.set_mode(linuxcnc.MODE_MDI)
        lag = [0.0]
        peak = [0.0]

        def watch():
            cmd = hal.get_value("joint.0.motor-pos-cmd")
            fb = hal.get_value("joint.0.motor-pos-fb")
            lag[0] = max(lag[0], abs(cmd - fb))
            peak[0] = max(peak[0], abs(hal.get_value("stepgen.0.frequency")))

        self.command.mdi("G0 X%s" % target)
        started = time.monotonic()
        self.wait_for(lambda s: s.interp_state == linuxcnc.INTERP_IDLE and s.queue == 0 and s.inpos and
                      time.monotonic() - started > 0.2, self.probe["seconds"], "the move to end", during=watch)
        figures.update(largest_lag=round(lag[0], 4), peak_step_rate=round(peak[0]),
                       fed_back=round(hal.get_value("joint.0.motor-pos-fb"), 4),
                       task_state=self.poll().task_state)

    def home(self, figures):
        self.set_mode(linuxcnc.MODE_MANUAL)
        before = hal.get_value("joint.0.motor-pos-fb")
        self.command.home(0)
        self.command.wait_complete(STATE_TIMEOUT)
        self.wait_for(lambda s: s.joint[0]["homing"], 1.0, "homing to begin")
        self.wait_for(lambda s: s.joint[0]["homed"] or not s.joint[0]["homing"], self.probe["seconds"],
                      "homing to end")
        s = self.poll()
        figures.update(moved=round(hal.get_value("joint.0.motor-pos-fb") - before, 3), homed=int(s.joint[0]["homed"]),
                       still_homing=int(s.joint[0]["homing"]))
        if s.joint[0]["homing"]:
            self.command.abort()
            self.command.wait_complete(STATE_TIMEOUT)

    def run(self):
        figures = {"steplen_found": reapply_step_timing(os.path.join(self.case_dir, self.probe["hal_file"]))}
        self.machine_on()
        if self.probe["kind"] == "move":
            self.move(figures)
        else:
            self.home(figures)
        self.poll()
        return figures


def main():
    results = {"started": True}

    def show(case_dir, log):
        component = hal.component("halconf-agreement")
        component.ready()
        status = linuxcnc.stat()
        deadline = time.monotonic() + STATE_TIMEOUT
        while True:
            try:
                status.poll()
                break
            except linuxcnc.error:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)
        results["task_state"] = status.task_state
        probe_path = os.path.join(case_dir, "probe.json")
        if os.path.exists(probe_path):
            with open(probe_path) as f:
                probe = Probe(case_dir, json.load(f), log)
            try:
                results["probe"] = probe.run()
            finally:
                results["messages"] = probe.messages

    return run_display(results, show)


if __name__ == "__main__":
    sys.exit(main())
