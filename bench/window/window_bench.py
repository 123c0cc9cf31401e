#!/usr/bin/env python3
"""The window benchmark: the program against a bare WebKitGTK window.

Starts, under a private Xvfb and a private session bus (which activates
nothing; an unlocked gnome-keyring of its own runs on it) with the mock
provisioning server on loopback, several times each and with the runs
interleaved in a rotating order:

- bare: bare_window, a bare WebKitGTK window (web process sandbox on, as in
  the program) that loads one page posting one message;
- ours: the program with nothing stored, until its sign-in form is painted;
- saved: the program with a saved sign-in for the mock server in the
  keyring, until its console is painted (the demo build, which trusts the
  mock server's certificate authority; nothing else differs),

and prints Markdown table rows

    | comparison | ours | baseline | ratio |

each the median over the runs; the ratio is the median of the ratios of the
rounds (each round runs every window once, so a change of load on a shared
machine falls on both sides of a ratio). The rows: start to the sign-in form
painted and start to the console painted, each against the bare window's
first paint; the console's time past the sign-in form's against the
restore's own server round trip (the page's request for the signed-in user);
start to the page's first bridge command; the proportional memory (PSS,
/proc/PID/smaps_rollup) summed over the window's process and every process
below it (web, network, bubblewrap and D-Bus proxy processes), read SETTLE
seconds after the paint; and the web process's anonymous memory.

Everything is seen from outside: window_probe.so is preloaded into every
window and notes each stage of its start (GTK, web context, web and network
process started, page requested, first command, each command's first
answer, fonts requested, paint); "painted" is the first rendering update
after the one at which the view's element (the bare page's text, the
sign-in form's e-mail field, the console's tab bar) was in the page. The
program itself has no option for any of it. The medians of those stages
follow the table as "timeline" lines.

usage: window_bench.py [--runs N] [--settle SECS] [--policies] [--painting LABEL=VAR=VALUE[,VAR=VALUE]]...
                       [--also LABEL=PROGRAM[;VAR=VALUE[,VAR=VALUE]]]... BUILD_DIR
  BUILD_DIR   holds tarsel-installer, tarsel-installer-demo and
              bench/window/{bare_window, window_probe.so}
  --policies  the same as --painting "compositing off=WEBKIT_DISABLE_COMPOSITING_MODE=1"
  --painting  also runs the bare window, the program and its demo build with
              these variables set (another way of painting, such as
              WEBKIT_SKIA_GPU_PAINTING_THREADS=0), each compared with the bare
              window painting the same way and with ours
  --cold      every run with empty caches, Mesa's shader cache too: a first
              start on the machine (by default the shader cache, shared by
              all windows, is filled by one uncounted run of each first, as
              on a machine where the program has run before)
  --also      also measures another build of the program (signed out, and
              with a saved sign-in when PROGRAM-demo is beside it), compared
              with the same baseline and with ours, round by round (after
              ";", variables set for it alone); its first command's row is
              left out when its page sends none (a static page, say)
Per-run figures go to standard error.
"""
import argparse
import json
import os
import shutil
import signal
import socket
import ssl
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
MOCK = os.path.join(REPO, "frontend", "test", "fakes", "serve-mock.mjs")
APP_ID = "dev.morvane.tarselinstaller"
ADB = "/usr/bin/adb"

FORM = "form input[type=email]"
CONSOLE = "nav button[aria-current=page]"
BARE = "p"
COMPOSITING_OFF = {"WEBKIT_DISABLE_COMPOSITING_MODE": "1"}

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={dir}</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def start_xvfb():
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1920x1080x24", "-nolisten",
                             "tcp"], pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        display = f.readline().strip()
    if not display:
        sys.exit("window_bench: Xvfb did not start")
    return xvfb, ":" + display


def start_bus(root):
    """A session bus that activates nothing (no accessibility bus, no portal)."""
    config = os.path.join(root, "bus.conf")
    with open(config, "w") as f:
        f.write(BUS_CONFIG.format(dir=root))
    bus = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    address = bus.stdout.readline().strip()
    if not address:
        sys.exit("window_bench: dbus-daemon did not start")
    return bus, address


def wait_for(what, ready, proc, timeout=30):
    end = time.monotonic() + timeout
    while not ready():
        if proc.poll() is not None or time.monotonic() > end:
            sys.exit(f"window_bench: {what} did not start")
        time.sleep(0.05)


def start_keyring(env, home):
    """gnome-keyring's secrets on the private bus, its login keyring unlocked."""
    os.makedirs(home, mode=0o700)
    kenv = dict(env, HOME=home, XDG_DATA_HOME=home + "/data", XDG_RUNTIME_DIR=home)
    keyring = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                               env=kenv, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    keyring.stdin.write(b"tarsel-bench")
    keyring.stdin.close()
    owner = ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
             "--method", "org.freedesktop.DBus.NameHasOwner", "org.freedesktop.secrets"]
    wait_for("gnome-keyring", lambda: "true" in subprocess.run(owner, env=env, capture_output=True, text=True).stdout,
             keyring)
    return keyring


def start_mock(root, env):
    ready = os.path.join(root, "server.json")
    mock = subprocess.Popen(["node", MOCK, "--tls-dir", os.path.join(root, "tls"), "--ready-file", ready], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    wait_for("the mock server", lambda: os.path.exists(ready) and os.path.getsize(ready) > 0, mock)
    with open(ready) as f:
        return mock, json.load(f)


def signed_in_record(server):
    """A session record as the page stores it, from a sign-in at the mock server."""
    context = ssl.create_default_context(cafile=os.path.join(server["tlsDir"], "ca.pem"))
    body = json.dumps(server["account"]).encode()
    request = urllib.request.Request(server["url"].rstrip("/") + "/staff/v1/auth/login", data=body, method="POST",
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, context=context, timeout=30) as r:
        answer = json.load(r)
    now = int(time.time() * 1000)
    return json.dumps({"v": 1, "server": server["url"], "access_token": answer["access_token"],
                       "access_expires_at": now + answer["expires_in"] * 1000,
                       "refresh_token": answer["refresh_token"],
                       "refresh_expires_at": now + answer["refresh_expires_in"] * 1000})


def store_session(env, record):
    attributes = ["service", APP_ID, "account", "session"]
    if record is None:
        subprocess.run(["secret-tool", "clear", *attributes], env=env, check=False, timeout=30)
    else:
        subprocess.run(["secret-tool", "store", "--label=bench session", *attributes], env=env, input=record.encode(),
                       check=True, timeout=30)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def process_tree(root_pid):
    parent = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        parent[int(entry)] = int(stat[stat.rindex(")") + 2:].split()[1])
    tree, todo = [root_pid], [root_pid]
    while todo:
        pid = todo.pop()
        for child, ppid in parent.items():
            if ppid == pid:
                tree.append(child)
                todo.append(child)
    return tree


def rollup(pid, field):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        return None
    return 0


def is_web_process(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().split(b"\0")[0].endswith(b"WebKitWebProcess")
    except OSError:
        return False


def memory_kib(pids):
    """PSS of every process, and the anonymous memory of the web process(es)."""
    total, unreadable, anon = 0, 0, 0
    for pid in pids:
        pss = rollup(pid, "Pss")
        if pss is None:
            unreadable += 1
            continue
        total += pss
        if is_web_process(pid):
            anon += rollup(pid, "Anonymous") or 0
    if unreadable:
        print(f"  ({unreadable} processes could not be read)", file=sys.stderr)
    return total, anon


def read_marks(path):
    marks = {}
    try:
        with open(path) as f:
            for line in f:
                name, _, ns = line.rpartition(" ")
                if name and ns.strip().isdigit():
                    marks.setdefault(name, int(ns))
    except OSError:
        pass
    return marks


class Subject:
    def __init__(self, name, argv, paint, extra=None, saved=False, baseline="bare"):
        self.name, self.argv, self.paint, self.extra = name, argv, paint, extra or {}
        self.saved, self.baseline = saved, baseline
        self.runs = []  # one dict of figures per run


def one_run(subject, env, probe, settle, world, limit=60.0):
    """The stages in ms from start, PSS and the web process's anonymous memory in KiB."""
    home = tempfile.mkdtemp(prefix="tarsel-window-bench-")
    cache = world["cache"] or home + "/cache"
    if world["cache"]:  # the graphics stack's shader cache stays; the windows' own caches go
        for entry in os.listdir(cache):
            if entry != "mesa_shader_cache":
                shutil.rmtree(os.path.join(cache, entry), ignore_errors=True)
    out = os.path.join(home, "marks")
    tools = os.path.join(home, "data", APP_ID, "platform-tools")
    os.makedirs(tools)
    os.symlink(ADB, os.path.join(tools, "adb"))  # the console never downloads the platform tools
    adb_port = str(free_port())
    run_env = dict(env, **subject.extra, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=cache,
                   XDG_CONFIG_HOME=home + "/config", ANDROID_ADB_SERVER_PORT=adb_port, LD_PRELOAD=probe,
                   TARSEL_WINDOW_PROBE_OUT=out, TARSEL_WINDOW_PROBE_PAINT=subject.paint,
                   TARSEL_WINDOW_PROBE_SERVER="/installer/v1/me", TARSEL_DEMO_TLS=world["tlsDir"])
    store_session(env, world["record"]() if subject.saved else None)
    try:
        started = time.monotonic_ns()
        log = open(os.path.join(home, "log"), "w+")
        proc = subprocess.Popen(subject.argv, env=run_env, stdout=log, stderr=log, start_new_session=True)
        try:
            deadline = time.monotonic() + limit
            while "painted" not in read_marks(out):
                if proc.poll() is not None or time.monotonic() > deadline:
                    log.seek(0)
                    raise RuntimeError(f"{subject.argv[0]}: not painted (exit status {proc.poll()})\n{log.read()}")
                time.sleep(0.002)
            time.sleep(settle)
            pss, anon = memory_kib(process_tree(proc.pid))
            marks = read_marks(out)
        finally:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            subprocess.run([ADB, "kill-server"], env=dict(env, HOME=home, ANDROID_ADB_SERVER_PORT=adb_port),
                           capture_output=True, timeout=30, check=False)
        figures = {name: (ns - started) / 1e6 for name, ns in marks.items()}
        figures["pss"], figures["anon"] = pss, anon
        if os.environ.get("WINDOW_BENCH_MARKS"):
            print("  marks: " + ", ".join(f"{k} {v:.0f}" for k, v in sorted(figures.items(), key=lambda kv: kv[1])
                                          if k not in ("pss", "anon")), file=sys.stderr)
        return figures
    finally:
        shutil.rmtree(home, ignore_errors=True)


def ms(value):
    return None if value is None else f"{value:.0f} ms"


def mib(kib):
    return None if kib is None else f"{kib / 1024:.0f} MiB"


def compare(subject, baseline, key, base_key=None):
    """Medians of ours and of the baseline, and the median of the per-round ratios."""
    base_key = base_key or key
    pairs = [(o[key], b[base_key]) for o, b in zip(subject.runs, baseline.runs) if key in o and base_key in b]
    if not pairs:  # a page that never gets there (one sending no command, say)
        return None, None, None
    ours = statistics.median(p[0] for p in pairs)
    base = statistics.median(p[1] for p in pairs)
    return ours, base, statistics.median(p[0] / p[1] for p in pairs)


def row(label, ours, base, ratio):
    if ratio is None:
        return
    print(f"| {label} | {ours} | {base} | {ratio:.2f}× |")


# The stages in the order of a start; "request:" marks are folded below.
STAGES = ["exec", "gtk", "run", "context", "spawn:network", "spawn:web", "load", "page", "request:/index.html", "script",
          "command", "answer:secure_get", "answer:secure_status", "fonts", "parsed", "rendered", "server:start",
          "server:end", "seen", "loaded", "fcp", "painted"]


def timeline(subject):
    for figures in subject.runs:
        requests = {k[len("request:"):]: v for k, v in figures.items() if k.startswith("request:")}
        scripts = [v for p, v in requests.items() if p.startswith("/assets/index-") and p.endswith(".js")]
        fonts = [v for p, v in requests.items() if p.endswith((".woff2", ".woff"))]
        if scripts:
            figures["script"] = min(scripts)
        if fonts:
            figures["fonts"] = min(fonts)
    parts = []
    for stage in STAGES:
        values = [f[stage] for f in subject.runs if stage in f]
        if len(values) == len(subject.runs):
            parts.append(f"{stage} {statistics.median(values):.0f}")
    print(f"timeline ({subject.name}, ms from start, medians): " + ", ".join(parts))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--settle", type=float, default=3.0)
    parser.add_argument("--policies", action="store_true")
    parser.add_argument("--painting", action="append", default=[], metavar="LABEL=VAR=VALUE[,VAR=VALUE]")
    parser.add_argument("--also", action="append", default=[], metavar="LABEL=PROGRAM")
    parser.add_argument("--cold", action="store_true")
    args = parser.parse_args()

    program = os.path.join(args.build_dir, "tarsel-installer")
    demo = os.path.join(args.build_dir, "tarsel-installer-demo")
    bare = os.path.join(args.build_dir, "bench", "window", "bare_window")
    probe = os.path.abspath(os.path.join(args.build_dir, "bench", "window", "window_probe.so"))
    for path in (program, demo, bare, probe):
        if not os.path.exists(path):
            sys.exit(f"window_bench: {path} is missing (build the project first)")

    subjects = [Subject("bare", [bare], BARE, baseline=None), Subject("ours", [program], FORM),
                Subject("saved", [demo], CONSOLE, saved=True)]
    groups = [("window", subjects[1], subjects[2], "bare")]  # (label, signed out, saved sign-in, bare window)
    for also in args.also:
        label, _, path = also.partition("=")
        path, _, assignments = path.partition(";")
        extra = dict(a.split("=", 1) for a in assignments.split(",")) if assignments else None
        subjects.append(Subject(label, [path], FORM, extra))
        saved_also = None
        if os.path.exists(path + "-demo"):  # its demo build beside it
            saved_also = Subject(label + ", saved", [path + "-demo"], CONSOLE, extra, saved=True)
            subjects.append(saved_also)
        groups.append((f"window ({label})", subjects[-2 if saved_also else -1], saved_also, "bare"))
    paintings = [("compositing off", COMPOSITING_OFF)] if args.policies else []
    for painting in args.painting:
        label, _, assignments = painting.partition("=")
        paintings.append((label, dict(a.split("=", 1) for a in assignments.split(","))))
    for label, extra in paintings:  # both windows painting another way, each against the other
        subjects.append(Subject(f"bare, {label}", [bare], BARE, extra, baseline=None))
        subjects.append(Subject(f"ours, {label}", [program], FORM, extra, baseline=f"bare, {label}"))
        subjects.append(Subject(f"saved, {label}", [demo], CONSOLE, extra, saved=True))
        groups.append((f"window ({label})", subjects[-2], subjects[-1], f"bare, {label}"))
    by_name = {s.name: s for s in subjects}

    root = tempfile.mkdtemp(prefix="tarsel-window-bench-")
    started = []
    try:
        xvfb, display = start_xvfb()
        started.append(xvfb)
        bus, address = start_bus(root)
        started.append(bus)
        base_env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("WEBKIT_", "WAYLAND_", "GNOME_KEYRING", "TARSEL_"))}
        base_env.update(DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=address, NO_AT_BRIDGE="1", GDK_BACKEND="x11")
        started.append(start_keyring(base_env, os.path.join(root, "keyring")))
        mock, server = start_mock(root, base_env)
        started.append(mock)
        cache = None if args.cold else os.path.join(root, "cache")
        if cache:
            os.makedirs(cache)
        world = {"tlsDir": server["tlsDir"], "record": lambda: signed_in_record(server), "cache": cache}
        if cache:  # each window once, uncounted, so that every counted run finds the shaders compiled
            for subject in subjects:
                one_run(subject, base_env, probe, 0, world)

        for i in range(args.runs):
            # Interleaved, in a rotating order: load from others on the machine
            # falls on every subject alike.
            for subject in subjects[i % len(subjects):] + subjects[:i % len(subjects)]:
                try:
                    figures = one_run(subject, base_env, probe, args.settle, world)
                except RuntimeError as e:  # a window that broke down: once more, and say so
                    print(f"run {i + 1} {subject.name} failed, repeated: {e}", file=sys.stderr)
                    figures = one_run(subject, base_env, probe, args.settle, world)
                subject.runs.append(figures)
                print(f"run {i + 1} {subject.name}: command {figures.get('command', 0):.0f} ms, painted "
                      f"{figures['painted']:.0f} ms, PSS {mib(figures['pss'])}, web process anonymous "
                      f"{mib(figures['anon'])}", file=sys.stderr)
    finally:
        for proc in reversed(started):
            try:
                os.killpg(proc.pid, signal.SIGTERM) if proc.pid == os.getpgid(proc.pid) else proc.terminate()
            except OSError:
                pass
            proc.wait()
        shutil.rmtree(root, ignore_errors=True)

    n = args.runs
    for s in subjects:
        for f in s.runs:
            if "server:end" in f and "server:start" in f:
                f["server"] = f["server:end"] - f["server:start"]
    for label, signed_out, saved, bare_name in groups:
        bare_runs = by_name[bare_name]
        o, b, r = compare(signed_out, bare_runs, "painted")
        row(f"{label}: start to the sign-in form painted vs the bare window's first paint (median of {n})",
            ms(o), ms(b), r)
        if saved is None:
            continue
        o, b, r = compare(saved, bare_runs, "painted")
        row(f"{label}, saved sign-in: start to the console painted vs the bare window's first paint "
            f"(median of {n})", ms(o), ms(b), r)
        for f, g in zip(saved.runs, signed_out.runs):
            f["past form"] = f["painted"] - g["painted"]
        o, b, r = compare(saved, saved, "past form", "server")
        row(f"{label}, saved sign-in: console painted past the sign-in form vs the restore's server round trip "
            f"(median of {n})", ms(o), ms(b), r)
    # Each other build against ours, round by round.
    for label, signed_out, saved, _ in groups[1:]:
        o, b, r = compare(signed_out, groups[0][1], "painted")
        row(f"{label}: start to the sign-in form painted vs ours (median of {n})", ms(o), ms(b), r)
        if saved is not None:
            o, b, r = compare(saved, groups[0][2], "painted")
            row(f"{label}, saved sign-in: start to the console painted vs ours (median of {n})", ms(o), ms(b), r)
    for s in subjects:
        if s.baseline is None or s.saved:
            continue
        base = by_name[s.baseline]
        label = "window" if s.name == "ours" else f"window ({s.name})"
        if s.baseline != "bare":
            o, b, r = compare(s, base, "painted")
            row(f"{label}: start to the sign-in form painted vs {base.name} (median of {n})", ms(o), ms(b), r)
        o, b, r = compare(s, base, "command")
        row(f"{label}: start to the page's first bridge command (median of {n})", ms(o), ms(b), r)
        o, b, r = compare(s, base, "pss")
        row(f"{label}: PSS of the program and its web processes vs {base.name} (median of {n})", mib(o), mib(b), r)
        o, b, r = compare(s, base, "anon")
        row(f"{label}: web process anonymous memory vs {base.name} (median of {n})", mib(o), mib(b), r)
    for s in subjects:
        timeline(s)


main()
