#!/usr/bin/env python3
"""One instance per data folder: while the program runs, a start from
another session bus or without one is refused with its message, and the
first window stays alone; once the first was killed (SIGKILL, so its lock
file stays behind) the next start runs.

usage: single_instance_test.py TARSEL_INSTALLER
"""
import os
import subprocess
import sys

import private_session
from program_checks import check, failures, wait_for, window_ids

BINARY = sys.argv[1]
APP_ID = "dev.morvane.tarselinstaller"


def start_first():
    app = subprocess.Popen([BINARY], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not wait_for(lambda: len(window_ids()) == 1 or app.poll() is not None) or app.poll() is not None:
        app.kill()
        check(False, "the first instance shows its window")
        sys.exit(1)
    return app


def second_start(what, how, env):
    p = subprocess.Popen(how + [BINARY], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env)
    try:
        err = p.communicate(timeout=30)[1]
    except subprocess.TimeoutExpired:
        p.kill()
        err = p.communicate()[1]
    check(p.returncode == 1, f"a start {what} exits 1 (got {p.returncode})")
    check("Tarsel Installer is already running." in err, f"and says so: {err.strip()!r}")


def main():
    private_session.enter("tarsel-one-")
    lock = os.path.join(os.environ["XDG_DATA_HOME"], APP_ID, "instance.lock")

    app = start_first()
    check(os.path.exists(lock), "the lock file is in the data folder")
    second_start("from another session bus", ["dbus-run-session", "--"], dict(os.environ))
    second_start("without a session bus", [], dict(os.environ, DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/bus"))
    check(app.poll() is None, "the first instance still runs")
    check(len(window_ids()) == 1, "one window")

    # Killed, it leaves its lock file behind; that blocks nothing.
    app.kill()
    app.wait()
    check(wait_for(lambda: not window_ids(), 10) is not None, "the window went with it")
    check(os.path.exists(lock), "the lock file stayed behind")
    again = start_first()
    check(again.poll() is None, "a start after the kill runs")
    r = subprocess.run(["gdbus", "call", "--session", "--dest", APP_ID, "--object-path", "/dev/morvane/tarselinstaller",
                        "--method", "org.gtk.Actions.Activate", "quit", "[]", "{}"], capture_output=True, text=True)
    check(r.returncode == 0, "quit action activated")
    try:
        again.wait(timeout=20)
    except subprocess.TimeoutExpired:
        again.kill()
    private_session.stop_keyring()
    if failures:
        sys.exit(1)


main()
