#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Runs in the guest (as PID 1's child): LinuxCNC's hal_gpio, real and stand-in, against gpio-sim.

Each LinuxCNC session runs in namespaces of its own, as the project's check does (its
lcnc_session.py is reused), with the module directory of one driver variant bind-mounted over
/usr/lib/linuxcnc/modules. gpio-sim lines are global, so sessions run one after another.

  harness.py --work DIR --out DIR          the whole run (results.json, report.txt in --out)
  harness.py --session JOB.json            one session (inside its namespaces)
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CONFIGFS = "/sys/kernel/config/gpio-sim"
SESSION_TIMEOUT = 240



def pi5_line_names(work, macro):
    """One list of line names of the configurator's own table (pi5_line_names.h)."""
    with open(os.path.join(work, "lib", "pi5_line_names.h")) as f:
        text = f.read()
    body = text[text.index("#define " + macro):]
    body = body[:body.index("\n\n")]
    return re.findall(r'"([^"]*)"', body)


def chips(work):
    """The Pi 5's chips: the RP1 with its 54 names, and the SoC's gio (36) and gio_aon (23)."""
    rp1 = pi5_line_names(work, "RP1_LINE_NAMES")
    soc = pi5_line_names(work, "PI5_SOC_LINE_NAMES")
    assert len(rp1) == 54 and rp1[:2] == ["ID_SDA", "ID_SCL"] and rp1[27] == "GPIO27", rp1
    assert len(soc) == 59 and soc[20] == "PWR_GPIO", soc
    return [("rp1", rp1), ("gio", soc[:36]), ("gio_aon", soc[36:])]


def log(msg):
    print(msg, flush=True)


# ---------------------------------------------------------------- gpio-sim


def sim_setup(work):
    """Makes the gpio-sim chips; returns {line name: sysfs dir of its sim_gpioN} (for a name
    that several lines share, the first)."""
    lines = {}
    for chip, names in chips(work):
        d = os.path.join(CONFIGFS, chip)
        os.mkdir(d)
        os.mkdir(os.path.join(d, "bank0"))
        with open(os.path.join(d, "bank0", "num_lines"), "w") as f:
            f.write(str(len(names)))
        for n, name in enumerate(names):
            os.mkdir(os.path.join(d, "bank0", "line%d" % n))
            with open(os.path.join(d, "bank0", "line%d" % n, "name"), "w") as f:
                f.write(name)
        with open(os.path.join(d, "live"), "w") as f:
            f.write("1")
        dev = open(os.path.join(d, "dev_name")).read().strip()
        gpiochip = open(os.path.join(d, "bank0", "chip_name")).read().strip()
        for n, name in enumerate(names):
            if name not in lines:
                lines[name] = "/sys/devices/platform/%s/%s/sim_gpio%d" % (dev, gpiochip, n)
        # rtapi_app opens the chip with the file system uid of RTAPI_UID (on a Pi: the gpio group).
        os.chmod("/dev/" + gpiochip, 0o666)
    return lines


def sim_value(lines, name):
    with open(os.path.join(lines[name], "value")) as f:
        return int(f.read().strip())


def sim_pull(lines, name, pull):
    with open(os.path.join(lines[name], "pull"), "w") as f:
        f.write(pull)


def requested_lines():
    """{line name: consumer} of the lines some process holds, from gpioinfo."""
    out = subprocess.run(["gpioinfo"], stdout=subprocess.PIPE, universal_newlines=True).stdout
    held = {}
    for line in out.splitlines():
        m = re.match(r'\s*line\s+\d+:\s+"([^"]*)"\s+"([^"]*)"\s+(\w+)', line)
        if m:
            held[m.group(1)] = "%s %s" % (m.group(2), m.group(3))
    return held


# ---------------------------------------------------------------- one session (inside namespaces)


class Session:
    def __init__(self, job):
        import lcnc_session as ls
        self.ls = ls
        self.job = job
        self.dir = job["dir"]
        self.env = ls.clean_env(job["bin"], os.path.join(self.dir, "fifo"))
        if job.get("ini"):
            self.env["INI_FILE_NAME"] = job["ini"]
        self.env["RTAPI_UID"] = str(os.stat(os.path.join(self.dir, "fifo")).st_uid)
        self.log = open(os.path.join(self.dir, "session.log"), "a")
        self.lines = job["lines"]

    def step(self, argv, timeout=60):
        """Runs one command; returns (exit code, its output, what rtapi_app printed meanwhile:
        rtapi_app was started by a setup step and writes to the session log)."""
        self.log.flush()
        start = os.path.getsize(os.path.join(self.dir, "session.log"))
        self.steps = getattr(self, "steps", 0) + 1
        out_path = os.path.join(self.dir, "step-%03d.out" % self.steps)
        with open(out_path, "w") as out:
            code = self.ls.run_step(argv, self.env, self.dir, self.log, stdout=out, timeout=timeout)
        self.log.flush()
        with open(out_path, errors="replace") as f:
            output = f.read()
        with open(os.path.join(self.dir, "session.log"), errors="replace") as f:
            f.seek(start)
            printed = [l for l in f.read().splitlines() if not l.startswith(("$ ", "[exit "))]
        return code, output, printed

    def setup_step(self, argv):
        return self.ls.run_step(argv, self.env, self.dir, self.log)

    def halcmd(self, *args):
        return self.step(["halcmd"] + list(args))

    def getp(self, name):
        code, out, _ = self.halcmd("-s", "getp", name)
        return out.strip() if code == 0 else "ERR(%s)" % out.strip()

    def pins(self, prefix="hal_gpio"):
        _, out, _ = self.halcmd("-s", "show", "pin", prefix)
        return sorted(f[4] for f in (l.split() for l in out.splitlines()) if len(f) >= 5 and f[4].startswith(prefix))

    def functs(self):
        _, out, _ = self.halcmd("-s", "show", "funct", "hal_gpio")
        return sorted(f[-1] for f in (l.split() for l in out.splitlines()) if f and f[-1].startswith("hal_gpio."))

    def start(self, full):
        ini = self.job.get("ini")
        # All with their output in the session log: rtapi_app, started by the first loadrt,
        # keeps writing there, and step() reads what it printed during each later command.
        self.setup_step(["halrun", "-U"])
        setup = [["realtime start", [self.ls.REALTIME, "start"]], ["tpmod", ["halcmd", "loadrt", "tpmod"]]]
        if full:
            setup = [["linuxcncsvr", ["linuxcncsvr", "-ini", ini]], setup[0],
                     ["io", ["halcmd", "loadusr", "-Wn", "iocontrol", "io", "-ini", ini]], setup[1],
                     ["homemod", ["halcmd", "loadrt", "homemod"]]]
        for name, argv in setup:
            code = self.setup_step(argv)
            if code != 0:
                raise RuntimeError("%s failed (exit %s)" % (name, code))

    def stop(self):
        self.setup_step(["halcmd", "unload", "all"])
        self.setup_step([self.ls.REALTIME, "stop"])
        left = self.ls.end_all_processes(self.log)
        return left


def messages(printed):
    """The lines a driver or HAL printed: errors and warnings, not the session's own noise."""
    skip = ("Running with fallback_uid", "Note: Using POSIX", "RTAPI: ", "rtapi_app: caught")
    return [l for l in printed if l.strip() and not l.startswith(skip)]


def sc_golden(s):
    s.start(full=True)
    code, out, printed = s.halcmd("-i", s.job["ini"], "-f", s.job["file"])
    res = {"exit": code, "output": [l for l in out.splitlines() if l.strip()][-6:],
           "messages": messages(printed), "pins": s.pins(), "functs": s.functs()}
    _, sig, _ = s.halcmd("-s", "show", "sig")
    res["sigs"] = sorted(l for l in sig.splitlines() if l.strip())
    res["held"] = requested_lines()
    if s.job.get("run_threads") and code == 0:
        # Idle levels of a generated machine: threads running, machine in E-stop.
        for name, pull in s.job["pulls"].items():
            sim_pull(s.lines, name, pull)
        res["start"] = s.halcmd("start")[0]
        time.sleep(1.5)
        res["levels"] = {n: sim_value(s.lines, n) for n in sorted(s.lines) if n.startswith("GPIO")}
        res["signals"] = {}
        for sig_name in s.job["signals"]:
            code2, out2, _ = s.halcmd("-s", "gets", sig_name)
            res["signals"][sig_name] = out2.strip()
        res["stop"] = s.halcmd("stop")[0]
    return res


def sc_levels(s):
    s.start(full=False)
    code, out, printed = s.halcmd("-f", s.job["file"])
    res = {"exit": code, "messages": messages(printed), "pins": s.pins(), "functs": s.functs()}
    if code != 0:
        return res
    L = s.lines
    outs = ["GPIO17", "GPIO18", "GPIO22", "GPIO23"]
    # Before any thread ran: what the request left on the lines, and the pins' first values.
    res["at_load"] = {n: sim_value(L, n) for n in outs}
    res["pins_at_load"] = {p: s.getp("hal_gpio." + p) for p in ("GPIO5-in", "GPIO5-in-not", "reset_ns")}
    res["start"] = s.halcmd("start")[0]
    checks = []

    def check(what, got, want):
        checks.append({"what": what, "got": got, "want": want, "ok": got == want})

    for pull, want_in, want_not in (("pull-up", "TRUE", "FALSE"), ("pull-down", "FALSE", "TRUE")):
        sim_pull(L, "GPIO5", pull)
        time.sleep(0.2)
        check("GPIO5 %s: -in" % pull, s.getp("hal_gpio.GPIO5-in"), want_in)
        check("GPIO5 %s: -in-not" % pull, s.getp("hal_gpio.GPIO5-in-not"), want_not)
    # invert= naming an input line: the driver reads inputs as they are.
    sim_pull(L, "GPIO6", "pull-up")
    time.sleep(0.2)
    check("GPIO6 (in invert=) pull-up: -in", s.getp("hal_gpio.GPIO6-in"), "TRUE")
    for pin, line, inverted in (("GPIO17-out", "GPIO17", False), ("GPIO18-out", "GPIO18", True)):
        for value in (1, 0):
            s.halcmd("setp", "hal_gpio." + pin, str(value))
            time.sleep(0.2)
            check("%s=%d -> line %s%s" % (pin, value, line, " (invert=)" if inverted else ""),
                  sim_value(L, line), value ^ int(inverted))
    # reset= lines: pins true; after hal_gpio.reset the line is back at its idle level.
    s.halcmd("setp", "hal_gpio.GPIO17-out", "1")
    s.halcmd("setp", "hal_gpio.GPIO22-out", "1")
    s.halcmd("setp", "hal_gpio.GPIO23-out", "1")
    for reset_ns in ("0", "250000"):
        s.halcmd("setp", "hal_gpio.reset_ns", reset_ns)
        time.sleep(0.2)
        highs = {"GPIO22": 0, "GPIO23": 0}
        t0 = time.monotonic()
        samples = 0
        while time.monotonic() - t0 < 1.0:
            for n in highs:
                highs[n] += sim_value(L, n)
            samples += 1
        res["reset_samples_%s" % reset_ns] = {"samples": samples, "high": highs}
    check("reset_ns 900000 clamped to period/4 (1 ms thread)",
          (s.halcmd("setp", "hal_gpio.reset_ns", "900000"), time.sleep(0.2), s.getp("hal_gpio.reset_ns"))[2],
          "250000")
    s.halcmd("stop")
    time.sleep(0.2)
    check("after stop: GPIO17-out=1, not in reset= -> line", sim_value(L, "GPIO17"), 1)
    check("after stop: GPIO22-out=1, reset= -> line back to", sim_value(L, "GPIO22"), 0)
    check("after stop: GPIO23-out=1, reset= and invert= -> line back to", sim_value(L, "GPIO23"), 1)
    s.halcmd("setp", "hal_gpio.GPIO22-out", "0")
    s.halcmd("setp", "hal_gpio.GPIO23-out", "0")
    res["checks"] = checks
    res["held"] = requested_lines()
    return res


def sc_refusal(s):
    s.start(full=False)
    args = s.job["args"].split(" ") if s.job["args"] else []
    code, out, printed = s.halcmd("loadrt", "hal_gpio", *args)
    res = {"exit": code, "output": [l for l in out.splitlines() if l.strip()],
           "messages": messages(printed), "pins": s.pins(), "functs": s.functs()}
    res["held_after_load"] = {k: v for k, v in requested_lines().items() if v.split()[0] != "unused"}
    s.halcmd("unload", "all")
    res["held_after_unload"] = {k: v for k, v in requested_lines().items() if v.split()[0] != "unused"}
    return res


def sc_failpath(s):
    """What a refused load leaves behind in a running HAL: threads, components, held lines."""
    s.start(full=False)

    def state():
        _, comps, _ = s.halcmd("-s", "show", "comp")
        _, threads, _ = s.halcmd("-s", "show", "thread")
        return {"comps": sorted(set(f[2] for f in (l.split() for l in comps.splitlines()) if len(f) >= 3)),
                "threads": [f[2] for f in (l.split() for l in threads.splitlines()) if len(f) >= 3 and f[1] in ("YES", "NO")],
                "thread_functs": [f[1] for f in (l.split() for l in threads.splitlines()) if len(f) == 2 and f[0].isdigit()],
                "held": sorted(k for k, v in requested_lines().items() if not v.startswith("unused")),
                "hal_gpio_pins": len(s.pins())}

    s.halcmd("loadrt", "threads", "name1=t", "period1=1000000")
    s.halcmd("loadrt", "and2", "count=1")
    s.halcmd("addf", "and2.0", "t")
    res = {"before": state()}
    code, out, printed = s.halcmd("loadrt", "hal_gpio", *s.job["args"].split(" "))
    res["load"] = {"exit": code, "messages": messages(printed)}
    res["after"] = state()
    code, out, printed = s.halcmd("loadrt", "hal_gpio", "inputs=GPIO6")
    res["second_load"] = {"exit": code, "messages": messages(printed) + [l for l in out.splitlines() if "rtapi_app" not in l]}
    code, out, printed = s.halcmd("unload", "all")
    res["unload_all"] = {"exit": code, "output": [l for l in out.splitlines() if l.strip()][:8]}
    res["after_unload"] = state()
    return res


def sc_perm(s):
    """The chip nodes as udev leaves them without a gpio group rule: root only (0600)."""
    s.start(full=False)
    chips = [c for c in os.listdir("/dev") if c.startswith("gpiochip")]
    for c in chips:
        os.chmod("/dev/" + c, 0o600)
    try:
        code, out, printed = s.halcmd("loadrt", "hal_gpio", "inputs=GPIO5")
    finally:
        for c in chips:
            os.chmod("/dev/" + c, 0o666)
    return {"exit": code, "messages": messages(printed), "pins": s.pins()}


SCENARIOS = {"golden": sc_golden, "levels": sc_levels, "refusal": sc_refusal, "failpath": sc_failpath,
             "perm": sc_perm}


def session_main(job_path):
    with open(job_path) as f:
        job = json.load(f)
    sys.path.insert(0, job["lib"])
    import lcnc_session as ls
    ls.mount_standin(job["modules"])
    s = Session(job)
    result = {}
    try:
        result = SCENARIOS[job["scenario"]](s)
    except Exception as error:  # reported, the run goes on
        result = {"error": repr(error)}
    finally:
        left = s.stop()
        if left:
            result["teardown"] = "processes %s did not end" % left
        with open(os.path.join(job["dir"], "result.json"), "w") as f:
            json.dump(result, f, indent=1)
    return 0


# ---------------------------------------------------------------- the run (outside the sessions)


class Runner:
    def __init__(self, work, out, lines):
        self.work, self.out, self.lines = work, out, lines
        self.lib = os.path.join(work, "lib")
        sys.path.insert(0, self.lib)
        import lcnc_session as ls
        import check_linuxcnc as cl
        self.ls, self.cl = ls, cl
        self.uid = ls.unprivileged_ids()[0]
        self.n = 0

    def module_dir(self, variant, so):
        d = os.path.join(self.work, "run", "modules-" + variant)
        shutil.copytree(self.ls.MODULE_DIR, d, symlinks=True)
        shutil.copy(so, os.path.join(d, "hal_gpio.so"))
        return d

    def session(self, scenario, modules, **job):
        # gpio-sim keeps its pulls across sessions: each session starts with every line pulled down.
        for name in self.lines:
            sim_pull(self.lines, name, "pull-down")
        self.n += 1
        d = os.path.join(self.work, "run", "s%03d" % self.n)
        os.makedirs(os.path.join(d, "fifo"))
        os.chmod(d, 0o755)
        os.chown(os.path.join(d, "fifo"), self.uid, -1)
        job.update({"scenario": scenario, "dir": d, "modules": modules, "lib": self.lib,
                    "bin": os.path.join(self.work, "bin"), "lines": self.lines})
        if "axes" in job:
            self.cl.write_ini(d, job.pop("axes"))
            job["ini"] = os.path.join(d, "machine.ini")
        with open(os.path.join(d, "job.json"), "w") as f:
            json.dump(job, f)
        t0 = time.monotonic()
        code = self.ls.run_namespaced([sys.executable, os.path.abspath(__file__), "--session",
                                       os.path.join(d, "job.json")], os.path.join(d, "namespace.log"),
                                      SESSION_TIMEOUT)
        try:
            with open(os.path.join(d, "result.json")) as f:
                res = json.load(f)
        except (OSError, ValueError):
            res = {"error": "session ended without a result (exit %s)" % code}
        res["seconds"] = round(time.monotonic() - t0, 2)
        res["dir"] = d
        return res


def golden_axes(path):
    text = open(path, errors="replace").read()
    joints = [int(n) for n in re.findall(r"joint\.(\d+)\.", text)]
    return max(joints) + 1 if joints else 3


def run_main(args):
    t_all = time.monotonic()
    results = {"facts": {}, "timings": {}}
    with open(os.path.join(args.work, "variants.json")) as f:
        variants = json.load(f)          # [[name, path of hal_gpio.so], ...], stand-in first
    lines = sim_setup(args.work)
    results["facts"]["uname"] = os.uname().release
    results["facts"]["gpiodetect"] = subprocess.run(["gpiodetect"], stdout=subprocess.PIPE,
                                                    universal_newlines=True).stdout.strip().splitlines()
    gi = subprocess.run(["gpioinfo"], stdout=subprocess.PIPE, universal_newlines=True).stdout.splitlines()
    results["facts"]["gpioinfo_head"] = gi[:3] + gi[29:31]
    r = Runner(args.work, args.out, lines)
    mods = {name: r.module_dir(name, so) for name, so in variants}
    names = [name for name, _ in variants]
    real = [n for n in names if n != "stand-in"]

    steps = set(args.steps.split(","))
    results.update({"golden": {}, "levels": {}, "idle": {}, "refusals": {}, "failpath": {}, "perm": {}})

    # 1. Golden files.
    t0 = time.monotonic()
    golden = {}
    data = os.path.join(args.work, "data")
    for hal in sorted(f for f in os.listdir(data) if f.endswith(".hal") and "golden" in steps):
        path = os.path.join(data, hal)
        golden[hal] = {}
        for v in names:
            golden[hal][v] = r.session("golden", mods[v], file=path, axes=golden_axes(path))
            log("golden %-26s %-9s exit %s (%.1f s)" % (hal, v, golden[hal][v].get("exit"),
                                                        golden[hal][v]["seconds"]))
    results["golden"] = golden
    results["timings"]["step1_golden"] = round(time.monotonic() - t0, 1)

    # 2. Levels: a small file with the real drivers and threads; and a generated machine idling.
    t0 = time.monotonic()
    levels_file = os.path.join(args.work, "run", "levels.hal")
    with open(levels_file, "w") as f:
        f.write("loadrt threads name1=gpio-thread period1=1000000\n"
                "loadrt hal_gpio inputs=GPIO5,GPIO6 outputs=GPIO17,GPIO18,GPIO22,GPIO23 "
                "invert=GPIO6,GPIO18,GPIO23 reset=GPIO22,GPIO23\n"
                "addf hal_gpio.read gpio-thread\naddf hal_gpio.write gpio-thread\n"
                "addf hal_gpio.reset gpio-thread\n")
    for v in (real if "levels" in steps else []):
        results["levels"][v] = r.session("levels", mods[v], file=levels_file)
        log("levels %-9s %s" % (v, [c["ok"] for c in results["levels"][v].get("checks", [])]))
    machine = os.path.join(data, "axis4_every_function.hal")
    if os.path.exists(machine) and "levels" in steps:
        for v in real:
            results["idle"][v] = r.session(
                "golden", mods[v], file=machine, axes=golden_axes(machine), run_threads=True,
                pulls={"GPIO11": "pull-up", "ID_SDA": "pull-up", "GPIO7": "pull-down"},
                signals=["estop-ext", "home-x", "probe-in", "home-y"])
            log("idle   %-9s levels %s" % (v, results["idle"][v].get("levels")))
    results["timings"]["step2_levels"] = round(time.monotonic() - t0, 1)

    # 3. Refusals and other lists.
    t0 = time.monotonic()
    cases = ["inputs=GPIO28", "inputs=gpio17", "inputs=GPIO05", "outputs=GPIO28", "outputs=GPIO17,GPIO28",
             "inputs=GPIO5 outputs=GPIO5", "inputs=GPIO5,GPIO5", "inputs=GPIO4,,GPIO5",
             "outputs=GPIO17,,GPIO18", "inputs=GPIO4,", "inputs=", "inputs=GPIO5 outputs=GPIO17 invert=GPIO28 reset=GPIO28",
             "inputs=GPIO5 invert=GPIO5 reset=GPIO5",
             # Lines of the SoC's chips, which the driver finds as it finds the RP1's.
             "inputs=PWR_GPIO outputs=GPIO17", "inputs=RP1_SDA outputs=WL_ON",
             # The Pi 5's names: no GPIO0 or GPIO1; ID_SDA and ID_SCL; the board's own lines; "-".
             "inputs=GPIO0", "outputs=GPIO1", "inputs=ID_SDA outputs=ID_SCL", "inputs=FAN_TACH outputs=FAN_PWM",
             "inputs=-", "outputs=GPIO17,GPIO17", "inputs=GPIO5 outputs=GPIO17,GPIO0"]
    # run.sh's CASES: a few cases instead of all, separated by |.
    chosen_path = os.path.join(args.work, "harness.cases")
    chosen = open(chosen_path).read().strip() if os.path.exists(chosen_path) else ""
    if chosen:
        cases = [c for c in cases if c in chosen.split("|")]
    for case in (cases if "refusals" in steps else []):
        results["refusals"][case] = {}
        for v in names:
            results["refusals"][case][v] = r.session("refusal", mods[v], args=case)
            res = results["refusals"][case][v]
            log("refuse %-40s %-9s exit %s %s" % (case, v, res.get("exit"), res.get("messages")))
    results["timings"]["step3_refusals"] = round(time.monotonic() - t0, 1)

    # 3b. What a refused load leaves behind, and chip nodes the session cannot open.
    t0 = time.monotonic()
    # Extra builds that only this step compares (the same source linked another way).
    extra_path = os.path.join(args.work, "extra-variants.json")
    extras = json.load(open(extra_path)) if os.path.exists(extra_path) else []
    for name, so in extras:
        mods[name] = r.module_dir(name, so)
    fail_variants = names + [name for name, _ in extras]
    for case in (("inputs=GPIO5 outputs=GPIO5", "inputs=GPIO28") if "failpath" in steps else ()):
        results["failpath"][case] = {}
        for v in fail_variants:
            res = results["failpath"][case][v] = r.session("failpath", mods[v], args=case)
            log("failpath %-28s %-10s %s -> %s; unload all exit %s" % (
                case, v, res.get("before"), res.get("after"), res.get("unload_all", {}).get("exit")))
    results["perm"] = {v: r.session("perm", mods[v]) for v in (real[:1] if "failpath" in steps else [])}
    log("perm %s" % results["perm"])
    results["timings"]["step3b_failpath"] = round(time.monotonic() - t0, 1)

    # 4. The project's own case matrix (check_linuxcnc.py) with each real driver in place.
    results["matrix"] = {}
    if args.matrix and "matrix" in steps:
        for v in [x for x in args.matrix.split(",") if x in mods]:
            t0 = time.monotonic()
            so = os.path.join(mods[v], "hal_gpio.so")
            proc = subprocess.run([sys.executable, os.path.join(HERE, "project_check.py"), "--lib", r.lib,
                                   "--driver", so, "--cases-program", args.cases_program],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True)
            results["matrix"][v] = {"exit": proc.returncode, "output": proc.stdout.splitlines(),
                                    "seconds": round(time.monotonic() - t0, 1)}
            log("matrix %-9s exit %s (%.0f s)" % (v, proc.returncode, time.monotonic() - t0))
    results["timings"]["harness_total"] = round(time.monotonic() - t_all, 1)
    with open(os.path.join(args.out, "results.json"), "w") as f:
        json.dump(results, f, indent=1)
    level_fail = [c for v in results["levels"].values() for c in v.get("checks", []) if not c["ok"]]
    broken = [res["dir"] for group in (results["golden"], results["refusals"]) for per in group.values()
              for res in per.values() if "error" in res or "teardown" in res]
    broken += [res["dir"] for res in list(results["levels"].values()) + list(results["idle"].values())
               if "error" in res or "teardown" in res]
    log("level checks failed: %d; sessions broken: %s" % (len(level_fail), broken))
    return 1 if level_fail or broken or ("levels" in steps and not results["levels"]) else 0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--session")
    p.add_argument("--work")
    p.add_argument("--out")
    p.add_argument("--matrix", default="")
    p.add_argument("--cases-program")
    p.add_argument("--steps", default="golden,levels,refusals,failpath,matrix")
    a = p.parse_args()
    if a.session:
        return session_main(a.session)
    return run_main(a)


if __name__ == "__main__":
    sys.exit(main())
