# SPDX-License-Identifier: GPL-2.0-or-later
"""What the LinuxCNC checks share: finding LinuxCNC, building the stand-in hal_gpio into a copy
of LinuxCNC's module directory, the namespaces each LinuxCNC session runs in, the sessions' start
and end, running sessions side by side, and the check's work directory and failure report.

Each session runs in namespaces of its own (mount, IPC, PID and network), so that:
- the stand-in hal_gpio can take the place of the driver in LinuxCNC's module directory, which
  is the only place rtapi_app loads modules from, without touching the installed system;
- HAL's and NML's shared memory, the NML server's TCP port and the realtime socket are the
  session's own: nothing is left behind for the next session, sessions can run side by side, and
  a LinuxCNC running on the same machine is neither seen nor disturbed;
- every process the session starts can be found, and ended by its id, when the session ends.

Nothing is skipped: a missing tool or a session that cannot start makes a check fail.
"""

import argparse
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

MODULE_DIR = "/usr/lib/linuxcnc/modules"
REALTIME = "/usr/lib/linuxcnc/realtime"
NML_FILE = "/usr/share/linuxcnc/linuxcnc.nml"
DEBIAN_PYTHON = "/usr/bin/python3"
PACKAGES = "linuxcnc-uspace linuxcnc-uspace-dev"
STEP_TIMEOUT = 60  # seconds for one LinuxCNC command; a hung loadusr -W must not hang the check

# halcompile builds the stand-in with gcc through make.
BASE_TOOLS = ["halcmd", "halcompile", "halrun", "linuxcncsvr", "io", "rtapi_app", "gcc", "make", "unshare",
              "mount"]

HERE = os.path.dirname(os.path.abspath(__file__))
# The display programs' shared part, copied beside each display.
DISPLAY_LIBRARY = "lcnc_display.py"


class CheckFailed(Exception):
    pass


# ---------------------------------------------------------------- inside a session


def clean_env(bin_dir, fifo_dir):
    """The environment of LinuxCNC's processes: nothing of the test build's own tooling."""
    env = dict(os.environ)
    for name in ("LD_PRELOAD", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "PYTHONPATH", "PYTHONHOME",
                 "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"):
        env.pop(name, None)
    env["PATH"] = os.pathsep.join([bin_dir, "/usr/bin", "/bin", "/usr/sbin", "/sbin"])
    env["RTAPI_FIFO_PATH"] = os.path.join(fifo_dir, "rtapi_fifo")
    env["LANG"] = "C"
    env.pop("LC_ALL", None)
    return env


def run_step(argv, env, cwd, log, stdout=None, timeout=STEP_TIMEOUT):
    """Runs one LinuxCNC command with its output in a file, never a pipe: the programs that
    `loadusr` starts inherit it and keep it open, and a pipe's reader would wait for them."""
    log.write("$ " + " ".join(argv) + "\n")
    log.flush()
    out = stdout if stdout is not None else log
    started = time.monotonic()
    try:
        result = subprocess.run(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.STDOUT, timeout=timeout)
        code = result.returncode
    except subprocess.TimeoutExpired:
        code = "timeout"
    log.write("[exit %s, %.2f s]\n" % (code, time.monotonic() - started))
    log.flush()
    return code


def session_pids():
    """Every process of this PID namespace but the session itself: all were started by it."""
    me = os.getpid()
    return [int(entry) for entry in os.listdir("/proc") if entry.isdigit() and int(entry) != me]


def reap_children():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def is_zombie(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return True


def end_all_processes(log):
    """Ends what the orderly shutdown left running (the NML server always, anything else only
    after a failure), each by its id: SIGTERM, a grace period, then SIGKILL."""
    for sig, grace in ((signal.SIGTERM, 3.0), (signal.SIGKILL, 3.0)):
        reap_children()
        alive = [pid for pid in session_pids() if not is_zombie(pid)]
        if not alive:
            return []
        for pid in alive:
            log.write("ending process %d with %s\n" % (pid, signal.Signals(sig).name))
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + grace
        while time.monotonic() < deadline:
            reap_children()
            if not [pid for pid in session_pids() if not is_zombie(pid)]:
                break
            time.sleep(0.05)
    reap_children()
    return [pid for pid in session_pids() if not is_zombie(pid)]


def mount_standin(modules):
    """Only this session's mount namespace sees the stand-in in LinuxCNC's module directory."""
    subprocess.run(["mount", "--bind", modules, MODULE_DIR], check=True)


def write_status(case_dir, status):
    with open(os.path.join(case_dir, "status.txt"), "w") as out:
        for key, value in status.items():
            out.write("%s %s\n" % (key, value))


def read_status(case_dir):
    return dict(line.split(" ", 1) for line in read(case_dir, "status.txt").splitlines() if " " in line)


def session_env(case_dir, bin_dir):
    """The environment of a halcmd session: machine.ini is the INI, and as root rtapi_app runs as
    the uid that owns the socket directory."""
    env = clean_env(bin_dir, os.path.join(case_dir, "fifo"))
    env["INI_FILE_NAME"] = os.path.join(case_dir, "machine.ini")
    if os.geteuid() == 0:
        env["RTAPI_UID"] = str(os.stat(os.path.join(case_dir, "fifo")).st_uid)
    return env


def realtime_start(ini):
    """LinuxCNC's realtime side as the `linuxcnc` launcher starts it, a (name, argv) a step."""
    return [
        ("linuxcncsvr", ["linuxcncsvr", "-ini", ini]),
        ("realtime start", [REALTIME, "start"]),
        ("io", ["halcmd", "loadusr", "-Wn", "iocontrol", "io", "-ini", ini]),
        ("tpmod", ["halcmd", "loadrt", "tpmod"]),
        ("homemod", ["halcmd", "loadrt", "homemod"]),
    ]


def run_steps(steps, env, cwd, log, status):
    """Runs (name, argv) steps in order; the first that fails is the session's setup failure."""
    for name, argv in steps:
        code = run_step(argv, env, cwd, log)
        if code != 0:
            status["setup"] = "%s failed (exit %s)" % (name, code)
            return False
    return True


def end_session(case_dir, log, status):
    """Ends what is left of the session and writes its status.txt."""
    left = end_all_processes(log)
    if left:
        status["teardown"] = "processes %s did not end" % left
    write_status(case_dir, status)


def stop_realtime(env, case_dir, log, status):
    """The halcmd session's end: every component unloaded, realtime stopped, the rest ended."""
    run_step(["halcmd", "unload", "all"], env, case_dir, log)
    run_step([REALTIME, "stop"], env, case_dir, log)
    end_session(case_dir, log, status)


def halcmd_session_main(args, script, run_session):
    """A halcmd session inside its namespaces: the stand-in mounted, and as another user than root
    `script` run again as that user, which then runs `run_session(case_dir, bin_dir)`."""
    if not args.mounted:
        mount_standin(args.modules)
        if args.as_user:
            uid, gid = args.as_user.split(":")
            # Back to the invoking user for LinuxCNC itself: rtapi_app refuses to run as root.
            os.execvp("unshare", ["unshare", "--map-user=" + uid, "--map-group=" + gid,
                                  DEBIAN_PYTHON, script, "--session", args.session,
                                  "--bin", args.bin, "--modules", args.modules, "--mounted"])
    run_session(args.session, args.bin)
    return 0


def launcher_session_main(args, ini, cwd, timeout, extra_env=None):
    """One launcher session inside its namespaces (args.session is the case's folder): the stand-in
    mounted, a /tmp and /dev/shm of its own, then `linuxcnc INI` as the unprivileged user, its output
    in launcher.log; its exit status ("timeout" after `timeout` s) and time go to status.txt."""
    case_dir = args.session
    status = {}
    with open(os.path.join(case_dir, "session.log"), "a") as log:
        try:
            mount_standin(args.modules)
            # The launcher's lock file and logs, and POSIX shared memory, are this session's own.
            for private in ("/tmp", "/dev/shm"):
                if os.path.isdir(private):
                    subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", private], check=True)
            env = clean_env(os.path.join(case_dir, "bin"), os.path.join(case_dir, "fifo"))
            env["HOME"] = case_dir
            env.pop("INI_FILE_NAME", None)
            env.update(extra_env or {})
            uid, gid = (int(x) for x in args.as_user.split(":"))
            # Inside the namespaces everyone is root; the check outside knows who it is.
            if args.drop == "setpriv":
                # rtapi_app refuses to run as root; it is setuid root itself, for realtime.
                drop = ["setpriv", "--reuid=%d" % uid, "--regid=%d" % gid, "--clear-groups", "--"]
            else:
                # Back to the invoking user: its root in this user namespace may mount, not run LinuxCNC.
                drop = ["unshare", "--map-user=%d" % uid, "--map-group=%d" % gid, "--"]
            argv = drop + ["linuxcnc", ini]
            log.write("$ " + " ".join(argv) + "\n")
            log.flush()
            started = time.monotonic()
            with open(os.path.join(case_dir, "launcher.log"), "w") as out:
                launcher = subprocess.Popen(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out,
                                            stderr=subprocess.STDOUT)
                try:
                    status["launcher"] = str(launcher.wait(timeout=timeout))
                except subprocess.TimeoutExpired:
                    status["launcher"] = "timeout"
                    launcher.send_signal(signal.SIGTERM)
                    try:
                        launcher.wait(timeout=30)
                    except subprocess.TimeoutExpired:
                        launcher.kill()
                        launcher.wait()
            status["seconds"] = "%.1f" % (time.monotonic() - started)
        except (OSError, subprocess.CalledProcessError) as error:
            status["setup"] = str(error)
        finally:
            end_session(case_dir, log, status)
    return 0


# ---------------------------------------------------------------- outside


def require_tools(extra=()):
    path = os.pathsep.join([os.environ.get("PATH", ""), "/usr/bin", "/bin", "/usr/sbin", "/sbin"])
    missing = [tool for tool in BASE_TOOLS + list(extra) if shutil.which(tool, path=path) is None]
    missing += [f for f in (REALTIME, NML_FILE, os.path.join(MODULE_DIR, "motmod.so")) if not os.path.exists(f)]
    if missing:
        raise CheckFailed("LinuxCNC is not installed or incomplete (missing: %s); install the Debian packages %s"
                          % (", ".join(missing), PACKAGES))
    probe = subprocess.run([DEBIAN_PYTHON, "-c", "import hal, linuxcnc"], stdout=subprocess.DEVNULL,
                           stderr=subprocess.STDOUT)
    if probe.returncode != 0:
        raise CheckFailed("LinuxCNC's Python modules 'hal' and 'linuxcnc' cannot be imported by %s; install %s"
                          % (DEBIAN_PYTHON, PACKAGES))


def namespace_prefix():
    prefix = ["unshare", "--mount", "--ipc", "--pid", "--net", "--fork", "--kill-child", "--mount-proc",
              "--propagation", "private"]
    if os.geteuid() != 0:
        prefix.insert(1, "--map-root-user")
    return prefix


def drop_tool():
    """What takes a launcher session from root to the user that runs LinuxCNC: setpriv for the
    real root, unshare for the invoking user mapped to root in a user namespace."""
    return "setpriv" if os.geteuid() == 0 else "unshare"


def launcher_tools():
    return ["linuxcnc", "milltask", drop_tool()]


def require_namespaces(work):
    probe = subprocess.run(namespace_prefix() + ["/bin/true"], cwd=work, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, universal_newlines=True)
    if probe.returncode != 0:
        raise CheckFailed("cannot make the mount, IPC, PID and network namespaces that each LinuxCNC session "
                          "runs in (as root this needs CAP_SYS_ADMIN, as another user unprivileged user "
                          "namespaces):\n" + probe.stdout)


def unprivileged_ids():
    """The uid and gid that LinuxCNC runs as when the check runs as root."""
    invoking = os.environ.get("SUDO_UID", "")
    if invoking.isdigit() and int(invoking) != 0:
        uid = int(invoking)
        gid = int(os.environ.get("SUDO_GID", "65534") or 65534)
        return uid, gid
    try:
        entry = pwd.getpwnam("nobody")
        return entry.pw_uid, entry.pw_gid
    except KeyError:
        return 65534, 65534


def launcher_ids():
    """The uid and gid the launcher runs as: the unprivileged ones as root, else the invoking user's."""
    return unprivileged_ids() if os.geteuid() == 0 else (os.getuid(), os.getgid())


def make_fifo_dir(case_dir, fifo_uid):
    """The session's socket directory; as root it belongs to the unprivileged uid, as rtapi_app
    makes its socket as that uid."""
    fifo = os.path.join(case_dir, "fifo")
    os.makedirs(fifo)
    if os.geteuid() == 0:
        os.chown(fifo, fifo_uid, -1)
    return fifo


def give_to(case_dir, ids):
    """As root, the case's folder and all in it to the user that runs LinuxCNC: it writes its
    parameter file, logs and the display's results there."""
    if os.geteuid() == 0:
        for root, dirs, files in os.walk(case_dir):
            for entry in dirs + files:
                os.chown(os.path.join(root, entry), ids[0], ids[1])
        os.chown(case_dir, ids[0], ids[1])


def install_display(work, source):
    """Copies the display `source` and the displays' shared part into `work`, where the
    unprivileged user that runs LinuxCNC can run it; returns the display's path."""
    display = os.path.join(work, os.path.basename(source))
    shutil.copy(source, display)
    os.chmod(display, 0o755)
    shutil.copy(os.path.join(HERE, DISPLAY_LIBRARY), os.path.join(work, DISPLAY_LIBRARY))
    return display


def read(case_dir, name):
    path = os.path.join(case_dir, name)
    if not os.path.exists(path):
        return ""
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


PI5_LINE_NAMES = os.path.join(HERE, os.pardir, os.pardir, "src", "machine", "pi5_line_names.h")


def prepare_linuxcnc(work, components=("hal_gpio.c",)):
    """Builds the stand-in hal_gpio (and any other of the tests' own components) and returns
    (modules, bin_dir): a copy of LinuxCNC's modules with them among them, and a directory with
    the stand-in hal_manualtoolchange."""
    built = os.path.join(work, "components")
    os.mkdir(built)
    # The stand-in hal_gpio reads the Pi 5's line names from the configurator's own table.
    shutil.copy(PI5_LINE_NAMES, built)
    # Bind-mounted over the module directory inside each session. The stand-in wins over a
    # real hal_gpio, if one is there.
    modules = os.path.join(work, "modules")
    shutil.copytree(MODULE_DIR, modules, symlinks=True)
    for source in components:
        module = os.path.splitext(source)[0] + ".so"
        shutil.copy(os.path.join(HERE, source), built)
        result = subprocess.run(["halcompile", "--compile", source], cwd=built, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, universal_newlines=True)
        if result.returncode != 0 or not os.path.exists(os.path.join(built, module)):
            raise CheckFailed("halcompile could not build %s:\n%s" % (source, result.stdout))
        shutil.copy(os.path.join(built, module), os.path.join(modules, module))

    bin_dir = os.path.join(work, "bin")
    os.mkdir(bin_dir)
    shutil.copy(os.path.join(HERE, "hal_manualtoolchange"), bin_dir)
    os.chmod(os.path.join(bin_dir, "hal_manualtoolchange"), 0o755)
    return modules, bin_dir


def run_namespaced(argv, log_path, timeout):
    """Runs a session command in its own namespaces; returns its exit code, or None when it did
    not end within `timeout` seconds (it is then ended with its whole PID namespace)."""
    with open(log_path, "w") as log:
        process = subprocess.Popen(namespace_prefix() + argv, stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=subprocess.STDOUT)
        try:
            return process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None
        finally:
            if process.poll() is None:
                # unshare --kill-child takes the session's whole PID namespace with it.
                process.kill()
                process.wait()


def halcmd_session_argv(script, case_dir, bin_dir, modules):
    """The command of one halcmd session of `script` (see halcmd_session_main)."""
    argv = [DEBIAN_PYTHON, script, "--session", case_dir, "--bin", bin_dir, "--modules", modules]
    if os.geteuid() != 0:
        argv += ["--as-user", "%d:%d" % (os.getuid(), os.getgid())]
    return argv


def launcher_session_argv(script, case_dir, modules, ids):
    """The command of one launcher session of `script`, run as `ids` (see launcher_ids)."""
    return [DEBIAN_PYTHON, script, "--session", case_dir, "--modules", modules, "--as-user", "%d:%d" % ids,
            "--drop", drop_tool()]


def add_session_arguments(parser, launcher=False):
    """The hidden arguments with which a check starts its own script as a session."""
    parser.add_argument("--session", help=argparse.SUPPRESS)
    if not launcher:
        parser.add_argument("--bin", help=argparse.SUPPRESS)
    parser.add_argument("--modules", help=argparse.SUPPRESS)
    parser.add_argument("--as-user", help=argparse.SUPPRESS)
    if launcher:
        parser.add_argument("--drop", choices=("setpriv", "unshare"), help=argparse.SUPPRESS)
    else:
        parser.add_argument("--mounted", action="store_true", help=argparse.SUPPRESS)


def check_entry(parser, required, session_main, check_main, launcher=False):
    """A check script's main: with the hidden --session it is one session, `session_main(args)`;
    otherwise the check, `check_main(args)`, which needs the option `required`."""
    add_session_arguments(parser, launcher)
    args = parser.parse_args()
    if args.session:
        return session_main(args)
    if not getattr(args, required[2:].replace("-", "_")):
        parser.error(required + " is required")
    return check_main(args)


def run_sessions(jobs, sessions, timeout):
    """Runs (argv, case_dir) sessions, `jobs` side by side, each with its log in the case's
    namespace.log; returns their exit codes by case_dir (None: did not end within `timeout` s)."""
    pending = list(sessions)
    codes = {}
    lock = threading.Lock()

    def worker():
        while True:
            with lock:
                if not pending:
                    return
                argv, case_dir = pending.pop(0)
            codes[case_dir] = run_namespaced(argv, os.path.join(case_dir, "namespace.log"), timeout)

    threads = [threading.Thread(target=worker) for _ in range(jobs)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return codes


def run_check(prefix, keep, body, root=None):
    """Runs `body(work)` with a work directory of its own, which it then removes (or keeps, and
    says so); a CheckFailed is printed as the check's failure. Returns the check's exit status."""
    # Ended from outside (a CTest timeout, say), the check still ends its sessions.
    signal.signal(signal.SIGTERM, lambda signum, frame: sys.exit(1))
    work = tempfile.mkdtemp(prefix=prefix, dir=root)
    try:
        # The unprivileged rtapi_app must reach its socket directory and read the modules.
        os.chmod(work, 0o755)
        return body(work)
    except CheckFailed as error:
        print("FAIL " + str(error))
        return 1
    finally:
        if keep:
            print("kept " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)


def print_tail(text, count):
    """The last `count` lines of a log, indented under a failure."""
    for line in text.splitlines()[-count:]:
        print("     | " + line)


def print_failure(name, problems, case_dir, logs, count):
    """A failed case: its problems, then the end of each of its logs that has anything."""
    print("FAIL %s" % name)
    for problem in problems:
        print("     " + problem)
    for log in logs:
        text = read(case_dir, log).rstrip()
        if text:
            print("     --- %s" % log)
            print_tail(text, count)
