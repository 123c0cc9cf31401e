"""What the program's own process tests share: a check that is printed and
counted, waiting for a condition, and the program's windows on the X server."""
import re
import subprocess
import time

TITLE = "Tarsel Installer"
failures = []


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what, flush=True)
    if not cond:
        failures.append(what)


def wait_for(fn, limit=30.0):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        value = fn()
        if value:
            return value
        time.sleep(0.2)
    return None


def x(*args):
    """An X tool's output, or "" when it failed."""
    r = subprocess.run(list(args), capture_output=True, text=True)
    return r.stdout if r.returncode == 0 else ""


def window_ids():
    out = x("xwininfo", "-root", "-tree")
    return re.findall(r"^\s+(0x[0-9a-f]+) \"" + re.escape(TITLE) + r"\"", out, re.M)
