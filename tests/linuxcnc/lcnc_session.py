# SPDX-License-Identifier: GPL-2.0-or-later
"""What both LinuxCNC checks share: finding LinuxCNC, building the stand-in hal_gpio into a copy
of LinuxCNC's module directory, and the namespaces each LinuxCNC session runs in.

Each session runs in namespaces of its own (mount, IPC, PID and network), so that:
- the stand-in hal_gpio can take the place of the driver in LinuxCNC's module directory, which
  is the only place rtapi_app loads modules from, without touching the installed system;
- HAL's and NML's shared memory, the NML server's TCP port and the realtime socket are the
  session's own: nothing is left behind for the next session, sessions can run side by side, and
  a LinuxCNC running on the same machine is neither seen nor disturbed;
- every process the session starts can be found, and ended by its id, when the session ends.

Nothing is skipped: a missing tool or a session that cannot start makes a check fail.
"""

import os
import pwd
import shutil
import signal
import subprocess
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
