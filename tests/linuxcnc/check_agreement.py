#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Runs hand-edited HAL files and changed INIs through real LinuxCNC and compares its verdict with `--check`.

Two tables, each case a change that a user makes:
- HAL_CASES: an edit of the generated file of the machine-run check's "typical" form, loaded with
  `halcmd -i INI -f FILE` after the launcher's own start (check_linuxcnc.py's session). LinuxCNC's
  verdict: "loads" (halcmd exits 0) or "refuses", with its message.
- INI_CASES: a change of examples/mill-3axis-mm.ini beside the generated file, started with the
  real `linuxcnc` launcher (check_machine_run.py's session). The INI's display is
  agreement_display.py: "starts" when it runs and the task answers, "refuses" when the launcher
  stops first, with its message. A few cases start and misbehave: their display drives the
  machine and the case's check says what must show (a following error, a homing that ends
  without a switch), with the example INI itself as the case where it must not.

Each case's LinuxCNC verdict and message fragment stand in its table; the check fails when
LinuxCNC says otherwise. With --check-program PROG it runs `PROG --check FILE INI` on each case's
files and fails when PROG's exit (0 no error, 1 error) disagrees with LinuxCNC: "error" is what
LinuxCNC refuses. --record-only leaves PROG out and prints LinuxCNC's verdicts alone.

The table goes to standard output and to the file of --table. Sessions run side by side in
namespaces of their own (lcnc_session.py). Nothing is skipped: a session that cannot run, a
verdict that is not the table's or a check program that crashes makes the check fail.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import time

from lcnc_session import (HERE, CheckFailed, give_to, halcmd_session_argv, install_display, launcher_ids,
                          launcher_session_argv, launcher_tools, make_fifo_dir, prepare_linuxcnc, print_failure, read,
                          read_status, require_namespaces, require_tools, run_check, run_sessions, unprivileged_ids)
import check_machine_run
import stepgen_race

HALCMD_SESSION = os.path.join(HERE, "check_linuxcnc.py")
LAUNCHER_SESSION = os.path.join(HERE, "check_machine_run.py")
DISPLAY = os.path.join(HERE, "agreement_display.py")
SESSION_TIMEOUT = 150
CHECK_TIMEOUT = 60
HAL_NAME = "my-mill"  # as Export names the file of a machine called my-mill
CHECK_VERDICTS = {0: "no error", 1: "error"}


# ---------------------------------------------------------------- edits of the HAL file

def lines_of(text):
    return text.split("\r\n")


def joined(lines):
    return "\r\n".join(lines)


def replace_line(old, new):
    """Replaces the one line `old` (without its line end) by `new`; None deletes it."""
    def edit(text):
        lines = lines_of(text)
        if lines.count(old) != 1:
            raise CheckFailed("the generated file has %d lines \"%s\"" % (lines.count(old), old))
        index = lines.index(old)
        return joined(lines[:index] + ([] if new is None else new.split("\n")) + lines[index + 1:])
    return edit


def edit_load_line(change):
    """Applies `change` to the `loadrt hal_gpio` line."""
    def edit(text):
        lines = lines_of(text)
        index = next(i for i, line in enumerate(lines) if line.startswith("loadrt hal_gpio "))
        lines[index] = change(lines[index])
        return joined(lines)
    return edit


def duplicate_line(line):
    return replace_line(line, line + "\n" + line)


# (name, what changed, the edit of the file's text, LinuxCNC's verdict, a fragment of its output)
HAL_CASES = [
    ("as-generated", "the file as generated (CR LF line ends)", lambda text: text,
     "loads", "File contains DOS-style line endings"),
    ("net-line-gpio", "net xdir => hal_gpio.GPIO18-out changed to GPIO20 (an input line)",
     replace_line("net xdir => hal_gpio.GPIO18-out", "net xdir => hal_gpio.GPIO20-out"),
     "refuses", "Pin 'hal_gpio.GPIO20-out' does not exist"),
    ("load-line-gpio", "GPIO18 changed to GPIO21 in the load line's outputs=",
     edit_load_line(lambda line: line.replace("GPIO18,", "GPIO21,")),
     "refuses", "Pin 'hal_gpio.GPIO18-out' does not exist"),
    ("addf-deleted", "addf stepgen.make-pulses base-thread deleted",
     replace_line("addf stepgen.make-pulses base-thread", None), "loads", ""),
    ("signal-renamed", "xstep renamed x-step in one net line (the GPIO17 line)",
     replace_line("net xstep => hal_gpio.GPIO17-out", "net x-step => hal_gpio.GPIO17-out"), "loads", ""),
    ("loadrt-stepgen-twice", "loadrt stepgen step_type=0,0,0 twice",
     duplicate_line("loadrt stepgen step_type=0,0,0"), "refuses", "stepgen: already exists"),
    ("line-twice-in-load-line", "GPIO17 twice in outputs=",
     edit_load_line(lambda line: line.replace("outputs=GPIO17,", "outputs=GPIO17,GPIO17,")),
     "refuses", "Failed to register output pin collection"),
    ("unknown-command", "setp hal_gpio.reset_ns 5000 written sept",
     replace_line("setp hal_gpio.reset_ns 5000", "sept hal_gpio.reset_ns 5000"), "refuses", "sept"),
    ("bad-float", "setp pwmgen.0.pwm-freq 100,0 (a decimal comma)",
     replace_line("setp pwmgen.0.pwm-freq 100.0", "setp pwmgen.0.pwm-freq 100,0"), "refuses", "100,0"),
    ("two-writers", "net ystep <= stepgen.1.step written net xstep: xstep has two writers",
     replace_line("net ystep <= stepgen.1.step", "net xstep <= stepgen.1.step"), "refuses", "xstep"),
    ("comment-line", "a comment line added before the load line",
     lambda text: edit_load_line(lambda line: "# my outputs: step X on pin 11\r\n" + line)(text), "loads", ""),
    ("end-of-line-comment", "a comment at the end of setp encoder.0.x4-mode 0",
     replace_line("setp encoder.0.x4-mode 0", "setp encoder.0.x4-mode 0   # one count per detent"), "loads", ""),
    ("lf-line-ends", "LF line ends (sed -i 's/\\r$//' on the Pi)", lambda text: text.replace("\r\n", "\n"),
     "loads", ""),
    ("cr-inside-line", "a CR in the middle of the load line",
     edit_load_line(lambda line: line.replace(" outputs=", "\r outputs=")), "refuses", "embedded carriage returns"),
    ("x4-mode-deleted", "setp encoder.0.x4-mode 0 deleted", replace_line("setp encoder.0.x4-mode 0", None),
     "loads", ""),
    # halcmd's own rules, and what the modules make.
    ("net-without-pin", "net lonely added, naming no pin", lambda text: text + "net lonely\r\n",
     "refuses", "'net' requires at least one pin"),
    ("pin-by-alias", "motion.feed-hold aliased fh and netted by that name",
     lambda text: text + "alias pin motion.feed-hold fh\r\nnet hold-sig fh\r\n", "loads", ""),
    ("kinematics-deleted", "loadrt [KINS]KINEMATICS deleted", replace_line("loadrt [KINS]KINEMATICS", None),
     "refuses", "motmod"),
    ("count-beyond-memory", "loadrt ddt count=20000 added", lambda text: text + "loadrt ddt count=20000\r\n",
     "refuses", "ddt"),
    ("delsig-and-net-again", "xstep deleted with delsig and its pins netted again as x-step",
     lambda text: text + "delsig xstep\r\nnet x-step stepgen.0.step => hal_gpio.GPIO17-out\r\n", "loads", ""),
    ("threads-and-a-table-module", "a thread of the threads module running two lowpass instances",
     lambda text: text + "loadrt threads name1=slow period1=10000000\r\nloadrt lowpass names=lp-a,lp-b\r\n"
     "addf lp-a slow\r\naddf lp-b slow\r\nnet lp-sig lp-a.out => lp-b.in\r\n", "loads", ""),
]


# ---------------------------------------------------------------- changes of the INI


def in_section(section, change):
    """Applies `change(lines of the section after its heading)` to [section] of the INI text."""
    def edit(text):
        lines = text.split("\n")
        start = lines.index("[%s]" % section) + 1
        end = next((i for i in range(start, len(lines)) if lines[i].startswith("[")), len(lines))
        return "\n".join(lines[:start] + change(lines[start:end]) + lines[end:])
    return edit


def set_key(section, key, value):
    def change(lines):
        hits = [i for i, line in enumerate(lines) if line.split("=")[0].strip() == key and "=" in line]
        if len(hits) != 1:
            raise CheckFailed("the example INI's [%s] has %d keys %s" % (section, len(hits), key))
        lines = list(lines)
        if value is None:
            del lines[hits[0]]
        else:
            lines[hits[0]] = "%s = %s" % (key, value)
        return lines
    return in_section(section, change)


def drop_section(section):
    def edit(text):
        lines = text.split("\n")
        start = lines.index("[%s]" % section)
        end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("[")), len(lines))
        return "\n".join(lines[:start] + lines[end:])
    return edit


def full_width(digits):
    return "".join(chr(ord(c) + 0xFEE0) if c.isdigit() else "\uff0e" if c == "." else c for c in digits)


# Probes of the machines that start and misbehave (agreement_display.py), and what must show.
FAST_MOVE = {"kind": "move", "target": 90.0, "seconds": 8.0}
SEARCH_WITHOUT_SWITCH = {"kind": "home", "seconds": 35.0}


def following_error(results, launcher_log):
    probe = results.get("probe", {})
    messages = " | ".join(results.get("messages", []))
    return "following error" in messages, "lag %s mm, peak %s steps/s, at %s, messages: %s; steplen at start %s ns" % (
        probe.get("largest_lag"), probe.get("peak_step_rate"), probe.get("fed_back"), messages or "none",
        sorted({v for k, v in probe.get("steplen_found", {}).items() if k.endswith(".steplen")}))


def no_following_error(results, launcher_log):
    seen, detail = following_error(results, launcher_log)
    probe = results.get("probe", {})
    arrived = abs(probe.get("fed_back", 0) - FAST_MOVE["target"]) < 1e-3
    return not seen and probe.get("largest_lag", 99) < 1.0 and arrived, detail


def search_ends_without_switch(results, launcher_log):
    probe = results.get("probe", {})
    said = [m for m in results.get("messages", []) if re.search(r"j0 (end of move|hit limit) in home state", m)]
    detail = "moved %s mm, homed %s, still homing %s, messages: %s" % (
        probe.get("moved"), probe.get("homed"), probe.get("still_homing"), " | ".join(said) or "none")
    return bool(said) and not probe.get("homed") and abs(probe.get("moved", 0)) > 100, detail


# The form without a home switch on X: the typical form less its X home row.
TYPICAL = next(f for f in check_machine_run.FORMS if f["name"] == "typical")
NO_X_HOME = dict(TYPICAL, name="no-x-home", inputs=[r for r in TYPICAL["inputs"] if r["label"] != "X轴原点"])

# (name, what changed, the change of the INI text, LinuxCNC's verdict, a fragment of its output,
#  options: "form" (another form than the typical one), "bytes" (text -> the file's bytes), "probe"
#  (the display's probe, the judge of its results, what must show))
INI_CASES = [
    ("example", "the example INI as it is", lambda text: text, "starts", "",
     {"probe": (FAST_MOVE, no_following_error, "30 mm/s on X runs without a following error")}),
    ("no-joint0-scale", "[JOINT_0]SCALE deleted", set_key("JOINT_0", "SCALE", None), "refuses",
     "[JOINT_0]SCALE", {}),
    ("no-stepgen-maxaccel", "[JOINT_1]STEPGEN_MAXACCEL deleted", set_key("JOINT_1", "STEPGEN_MAXACCEL", None),
     "refuses", "[JOINT_1]STEPGEN_MAXACCEL", {}),
    ("scale-comment", "SCALE = 1000.0 # steps per mm", set_key("JOINT_0", "SCALE", "1000.0 # steps per mm"),
     "refuses", "setp requires 2 arguments, 6 given", {}),
    ("scale-decimal-comma", "SCALE = 1000,0", set_key("JOINT_0", "SCALE", "1000,0"), "refuses", "1000,0", {}),
    ("scale-full-width", "SCALE in full-width digits", set_key("JOINT_0", "SCALE", full_width("1000.0")),
     "refuses", "invalid for float", {}),
    ("halfile-extension", "HALFILE = my-mill.hal, the file is my-mill", set_key("HAL", "HALFILE", HAL_NAME + ".hal"),
     "refuses", "CANNOT FIND FILE FOR:my-mill.hal", {}),
    ("joints-2", "[KINS]JOINTS = 2 (the file has 3)", set_key("KINS", "JOINTS", "2"), "refuses",
     "Pin 'joint.2.motor-pos-cmd' does not exist", {}),
    ("joints-4", "[KINS]JOINTS = 4 (the file has 3)", set_key("KINS", "JOINTS", "4"), "starts", "", {}),
    ("no-axis-z", "[AXIS_Z] deleted", drop_section("AXIS_Z"), "refuses", "check_config validation failed", {}),
    ("base-period-0", "BASE_PERIOD = 0", set_key("EMCMOT", "BASE_PERIOD", "0"), "refuses",
     "thread 'base-thread' not found", {}),
    ("base-above-servo", "BASE_PERIOD = 2000000, above SERVO_PERIOD",
     set_key("EMCMOT", "BASE_PERIOD", "2000000"), "refuses", "MOTION: bad servo period", {}),
    ("step-rate-above-top", "[JOINT_0]SCALE = 2000: 30 mm/s is 60,000 steps/s, above 1e9 / 25,000 ns",
     set_key("JOINT_0", "SCALE", "2000.0"), "starts", "",
     {"probe": (FAST_MOVE, following_error, "the step rate caps the joint: a following error")}),
    ("scale-too-large", "[JOINT_0]SCALE = 100000 (steps per mm 100 times too many)",
     set_key("JOINT_0", "SCALE", "100000.0"), "starts", "",
     {"probe": (FAST_MOVE, following_error, "the joint crawls: a following error")}),
    ("scale-0", "[JOINT_0]SCALE = 0", set_key("JOINT_0", "SCALE", "0"), "starts", "", {}),
    ("negative-scale", "[JOINT_0]SCALE = -1000.0", set_key("JOINT_0", "SCALE", "-1000.0"), "starts", "", {}),
    ("linear-units-inch", "LINEAR_UNITS = inch", set_key("TRAJ", "LINEAR_UNITS", "inch"), "starts", "", {}),
    ("crlf", "CR LF line ends", lambda text: text, "starts", "", {"bytes": lambda text: text.replace(
        "\n", "\r\n").encode("utf-8")}),
    ("byte-order-mark", "a UTF-8 byte-order mark before the first line", lambda text: text, "starts", "",
     {"bytes": lambda text: b"\xef\xbb\xbf" + text.encode("utf-8")}),
    # [EMC] is not found, nor its VERSION: the launcher takes the INI for an old one to update, with
    # a window of its own on a desktop, and here, without one, stops.
    ("byte-order-mark-section", "a UTF-8 byte-order mark right before [EMC], the head's comments deleted",
     lambda text: text[text.index("[EMC]"):], "refuses", "[EMC]VERSION indicates update is needed",
     {"bytes": lambda text: b"\xef\xbb\xbf" + text.encode("utf-8")}),
    ("home-search-no-switch", "HOME_SEARCH_VEL = -20 on X, whose form has no home switch", lambda text: text,
     "starts", "", {"form": NO_X_HOME,
                    "probe": (SEARCH_WITHOUT_SWITCH, search_ends_without_switch,
                              "the search runs to its end and homing stops")}),
]


# ---------------------------------------------------------------- running the cases


MESSAGE_PATTERN = (r"[^\n]*(does not exist|not found|[Nn]ot [Ff]ound|CANNOT|[Ff]ailed|[Ee]rror|ERROR|[Ii]nvalid|"
                   r"[Uu]nknown|embedded carriage|already|must be|requires|is needed|bad )[^\n]*")


NOISE = ("DOS-style line endings", "Can not find -sec DISPLAY", "Running with fallback_uid", "Note: Using POSIX")


def message_of(text):
    """The first line of a log that says what went wrong."""
    for line in text.splitlines():
        if re.fullmatch(MESSAGE_PATTERN, line) and not any(noise in line for noise in NOISE):
            return line.strip()
    return ""


def halcmd_step_output(session_log):
    """What rtapi_app printed while `halcmd -f` ran: a module's own reason for refusing to load."""
    match = re.search(r"\$ halcmd -i [^\n]*-f [^\n]*\n(.*?)\[exit", session_log, re.S)
    lines = match.group(1).splitlines() if match else []
    return [line.strip() for line in lines if line.strip() and not any(noise in line for noise in NOISE)]


def generate(form, path, form_program):
    form_path = path + ".form"
    check_machine_run.write_form(form, form_path)
    with open(form_path, "rb") as stdin:
        result = subprocess.run([form_program, path], stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                universal_newlines=True)
    os.remove(form_path)
    if result.returncode != 0:
        raise CheckFailed("%s: the form program failed:\n%s" % (form["name"], result.stdout))
    with open(path, encoding="utf-8", newline="") as f:
        return f.read()


def write_bytes(path, data):
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def prepare_hal_case(cases_dir, case, generated, fifo_uid):
    name, _, edit, _, _ = case
    case_dir = os.path.join(cases_dir, "hal-" + name)
    make_fifo_dir(case_dir, fifo_uid)
    # check_linuxcnc.py's session loads config.hal with machine.ini.
    write_bytes(os.path.join(case_dir, "config.hal"), edit(generated))
    write_bytes(os.path.join(case_dir, "machine.ini"), stepgen_race.example_ini_text())
    shutil.copy(check_machine_run.EXAMPLE_TOOL_TABLE, os.path.join(case_dir, "tool.tbl"))
    return case_dir, ["config.hal", "machine.ini"]


def example_text():
    with open(check_machine_run.EXAMPLE_INI, encoding="utf-8") as f:
        return f.read()


def prepare_ini_case(cases_dir, case, form_program, bin_dir, display, ids):
    name, _, change, _, _, options = case
    case_dir = os.path.join(cases_dir, "ini-" + name)
    os.makedirs(os.path.join(case_dir, "fifo"))
    generate(options.get("form", TYPICAL), os.path.join(case_dir, HAL_NAME), form_program)
    # The example INI as a user copies it, with this check's display; check_machine_run.py's
    # session starts machine.ini.
    text = change(set_key("DISPLAY", "DISPLAY", display)(example_text()))
    write_bytes(os.path.join(case_dir, "machine.ini"), options.get("bytes", lambda t: t)(text))
    shutil.copy(check_machine_run.EXAMPLE_TOOL_TABLE, os.path.join(case_dir, "tool.tbl"))
    shutil.copytree(bin_dir, os.path.join(case_dir, "bin"))
    if "probe" in options:
        probe = dict(options["probe"][0], hal_file=HAL_NAME)
        with open(os.path.join(case_dir, "probe.json"), "w") as f:
            json.dump(probe, f)
    give_to(case_dir, ids)
    return case_dir, [HAL_NAME, "machine.ini"]


def hal_verdict(case_dir):
    """LinuxCNC's verdict on one HAL case: (verdict, message, all its output), or a failure text."""
    if not os.path.exists(os.path.join(case_dir, "status.txt")):
        return None, "the LinuxCNC session did not run to its end", ""
    status = read_status(case_dir)
    if "setup" in status or "halcmd" not in status:
        return None, "LinuxCNC could not be started: " + status.get("setup", "halcmd did not run"), ""
    halcmd_log = read(case_dir, "halcmd.log")
    reasons = halcmd_step_output(read(case_dir, "session.log"))
    output = halcmd_log + "\n".join(reasons)
    verdict = "loads" if status["halcmd"].strip() == "0" else "refuses"
    # A second loadrt of a component fails in rtapi_app ("NAME: already exists"), yet on a loaded
    # machine halcmd now and then hears of it too late and exits 0 (seen once in about 20 runs):
    # the component is still not loaded again, so that is a refusal all the same.
    if verdict == "loads" and any(reason.endswith(": already exists") for reason in reasons):
        verdict = "refuses"
    message = message_of(halcmd_log)
    if reasons and verdict == "refuses":
        # halcmd says only that rtapi_app failed; the module said why.
        message = "%s (%s)" % (reasons[0], message) if message else reasons[0]
    return verdict, message, output


def io_pins_missing(case_dir):
    """Whether halcmd found a pin of iocontrol.0 (made by the session's io) missing."""
    path = os.path.join(case_dir, "halcmd.log")
    if not os.path.exists(path):
        return False
    return re.search(r"Pin 'iocontrol\.0\.[^']*' does not exist", read(case_dir, "halcmd.log")) is not None


def ini_verdict(case_dir):
    if not os.path.exists(os.path.join(case_dir, "status.txt")):
        return None, "the LinuxCNC session did not run to its end", ""
    status = read_status(case_dir)
    if "setup" in status:
        return None, "the session could not be set up: " + status["setup"], ""
    # The launcher sends its own output and that of what it starts to these two files in HOME.
    output = "\n".join(read(case_dir, name) for name in ("linuxcnc_debug.txt", "linuxcnc_print.txt", "launcher.log"))
    results_text = read(case_dir, "results.json")
    results = json.loads(results_text) if results_text.strip() else {}
    started = results.get("started") and "task_state" in results
    if results.get("started") and not started:
        return None, "the display ran but the task did not answer: %s" % results.get("error"), output
    message = "" if started else message_of(output)
    if message == "check_config validation failed":
        lines = output.splitlines()
        at = lines.index(message)
        message = " ".join(line.strip() for line in lines[max(0, at - 3):at + 1] if line.strip())
    return ("starts" if started else "refuses"), message, output


def run_check_program(program, case_dir, files):
    """`PROG --check FILE INI` in the case's folder: (verdict, first line it printed)."""
    try:
        result = subprocess.run([program, "--check"] + files, cwd=case_dir, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=CHECK_TIMEOUT)
    except subprocess.TimeoutExpired:
        return None, "did not end within %d s" % CHECK_TIMEOUT
    text = result.stdout.decode("utf-8", "replace")
    errors = [line for line in text.splitlines() if ": error: " in line]
    said = (errors or text.splitlines() or [""])[0].strip()
    if result.returncode not in CHECK_VERDICTS:
        return None, "exit %d: %s" % (result.returncode, said)
    return CHECK_VERDICTS[result.returncode], said


def wrap(text, width):
    words, lines, line = text.split(), [], ""
    for word in words:
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = (line + " " + word) if line else word
    return lines + [line] if line else [""]


def table_text(title, rows, record_only):
    """Rows of (case, what changed, LinuxCNC's verdict and message, check verdict, mark)."""
    out = ["", title, "=" * len(title)]
    header = ("case", "LinuxCNC", "--check")
    out.append("%-24s %-50s %s" % header)
    out.append("%-24s %-50s %s" % ("-" * 24, "-" * 50, "-" * 30))
    for name, what, lcnc, check, mark in rows:
        left = wrap(lcnc, 50)
        right = wrap("(not run: --record-only)" if record_only else check, 30)
        out.append("%-4s %-19s %-50s %s" % (mark, name, left[0], right[0]))
        for i in range(1, max(len(left), len(right))):
            out.append("%-24s %-50s %s" % ("", left[i] if i < len(left) else "", right[i] if i < len(right) else ""))
        out.append("%-24s %s" % ("", "(" + what + ")"))
    return out


def check_main(args):
    started = time.monotonic()

    def check(work):
        failures = []
        require_tools(launcher_tools())
        require_namespaces(work)
        if not args.record_only and not args.check_program:
            raise CheckFailed("--check-program is required unless --record-only")
        hal_cases = [c for c in HAL_CASES if not args.only or "hal-" + c[0] in args.only]
        ini_cases = [c for c in INI_CASES if not args.only or "ini-" + c[0] in args.only]
        if args.only:
            known = {"hal-" + c[0] for c in HAL_CASES} | {"ini-" + c[0] for c in INI_CASES}
            unknown = sorted(set(args.only) - known)
            if unknown:
                raise CheckFailed("no such case: " + ", ".join(unknown))
        modules, bin_dir = prepare_linuxcnc(work)
        ids = launcher_ids()
        fifo_uid = unprivileged_ids()[0]
        cases_dir = os.path.join(work, "cases")
        os.mkdir(cases_dir)
        os.chmod(cases_dir, 0o755)
        display = install_display(work, DISPLAY)
        generated = generate(TYPICAL, os.path.join(work, "typical.hal"), args.form_program)
        prepared = []  # (kind, case, case_dir, files)
        for case in hal_cases:
            prepared.append(("hal", case) + prepare_hal_case(cases_dir, case, generated, fifo_uid))
        for case in ini_cases:
            prepared.append(("ini", case) + prepare_ini_case(cases_dir, case, args.form_program, bin_dir, display, ids))

        sessions = []
        # The launcher's sessions take longest: they go first.
        for kind, case, case_dir, _ in sorted(prepared, key=lambda p: p[0] != "ini"):
            if kind == "hal":
                argv = halcmd_session_argv(HALCMD_SESSION, case_dir, bin_dir, modules)
            else:
                argv = launcher_session_argv(LAUNCHER_SESSION, case_dir, modules, ids)
            sessions.append((argv, case_dir))
        codes = run_sessions(max(1, args.jobs), sessions, SESSION_TIMEOUT)
        # The session's io program makes iocontrol.0's pins before any case's file runs; a HAL case
        # that finds them missing saw its session's io go (on a loaded machine, now and then), not
        # LinuxCNC's verdict on the case: such a case runs once more, alone.
        again = [(argv, case_dir) for argv, case_dir in sessions
                 if os.path.basename(case_dir).startswith("hal-") and io_pins_missing(case_dir)]
        if again:
            for _, case_dir in again:
                for name in ("status.txt", "halcmd.log", "session.log"):
                    if os.path.exists(os.path.join(case_dir, name)):
                        os.remove(os.path.join(case_dir, name))
            print("again, their session's io gone: %s" % ", ".join(os.path.basename(d) for _, d in again))
            codes.update(run_sessions(1, again, SESSION_TIMEOUT))

        rows = {"hal": [], "ini": []}
        probes = []
        for kind, case, case_dir, files in prepared:
            name, what, expected, fragment = case[0], case[1], case[3], case[4]
            problems = []
            if codes.get(case_dir) is None:
                verdict, message, output = None, "the session did not end within %d s" % SESSION_TIMEOUT, ""
            elif kind == "hal":
                verdict, message, output = hal_verdict(case_dir)
            else:
                verdict, message, output = ini_verdict(case_dir)
            if verdict is None:
                problems.append(message)
                lcnc = "FAILED: " + message
            else:
                lcnc = verdict + (": " + message if message else "")
                if verdict != expected:
                    problems.append("LinuxCNC %s, the table says %s" % (verdict, expected))
                if fragment and fragment not in output:
                    problems.append("LinuxCNC's output lacks \"%s\"" % fragment)
            check = ""
            if not args.record_only:
                check_verdict, said = run_check_program(args.check_program, case_dir, files)
                check = (check_verdict or "FAILED") + (": " + said if said else "")
                if check_verdict is None:
                    problems.append("the check program failed: " + said)
                elif verdict is not None and (check_verdict == "error") != (verdict == "refuses"):
                    problems.append("--check says %s where LinuxCNC %s" % (check_verdict, verdict))
            if kind == "ini" and "probe" in case[5] and verdict == "starts":
                results = json.loads(read(case_dir, "results.json"))
                _, judge, shows = case[5]["probe"]
                if results.get("error"):
                    ok, detail = False, "the probe stopped: " + results["error"]
                else:
                    ok, detail = judge(results, output)
                probes.append(("ok  " if ok else "FAIL", name, shows, detail))
                if not ok:
                    problems.append("the machine does not show it: %s" % shows)
            rows[kind].append((name, what, lcnc, check, "ok" if not problems else "FAIL"))
            if problems:
                failures.append((kind + "-" + name, case_dir, problems))

        lines = table_text("Hand edits of the generated HAL file, loaded with halcmd -i INI -f FILE",
                           rows["hal"], args.record_only)
        lines += table_text("Changes of examples/mill-3axis-mm.ini, started with the linuxcnc launcher",
                            rows["ini"], args.record_only)
        if probes:
            lines += ["", "Machines that start and misbehave", "================================="]
            for mark, name, shows, detail in probes:
                lines.append("%-4s %-22s %s" % (mark, name, shows))
                lines.append("%-27s %s" % ("", detail))
        lines.append("")
        lines.append("%d of %d cases as the table says, %.1f s in all (wall time)"
                     % (len(prepared) - len(failures), len(prepared), time.monotonic() - started))
        text = "\n".join(lines) + "\n"
        sys.stdout.write(text)
        if args.table:
            with open(args.table, "w", encoding="utf-8") as f:
                f.write(text)
        for name, case_dir, problems in failures:
            print_failure(name, problems, case_dir,
                          ("halcmd.log", "launcher.log", "display.log", "session.log", "namespace.log"), 25)
        return 1 if failures else 0

    # Not under /tmp: each launcher session mounts a /tmp of its own.
    return run_check("halconf-agree-", args.keep, check, root=check_machine_run.WORK_ROOT)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--form-program", required=True, help="the program that generates the HAL file of a form")
    parser.add_argument("--check-program", help="the program whose --check is compared with LinuxCNC")
    parser.add_argument("--record-only", action="store_true",
                        help="print LinuxCNC's verdicts without running the check program")
    parser.add_argument("--table", help="also write the table to this file")
    parser.add_argument("--jobs", type=int, default=min(os.cpu_count() or 2, 12), help="sessions side by side")
    parser.add_argument("--only", nargs="*", help="run only these cases (hal-NAME, ini-NAME)")
    parser.add_argument("--keep", action="store_true", help="keep the work directory")
    return check_main(parser.parse_args())


if __name__ == "__main__":
    sys.exit(main())
