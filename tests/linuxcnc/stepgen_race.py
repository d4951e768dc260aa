#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Counts how often stepgen starts at half its top step rate, for the generated file and hand-made variants.

LinuxCNC 2.9's stepgen (src/hal/components/stepgen.c) rounds steplen, stepspace, dirsetup and
dirhold up to whole base periods in its servo-thread function `stepgen.update-freq`, with the
base period that its base-thread function `stepgen.make-pulses` stores on each run. Until
make-pulses has run once, that period is the 50,000 ns that the module loads with. When the
servo thread's first period comes before the base thread's first, the file's `steplen 1`
becomes 50,000 ns; once the real period (25,000 ns in the example INI) arrives, stepgen rounds
again from 50,000, which stays 50,000: two base periods of step pulse, and the top step rate is
1 / (steplen + stepspace) = 20,000 steps per second instead of 40,000, until LinuxCNC restarts.

Each session here starts LinuxCNC's realtime side as the launcher does (NML server, realtime,
io, tpmod, homemod), runs the file with `halcmd -i INI -f FILE` and `halcmd start`, waits, reads
every stepgen.N.steplen, then drives stepgen.0 on its own (enable and position-cmd unlinked,
a far target) and reads stepgen.0.frequency once it has had time to reach its top rate. The
sessions run side by side, in namespaces of their own (lcnc_session.py), beside a few busy
processes that load the machine as a preview or a browser would.

The INI is the example INI (BASE_PERIOD 25,000 ns, SERVO_PERIOD 1 ms, SCALE 1000). The file is
generated from the machine-run check's "typical" form; each variant is a hand-made change of it.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import time

from lcnc_session import (NML_FILE, CheckFailed, check_entry, halcmd_session_argv, halcmd_session_main,
                          make_fifo_dir, prepare_linuxcnc, print_tail, read, read_status, realtime_start,
                          require_namespaces, require_tools, run_check, run_sessions, run_step, run_steps,
                          session_env, stop_realtime, unprivileged_ids)
import check_machine_run

SESSION_TIMEOUT = 120
SETTLE_SECONDS = 0.3  # after `start`, before the steplen values are read
DRIVE_SECONDS = 0.6  # stepgen.0 accelerates at 375,000 steps/s^2: 0.11 s to 40,000 steps/s
FAR_TARGET = 1000.0  # mm: never reached within DRIVE_SECONDS


def strip_crlf(text):
    return text.replace("\r\n", "\n")


def with_crlf(text):
    return text.replace("\n", "\r\n")


STEP_TIMING = ("steplen", "stepspace", "dirhold", "dirsetup")


def step_timing_lines(text):
    """The file's own `setp stepgen.N.steplen|stepspace|dirhold|dirsetup VALUE` lines."""
    lines = []
    for line in strip_crlf(text).split("\n"):
        fields = line.split()
        if len(fields) == 3 and fields[0] == "setp" and fields[1].startswith("stepgen.") and \
                fields[1].rsplit(".", 1)[1] in STEP_TIMING:
            lines.append(" ".join(fields))
    return lines


def start_then_timing(text, wait):
    """The file's end: `start`, optionally a wait, and the file's step timing set again, so that
    stepgen rounds it with the period make-pulses has stored by then."""
    lines = ["start"]
    if wait:
        lines.append("loadusr -w sleep %s" % wait)
    lines += step_timing_lines(text)
    return with_crlf(strip_crlf(text).rstrip("\n") + "\n\n" + "\n".join(lines) + "\n")


def addf_at_end_servo_first(text):
    """Every `addf` line moved to the file's end, the servo thread's before the base thread's."""
    lines = strip_crlf(text).rstrip("\n").split("\n")
    addf = [line for line in lines if line.startswith("addf ")]
    servo = [line for line in addf if line.split()[-1] == "servo-thread"]
    base = [line for line in addf if line not in servo]
    rest = [line for line in lines if line not in addf]
    return with_crlf("\n".join(rest + [""] + servo + base) + "\n")


# name: (what the variant is, text -> text)
VARIANTS = {
    "as-generated": ("the generated file as it is", lambda text: text),
    "addf-servo-first": ("every addf at the end, the servo thread's first", addf_at_end_servo_first),
    "start-timing": ("`start`, then the step timing setp lines again, at the end", lambda text:
                     start_then_timing(text, None)),
    "start-wait-timing": ("`start`, `loadusr -w sleep 0.05`, the step timing again", lambda text:
                          start_then_timing(text, "0.05")),
}


# ---------------------------------------------------------------- the session (in namespaces)


def halcmd_value(argv, env, case_dir, log):
    path = os.path.join(case_dir, "value.txt")
    with open(path, "w") as out:
        code = run_step(["halcmd", "-s"] + argv, env, case_dir, log, stdout=out)
    return code, read(case_dir, "value.txt").strip()


def run_session(case_dir, bin_dir):
    ini = os.path.join(case_dir, "machine.ini")
    env = session_env(case_dir, bin_dir)
    status = {}
    measured = {}
    with open(os.path.join(case_dir, "session.log"), "a") as log:
        try:
            run_step(["halrun", "-U"], env, case_dir, log)
            setup = realtime_start(ini) + [
                ("the HAL file", ["halcmd", "-i", ini, "-f", "config.hal"]),
                ("start", ["halcmd", "start"]),
            ]
            if not run_steps(setup, env, case_dir, log, status):
                return status
            time.sleep(SETTLE_SECONDS)
            code, text = halcmd_value(["show", "param", "stepgen.*.steplen"], env, case_dir, log)
            measured["steplen"] = {fields[4]: int(fields[3]) for fields in (line.split() for line in text.splitlines())
                                   if len(fields) >= 5 and fields[4].endswith(".steplen")}
            drive = ["unlinkp stepgen.0.enable", "unlinkp stepgen.0.position-cmd",
                     "setp stepgen.0.position-cmd %s" % FAR_TARGET, "setp stepgen.0.enable 1"]
            with open(os.path.join(case_dir, "drive.hal"), "w") as f:
                f.write("\n".join(drive) + "\n")
            if run_step(["halcmd", "-f", "drive.hal"], env, case_dir, log) != 0:
                status["setup"] = "driving stepgen.0 failed"
                return status
            started = time.monotonic()
            _, before = halcmd_value(["getp", "stepgen.0.counts"], env, case_dir, log)
            time.sleep(DRIVE_SECONDS)
            _, frequency = halcmd_value(["getp", "stepgen.0.frequency"], env, case_dir, log)
            _, after = halcmd_value(["getp", "stepgen.0.counts"], env, case_dir, log)
            measured["frequency"] = float(frequency)
            measured["counts_per_s"] = (int(after) - int(before)) / (time.monotonic() - started)
            return status
        except (ValueError, IndexError) as error:
            status["setup"] = "unreadable halcmd output: %s" % error
            return status
        finally:
            with open(os.path.join(case_dir, "measured.json"), "w") as out:
                json.dump(measured, out)
            run_step(["halcmd", "stop"], env, case_dir, log)
            stop_realtime(env, case_dir, log, status)


# ---------------------------------------------------------------- the count (outside)


def example_ini_text():
    """The example INI as the machine-run check starts it, with the NML file the launcher would
    name, for a session without the launcher."""
    ini = check_machine_run.Ini(check_machine_run.EXAMPLE_INI)
    ini.set("HAL", "HALFILE", "config.hal")
    ini.sections[ini.index("EMC")][1].append(["NML_FILE", NML_FILE])
    return ini.text()


def generated_text(work, form_program):
    form = next(f for f in check_machine_run.FORMS if f["name"] == "typical")
    form_path = os.path.join(work, "typical.form")
    check_machine_run.write_form(form, form_path)
    hal_path = os.path.join(work, "typical.hal")
    with open(form_path, "rb") as stdin:
        result = subprocess.run([form_program, hal_path], stdin=stdin, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, universal_newlines=True)
    if result.returncode != 0:
        raise CheckFailed("the form program failed:\n" + result.stdout)
    with open(hal_path, encoding="utf-8", newline="") as f:
        return f.read()


def prepare_session(sessions_dir, index, variant, hal_text, ini_text, fifo_uid):
    case_dir = os.path.join(sessions_dir, "%s-%03d" % (variant, index))
    make_fifo_dir(case_dir, fifo_uid)
    with open(os.path.join(case_dir, "config.hal"), "w", encoding="utf-8", newline="") as f:
        f.write(hal_text)
    with open(os.path.join(case_dir, "machine.ini"), "w", encoding="utf-8") as f:
        f.write(ini_text)
    shutil.copy(check_machine_run.EXAMPLE_TOOL_TABLE, os.path.join(case_dir, "tool.tbl"))
    return case_dir


def outcome(case_dir, base_period):
    """'full', 'half' or a failure text, from one session's measurements."""
    if not os.path.exists(os.path.join(case_dir, "status.txt")):
        return "session did not end"
    status = read_status(case_dir)
    if "setup" in status:
        return status["setup"].strip()
    measured = json.loads(read(case_dir, "measured.json") or "{}")
    steplen = measured.get("steplen", {})
    if "stepgen.0.steplen" not in steplen or "frequency" not in measured:
        return "nothing measured"
    slow = sorted(name for name, value in steplen.items() if value != base_period)
    top = 1e9 / base_period
    if measured["frequency"] > 0.9 * top:
        rate = "full"
    elif measured["frequency"] > 0.4 * top:
        rate = "half"
    else:
        rate = "frequency %.0f" % measured["frequency"]
    if (rate == "half") != ("stepgen.0.steplen" in slow):
        return "frequency %.0f with steplen %s" % (measured["frequency"], steplen)
    return rate if not slow or rate == "half" else "half (joints %s)" % ",".join(slow)


def busy_load(count):
    """`count` processes that keep a core each busy until they are ended."""
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(count)]


def count_main(args):
    def count(work):
        load = []
        try:
            return count_sessions(args, work, load)
        finally:
            for process in load:
                process.kill()
                process.wait()

    return run_check("halconf-race-", args.keep, count)


def count_sessions(args, work, load):
    """Runs the sessions beside `load`'s busy processes and prints the counts; the exit status."""
    require_tools()
    require_namespaces(work)
    modules, bin_dir = prepare_linuxcnc(work)
    hal_text = generated_text(work, args.form_program)
    ini_text = example_ini_text()
    base_period = int(check_machine_run.Ini(check_machine_run.EXAMPLE_INI).section("EMCMOT")["BASE_PERIOD"])
    fifo_uid = unprivileged_ids()[0]
    sessions_dir = os.path.join(work, "s")
    os.mkdir(sessions_dir)
    os.chmod(sessions_dir, 0o755)
    variants = args.variants or list(VARIANTS)
    unknown = sorted(set(variants) - set(VARIANTS))
    if unknown:
        raise CheckFailed("no such variant: " + ", ".join(unknown))
    # Interleaved, so that every variant meets the same load over the run.
    plan = [(variant, index) for index in range(args.runs) for variant in variants]
    case_dirs = {key: prepare_session(sessions_dir, key[1], key[0], VARIANTS[key[0]][1](hal_text), ini_text,
                                      fifo_uid) for key in plan}
    load += busy_load(args.load)
    started = time.monotonic()
    run_sessions(args.jobs, [(halcmd_session_argv(os.path.abspath(__file__), case_dirs[key], bin_dir, modules),
                              case_dirs[key]) for key in plan], SESSION_TIMEOUT)
    seconds = time.monotonic() - started

    tally = {variant: {} for variant in variants}
    for key in plan:
        result = outcome(case_dirs[key], base_period)
        tally[key[0]][result] = tally[key[0]].get(result, 0) + 1
    print("stepgen start-up race: %d sessions per variant, %d side by side, %d busy processes, "
          "BASE_PERIOD %d ns, %.0f s" % (args.runs, args.jobs, args.load, base_period, seconds))
    failed = False
    for variant in variants:
        counts = tally[variant]
        half = sum(n for result, n in counts.items() if result.startswith("half"))
        others = {result: n for result, n in counts.items() if result not in ("full", "half")}
        failed = failed or any(not result.startswith("half") for result in others)
        print("  %-20s half rate %3d of %d   %s%s" % (variant, half, args.runs, VARIANTS[variant][0],
                                                      ("   other: %s" % others) if others else ""))
    shown = set()
    for key in plan:
        result = outcome(case_dirs[key], base_period)
        if result not in ("full", "half") and not result.startswith("half") and result not in shown:
            shown.add(result)
            print("  %s, e.g. %s-%03d:" % (result, key[0], key[1]))
            print_tail(read(case_dirs[key], "session.log"), 30)
    if args.json:
        with open(args.json, "w") as out:
            json.dump({"runs": args.runs, "jobs": args.jobs, "load": args.load, "tally": tally}, out, indent=1)
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--form-program", help="the program that generates the HAL file of a form")
    parser.add_argument("--runs", type=int, default=200, help="sessions per variant")
    parser.add_argument("--jobs", type=int, default=12, help="sessions side by side")
    parser.add_argument("--load", type=int, default=4, help="busy processes beside the sessions")
    parser.add_argument("--variants", nargs="*", help="run only these variants: " + ", ".join(VARIANTS))
    parser.add_argument("--json", help="write the counts to this file")
    parser.add_argument("--keep", action="store_true", help="keep the work directory")
    return check_entry(parser, "--form-program",
                       lambda args: halcmd_session_main(args, os.path.abspath(__file__), run_session), count_main)


if __name__ == "__main__":
    sys.exit(main())
