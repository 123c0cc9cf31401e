#!/usr/bin/env python3
"""`scripts/run.sh --demo`'s own runner, as a newcomer meets it: it prints
the demo account, the server and the eight TVs' addresses, the demo TVs
answer adb, and closing the window (the program's quit action) stops every
process it started.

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


def main():
    program = sys.argv[1]
    root = tempfile.mkdtemp(prefix="tarsel-demo-test-")
    xvfb, number = window.start_xvfb()
    demo = None
    try:
        env = dict(os.environ, DISPLAY=f":{number}")
        env.pop("WAYLAND_DISPLAY", None)
        demo = subprocess.Popen([sys.executable, os.path.join(HERE, "..", "..", "tools", "demo", "demo.py"), program,
                                 os.path.join(root, "demo")], env=env, stdout=subprocess.PIPE, text=True)
        banner = ""
        while "Closing the window" not in banner:
            line = demo.stdout.readline()
            assert line, "the demo ended before it was ready:\n" + banner
            banner += line
        assert "demo@tarsel.example" in banner and "https://127.0.0.1:" in banner, banner
        tvs = re.findall(r"(127\.\d+\.\d+\.\d+:5555)", banner)
        assert len(tvs) == 8, banner
        bus = f"unix:path={root}/demo/run/bus"
        adb_env = dict(env, DBUS_SESSION_BUS_ADDRESS=bus, ANDROID_ADB_SERVER_PORT=str(window.demo_setup.free_port()),
                       HOME=root)
        r = subprocess.run(["adb", "connect", tvs[0]], env=adb_env, capture_output=True, text=True, timeout=60)
        subprocess.run(["adb", "kill-server"], env=adb_env, capture_output=True, timeout=60)
        assert "connected to" in r.stdout, r.stdout + r.stderr
        # The window needs a moment to register its quit action.
        for _ in range(100):
            q = subprocess.run(["gdbus", "call", "--session", "--dest", "dev.morvane.tarselinstaller", "--object-path",
                                "/dev/morvane/tarselinstaller", "--method", "org.gtk.Actions.Activate", "quit", "[]", "{}"],
                               env=adb_env, capture_output=True, timeout=30)
            if q.returncode == 0:
                break
            time.sleep(0.2)
        assert q.returncode == 0, q.stderr
        assert demo.wait(timeout=60) == 0, "the demo did not end with its window"
        time.sleep(0.5)
        left = processes_in(os.path.join(root, "demo"))
        assert not left, f"still running after the window closed: {left}"
    finally:
        if demo and demo.poll() is None:
            demo.terminate()
            demo.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(root, ignore_errors=True)
    print("ok")


main()
