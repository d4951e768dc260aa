#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Runs `rpi5-halconf --check` over every sample configuration of the installed LinuxCNC and judges
it by what LinuxCNC's own launcher does with the same INI.

The sample configurations (/usr/share/doc/linuxcnc/examples/sample-configs, gzip'd files
unpacked) are copied to a work folder. Every INI of the tree is started with the real `linuxcnc`
launcher, as an unprivileged user, in namespaces of its own (see lcnc_session.py), with
[DISPLAY]DISPLAY replaced by a stand-in (sample_display.py) that waits for the task and exits.
INIs of one folder run one after the other (they share their folder's files); folders run side by
side.

- A configuration that the launcher starts (the stand-in display saw the task) must get no error
  from `--check` (but for a POSTGUI_HALFILE that its folder lacks: the display, which the stand-in
  does not run, stops on it), unless it is in sample_known_errors.txt, the list of false errors still to mend;
  a listed configuration that now passes fails the check too, so the list only shrinks.
- A configuration that the launcher refuses must get no error at a HAL file line that the launcher
  ran without complaint: an error is allowed in the file the launcher stopped in, at or after the
  line it stopped at, in a file it never reached, or in the INI (sample_known_errors.txt lists
  these too).

The configurations that start are written to --starts (one INI path relative to sample-configs a
line). Nothing is skipped: a missing tool or a session that cannot be set up fails the check.
"""

import argparse
import gzip
import os
import re
import shutil
import subprocess
import sys
import threading
import time

from lcnc_session import (HERE, CheckFailed, check_entry, launcher_ids, launcher_session_argv, launcher_session_main,
                          launcher_tools, prepare_linuxcnc, read, require_namespaces, require_tools, run_check,
                          run_namespaced)

SAMPLES = "/usr/share/doc/linuxcnc/examples/sample-configs"
KNOWN_ERRORS = os.path.join(HERE, "sample_known_errors.txt")
SESSION_TIMEOUT = 120
LAUNCHER_TIMEOUT = 90
CHECK_TIMEOUT = 20
WORK_ROOT = "/var/tmp"
DISPLAY_LINE = re.compile(r"^\s*DISPLAY\s*=")


# ---------------------------------------------------------------- the session (in namespaces)


def session_main(args):
    """Starts one INI with the launcher as the unprivileged user; the INI's path is in ini.txt."""
    ini = read(args.session, "ini.txt").strip()
    return launcher_session_main(args, ini, os.path.dirname(ini), LAUNCHER_TIMEOUT,
                                 {"HALCONF_CASE_DIR": args.session})


# ---------------------------------------------------------------- the check (outside)


def copy_samples(tree):
    shutil.copytree(SAMPLES, tree, symlinks=True)
    # sample-configs/nc_files links to the examples' G-code beside it.
    siblings = os.path.join(os.path.dirname(SAMPLES), "nc_files")
    if os.path.isdir(siblings):
        shutil.copytree(siblings, os.path.join(os.path.dirname(tree), "nc_files"), symlinks=True)
    for root, _, files in os.walk(tree):
        for name in files:
            if name.endswith(".gz"):
                path = os.path.join(root, name)
                with gzip.open(path, "rb") as packed, open(path[:-3], "wb") as out:
                    shutil.copyfileobj(packed, out)
                os.remove(path)


def give_tree(top, ids):
    """As root, the work folder to the user that runs LinuxCNC (links themselves, not their targets)."""
    if os.geteuid() == 0:
        for root, dirs, files in os.walk(top):
            for entry in dirs + files:
                os.chown(os.path.join(root, entry), ids[0], ids[1], follow_symlinks=False)
        os.chown(top, ids[0], ids[1])


def launch_copy(ini, display):
    """The INI as the launcher starts it here: the same text with the stand-in display, beside the
    original so that every relative path stays as it is."""
    with open(ini, encoding="utf-8", errors="surrogateescape") as f:
        lines = f.read().splitlines(True)
    section = ""
    replaced = False
    for i, line in enumerate(lines):
        text = line.strip()
        if text.startswith("[") and "]" in text:
            section = text[1:text.index("]")]
        elif section == "DISPLAY" and DISPLAY_LINE.match(line) and not replaced:
            lines[i] = "DISPLAY = %s\n" % display
            replaced = True
    if not replaced:
        lines.insert(0, "[DISPLAY]\nDISPLAY = %s\n" % display)
    base, _ = os.path.splitext(ini)
    copy = base + ".halconf-launch.ini"
    with open(copy, "w", encoding="utf-8", errors="surrogateescape") as f:
        f.writelines(lines)
    return copy


def failure_point(log_text, tree):
    """Where the launcher stopped in the HAL files: (files it ran in order, file it stopped in,
    line or None). Paths are absolute."""
    ran = []
    for match in re.finditer(r"^Found file\([A-Za-z]+\): (.*)$", log_text, re.M):
        ran.append(os.path.normpath(match.group(1).strip()))
    stopped_line = None
    match = re.search(r"^(\S+?):(\d+): ", log_text, re.M)
    if match:
        stopped_line = int(match.group(2))
    return ran, stopped_line


def run_check_program(program, ini):
    try:
        result = subprocess.run([program, "--check", ini], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=CHECK_TIMEOUT, cwd=os.path.dirname(ini))
    except subprocess.TimeoutExpired:
        return "timeout", []
    text = result.stdout.decode("utf-8", errors="replace")
    return result.returncode, text.splitlines()


ERROR_LINE = re.compile(r"^(.*?):(\d+): error: ")


def launcher_output(case_dir):
    """What the launcher said: off a terminal it writes to files of its own, which it copies into
    $HOME (the case's folder) when the start fails."""
    return "".join(read(case_dir, name) for name in ("launcher.log", "linuxcnc_print.txt", "linuxcnc_debug.txt"))


def display_refuses(error, ini):
    """An error at a POSTGUI_HALFILE line whose file the INI's folder lacks: the display runs it
    (axis and gscreen: halcmd -f, and `raise SystemExit` when it fails), not the launcher, so the
    stand-in display cannot show it; the folder can."""
    match = ERROR_LINE.match(error)
    if not match or os.path.normpath(match.group(1)) != os.path.normpath(ini):
        return False
    with open(ini, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    number = int(match.group(2))
    if number > len(lines):
        return False
    key, _, value = lines[number - 1].partition("=")
    return key.strip() == "POSTGUI_HALFILE" and not os.path.exists(
        os.path.join(os.path.dirname(ini), value.strip()))


def read_known():
    known = set()
    if os.path.exists(KNOWN_ERRORS):
        with open(KNOWN_ERRORS, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if line and not line.startswith("#"):
                    known.add(line)
    return known


def judge_refused(ini, tree, log_text, errors):
    """The errors of a refused configuration that claim a refusal where the launcher got further."""
    ran, stopped_line = failure_point(log_text, tree)
    ran_here = [os.path.normpath(os.path.join(os.path.dirname(ini), path)) for path in ran]
    stopped_file = ran_here[-1] if ran_here else None
    false = []
    for line in errors:
        match = ERROR_LINE.match(line)
        if not match:
            continue
        path = os.path.normpath(os.path.join(os.path.dirname(ini), match.group(1)))
        number = int(match.group(2))
        if path not in ran_here:
            continue  # the INI, or a file the launcher never reached
        if path == stopped_file and (stopped_line is None or number >= stopped_line):
            continue
        false.append(line)
    return false


def check_main(args):
    started = time.monotonic()

    def check(work):
        require_tools(launcher_tools())
        require_namespaces(work)
        if not os.path.isdir(SAMPLES):
            raise CheckFailed("LinuxCNC's sample configurations are not installed (%s)" % SAMPLES)
        modules, bin_dir = prepare_linuxcnc(work)
        display = os.path.join(work, "sample_display.py")
        shutil.copy(os.path.join(HERE, "sample_display.py"), display)
        os.chmod(display, 0o755)
        tree = os.path.join(work, "sample-configs")
        copy_samples(tree)
        inis = sorted(os.path.relpath(os.path.join(root, name), tree) for root, _, files in os.walk(tree)
                      for name in files if name.endswith(".ini"))
        if args.only:
            inis = [ini for ini in inis if ini in args.only]
        ids = launcher_ids()
        cases_dir = os.path.join(work, "cases")
        os.mkdir(cases_dir)
        cases = {}
        for number, ini in enumerate(inis):
            case_dir = os.path.join(cases_dir, str(number))
            os.makedirs(os.path.join(case_dir, "fifo"))
            shutil.copytree(bin_dir, os.path.join(case_dir, "bin"))
            with open(os.path.join(case_dir, "ini.txt"), "w") as out:
                out.write(launch_copy(os.path.join(tree, ini), display) + "\n")
            cases[ini] = case_dir
        give_tree(os.path.dirname(tree), ids)

        # The INIs of one folder share its files (parameter files, logs): one after the other.
        groups = {}
        for ini in inis:
            groups.setdefault(os.path.dirname(ini), []).append(ini)
        pending = sorted(groups.values(), key=len, reverse=True)
        lock = threading.Lock()
        script = os.path.abspath(__file__)

        def worker():
            while True:
                with lock:
                    if not pending:
                        return
                    group = pending.pop(0)
                for ini in group:
                    case_dir = cases[ini]
                    run_namespaced(launcher_session_argv(script, case_dir, modules, ids),
                                   os.path.join(case_dir, "namespace.log"), SESSION_TIMEOUT)

        def run_groups(jobs):
            threads = [threading.Thread(target=worker) for _ in range(jobs)]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join()

        run_groups(args.jobs)
        # A start that failed runs once more, fewer side by side: under load a task may miss the
        # launcher's wait for it ("milltask exited without becoming ready").
        again = [ini for ini in inis if not os.path.exists(os.path.join(cases[ini], "started.txt"))]
        for ini in again:
            case_dir = cases[ini]
            for name in os.listdir(case_dir):
                if name not in ("bin", "ini.txt"):
                    path = os.path.join(case_dir, name)
                    shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)
            os.mkdir(os.path.join(case_dir, "fifo"))
            give_tree(case_dir, ids)
        regroup = {}
        for ini in again:
            regroup.setdefault(os.path.dirname(ini), []).append(ini)
        pending.extend(sorted(regroup.values(), key=len, reverse=True))
        run_groups(max(1, args.jobs // 2))
        launched = time.monotonic()

        starts = [ini for ini in inis if os.path.exists(os.path.join(cases[ini], "started.txt"))]
        if args.starts:
            with open(args.starts, "w") as out:
                out.write("".join(ini + "\n" for ini in starts))

        known = read_known()
        failures = []
        counts = {"error": 0, "warning": 0, "note": 0}
        started_counts = dict(counts)
        for ini in inis:
            code, lines = run_check_program(os.path.abspath(args.check_program), os.path.join(tree, ini))
            for line in lines:
                for kind in counts:
                    if (": %s: " % kind) in line:
                        counts[kind] += 1
                        if ini in starts:
                            started_counts[kind] += 1
            errors = [line for line in lines if ERROR_LINE.match(line) or ": error: " in line]
            if code == "timeout" or code not in (0, 1):
                failures.append((ini, ["--check ended with %s" % code] + lines[:10]))
                continue
            if ini in starts:
                errors = [line for line in errors if not display_refuses(line, os.path.join(tree, ini))]
                if errors and ini not in known:
                    failures.append((ini, ["the launcher starts it; --check says:"] + errors[:20]))
                elif not errors and ini in known:
                    failures.append((ini, ["now passes: remove it from sample_known_errors.txt"]))
            else:
                false = judge_refused(os.path.join(tree, ini), tree, launcher_output(cases[ini]), errors)
                if false and ini not in known:
                    failures.append((ini, ["the launcher got further than these errors claim:"] + false[:20]))
                elif not false and ini in known:
                    failures.append((ini, ["now passes: remove it from sample_known_errors.txt"]))
        for ini, problems in failures:
            print("FAIL %s" % ini)
            for problem in problems:
                print("     " + problem)
            log = launcher_output(cases[ini]).strip().splitlines()
            for line in log[-8:]:
                print("     | " + line)
        print("%d INIs, %d started by the launcher (%.0f s), %d failures; findings: %d errors, %d warnings, "
              "%d notes (of the INIs that start: %d errors, %d warnings, %d notes); %.0f s in all"
              % (len(inis), len(starts), launched - started, len(failures), counts["error"], counts["warning"],
                 counts["note"], started_counts["error"], started_counts["warning"], started_counts["note"],
                 time.monotonic() - started))
        return 1 if failures else 0

    return run_check("halconf-samples-", args.keep, check, root=WORK_ROOT)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check-program", help="the rpi5-halconf program")
    parser.add_argument("--starts", help="write the INIs that the launcher starts to this file")
    parser.add_argument("--only", nargs="*", help="run only these INIs (paths relative to sample-configs)")
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    parser.add_argument("--keep", action="store_true", help="keep the work directory")
    return check_entry(parser, "--check-program", session_main, check_main, launcher=True)


if __name__ == "__main__":
    sys.exit(main())
