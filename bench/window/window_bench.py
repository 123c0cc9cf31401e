#!/usr/bin/env python3
"""The window benchmark: the program against a bare WebKitGTK window.

Starts, under a private Xvfb and a private session bus, (a) the program and
(b) bare_window, a bare WebKitGTK window (web process sandbox on in both)
that loads one page posting one message, several times each with ours and
baseline runs interleaved, and prints Markdown table rows

    | comparison | ours | baseline | ratio |

with the medians of the time from start to the page's first bridge command
and of the proportional memory (PSS, /proc/PID/smaps_rollup) summed over the
window's process and every process below it (web, network, bubblewrap and
D-Bus proxy processes), read SETTLE seconds after that command. The ratio is
the median of the ratios of the rounds (each round runs every window once,
so a change of load on a shared machine falls on both sides of a ratio).

The first message is seen from outside: first_message_probe.so is preloaded
into both windows and notes when the page's first message reaches their
handler; the program itself has no option for this.

usage: window_bench.py [--runs N] [--settle SECS] [--policies] [--also LABEL=PROGRAM]... BUILD_DIR
  BUILD_DIR   holds tarsel-installer and bench/window/{bare_window,
              first_message_probe.so}
  --policies  also compares the program with the bare window run with
              compositing off (WEBKIT_DISABLE_COMPOSITING_MODE), the
              program's own hardware-acceleration policy
  --also      also measures another build of the window (for example one
              made from other sources), compared with the same baseline
Per-run figures go to standard error.
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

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
    """A session bus that activates nothing (no keyring, no accessibility bus)."""
    config = os.path.join(root, "bus.conf")
    with open(config, "w") as f:
        f.write(BUS_CONFIG.format(dir=root))
    bus = subprocess.Popen(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    address = bus.stdout.readline().strip()
    if not address:
        sys.exit("window_bench: dbus-daemon did not start")
    return bus, address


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


def pss_kib(pids):
    total, unreadable = 0, 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
                        break
        except OSError:
            unreadable += 1
    return total, unreadable


def one_run(argv, env, probe, settle, limit=60.0):
    """Seconds from start to the first bridge command, and PSS in KiB."""
    home = tempfile.mkdtemp(prefix="tarsel-window-bench-")
    out = os.path.join(home, "first-message")
    run_env = dict(env, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache",
                   XDG_CONFIG_HOME=home + "/config", LD_PRELOAD=probe, TARSEL_WINDOW_PROBE_OUT=out)
    try:
        started = time.monotonic_ns()
        log = open(os.path.join(home, "log"), "w+")
        proc = subprocess.Popen(argv, env=run_env, stdout=log, stderr=log, start_new_session=True)
        try:
            deadline = time.monotonic() + limit
            while not os.path.exists(out) or os.path.getsize(out) == 0:
                if proc.poll() is not None or time.monotonic() > deadline:
                    log.seek(0)
                    raise RuntimeError(f"{argv[0]}: no bridge command (exit status {proc.poll()})\n{log.read()}")
                time.sleep(0.002)
            with open(out) as f:
                first = int(f.read())
            time.sleep(settle)
            pss, unreadable = pss_kib(process_tree(proc.pid))
            if unreadable:
                print(f"  ({unreadable} processes could not be read)", file=sys.stderr)
        finally:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
        return (first - started) / 1e9, pss
    finally:
        shutil.rmtree(home, ignore_errors=True)


def ms(seconds):
    return f"{seconds * 1000:.0f} ms"


def mib(kib):
    return f"{kib / 1024:.0f} MiB"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--settle", type=float, default=3.0)
    parser.add_argument("--policies", action="store_true")
    parser.add_argument("--also", action="append", default=[], metavar="LABEL=PROGRAM")
    args = parser.parse_args()

    program = os.path.join(args.build_dir, "tarsel-installer")
    bare = os.path.join(args.build_dir, "bench", "window", "bare_window")
    probe = os.path.abspath(os.path.join(args.build_dir, "bench", "window", "first_message_probe.so"))
    for path in (program, bare, probe):
        if not os.path.exists(path):
            sys.exit(f"window_bench: {path} is missing (build the project first)")

    root = tempfile.mkdtemp(prefix="tarsel-window-bench-")
    xvfb, display = start_xvfb()
    bus, address = start_bus(root)
    base_env = {k: v for k, v in os.environ.items() if not k.startswith(("WEBKIT_", "WAYLAND_"))}
    base_env.update(DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=address, NO_AT_BRIDGE="1", GDK_BACKEND="x11")

    # (name, command, extra environment, the baseline it is compared with)
    subjects = [("ours", [program], {}, "baseline"), ("baseline", [bare], {}, None)]
    for also in args.also:
        label, _, path = also.partition("=")
        subjects.append((label, [path], {}, "baseline"))
    if args.policies:
        subjects.append(("baseline, compositing off", [bare], {"WEBKIT_DISABLE_COMPOSITING_MODE": "1"}, None))
        subjects.append(("ours", None, None, "baseline, compositing off"))  # a comparison only
    runs = [s for s in subjects if s[1] is not None]
    results = {name: ([], []) for name, _, _, _ in runs}
    try:
        for i in range(args.runs):
            # Interleaved, in a rotating order: load from others on the machine
            # falls on every subject alike.
            for name, argv, extra, _ in runs[i % len(runs):] + runs[:i % len(runs)]:
                try:
                    seconds, pss = one_run(argv, dict(base_env, **extra), probe, args.settle)
                except RuntimeError as e:  # a window that broke down: once more, and say so
                    print(f"run {i + 1} {name} failed, repeated: {e}", file=sys.stderr)
                    seconds, pss = one_run(argv, dict(base_env, **extra), probe, args.settle)
                results[name][0].append(seconds)
                results[name][1].append(pss)
                print(f"run {i + 1} {name}: first command {ms(seconds)}, PSS {mib(pss)}", file=sys.stderr)
    finally:
        bus.terminate()
        xvfb.terminate()
        bus.wait()
        xvfb.wait()
        shutil.rmtree(root, ignore_errors=True)

    for name, _, _, baseline in subjects:
        if baseline is None:
            continue
        label = "window" if name == "ours" else f"window ({name})"
        if baseline != "baseline":
            label += f" against the bare window {baseline[len('baseline, '):]}"
        t, p = (statistics.median(v) for v in results[name])
        bt, bp = (statistics.median(v) for v in results[baseline])
        # The ratio pairs the runs of one round, which ran close together in
        # time, so a change of load between rounds does not tilt it.
        rt, rp = (statistics.median(a / b for a, b in zip(ours, base))
                  for ours, base in zip(results[name], results[baseline]))
        print(f"| {label}: start to the page's first bridge command (median of {args.runs}) | {ms(t)} | "
              f"{ms(bt)} | {rt:.2f}× |")
        print(f"| {label}: PSS of the program and its web processes (median of {args.runs}) | {mib(p)} | "
              f"{mib(bp)} | {rp:.2f}× |")


main()
