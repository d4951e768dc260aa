#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Runs the generated HAL file of a handful of forms as a machine, with the real `linuxcnc` launcher.

For each form of the table below the check generates the HAL file, writes an INI of its own
(trivkins, one joint per axis, a step rate above half the base thread's rate, home switches where
the form has them, HOME_IGNORE_LIMITS where a home switch is also a limit switch) and starts
`linuxcnc` with it, as an unprivileged user, in namespaces of its own (see lcnc_session.py) with
the stand-in hal_gpio in place of the driver. The INI's display is machine_display.py, which
drives the machine through LinuxCNC's Python modules (`linuxcnc.command`, `linuxcnc.stat`, `hal`),
drives the stand-in's input lines, watches its output lines, and writes what it saw to
results.json; the launcher stops the machine when it exits.

What each form must do comes from this file's tables, written from what each function label means
on a machine, not from the generator's route tables.

The sessions run side by side. Nothing is skipped: a missing tool, a launcher that fails, a display
that does not finish or a check that fails makes the check fail.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import time

from lcnc_session import (HERE, CheckFailed, check_entry, give_to, install_display, launcher_ids, launcher_session_argv,
                          launcher_session_main, launcher_tools, prepare_linuxcnc, print_failure, read, read_status,
                          require_namespaces, require_tools, run_check, run_sessions)

SESSION_TIMEOUT = 240  # seconds for one machine, start and shutdown included
LAUNCHER_TIMEOUT = 200
WORK_ROOT = "/var/tmp"

# The machine of every form is the example INI that users start from, changed only where a user
# changes it (see write_ini). Its figures: 1000 steps per mm (or degree) and 30 mm/s give 30,000
# steps per second, above the 20,000 that a line without hal_gpio's reset can carry at its 25 us
# base period; the home switches sit at HOME_OFFSET.
EXAMPLE_INI = os.path.join(HERE, os.pardir, os.pardir, "examples", "mill-3axis-mm.ini")
EXAMPLE_TOOL_TABLE = os.path.join(HERE, os.pardir, os.pardir, "examples", "tool.tbl")
PROBE_CONTACT_AT = -3.0  # the plate under the tool, in Z
JOG_INCREMENTS = {"none": 0.001, "10x": 0.01, "100x": 0.1}  # per hand wheel count

LETTERS = "XYZABC"

# The 40-pin header's GPIO lines (BCM numbers, the RP1's line names on the Pi 5).
HEADER_GPIO = {
    3: "GPIO2", 5: "GPIO3", 7: "GPIO4", 8: "GPIO14", 10: "GPIO15", 11: "GPIO17", 12: "GPIO18", 13: "GPIO27",
    15: "GPIO22", 16: "GPIO23", 18: "GPIO24", 19: "GPIO10", 21: "GPIO9", 22: "GPIO25", 23: "GPIO11",
    24: "GPIO8", 26: "GPIO7", 27: "ID_SDA", 28: "ID_SCL", 29: "GPIO5", 31: "GPIO6", 32: "GPIO12", 33: "GPIO13",
    35: "GPIO19", 36: "GPIO16", 37: "GPIO26", 38: "GPIO20", 40: "GPIO21",
}

# What each function label is on the machine: the role the display checks it by.
OUTPUT_ROLES = {
    "急停输出": "estop-out",
    "X轴脉冲": "step-x", "X轴方向": "dir-x", "Y轴脉冲": "step-y", "Y轴方向": "dir-y",
    "Z轴脉冲": "step-z", "Z轴方向": "dir-z", "A轴脉冲": "step-a", "A轴方向": "dir-a",
    "B轴脉冲": "step-b", "B轴方向": "dir-b", "C轴脉冲": "step-c", "C轴方向": "dir-c",
    "主轴启动": "spindle-on", "主轴PWM": "spindle-pwm", "冷却水": "coolant", "驱动器使能": "amp-enable",
    "电荷泵": "charge-pump", "主轴正转": "spindle-cw", "主轴反转": "spindle-ccw", "喷雾冷却": "mist",
    "数字输出0": "dout-0", "数字输出1": "dout-1", "数字输出2": "dout-2", "数字输出3": "dout-3",
}
INPUT_ROLES = {
    "急停信号": "estop-in", "自动运行": "din-0", "对刀信号": "probe",
    "X轴原点": "home-x", "Y轴原点": "home-y", "Z轴原点": "home-z", "A轴原点": "home-a", "全部回零": "home-all",
    "暂停": "din-1", "MPG-A": "mpg-a", "MPG-B": "mpg-b",
    "MPG-X轴": "select-x", "MPG-Y轴": "select-y", "MPG-Z轴": "select-z", "MPG-A轴": "select-a",
    "MPG-10X": "mpg-10x", "MPG-100X": "mpg-100x",
    "B轴原点": "home-b", "C轴原点": "home-c", "全部限位": "all-limit", "全部原点限位": "all-limit-home",
}
# The switches of every axis: a minimum and a maximum limit, one switch at both ends, and one
# switch that is the home and both limits.
for _letter in LETTERS:
    INPUT_ROLES.update({_letter + "轴负限位": "min-" + _letter.lower(), _letter + "轴正限位": "max-" + _letter.lower(),
                        _letter + "轴限位": "both-" + _letter.lower(),
                        _letter + "轴原点限位": "home-limits-" + _letter.lower()})


def row(pin, label, invert=False):
    return {"pin": pin, "label": label, "invert": invert}


# The forms: rows in row order (row 1 first), each a header pin, a function label, the invert box.
FORMS = [
    {
        # The user's first router: X step on header pin 11 and X home on pin 29, grown to three axes.
        "name": "typical", "axes": 3,
        "outputs": [row(11, "X轴脉冲"), row(12, "X轴方向"), row(13, "Y轴脉冲"), row(15, "Y轴方向"),
                    row(16, "Z轴脉冲"), row(18, "Z轴方向"), row(22, "驱动器使能"), row(32, "主轴PWM")],
        "inputs": [row(29, "X轴原点"), row(31, "Y轴原点"), row(36, "Z轴原点"), row(37, "急停信号"),
                   row(38, "对刀信号")],
    },
    {
        # Every function a four-axis machine has, on all 28 lines: 12 outputs (Y and Z direction
        # left out for want of lines) and the 16 input rows (all home left out: only halui reads it).
        "name": "four-axes-every-function", "axes": 4,
        "outputs": [row(7, "急停输出"), row(11, "X轴脉冲"), row(12, "X轴方向"), row(13, "Y轴脉冲"),
                    row(15, "Z轴脉冲"), row(16, "A轴脉冲"), row(18, "A轴方向"), row(22, "主轴启动"),
                    row(32, "主轴PWM"), row(33, "冷却水"), row(40, "驱动器使能"), row(8, "电荷泵")],
        "inputs": [row(29, "急停信号"), row(31, "自动运行"), row(35, "对刀信号"), row(36, "X轴原点"),
                   row(37, "Y轴原点"), row(38, "Z轴原点"), row(3, "A轴原点"), row(5, "暂停"), row(10, "MPG-A"),
                   row(19, "MPG-B"), row(21, "MPG-X轴"), row(23, "MPG-Y轴"), row(24, "MPG-Z轴"),
                   row(26, "MPG-A轴"), row(27, "MPG-10X"), row(28, "MPG-100X")],
    },
    {
        "name": "six-axes", "axes": 6,
        "outputs": [row(3, "X轴脉冲"), row(5, "X轴方向"), row(7, "Y轴脉冲"), row(8, "Y轴方向"), row(10, "Z轴脉冲"),
                    row(11, "Z轴方向"), row(12, "A轴脉冲"), row(13, "A轴方向"), row(15, "B轴脉冲"),
                    row(16, "B轴方向"), row(18, "C轴脉冲"), row(19, "C轴方向")],
        "inputs": [row(21, "X轴原点"), row(22, "Y轴原点"), row(23, "Z轴原点"), row(24, "A轴原点")],
    },
    {
        # Inverted rows beside plain ones. The inverted e-stop is a normally-closed switch that
        # holds its line low until pressed; the inverted home and probe are normally open
        # switches that pull their line low when they close.
        "name": "inverted-rows", "axes": 3,
        "outputs": [row(11, "X轴脉冲", True), row(12, "X轴方向"), row(7, "急停输出", True), row(13, "冷却水", True),
                    row(15, "主轴启动"), row(16, "驱动器使能", True)],
        "inputs": [row(29, "X轴原点", True), row(31, "对刀信号", True), row(36, "急停信号", True),
                   row(37, "自动运行", True), row(38, "Y轴原点")],
    },
    {
        # A mill with a limit switch at each end of X beside its home switch, one switch that is
        # home and both limits on Y, one switch at both ends of Z; spindle direction, mist and two
        # digital outputs (the inverted ones driving low-active relays).
        "name": "switches-and-outputs", "axes": 3,
        "outputs": [row(11, "X轴脉冲"), row(12, "X轴方向"), row(13, "Y轴脉冲"), row(15, "Y轴方向"),
                    row(16, "Z轴脉冲"), row(18, "Z轴方向"), row(22, "主轴正转"), row(32, "主轴反转", True),
                    row(33, "喷雾冷却"), row(7, "数字输出0"), row(8, "数字输出3", True), row(40, "驱动器使能")],
        "inputs": [row(29, "X轴原点"), row(31, "X轴负限位"), row(35, "X轴正限位", True),
                   row(36, "Y轴原点限位"), row(37, "Z轴限位", True)],
    },
    {
        # The limit switches of all four axes in series on one input, the homes on their own;
        # the other two digital outputs.
        "name": "all-limits", "axes": 4,
        "outputs": [row(11, "X轴脉冲"), row(13, "Y轴脉冲"), row(16, "Z轴脉冲"), row(18, "A轴脉冲"),
                    row(22, "数字输出1"), row(32, "数字输出2")],
        "inputs": [row(29, "全部限位", True), row(31, "X轴原点"), row(35, "Y轴原点"), row(36, "Z轴原点"),
                   row(37, "A轴原点")],
    },
    {"name": "no-rows", "axes": 3, "outputs": [], "inputs": []},
]


# The forms whose INI is the program's own, as Export writes it beside the HAL file from the
# machine settings (--written): the default settings, or those a form names. Each starts, homes,
# and moves every axis at its maximum velocity to a target and back.
WRITTEN_FORMS = [
    {
        "name": "written-mm-homes", "axes": 3, "unit": "毫米",
        "outputs": [row(11, "X轴脉冲"), row(12, "X轴方向"), row(13, "Y轴脉冲"), row(15, "Y轴方向"),
                    row(16, "Z轴脉冲"), row(18, "Z轴方向")],
        "inputs": [row(29, "X轴原点"), row(31, "Y轴原点"), row(36, "Z轴原点")],
    },
    {
        # Inch, a rotary A, a 20 us jitter (BASE_PERIOD 35,000 ns), a 2:1 belt on an 8-pitch screw on
        # Y (80,000 steps per inch), X turned round, and all home through halui.
        "name": "written-inch-4-axes", "axes": 4, "unit": "英寸", "jitter": "20us",
        "outputs": [row(11, "X轴脉冲"), row(12, "X轴方向"), row(13, "Y轴脉冲"), row(15, "Y轴方向"),
                    row(16, "Z轴脉冲"), row(18, "Z轴方向"), row(22, "A轴脉冲"), row(7, "A轴方向"),
                    row(32, "主轴PWM")],
        "inputs": [row(29, "X轴原点"), row(31, "Y轴原点"), row(36, "Z轴原点"), row(37, "A轴原点"),
                   row(38, "全部回零")],
        "settings": [(0, "maxVelocity", "1.0"), (0, "reversed", "1"), (1, "motorTeeth", "20"),
                     (1, "screwTeeth", "40"), (1, "lead", "8"), (1, "maxVelocity", "0.3"), (1, "searchVelocity", "0.25"),
                     (2, "maxVelocity", "1.0"),
                     (3, "maxVelocity", "25")],
    },
    {
        # Each axis's home switch is also its limits (HOME_IGNORE_LIMITS): homed on them.
        "name": "written-home-limit-switches", "axes": 3, "unit": "毫米",
        "outputs": [row(11, "X轴脉冲"), row(12, "X轴方向"), row(13, "Y轴脉冲"), row(15, "Y轴方向"),
                    row(16, "Z轴脉冲"), row(18, "Z轴方向")],
        "inputs": [row(29, "X轴原点限位"), row(31, "Y轴原点限位", True), row(36, "Z轴原点限位")],
    },
    {
        # One switch that is every joint's home and limits: LinuxCNC 2.9 ignores the limits of the
        # homing joint only, so the INI homes each joint where it stands.
        "name": "written-one-switch-for-all", "axes": 3, "unit": "毫米",
        "outputs": [row(11, "X轴脉冲"), row(12, "X轴方向"), row(13, "Y轴脉冲"), row(15, "Y轴方向"),
                    row(16, "Z轴脉冲"), row(18, "Z轴方向")],
        "inputs": [row(29, "全部原点限位")],
    },
    {
        "name": "written-no-switches", "axes": 2, "unit": "毫米",
        "outputs": [row(11, "X轴脉冲"), row(12, "X轴方向"), row(13, "Y轴脉冲"), row(15, "Y轴方向")],
        "inputs": [],
        "settings": [(0, "microsteps", "16"), (1, "lead", "4")],
    },
]


# ---------------------------------------------------------------- the session (in namespaces)


def session_main(args):
    """Runs one machine: the launcher as the unprivileged user, then whatever is left ended."""
    return launcher_session_main(args, os.path.join(args.session, "machine.ini"), args.session, LAUNCHER_TIMEOUT)


# ---------------------------------------------------------------- the check (outside)


def lines_of(rows, roles):
    lines = {}
    for entry in rows:
        lines[roles[entry["label"]]] = {"gpio": HEADER_GPIO[entry["pin"]], "invert": entry["invert"]}
    return lines


def plan_of(form, example):
    joint = example.section("JOINT_0")
    return {
        "name": form["name"], "axes": form["axes"], "letters": LETTERS[:form["axes"]],
        "base_period": int(example.section("EMCMOT")["BASE_PERIOD"]), "scale": float(joint["SCALE"]),
        "max_velocity": float(joint["MAX_VELOCITY"]),
        # The switch closes below this position; homing ends at HOME beside it.
        "home_switch_at": float(joint["HOME_OFFSET"]), "probe_contact_at": PROBE_CONTACT_AT,
        "jog_increments": JOG_INCREMENTS,
        "outputs": lines_of(form["outputs"], OUTPUT_ROLES), "inputs": lines_of(form["inputs"], INPUT_ROLES),
    }


def write_form(form, path):
    records = ["axes\t%d" % form["axes"]]
    if "unit" in form:
        # The INI names the HAL file by the machine's name: the name is the file's.
        records += ["name\tconfig.hal", "unit\t" + form["unit"]]
        if form.get("jitter"):
            records.append("jitter\t" + form["jitter"])
        records += ["setting\t%d\t%s\t%s" % setting for setting in form.get("settings", [])]
    for group in ("outputs", "inputs"):
        for number, entry in enumerate(form[group], start=1):
            records.append("\t".join([group[:-1], str(number), entry["label"], str(entry["pin"]),
                                      HEADER_GPIO[entry["pin"]], "1" if entry["invert"] else "0"]))
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(records) + "\n")


class Ini:
    """An INI file as LinuxCNC reads it: [SECTION] lines, KEY = VALUE lines, "#" and ";" comments.
    Sections and keys keep their order; comments are dropped."""

    def __init__(self, path):
        self.sections = []  # [name, [[key, value], ...]]
        with open(path, encoding="utf-8") as f:
            for line in f:
                text = line.strip()
                if not text or text[0] in "#;":
                    continue
                if text.startswith("[") and text.endswith("]"):
                    self.sections.append([text[1:-1], []])
                elif "=" in text and self.sections:
                    key, value = (part.strip() for part in text.split("=", 1))
                    self.sections[-1][1].append([key, value])

    def index(self, name):
        return next(i for i, (section, _) in enumerate(self.sections) if section == name)

    def section(self, name):
        return dict(self.sections[self.index(name)][1])

    def set(self, name, key, value, add=False):
        entries = self.sections[self.index(name)][1]
        for entry in entries:
            if entry[0] == key:
                entry[1] = value
                return
        if not add:
            raise CheckFailed("the example INI has no [%s]%s" % (name, key))
        entries.append([key, value])

    def text(self):
        return "".join("[%s]\n%s\n" % (name, "".join("%s = %s\n" % (k, v) for k, v in entries))
                       for name, entries in self.sections)


def write_ini(case_dir, plan, display, example_path):
    """The example INI with what a user changes: the machine's name, the display, the HAL file's
    name, the axis count as the example's notes say (JOINTS, the coordinates, one [AXIS_L] and
    [JOINT_n] an axis, rotary axes copied from Z as ANGULAR), and a joint without a home switch
    homing where it stands."""
    ini = Ini(example_path)
    letters = plan["letters"]
    ini.set("EMC", "MACHINE", "halconf-run-" + plan["name"])
    ini.set("DISPLAY", "DISPLAY", display)
    ini.set("HAL", "HALFILE", "config.hal")
    ini.set("KINS", "KINEMATICS", "trivkins coordinates=" + letters)
    ini.set("KINS", "JOINTS", str(plan["axes"]))
    ini.set("TRAJ", "COORDINATES", letters)
    # The example sets each joint's step timing again once the threads run (stepgen's start-up
    # race): one group of lines a joint, as its note says for another axis count.
    hal = ini.sections[ini.index("HAL")][1]
    timing = [entry for entry in hal if entry[0] == "HALCMD" and entry[1].startswith("setp stepgen.0.")]
    at = next(i for i, entry in enumerate(hal) if entry[0] == "HALCMD" and entry[1].startswith("setp stepgen."))
    hal[:] = [entry for entry in hal if not (entry[0] == "HALCMD" and entry[1].startswith("setp stepgen."))]
    hal[at:at] = [["HALCMD", value.replace("stepgen.0.", "stepgen.%d." % joint)]
                  for joint in range(plan["axes"]) for _, value in timing]
    # The example's axis and joint sections for X, Y, Z; further axes are copies of Z and its
    # joint, rotary. They stand where the example's stand.
    first = ini.index("AXIS_X")
    example = {name: entries for name, entries in ini.sections}
    axes = []
    for joint, letter in enumerate(letters):
        if joint < 3:
            axes += [["AXIS_" + letter, example["AXIS_" + letter]], ["JOINT_%d" % joint, example["JOINT_%d" % joint]]]
        else:
            axes += [["AXIS_" + letter, [list(e) for e in example["AXIS_Z"]]],
                     ["JOINT_%d" % joint, [[k, "ANGULAR" if k == "TYPE" else v] for k, v in example["JOINT_2"]]]]
    others = [s for s in ini.sections if not s[0].startswith(("AXIS_", "JOINT_"))]
    ini.sections = others[:first] + axes + others[first:]
    homed_by_switch = {letter for letter in letters if "home-" + letter.lower() in plan["inputs"]
                       or "home-limits-" + letter.lower() in plan["inputs"]}
    for joint, letter in enumerate(letters):
        if letter not in homed_by_switch:
            for key in ("HOME_SEARCH_VEL", "HOME_LATCH_VEL", "HOME_OFFSET"):
                ini.set("JOINT_%d" % joint, key, "0.0")
        # A home switch that is also the limit switch: homing runs onto it, as the form check's
        # INI note says.
        if "home-limits-" + letter.lower() in plan["inputs"]:
            ini.set("JOINT_%d" % joint, "HOME_IGNORE_LIMITS", "YES", add=True)
    with open(os.path.join(case_dir, "machine.ini"), "w", encoding="utf-8") as f:
        f.write(ini.text())
    # The example's tool table goes beside the INI, as a user copies it.
    shutil.copy(EXAMPLE_TOOL_TABLE, os.path.join(case_dir, "tool.tbl"))


def written_plan(form, ini):
    """What the display checks a machine of a written INI by: each joint's SCALE, switch position
    and a move to half its travel's maximum, at most 10 units."""
    letters = LETTERS[:form["axes"]]
    joints = [ini.section("JOINT_%d" % j) for j in range(form["axes"])]
    scales = [float(joint["SCALE"]) for joint in joints]
    return {
        "name": form["name"], "axes": form["axes"], "letters": letters,
        "base_period": int(ini.section("EMCMOT")["BASE_PERIOD"]), "scale": scales[0], "scales": scales,
        "max_velocity": float(joints[0]["MAX_VELOCITY"]),
        "max_velocities": [float(joint["MAX_VELOCITY"]) for joint in joints],
        "home_switch_at": float(joints[0]["HOME_OFFSET"]),
        "home_switches_at": [float(joint["HOME_OFFSET"]) for joint in joints],
        "move_targets": [min(10.0, float(joint["MAX_LIMIT"]) / 2) for joint in joints],
        "probe_contact_at": PROBE_CONTACT_AT, "jog_increments": JOG_INCREMENTS,
        "outputs": lines_of(form["outputs"], OUTPUT_ROLES), "inputs": lines_of(form["inputs"], INPUT_ROLES),
    }


def prepare_written_case(case_dir, form, form_program, display):
    """The pair the program writes: the HAL file and the INI from the settings, the INI's display
    replaced by the check's own, nothing else changed and nothing added."""
    write_form(form, os.path.join(case_dir, "form.txt"))
    with open(os.path.join(case_dir, "form.txt"), "rb") as stdin:
        result = subprocess.run([form_program, os.path.join(case_dir, "config.hal"),
                                 os.path.join(case_dir, "machine.ini")], stdin=stdin, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, universal_newlines=True)
    if result.returncode != 0:
        raise CheckFailed("%s: the form program failed:\n%s" % (form["name"], result.stdout))
    path = os.path.join(case_dir, "machine.ini")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if "\nDISPLAY = axis\n" not in text:
        raise CheckFailed("%s: the written INI has no DISPLAY = axis line" % form["name"])
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace("\nDISPLAY = axis\n", "\nDISPLAY = %s\n" % display, 1))
    plan = written_plan(form, Ini(path))
    with open(os.path.join(case_dir, "plan.json"), "w") as f:
        json.dump(plan, f, indent=1, ensure_ascii=False)
    # Only the pair Export writes: LinuxCNC 2.9 starts without the tool table the INI names.


def prepare_case(cases_dir, form, form_program, display, bin_dir, ids):
    case_dir = os.path.join(cases_dir, form["name"])
    os.makedirs(os.path.join(case_dir, "fifo"))
    if len(os.path.join(case_dir, "fifo", "rtapi_fifo")) >= 108:
        raise CheckFailed("the path of rtapi_app's socket is too long for a UNIX socket: " + case_dir)
    if "unit" in form:
        prepare_written_case(case_dir, form, form_program, display)
        shutil.copytree(bin_dir, os.path.join(case_dir, "bin"))
        give_to(case_dir, ids)
        return case_dir
    plan = plan_of(form, Ini(EXAMPLE_INI))
    with open(os.path.join(case_dir, "plan.json"), "w") as f:
        json.dump(plan, f, indent=1, ensure_ascii=False)
    write_form(form, os.path.join(case_dir, "form.txt"))
    try:
        with open(os.path.join(case_dir, "form.txt"), "rb") as stdin:
            result = subprocess.run([form_program, os.path.join(case_dir, "config.hal")], stdin=stdin,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True)
    except OSError as error:
        raise CheckFailed("cannot run the form program %s: %s" % (form_program, error))
    if result.returncode != 0:
        raise CheckFailed("%s: the form program failed:\n%s" % (form["name"], result.stdout))
    write_ini(case_dir, plan, display, EXAMPLE_INI)
    # The launcher puts the INI directory's bin first on PATH: the stand-in hal_manualtoolchange
    # there wins over an installed one, which would open a window.
    shutil.copytree(bin_dir, os.path.join(case_dir, "bin"))
    give_to(case_dir, ids)
    return case_dir


def judge(case_dir, plan):
    if not os.path.exists(os.path.join(case_dir, "status.txt")):
        return ["the LinuxCNC session did not run to its end"], None
    status = read_status(case_dir)
    problems = []
    if "setup" in status:
        return ["the session could not be set up: " + status["setup"]], None
    if "teardown" in status:
        problems.append("LinuxCNC did not shut down: " + status["teardown"])
    results_text = read(case_dir, "results.json")
    results = json.loads(results_text) if results_text.strip() else None
    if status.get("launcher") != "0":
        problems.append("the linuxcnc launcher failed (exit %s)" % status.get("launcher"))
    if results is None:
        problems.append("the display program wrote no results")
        return problems, None
    if results.get("error"):
        problems.append("the display program stopped: " + results["error"])
    if not results.get("complete"):
        problems.append("the display program did not finish its checks")
    if not results.get("checks"):
        problems.append("no check ran")
    for check in results.get("checks", []):
        if not check["ok"]:
            problems.append("%s: %s" % (check["name"], check.get("detail", "failed")))
    return problems, results


def print_figures(name, results, seconds):
    print("== %s (%s s)" % (name, seconds))
    for check in results.get("checks", []):
        figures = ", ".join("%s %s" % (key, value) for key, value in check.get("figures", {}).items())
        mark = "" if check.get("note") else ("ok" if check["ok"] else "FAIL")
        print("   %-4s %s%s" % (mark, check["name"], (": " + figures) if figures else ""))


LOGS = ("display.log", "launcher.log", "linuxcnc_print.txt", "linuxcnc_debug.txt", "session.log", "namespace.log")


def check_main(args):
    started = time.monotonic()

    def check(work):
        failures = 0
        require_tools(launcher_tools())
        require_namespaces(work)
        table = WRITTEN_FORMS if args.written else FORMS
        forms = table
        if args.only:
            unknown = sorted(set(args.only) - {form["name"] for form in table})
            if unknown:
                raise CheckFailed("no such configuration: " + ", ".join(unknown))
            forms = [form for form in table if form["name"] in args.only]
        modules, bin_dir = prepare_linuxcnc(work, ("hal_gpio.c", "stepcheck.comp"))
        display = install_display(work, os.path.join(HERE, "machine_display.py"))
        ids = launcher_ids()
        cases_dir = os.path.join(work, "cases")
        os.mkdir(cases_dir)
        os.chmod(cases_dir, 0o755)
        case_dirs = [prepare_case(cases_dir, form, args.form_program, display, bin_dir, ids) for form in forms]

        # Every session has namespaces of its own: they all run side by side.
        codes = run_sessions(len(case_dirs), [(launcher_session_argv(os.path.abspath(__file__), case_dir, modules, ids),
                                               case_dir) for case_dir in case_dirs], SESSION_TIMEOUT)

        for form, case_dir in zip(forms, case_dirs):
            with open(os.path.join(case_dir, "plan.json"), encoding="utf-8") as f:
                plan = json.load(f)
            if codes[case_dir] is None:
                problems, results = ["the LinuxCNC session did not end within %d s" % SESSION_TIMEOUT], None
            else:
                problems, results = judge(case_dir, plan)
            seconds = read_status(case_dir).get("seconds", "?") if os.path.exists(
                os.path.join(case_dir, "status.txt")) else "?"
            if results is not None:
                print_figures(form["name"], results, seconds)
            if problems:
                failures += 1
                print_failure(form["name"], problems, case_dir, LOGS, 40)
            else:
                print("ok   %s" % form["name"])
            sys.stdout.flush()
        print("%d of %d machines ran as expected, %.1f s in all (wall time)" % (len(forms) - failures, len(forms),
                                                                               time.monotonic() - started))
        return 1 if failures else 0

    # Not under /tmp: each session mounts a /tmp of its own.
    return run_check("halconf-run-", args.keep, check, root=WORK_ROOT)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--form-program", help="the program that generates the HAL file of a form")
    parser.add_argument("--only", nargs="*", help="run only these configurations")
    parser.add_argument("--keep", action="store_true", help="keep the work directory")
    parser.add_argument("--written", action="store_true",
                        help="run the forms whose INI the program writes from the machine settings")
    return check_entry(parser, "--form-program", session_main, check_main, launcher=True)


if __name__ == "__main__":
    sys.exit(main())
