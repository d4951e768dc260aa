#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The display of the machine run check: the `linuxcnc` launcher starts it as [DISPLAY]DISPLAY,
once the generated HAL file is loaded and the threads run, and stops the machine when it exits.

It drives the machine as an operator and its wiring as the world would: through
`linuxcnc.command` and `linuxcnc.stat`, and through the stand-in hal_gpio's simulated lines
(`hal_gpio.NAME-sim-level` of an input line sets what the line reads; of an output line it is
what the line carries, `hal_gpio.NAME-sim-edges` its rising edges). What each line is comes from
plan.json beside the INI, which the check writes from its own tables. Every check and its figures
go to results.json; a check that cannot finish within its time fails, and the program goes on
with the next, so that one fault does not hide the others.
"""

import json
import os
import subprocess
import sys
import time
import traceback

import hal
import linuxcnc

from lcnc_display import POLL, STATE_TIMEOUT, Operator, reapply_step_timing, run_display

MOVE_TIMEOUT = 20.0
HOME_TIMEOUT = 20.0
# This program closes the simulated home switches and probe plate when it sees the joint there;
# on a loaded machine it may see that late. 0.5 mm is 0.5 s late at the latch speed.
SIM_TOLERANCE = 0.5


class Timeout(Exception):
    pass


def halcmd(*args):
    result = subprocess.run(("halcmd",) + args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            universal_newlines=True, timeout=STATE_TIMEOUT)
    if result.returncode != 0:
        raise RuntimeError("halcmd %s failed: %s" % (" ".join(args), result.stdout.strip()))
    return result.stdout


class Display(Operator):
    def __init__(self, plan, log):
        self.plan = plan
        super().__init__(log)
        self.checks = []
        self.outputs = plan["outputs"]
        self.inputs = plan["inputs"]
        self.scale = plan["scale"]
        # A written INI gives each joint its own SCALE, switch position and move.
        joints = len(plan["letters"])
        self.scales = plan.get("scales", [self.scale] * joints)
        self.switches_at = plan.get("home_switches_at", [plan["home_switch_at"]] * joints)
        self.move_targets = plan.get("move_targets", [10] * joints)

    # ------------------------------------------------------------ recording

    def record(self, name, ok, detail="", **figures):
        self.checks.append({"name": name, "ok": bool(ok), "detail": detail, "figures": figures})
        self.log.write("%s %s %s %s\n" % ("ok  " if ok else "FAIL", name, detail, figures))
        self.log.flush()

    # ------------------------------------------------------------ lines

    def has(self, role):
        return role in self.outputs or role in self.inputs

    def level(self, role):
        return bool(hal.get_value("hal_gpio.%s-sim-level" % self.outputs[role]["gpio"]))

    def expected_level(self, role, value):
        """The level an output line carries when its function is `value`."""
        return bool(value) != self.outputs[role]["invert"]

    def settled_level(self, role, value, timeout=1.0):
        """The level of output line `role` once it carries `value`, or after `timeout`: a thread
        period may run late on a loaded machine, a wrong line never turns."""
        deadline = time.monotonic() + timeout
        while self.level(role) != self.expected_level(role, value) and time.monotonic() < deadline:
            time.sleep(POLL)
        return self.level(role)

    def edges(self, role):
        return int(hal.get_value("hal_gpio.%s-sim-edges" % self.outputs[role]["gpio"]))

    def set_input(self, role, value):
        """Makes input line `role` read so that its function is `value`: an inverted row's line
        is low when its function is true."""
        line = self.inputs[role]
        level = bool(value) != line["invert"]
        hal.set_p("hal_gpio.%s-sim-level" % line["gpio"], "1" if level else "0")

    def set_input_seen(self, role, value):
        """set_input, then waits until hal_gpio.read has put the level on the line's pin: the
        components after it in the base thread see every level the test sets, however late a
        thread period runs on a loaded machine."""
        self.set_input(role, value)
        line = self.inputs[role]
        level = bool(value) != line["invert"]
        deadline = time.monotonic() + STATE_TIMEOUT
        while bool(hal.get_value("hal_gpio.%s-in" % line["gpio"])) != level:
            if time.monotonic() > deadline:
                raise Timeout("hal_gpio.%s-in did not follow its line" % line["gpio"])
            time.sleep(0.0005)

    def rest_inputs(self):
        """Every switch at rest: e-stop released (its signal true: may run), everything else off."""
        for role in self.inputs:
            self.set_input(role, role == "estop-in")

    def edge_rate(self, role, seconds):
        before = self.edges(role)
        time.sleep(seconds)
        return (self.edges(role) - before) / seconds

    # ------------------------------------------------------------ machine

    def poll(self):
        self.stat.poll()
        return self.stat

    def wait_for(self, condition, timeout, during=None, what="the machine"):
        deadline = time.monotonic() + timeout
        while True:
            if during is not None:
                during()
            if condition(self.poll()):
                return
            if time.monotonic() > deadline:
                raise Timeout("%s did not happen within %.0f s (task state %d, mode %d, interp %d)"
                              % (what, timeout, self.stat.task_state, self.stat.task_mode, self.stat.interp_state))
            time.sleep(POLL)

    def set_state(self, state):
        self.command.state(state)
        self.command.wait_complete(STATE_TIMEOUT)
        # The task reports a machine that is off, and out of e-stop, as e-stop reset.
        reported = linuxcnc.STATE_ESTOP_RESET if state == linuxcnc.STATE_OFF else state
        self.wait_for(lambda s: s.task_state == reported, STATE_TIMEOUT, what="task state %d" % state)

    def set_mode(self, mode):
        if self.poll().task_mode != mode:
            self.command.mode(mode)
            self.command.wait_complete(STATE_TIMEOUT)
            self.wait_for(lambda s: s.task_mode == mode, STATE_TIMEOUT, what="task mode %d" % mode)

    def idle(self, s):
        return s.interp_state == linuxcnc.INTERP_IDLE and s.queue == 0 and s.inpos

    def mdi(self, text, timeout=MOVE_TIMEOUT, during=None):
        self.set_mode(linuxcnc.MODE_MDI)
        self.note("MDI " + text)
        self.command.mdi(text)
        # Not wait_complete: it returns only when the move is done, and the move needs the
        # switches and the plate of `during` on the way.
        serial = self.command.serial
        self.wait_for(lambda s: s.echo_serial_number >= serial and s.state != linuxcnc.RCS_EXEC and self.idle(s),
                      timeout, during=during, what="MDI %s to finish" % text)
        self.drain_errors()

    def counts(self, joint):
        return int(hal.get_value("stepgen.%d.counts" % joint))

    def settle(self, joint, timeout=STATE_TIMEOUT):
        """Waits until stepgen has put out its last step: its count still for 50 ms."""
        deadline = time.monotonic() + timeout
        last, since = self.counts(joint), time.monotonic()
        while time.monotonic() - since < 0.05:
            time.sleep(POLL)
            now = self.counts(joint)
            if now != last:
                last, since = now, time.monotonic()
            if time.monotonic() > deadline:
                raise Timeout("stepgen %d did not come to rest" % joint)
        return last

    # ------------------------------------------------------------ checks

    def commanded_estop(self):
        """The operator's e-stop. Without a switch, iocontrol's enable input is looped from its
        user enable output and the machine goes to e-stop. With a switch, that input is the
        switch alone: the e-stop command drops the user enable output (ESTOP Out) and turns the
        machine off, and the task reports e-stop reset while the switch is released."""
        self.command.state(linuxcnc.STATE_ESTOP)
        self.command.wait_complete(STATE_TIMEOUT)
        self.wait_for(lambda s: s.task_state in (linuxcnc.STATE_ESTOP, linuxcnc.STATE_ESTOP_RESET), STATE_TIMEOUT,
                      what="the machine off after the e-stop command")
        state = self.poll().task_state
        expected = linuxcnc.STATE_ESTOP_RESET if "estop-in" in self.inputs else linuxcnc.STATE_ESTOP
        names = {linuxcnc.STATE_ESTOP: "e-stop", linuxcnc.STATE_ESTOP_RESET: "e-stop reset"}
        self.record("e-stop command", state == expected,
                    "" if state == expected else "the task reports %s, as if iocontrol's enable input %s"
                    % (names[state], "were looped" if "estop-in" in self.inputs else "came from elsewhere"),
                    task_state=names[state])

    def check_outputs_follow(self, when, values):
        """ESTOP Out, amplifier enable and their inverted rows against the machine's state."""
        for role, value in values.items():
            if role in self.outputs:
                level = self.settled_level(role, value)
                expected = self.expected_level(role, value)
                inverted = " (inverted row)" if self.outputs[role]["invert"] else ""
                self.record("%s %s%s" % (role, when, inverted), level == expected,
                            "" if level == expected else "line is %d, expected %d" % (level, expected),
                            line=int(level))

    def check_charge_pump(self, when, running):
        if "charge-pump" not in self.outputs:
            return
        rate = self.edge_rate("charge-pump", 0.25)
        ok = rate > 0 if running else rate == 0
        self.record("charge pump %s" % when, ok,
                    "" if ok else ("no edges" if running else "edges while the machine is off"),
                    edges_per_s=round(rate))

    def reapply_step_timing(self):
        """LinuxCNC 2.9's stepgen rounds steplen, stepspace, dirhold and dirsetup up to whole base
        periods in place, in its servo-thread function. In uspace without realtime, the servo
        thread sometimes does that before it knows the base period, and steplen 1 ns ends as two
        periods: half the step rate, and two reset pulses per step. The file's own values, set
        again once the threads run, are rounded right; what was found is recorded."""
        found = reapply_step_timing(os.path.join(self.plan["case_dir"], "config.hal"))
        time.sleep(0.01)
        period = self.plan["base_period"]
        for name in found:
            if name.endswith(".steplen") and int(hal.get_value(name)) != period:
                raise RuntimeError("%s is %d ns, not one base period" % (name, int(hal.get_value(name))))
        return sorted({v // period for k, v in found.items() if k.endswith(".steplen")})

    def attach_step_counters(self):
        """The test's own stepcheck component counts, for each stepgen channel, the base periods
        in which its step pin is high. With steplen at one base period that is every step that
        stepgen made, back and forth, which its net counts cannot tell."""
        joints = len(self.plan["letters"])
        halcmd("loadrt", "stepcheck", "count=%d" % joints)
        for joint in range(joints):
            halcmd("addf", "stepcheck.%d" % joint, "base-thread")
            shown = halcmd("-s", "show", "pin", "stepgen.%d.step" % joint).split()
            signal = shown[-1] if len(shown) >= 7 else "halconf-step-%d" % joint
            members = ["stepcheck.%d.in" % joint] + (["stepgen.%d.step" % joint] if len(shown) < 7 else [])
            halcmd("net", signal, *members)

    def steps_made(self, joint):
        return int(hal.get_value("stepcheck.%d.periods" % joint))

    def start_machine(self):
        steplen_periods = self.reapply_step_timing()
        self.attach_step_counters()
        self.rest_inputs()
        time.sleep(0.1)
        self.note("task state at start %d" % self.poll().task_state)
        self.commanded_estop()
        self.check_outputs_follow("in e-stop", {"estop-out": False, "amp-enable": False})
        self.check_charge_pump("in e-stop", False)
        self.set_state(linuxcnc.STATE_ESTOP_RESET)
        self.set_state(linuxcnc.STATE_ON)
        time.sleep(0.05)
        figures = {"steplen_periods_found": steplen_periods}
        if "hal_gpio.reset" in halcmd("-s", "show", "funct", "hal_gpio.reset"):
            figures["reset_ns"] = int(hal.get_value("hal_gpio.reset_ns"))
        self.record("e-stop reset and machine on", True, **figures)
        self.check_outputs_follow("with the machine on", {"estop-out": True, "amp-enable": True})
        self.check_charge_pump("with the machine on", True)

    def home_role(self, letter):
        """The input that is the joint's home switch: its own, or one that is also its limits."""
        for role in ("home-" + letter.lower(), "home-limits-" + letter.lower()):
            if role in self.inputs:
                return role
        return None

    def check_homing(self):
        letters = self.plan["letters"]
        switch_at = self.plan["home_switch_at"]
        switched = [j for j, letter in enumerate(letters) if self.home_role(letter)]
        tripped_at = {}

        def switches():
            # Each switch is a fixed place on the machine: stepgen's own count tells where the
            # joint is, whatever motion thinks before homing. A switch shared by several joints is
            # pressed while any of them stands on it.
            pressed_roles = {}
            for joint in switched:
                place = self.counts(joint) / self.scales[joint]
                pressed = place <= self.switches_at[joint]
                if pressed and joint not in tripped_at:
                    tripped_at[joint] = place
                role = self.home_role(letters[joint])
                pressed_roles[role] = pressed_roles.get(role, False) or pressed
            for role, pressed in pressed_roles.items():
                self.set_input(role, pressed)

        self.set_mode(linuxcnc.MODE_MANUAL)
        started = time.monotonic()
        self.command.home(-1)
        self.command.wait_complete(STATE_TIMEOUT)
        try:
            self.wait_for(lambda s: all(s.homed[j] for j in range(len(letters))), HOME_TIMEOUT, during=switches,
                          what="homing of every joint")
        except Timeout:
            self.command.abort()
            self.command.wait_complete(STATE_TIMEOUT)
            for joint in range(len(letters)):
                self.settle(joint)
        seconds = time.monotonic() - started
        s = self.poll()
        for joint, letter in enumerate(letters):
            place = self.settle(joint) / self.scales[joint]
            homed = bool(s.homed[joint])
            if joint in switched:
                role = self.home_role(letter)
                row = self.inputs[role]
                shared = " (home + limits switch, HOME_IGNORE_LIMITS)" if role.startswith("home-limits-") else ""
                label = "home %s switch%s%s ends the search" % (letter, shared,
                                                                " (inverted row)" if row["invert"] else "")
                # Homing latches on the switch at HOME_SWITCH_AT and goes on to 0.
                ok = homed and joint in tripped_at and abs(place) < SIM_TOLERANCE
                detail = "" if ok else ("not homed after %.1f s, at %.3f" % (seconds, place) if not homed
                                        else "homed at %.3f" % place)
                self.record(label, ok, detail, switch_closed_at=round(tripped_at.get(joint, float("nan")), 3),
                            homed_at=round(s.joint_actual_position[joint], 4) + 0.0, place=round(place, 4) + 0.0,
                            seconds=round(seconds, 2))
            else:
                self.record("home %s without a switch" % letter, homed and abs(place) < 1e-9,
                            "" if homed else "not homed", homed_at=round(s.joint_actual_position[joint], 4) + 0.0)
        for joint in switched:
            self.set_input(self.home_role(letters[joint]), False)

    def check_moves(self):
        half_rate = 1e9 / (2 * self.plan["base_period"])
        for joint, letter in enumerate(self.plan["letters"]):
            step, direction = "step-" + letter.lower(), "dir-" + letter.lower()
            self.settle(joint)
            start_counts = self.counts(joint)
            start_made = self.steps_made(joint)
            start_edges = self.edges(step) if step in self.outputs else 0
            peak = [0.0]

            lag = [0.0]

            def watch():
                peak[0] = max(peak[0], abs(hal.get_value("stepgen.%d.frequency" % joint)))
                lag[0] = max(lag[0], abs(hal.get_value("joint.%d.f-error" % joint)))

            net_steps = 0
            dir_levels = []
            scale = self.scales[joint]
            distance = self.move_targets[joint]
            reached = None
            for target in (distance, 0):
                before = self.counts(joint)
                self.mdi("G0 %s%s" % (letter, repr(float(target)) if target != int(target) else int(target)),
                         during=watch)
                net_steps += abs(self.settle(joint) - before)
                if reached is None:
                    reached = self.counts(joint) - start_counts
                if direction in self.outputs:
                    dir_levels.append(self.level(direction) == (bool(hal.get_value("stepgen.%d.dir" % joint))
                                                                != self.outputs[direction]["invert"]))
            made = self.steps_made(joint) - start_made
            figures = {"stepgen_counts": net_steps, "steps_made": made, "peak_step_rate": round(peak[0])}
            if "scales" in self.plan:
                figures.update({"target": distance, "steps_at_target": reached,
                                "steps_expected": round(distance * scale), "max_lag": round(lag[0], 6)})
            problems = []
            if net_steps != round(2 * distance * abs(scale)) or self.counts(joint) != start_counts:
                problems.append("stepgen counted %d steps for 2 x %s units and came back %d off"
                                % (net_steps, distance, self.counts(joint) - start_counts))
            if "scales" in self.plan and reached != round(distance * scale):
                problems.append("%d steps at the target, not SCALE x distance = %d" % (reached, round(distance * scale)))
            if made < net_steps:
                problems.append("stepcheck saw %d steps, fewer than stepgen counted" % made)
            if "max_velocities" in self.plan:
                # At the joint's own maximum velocity, whatever share of the top rate that is.
                expected_rate = self.plan["max_velocities"][joint] * abs(scale)
                figures["expected_step_rate"] = round(expected_rate)
                if peak[0] < 0.95 * expected_rate:
                    problems.append("peak rate %.0f below MAX_VELOCITY x SCALE = %.0f" % (peak[0], expected_rate))
            elif peak[0] <= half_rate:
                problems.append("peak rate %.0f not above %.0f" % (peak[0], half_rate))
            if step in self.outputs:
                edges = self.edges(step) - start_edges
                figures["edges"] = edges
                if edges != made:
                    problems.append("%d rising edges on the step line for %d steps" % (edges, made))
            if direction in self.outputs:
                figures["dir_line_follows"] = all(dir_levels)
                if not all(dir_levels):
                    problems.append("the direction line does not carry stepgen's direction")
            label = "G0 %s%s" % (letter, "" if step in self.outputs else " (no step line)")
            if step in self.outputs and self.outputs[step]["invert"]:
                label += " (inverted step line)"
            self.record(label, not problems, "; ".join(problems), **figures)

    def check_spindle_and_coolant(self):
        if "spindle-on" in self.outputs or "spindle-pwm" in self.outputs:
            pwm_before = self.edge_rate("spindle-pwm", 0.2) if "spindle-pwm" in self.outputs else None
            self.mdi("M3 S1000")
            figures, problems = {}, []
            if "spindle-on" in self.outputs:
                level = self.settled_level("spindle-on", True)
                figures["on_line"] = int(level)
                if level != self.expected_level("spindle-on", True):
                    problems.append("the spindle-on line did not follow M3")
            if "spindle-pwm" in self.outputs:
                figures["pwm_edges_per_s"] = round(self.edge_rate("spindle-pwm", 0.5))
                if pwm_before != 0:
                    problems.append("PWM edges before M3")
                if figures["pwm_edges_per_s"] == 0:
                    problems.append("no PWM edges after M3")
            self.record("spindle M3", not problems, "; ".join(problems), **figures)
            # A feed move waits for spindle.0.at-speed while the spindle turns.
            letter = self.plan["letters"][0]
            try:
                self.mdi("G1 %s1 F600" % letter, timeout=5.0)
                self.mdi("G0 %s0" % letter)
                self.record("G1 with the spindle on", True, at_speed=int(hal.get_value("spindle.0.at-speed")))
            except Timeout:
                self.command.abort()
                self.command.wait_complete(STATE_TIMEOUT)
                self.record("G1 with the spindle on", False, "did not end within 5 s",
                            at_speed=int(hal.get_value("spindle.0.at-speed")))
            self.mdi("M5")
            figures, problems = {}, []
            if "spindle-on" in self.outputs:
                level = self.settled_level("spindle-on", False)
                figures["on_line"] = int(level)
                if level != self.expected_level("spindle-on", False):
                    problems.append("the spindle-on line did not follow M5")
            if "spindle-pwm" in self.outputs:
                # pwmgen stops with its enable, one servo period after the spindle.
                try:
                    self.wait_for(lambda s: not hal.get_value("pwmgen.0.enable"), 1.0, what="pwmgen off")
                except Timeout:
                    problems.append("pwmgen.0.enable stayed on after M5")
                time.sleep(0.01)
                figures["pwm_edges_per_s"] = round(self.edge_rate("spindle-pwm", 0.3))
                if figures["pwm_edges_per_s"] != 0:
                    problems.append("PWM edges after M5")
            self.record("spindle M5", not problems, "; ".join(problems), **figures)
        if "coolant" in self.outputs:
            inverted = " (inverted row)" if self.outputs["coolant"]["invert"] else ""
            for code, value in (("M8", True), ("M9", False)):
                self.mdi(code)
                level = self.settled_level("coolant", value)
                self.record("coolant %s%s" % (code, inverted), level == self.expected_level("coolant", value),
                            line=int(level))

    def limit_roles(self, joint):
        """The inputs that feed the joint's limit pins, with the pins each one sets."""
        letter = self.plan["letters"][joint].lower()
        roles = {"min-" + letter: ("neg",), "max-" + letter: ("pos",), "both-" + letter: ("neg", "pos"),
                 "home-limits-" + letter: ("neg", "pos"), "all-limit": ("neg", "pos")}
        return [(role, pins) for role, pins in roles.items() if role in self.inputs]

    def check_limits(self):
        """Each limit input, set while its joint moves, stops the joint with motion's limit
        error and the machine off; released, the machine comes on again and the joint moves
        back. A shared input sets the limit pins of every joint it feeds."""
        letters = self.plan["letters"]
        tested = set()
        for joint, letter in enumerate(letters):
            for role, pins in self.limit_roles(joint):
                if role in tested:
                    continue
                tested.add(role)
                self.check_one_limit(joint, role, pins)

    def check_one_limit(self, joint, role, pins):
        letter = self.plan["letters"][joint]
        inverted = " (inverted row)" if self.inputs[role]["invert"] else ""
        target = -40 if pins == ("neg",) else 40
        trip_after = 5.0
        self.set_mode(linuxcnc.MODE_MDI)
        self.messages.clear()
        start = self.counts(joint) / self.scales[joint]
        self.command.mdi("G0 %s%d" % (letter, target))
        tripped_at = [None]

        def switch():
            place = self.counts(joint) / self.scales[joint]
            if tripped_at[0] is None and abs(place - start) >= trip_after:
                tripped_at[0] = place
                self.set_input(role, True)

        problems, figures = [], {}
        try:
            self.wait_for(lambda s: tripped_at[0] is not None and s.task_state != linuxcnc.STATE_ON, MOVE_TIMEOUT,
                          during=switch, what="the machine off on the %s input" % role)
        except Timeout as error:
            problems.append(str(error))
        stopped = self.settle(joint) / self.scales[joint]
        self.drain_errors()
        pin_values = {}
        for j in range(len(self.plan["letters"])):
            for pin in ("neg", "pos"):
                pin_values["%d.%s" % (j, pin)] = int(hal.get_value("joint.%d.%s-lim-sw-in" % (j, pin)))
        fed = [("%d.%s" % (joint, pin)) for pin in pins]
        if role == "all-limit":
            fed = ["%d.%s" % (j, pin) for j in range(len(self.plan["letters"])) for pin in pins]
        wrong = sorted(name for name, value in pin_values.items() if value != (name in fed))
        if wrong:
            problems.append("limit pins %s are not as the input says" % ", ".join(wrong))
        error = "joint %d on limit switch error" % joint
        if not any(error in message for message in self.messages):
            problems.append("no \"%s\" (messages: %s)" % (error, "; ".join(self.messages) or "none"))
        if tripped_at[0] is not None:
            figures = {"switch_at": round(tripped_at[0], 3), "stopped_at": round(stopped, 3),
                       "run_on": round(abs(stopped - tripped_at[0]), 3)}
            if abs(stopped - target) < 1.0:
                problems.append("the move ran to its end")
        self.record("%s limit input stops %s%s" % (role, letter, inverted), not problems, "; ".join(problems),
                    **figures)
        # Released, the machine comes on again and the joint goes back.
        self.set_input_seen(role, False)
        self.command.abort()
        self.command.wait_complete(STATE_TIMEOUT)
        self.set_state(linuxcnc.STATE_ON)
        self.mdi("G0 %s%.3f" % (letter, start))

    def check_spindle_direction_and_mist(self):
        """M3, M4 and M5 on the CW and CCW lines; M7 and M9 on the mist line."""
        if "spindle-cw" in self.outputs or "spindle-ccw" in self.outputs:
            for code, cw, ccw in (("M3 S1000", True, False), ("M4 S1000", False, True), ("M5", False, False)):
                self.mdi(code)
                figures, problems = {}, []
                for role, value in (("spindle-cw", cw), ("spindle-ccw", ccw)):
                    if role in self.outputs:
                        level = self.settled_level(role, value)
                        figures[role.replace("-", "_") + "_line"] = int(level)
                        if level != self.expected_level(role, value):
                            problems.append("the %s line is %d" % (role, level))
                inverted = " (CCW row inverted)" if self.outputs.get("spindle-ccw", {}).get("invert") else ""
                self.record("spindle %s on the CW/CCW lines%s" % (code.split()[0], inverted), not problems,
                            "; ".join(problems), **figures)
        if "mist" in self.outputs:
            inverted = " (inverted row)" if self.outputs["mist"]["invert"] else ""
            for code, value in (("M7", True), ("M9", False)):
                self.mdi(code)
                level = self.settled_level("mist", value)
                self.record("mist %s%s" % (code, inverted), level == self.expected_level("mist", value),
                            line=int(level))

    def check_digital_outputs(self):
        """M64 Pn sets digital output n at once and M65 Pn clears it; the other outputs stay."""
        rows = [n for n in range(4) if "dout-%d" % n in self.outputs]
        for number in rows:
            role = "dout-%d" % number
            inverted = " (inverted row)" if self.outputs[role]["invert"] else ""
            for code, value in (("M64", True), ("M65", False)):
                self.mdi("%s P%d" % (code, number))
                level = self.settled_level(role, value)
                others = {other: int(self.level("dout-%d" % other)) for other in rows if other != number}
                others_ok = all(self.level("dout-%d" % other) == self.expected_level("dout-%d" % other, False)
                                for other in others)
                ok = level == self.expected_level(role, value) and others_ok
                self.record("%s P%d on digital output %d%s" % (code, number, number, inverted), ok,
                            "" if ok else "line %d, other lines %s" % (level, others), line=int(level))

    def read_digital_input(self, number):
        self.mdi("M66 P%d L0" % number)
        self.mdi("(DEBUG,din %d = #5399)" % number)
        for message in reversed(self.messages):
            if message.startswith("din %d = " % number):
                return float(message.split("=")[1])
        raise Timeout("M66 P%d gave no answer" % number)

    def check_digital_inputs(self):
        for number in (0, 1):
            role = "din-%d" % number
            if role not in self.inputs:
                continue
            readings = {}
            for value in (True, False):
                self.set_input_seen(role, value)
                time.sleep(0.01)
                readings[int(value)] = (self.read_digital_input(0), self.read_digital_input(1))
            other = 1 - number
            ok = readings[1][number] == 1 and readings[0][number] == 0 and readings[1][other] == 0
            inverted = " (inverted row)" if self.inputs[role]["invert"] else ""
            self.record("M66 P%d reads its input%s" % (number, inverted), ok,
                        "" if ok else "P0/P1 read %s with the line on, %s off" % (readings[1], readings[0]),
                        on=readings[1][number], off=readings[0][number], other_input=readings[1][other])

    def check_probe(self):
        if "probe" not in self.inputs or "Z" not in self.plan["letters"]:
            return
        contact = self.plan["probe_contact_at"]
        z = self.plan["letters"].index("Z")

        def plate():
            self.set_input("probe", self.counts(z) / self.scale <= contact)

        self.messages.clear()
        self.mdi("G38.2 Z-10 F120", during=plate)
        s = self.poll()
        place = self.counts(z) / self.scale
        probed = s.probed_position[z]
        ok = bool(s.probe_tripped) and abs(probed - contact) < SIM_TOLERANCE and place > contact - 2 * SIM_TOLERANCE
        inverted = " (inverted row)" if self.inputs["probe"]["invert"] else ""
        self.record("G38.2 stops on the probe%s" % inverted, ok,
                    "" if ok else "tripped %s, stopped at %.3f; %s" % (s.probe_tripped, place,
                                                                      "; ".join(self.messages)),
                    probed_z=round(probed, 4), stopped_at=round(place, 4))
        self.set_input("probe", False)
        self.mdi("G0 Z0")

    def check_hand_wheel(self):
        if "mpg-a" not in self.inputs or "mpg-b" not in self.inputs:
            return
        increments = self.plan["jog_increments"]
        selects = [letter for letter in self.plan["letters"] if "select-" + letter.lower() in self.inputs]
        settings = ["none"] + [name for name in ("10x", "100x") if "mpg-" + name in self.inputs]
        # Every scale on the first selected axis, then one each on the others.
        runs = [(selects[0], setting) for setting in settings] if selects else []
        runs += [(letter, settings[i % len(settings)]) for i, letter in enumerate(selects[1:], start=1)]
        self.set_mode(linuxcnc.MODE_MANUAL)
        self.command.teleop_enable(1)
        self.command.wait_complete(STATE_TIMEOUT)
        self.wait_for(lambda s: s.motion_mode == linuxcnc.TRAJ_MODE_TELEOP, STATE_TIMEOUT, what="teleop mode")
        cycles = 3
        phases = [(0, 0), (1, 0), (1, 1), (0, 1)]
        for letter, setting in runs:
            axis = "XYZABC".index(letter)
            for other in selects:
                self.set_input_seen("select-" + other.lower(), other == letter)
            for name in ("10x", "100x"):
                if "mpg-" + name in self.inputs:
                    self.set_input_seen("mpg-" + name, name == setting)
            time.sleep(0.02)
            start = list(self.poll().actual_position)
            counts_before = int(hal.get_value("encoder.0.counts"))
            for _ in range(cycles):
                for a, b in phases[1:] + phases[:1]:
                    # One phase changes at a time, as on a real wheel.
                    self.set_input_seen("mpg-a", a)
                    self.set_input_seen("mpg-b", b)
                    time.sleep(0.002)
            counts = int(hal.get_value("encoder.0.counts")) - counts_before
            time.sleep(0.1)
            self.wait_for(lambda s: s.inpos, MOVE_TIMEOUT, what="the wheel jog to end")
            end = list(self.poll().actual_position)
            moved = end[axis] - start[axis]
            others = max(abs(end[i] - start[i]) for i in range(len(end)) if i != axis)
            per_count = moved / counts if counts else 0.0
            expected = increments[setting]
            ok = abs(counts) == cycles and abs(abs(per_count) - expected) < 1e-6 and others < 1e-9
            self.record("hand wheel on %s, %s" % (letter, setting), ok,
                        "" if ok else "%d counts for %d cycles moved %s by %.6f (others %.6f)"
                        % (counts, cycles, letter, moved, others),
                        counts_per_cycle=counts / cycles, per_count=round(per_count, 6), expected=expected)
        for other in selects:
            self.set_input("select-" + other.lower(), False)

    def check_inverted_lines(self):
        """An inverted output row's line carries the opposite of its pin."""
        for role, line in self.outputs.items():
            if line["invert"]:
                pin = bool(hal.get_value("hal_gpio.%s-out" % line["gpio"]))
                level = self.level(role)
                if role.startswith("step-"):
                    continue  # a step line's pin is back low by the end of each period
                self.record("inverted %s line reads the opposite level" % role, level != pin,
                            pin=int(pin), line=int(level))

    def check_estop_in(self):
        if "estop-in" in self.inputs:
            inverted = " (inverted row, normally closed switch)" if self.inputs["estop-in"]["invert"] else ""
            started = time.monotonic()
            self.set_input("estop-in", False)
            try:
                self.wait_for(lambda s: s.task_state == linuxcnc.STATE_ESTOP, STATE_TIMEOUT,
                              what="e-stop from the switch")
                self.record("ESTOP in drops the machine%s" % inverted, True,
                            seconds=round(time.monotonic() - started, 3))
            except Timeout as error:
                self.record("ESTOP in drops the machine%s" % inverted, False, str(error),
                            state=self.poll().task_state)
                self.command.state(linuxcnc.STATE_ESTOP)
                self.command.wait_complete(STATE_TIMEOUT)
            time.sleep(0.1)
            self.check_outputs_follow("after the e-stop switch", {"amp-enable": False})
            # iocontrol leaves its user enable output (ESTOP Out, and the charge pump's enable)
            # as the operator set it when the switch opens: recorded, for the note.
            figures = {}
            if "estop-out" in self.outputs:
                figures["estop_out_pin"] = int(hal.get_value("iocontrol.0.user-enable-out"))
                figures["estop_out_line"] = int(self.level("estop-out"))
            if "charge-pump" in self.outputs:
                figures["charge_pump_edges_per_s"] = round(self.edge_rate("charge-pump", 0.25))
            if figures:
                self.checks.append({"name": "NOTE while the e-stop switch is open", "ok": True, "detail": "",
                                    "figures": figures, "note": True})
            # Held, the switch keeps the machine from being reset; released, it lets it.
            self.command.state(linuxcnc.STATE_ESTOP_RESET)
            self.command.wait_complete(STATE_TIMEOUT)
            time.sleep(0.2)
            held = self.poll().task_state
            self.set_input("estop-in", True)
            time.sleep(0.05)
            self.set_state(linuxcnc.STATE_ESTOP_RESET)
            self.record("ESTOP in held blocks the reset, released allows it", held == linuxcnc.STATE_ESTOP,
                        state_while_held=held)
            self.set_state(linuxcnc.STATE_ON)
        self.set_state(linuxcnc.STATE_OFF)
        self.check_outputs_follow("with the machine off", {"estop-out": True, "amp-enable": False})
        self.commanded_estop()
        self.check_outputs_follow("after e-stop", {"estop-out": False, "amp-enable": False})

    def run(self):
        steps = [self.start_machine, self.check_homing, self.check_moves, self.check_spindle_and_coolant,
                 self.check_spindle_direction_and_mist, self.check_digital_outputs, self.check_digital_inputs,
                 self.check_probe, self.check_hand_wheel, self.check_limits, self.check_inverted_lines,
                 self.check_estop_in]
        for step in steps:
            try:
                step()
            except Exception as error:  # a broken step is a failed check; the next one still runs
                self.record(step.__name__.replace("_", " "), False, "%s: %s" % (type(error).__name__, error))
                self.note(traceback.format_exc())
                if step == self.start_machine:
                    return
                try:
                    self.command.abort()
                    self.command.wait_complete(STATE_TIMEOUT)
                    if self.poll().task_state != linuxcnc.STATE_ON:
                        self.set_state(linuxcnc.STATE_ESTOP_RESET)
                        self.set_state(linuxcnc.STATE_ON)
                except Exception:
                    self.note(traceback.format_exc())


def main():
    results = {"complete": False, "checks": []}

    def show(case_dir, log):
        with open(os.path.join(case_dir, "plan.json"), encoding="utf-8") as f:
            plan = json.load(f)
        plan["case_dir"] = case_dir
        # hal's functions need a component of this process.
        component = hal.component("halconf-display")
        component.ready()
        display = Display(plan, log)
        try:
            display.run()
        finally:
            results["checks"] = display.checks
        results["complete"] = True

    return run_display(results, show)


if __name__ == "__main__":
    sys.exit(main())
