#!/usr/bin/env python3
"""`scripts/run.sh --demo`'s own runner, as a newcomer meets it: it prints
the demo account, the server and the eight TVs' addresses, the demo TVs
answer adb, and closing the window (the program's quit action) stops every
process it started; so does killing its launcher with SIGKILL.

usage: demo_test.py DEMO_PROGRAM"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import window  # noqa: E402


def processes_in(root):
    """Processes whose command line or environment names the demo's folder."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                cmd = f.read()
            with open(f"/proc/{pid}/environ", "rb") as f:
                env = f.read()
        except OSError:
            continue
        if root.encode() in cmd or root.encode() in env:
            found.append((pid, cmd.replace(b"\0", b" ").decode(errors="replace")))
    return found


def start_demo(program, root, env):
    """The demo's launcher, once it printed its banner."""
    demo = subprocess.Popen([sys.executable, os.path.join(HERE, "..", "..", "tools", "demo", "demo.py"), program,
                             root], env=env, stdout=subprocess.PIPE, text=True)
    banner = ""
    while "Closing the window" not in banner:
        line = demo.stdout.readline()
        assert line, "the demo ended before it was ready:\n" + banner
        banner += line
    return demo, banner


def activate_quit(env, limit=100):
    """The window's quit action; it needs a moment to register."""
    for _ in range(limit):
        q = subprocess.run(["gdbus", "call", "--session", "--dest", "dev.morvane.tarselinstaller", "--object-path",
                            "/dev/morvane/tarselinstaller", "--method", "org.gtk.Actions.Activate", "quit", "[]", "{}"],
                           env=env, capture_output=True, timeout=30)
        if q.returncode == 0:
            return q
        time.sleep(0.2)
    return q


def window_is_up(env, limit=100):
    """True once the window's actions answer on the demo's bus."""
    for _ in range(limit):
        q = subprocess.run(["gdbus", "call", "--session", "--dest", "dev.morvane.tarselinstaller", "--object-path",
                            "/dev/morvane/tarselinstaller", "--method", "org.gtk.Actions.List"],
                           env=env, capture_output=True, timeout=30)
        if q.returncode == 0:
            return True
        time.sleep(0.2)
    return False


def wait_gone(root, limit=30.0):
    end = time.monotonic() + limit
    left = processes_in(root)
    while left and time.monotonic() < end:
        time.sleep(0.2)
        left = processes_in(root)
    return left


def quit_stops_everything(program, root, env):
    demo, banner = start_demo(program, os.path.join(root, "demo"), env)
    try:
        assert "demo@tarsel.example" in banner and "https://127.0.0.1:" in banner, banner
        tvs = re.findall(r"(127\.\d+\.\d+\.\d+:5555)", banner)
        assert len(tvs) == 8, banner
        bus = f"unix:path={root}/demo/run/bus"
        adb_env = dict(env, DBUS_SESSION_BUS_ADDRESS=bus, ANDROID_ADB_SERVER_PORT=str(window.demo_setup.free_port()),
                       HOME=root)
        r = subprocess.run(["adb", "connect", tvs[0]], env=adb_env, capture_output=True, text=True, timeout=60)
        subprocess.run(["adb", "kill-server"], env=adb_env, capture_output=True, timeout=60)
        assert "connected to" in r.stdout, r.stdout + r.stderr
        q = activate_quit(adb_env)
        assert q.returncode == 0, q.stderr
        assert demo.wait(timeout=60) == 0, "the demo did not end with its window"
        left = wait_gone(os.path.join(root, "demo"), 5)
        assert not left, f"still running after the window closed: {left}"
    finally:
        if demo.poll() is None:
            demo.terminate()
            demo.wait()


def sigkill_stops_everything(program, root, env):
    demo_root = os.path.join(root, "killed")
    demo, _ = start_demo(program, demo_root, env)
    try:
        bus_env = dict(env, DBUS_SESSION_BUS_ADDRESS=f"unix:path={demo_root}/run/bus")
        assert window_is_up(bus_env), "the demo's window did not come up"
        # The demo's own adb server, as the window starts it: a daemon that left its parent.
        demo_env = dict(bus_env, HOME=demo_root + "/home", ANDROID_ADB_SERVER_PORT=str(window.demo_setup.free_port()),
                        TARSEL_DEMO_ROOT=demo_root)
        subprocess.run(["adb", "start-server"], env=demo_env, capture_output=True, timeout=60)
        running = " ".join(cmd for _, cmd in processes_in(demo_root))
        for part in ("dbus-daemon", "gnome-keyring-daemon", "simtv.py", "serve-mock.mjs", "tarsel-installer-demo",
                     "adb"):
            assert part in running, f"{part} is not running before the kill: {running}"
        demo.kill()
        demo.wait()
        left = wait_gone(demo_root)
        assert not left, f"still running after the launcher was killed: {left}"
    finally:
        if demo.poll() is None:
            demo.kill()
            demo.wait()


def main():
    program = sys.argv[1]
    root = tempfile.mkdtemp(prefix="tarsel-demo-test-")
    xvfb, number = window.start_xvfb()
    try:
        env = dict(os.environ, DISPLAY=f":{number}")
        env.pop("WAYLAND_DISPLAY", None)
        quit_stops_everything(program, root, env)
        sigkill_stops_everything(program, root, env)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(root, ignore_errors=True)
    print("ok")


main()
