#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Loads every generated HAL file of the case matrix into LinuxCNC and checks what HAL made of it.

For each case the check starts a LinuxCNC session the way the `linuxcnc` launcher does (NML
server, realtime, the I/O controller, tpmod and homemod), runs `halcmd -i INI -f FILE` on the
generated file and reads the nets back with `halcmd -s show sig` and `halcmd -s show pin`.

Each session runs in namespaces of its own (see lcnc_session.py).

As root, the session runs as root with RTAPI_UID naming an unprivileged uid, as rtapi_app
demands. As another user, the session first maps that user to root in a user namespace, to
bind-mount the module directory, and then maps back to the user to run LinuxCNC.

Nothing is skipped: a missing tool, a session that cannot start, a file that does not load as
expected or a net that is not wired as expected makes the check fail.
"""

import argparse
import os
import subprocess
import sys
import time

from lcnc_session import (NML_FILE, CheckFailed, check_entry, halcmd_session_argv, halcmd_session_main,
                          make_fifo_dir, prepare_linuxcnc, print_failure, read, read_status, realtime_start,
                          require_namespaces, require_tools, run_check, run_namespaced, run_step, run_steps,
                          session_env, stop_realtime, unprivileged_ids)

SESSION_TIMEOUT = 180


# ---------------------------------------------------------------- the session (in namespaces)


def run_session(case_dir, bin_dir):
    ini = os.path.join(case_dir, "machine.ini")
    env = session_env(case_dir, bin_dir)
    status = {}
    with open(os.path.join(case_dir, "session.log"), "a") as log:
        try:
            # Clears the HAL shared memory that a crashed run leaves behind. The session's IPC
            # namespace starts empty, so this finds nothing here; it stays so that no session
            # can build on a crashed one's leftovers, whatever it runs in.
            run_step(["halrun", "-U"], env, case_dir, log)
            if not run_steps(realtime_start(ini), env, case_dir, log, status):
                return status
            with open(os.path.join(case_dir, "halcmd.log"), "w") as out:
                status["halcmd"] = str(run_step(["halcmd", "-i", ini, "-f", "config.hal"], env, case_dir, log,
                                                stdout=out))
            for name, what in (("show-sig.txt", "sig"), ("show-pin.txt", "pin")):
                with open(os.path.join(case_dir, name), "w") as out:
                    run_step(["halcmd", "-s", "show", what], env, case_dir, log, stdout=out)
            return status
        finally:
            stop_realtime(env, case_dir, log, status)


# ---------------------------------------------------------------- the check (outside)


def write_ini(case_dir, axes):
    letters = "XYZABC"[:axes]
    lines = [
        "[EMC]", "MACHINE = halconf-check", "NML_FILE = " + NML_FILE, "",
        "[KINS]", "KINEMATICS = trivkins coordinates=" + letters, "JOINTS = %d" % axes, "",
        "[EMCMOT]", "EMCMOT = motmod", "BASE_PERIOD = 50000", "SERVO_PERIOD = 1000000", "",
        "[EMCIO]", "EMCIO = io", "CYCLE_TIME = 0.100", "TOOL_TABLE = tool.tbl", "",
    ]
    for joint in range(axes):
        lines += ["[JOINT_%d]" % joint, "SCALE = 800", "STEPGEN_MAXACCEL = 1250", ""]
    with open(os.path.join(case_dir, "machine.ini"), "w") as ini:
        ini.write("\n".join(lines))
    with open(os.path.join(case_dir, "tool.tbl"), "w") as table:
        table.write("T1 P1 D0.125000 Z+0.000000 ;1/8 end mill\n")


def read_expectations(case_dir):
    expect = {"nets": [], "gpio-in": [], "gpio-out": []}
    with open(os.path.join(case_dir, "expect.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            key = fields[0]
            if key == "axes":
                expect["axes"] = int(fields[1])
            elif key == "outcome":
                expect["outcome"] = fields[1]
                expect["refusal"] = " ".join(fields[2:])
            elif key in ("gpio-in", "gpio-out"):
                expect[key] = fields[1:]
            elif key == "net":
                expect["nets"].append({"name": fields[1], "writer": fields[2], "readers": fields[3:]})
    return expect


def parse_signals(text):
    """`halcmd -s show sig`: one line per signal, "TYPE VALUE NAME" and then "ARROW PIN" pairs,
    <== for the writer, ==> for a reader, <=> for an I/O pin."""
    signals = {}
    for line in text.splitlines():
        fields = line.split()
        if len(fields) < 3 or fields[0] not in ("bit", "float", "s32", "u32", "port"):
            continue
        entry = {"writer": None, "readers": [], "io": []}
        members = fields[3:]
        for arrow, pin in zip(members[0::2], members[1::2]):
            if arrow == "<==":
                entry["writer"] = pin
            elif arrow == "==>":
                entry["readers"].append(pin)
            else:
                entry["io"].append(pin)
        signals[fields[2]] = entry
    return signals


def parse_pins(text):
    """`halcmd -s show pin`: "OWNER TYPE DIR VALUE NAME [ARROW SIGNAL]"."""
    pins = {}
    for line in text.splitlines():
        fields = line.split()
        if len(fields) >= 5 and fields[2] in ("IN", "OUT", "I/O"):
            pins[fields[4]] = {"owner": fields[0], "dir": fields[2],
                               "signal": fields[6] if len(fields) >= 7 else None}
    return pins


def judge(case_dir, expect):
    """The problems found in one session's results; none means the case passed."""
    if not os.path.exists(os.path.join(case_dir, "status.txt")):
        return ["the LinuxCNC session did not run to its end"]
    status = read_status(case_dir)
    problems = []
    if "setup" in status:
        return ["LinuxCNC could not be started: " + status["setup"]]
    if "teardown" in status:
        problems.append("LinuxCNC did not shut down: " + status["teardown"])
    if "halcmd" not in status:
        return problems + ["the session ended before halcmd ran"]
    log = read(case_dir, "halcmd.log")
    if expect["outcome"] == "refuse":
        # The driver's reason reaches the output of the rtapi_app process that loaded it, which
        # the first halcmd of the session started: it stands in the session's log.
        reasons = log + read(case_dir, "session.log")
        if status["halcmd"] == "0":
            problems.append("halcmd accepted a file that must not load")
        elif expect["refusal"] not in reasons:
            problems.append("halcmd refused the file, but not with \"%s\"" % expect["refusal"])
        return problems
    if status["halcmd"] != "0":
        return problems + ["halcmd -f failed (exit %s)" % status["halcmd"]]

    signals = parse_signals(read(case_dir, "show-sig.txt"))
    pins = parse_pins(read(case_dir, "show-pin.txt"))
    for suffix, key, direction in (("-in", "gpio-in", "OUT"), ("-out", "gpio-out", "IN")):
        opened = sorted(name[len("hal_gpio."):-len(suffix)] for name, pin in pins.items()
                        if pin["owner"] == "hal_gpio" and name.endswith(suffix))
        if opened != sorted(expect[key]):
            problems.append("hal_gpio opened %s lines %s, expected %s" % (key[5:], opened, sorted(expect[key])))
        for line in expect[key]:
            pin = pins.get("hal_gpio.%s%s" % (line, suffix))
            if pin is not None and pin["dir"] != direction:
                problems.append("hal_gpio.%s%s is an %s pin" % (line, suffix, pin["dir"]))
        if key == "gpio-in":
            for line in expect[key]:
                if "hal_gpio.%s-in-not" % line not in pins:
                    problems.append("hal_gpio.%s-in-not is missing" % line)

    for net in expect["nets"]:
        anchor = net["writer"] if net["writer"] != "-" else net["readers"][0]
        pin = pins.get(anchor)
        label = "net %s (%s)" % (net["name"], anchor)
        if pin is None:
            problems.append("%s: pin %s does not exist" % (label, anchor))
            continue
        name = pin["signal"]
        if name is None:
            problems.append("%s: pin %s is linked to no signal" % (label, anchor))
            continue
        if net["name"] != "?" and name != net["name"]:
            problems.append("%s: pin %s is on signal %s" % (label, anchor, name))
        actual = signals.get(name, {"writer": None, "readers": [], "io": []})
        writer = actual["writer"] or "-"
        if writer != net["writer"]:
            problems.append("%s: signal %s is written by %s, expected %s" % (label, name, writer, net["writer"]))
        if sorted(actual["readers"]) != sorted(net["readers"]) or actual["io"]:
            problems.append("%s: signal %s is read by %s, expected %s"
                            % (label, name, sorted(actual["readers"] + actual["io"]), sorted(net["readers"])))
    return problems


def prepare(work, cases_program):
    cases_dir = os.path.join(work, "cases")
    result = subprocess.run([cases_program, cases_dir], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            universal_newlines=True)
    if result.returncode != 0:
        raise CheckFailed("the case writer failed:\n" + result.stdout)

    modules, bin_dir = prepare_linuxcnc(work)

    with open(os.path.join(cases_dir, "cases.txt")) as f:
        names = [line.strip() for line in f if line.strip()]
    return cases_dir, modules, bin_dir, names


def run_case(case_dir, modules, bin_dir, fifo_uid):
    expect = read_expectations(case_dir)
    write_ini(case_dir, expect["axes"])
    fifo = make_fifo_dir(case_dir, fifo_uid)
    if len(os.path.join(fifo, "rtapi_fifo")) >= 108:
        raise CheckFailed("the path of rtapi_app's socket is too long for a UNIX socket: " + fifo)
    argv = halcmd_session_argv(os.path.abspath(__file__), case_dir, bin_dir, modules)
    code = run_namespaced(argv, os.path.join(case_dir, "namespace.log"), SESSION_TIMEOUT)
    if code is None:
        return ["the LinuxCNC session did not end within %d s" % SESSION_TIMEOUT]
    problems = judge(case_dir, expect)
    if code != 0 and not problems:
        problems.append("the LinuxCNC session failed (exit %d)" % code)
    return problems


def check_main(args):
    started = time.monotonic()

    def check(work):
        failures = 0
        require_tools()
        require_namespaces(work)
        cases_dir, modules, bin_dir, names = prepare(work, args.cases_program)
        if args.only:
            unknown = sorted(set(args.only) - set(names))
            if unknown:
                raise CheckFailed("no such configuration: " + ", ".join(unknown))
            names = [name for name in names if name in args.only]
        if not names:
            raise CheckFailed("the case writer wrote no configuration")
        fifo_uid = unprivileged_ids()[0]
        for name in names:
            case_started = time.monotonic()
            problems = run_case(os.path.join(cases_dir, name), modules, bin_dir, fifo_uid)
            if problems:
                failures += 1
                print_failure(name, problems, os.path.join(cases_dir, name),
                              ("halcmd.log", "session.log", "namespace.log"), 60)
            else:
                print("ok   %-24s %.2f s" % (name, time.monotonic() - case_started))
            sys.stdout.flush()
        print("%d of %d configurations as expected, %.1f s in all" % (len(names) - failures, len(names),
                                                                      time.monotonic() - started))
        return 1 if failures else 0

    return run_check("halconf-lcnc-", args.keep, check)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cases-program", help="the program that writes the case matrix")
    parser.add_argument("--only", nargs="*", help="run only these cases")
    parser.add_argument("--keep", action="store_true", help="keep the work directory")
    return check_entry(parser, "--cases-program",
                       lambda args: halcmd_session_main(args, os.path.abspath(__file__), run_session), check_main)


if __name__ == "__main__":
    sys.exit(main())
