#!/usr/bin/env python3
"""The real program under X: the window as the X server reports it, WebKit's
inspector and sandbox variables ignored, a second launch that shows the
first window, the quit action, and a screenshot.

usage: app_process_test.py TARSEL_INSTALLER ARTIFACT_DIR
"""
import os
import re
import socket
import subprocess
import sys
import time

import private_session
from program_checks import TITLE, check, failures, wait_for, window_ids, x

BINARY, ARTIFACTS = sys.argv[1], sys.argv[2]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def listening(port):
    with socket.socket() as s:
        s.settimeout(1)
        return s.connect_ex(("127.0.0.1", port)) == 0


def descendants(pid):
    """The commands of every process below pid."""
    children = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                argv0 = f.read().split(b"\0")[0].decode(errors="replace")
        except (OSError, ValueError):
            continue
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(ppid, []).append((int(entry), argv0))
    found, todo = [], [pid]
    while todo:
        for child, argv0 in children.get(todo.pop(), []):
            found.append(argv0)
            todo.append(child)
    return found


def bubblewrap_works():
    r = subprocess.run(["bwrap", "--ro-bind", "/", "/", "--unshare-pid", "true"], capture_output=True)
    return r.returncode == 0


def main():
    private_session.enter("tarsel-app-")

    # WebKit's inspector servers and its sandbox switch, set as a careless
    # environment would: the product ignores them.
    inspector_ports = [free_port(), free_port()]
    env = dict(os.environ, WEBKIT_INSPECTOR_HTTP_SERVER=f"127.0.0.1:{inspector_ports[0]}",
               WEBKIT_INSPECTOR_SERVER=f"127.0.0.1:{inspector_ports[1]}",
               WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS="1", WEBKIT_ENABLE_DEBUG_PERMISSIONS_IN_SANDBOX="1")
    start = time.monotonic()
    app = subprocess.Popen([BINARY], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
    ids = wait_for(window_ids)
    check(bool(ids), "the window appears")
    if not ids:
        app.kill()
        print(app.communicate()[0])
        sys.exit(1)
    print(f"window after {time.monotonic() - start:.2f} s")
    wid = ids[0]
    info = x("xwininfo", "-id", wid)
    check("Width: 1100" in info and "Height: 760" in info, "inner size 1100x760")
    hints = x("xprop", "-id", wid, "WM_NORMAL_HINTS")
    check("program specified minimum size: 360 by 600" in hints, "minimum size 360x600")
    check("maximum size" not in hints, "no maximum size")
    check(f'"{TITLE}"' in x("xprop", "-id", wid, "WM_NAME"), "title")
    check('"tarsel-installer"' in x("xprop", "-id", wid, "WM_CLASS"), "program name in WM_CLASS")
    check(re.search(r"Icon \(32 x 32\)|= 32, 32,", x("xprop", "-id", wid, "_NET_WM_ICON")) is not None,
          "a 32x32 window icon")
    check(os.path.isdir(os.environ["XDG_DATA_HOME"] + "/dev.morvane.tarselinstaller"),
          "website data under the identifier's data folder")

    time.sleep(2)  # let the page render
    for port in inspector_ports:
        check(not listening(port), f"no inspector server on 127.0.0.1:{port}")
    if bubblewrap_works():
        check(any(c.endswith("/bwrap") for c in descendants(app.pid)), "the web process runs in its sandbox")
    os.makedirs(ARTIFACTS, exist_ok=True)
    shot = os.path.join(ARTIFACTS, "window.png")
    subprocess.run(["import", "-window", "root", "-crop", "1100x760+0+0", shot], check=False)
    check(os.path.exists(shot), "screenshot saved to " + shot)

    # A second launch hands over to the first and ends; still one window.
    second = subprocess.run([BINARY], capture_output=True, text=True, timeout=30)
    check(second.returncode == 0, "second launch exits 0")
    time.sleep(0.5)
    check(len(window_ids()) == 1, "still one window")
    check(app.poll() is None, "first instance still running")

    r = subprocess.run(["gdbus", "call", "--session", "--dest", "dev.morvane.tarselinstaller", "--object-path",
                        "/dev/morvane/tarselinstaller", "--method", "org.gtk.Actions.Activate", "quit", "[]",
                        "{}"], capture_output=True, text=True)
    check(r.returncode == 0, "quit action activated")
    try:
        rc = app.wait(timeout=20)
    except subprocess.TimeoutExpired:
        app.kill()
        rc = None
    check(rc == 0, f"ordinary quit exits 0 (got {rc})")

    # Without a display start-up fails with 101 and its message.
    nodisp = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    r = subprocess.run([BINARY], capture_output=True, text=True, env=nodisp, timeout=30)
    check(r.returncode == 101, f"no display exits 101 (got {r.returncode})")
    check("error while running Tarsel Installer: " in r.stderr, "start-up failure message")

    private_session.stop_keyring()
    if failures:
        sys.exit(1)


main()
