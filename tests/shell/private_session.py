"""A private desktop session for the program's tests: its own home and XDG
folders, its own session bus and an unlocked keyring in that home (the page
reads its sign-in from the Secret Service; a locked keyring would prompt)."""
import os
import shutil
import subprocess
import sys
import tempfile


def enter(prefix):
    """Re-runs the calling script inside a private session and exits with its
    status; inside the session, starts the keyring and returns."""
    if os.environ.get("TARSEL_IN_SESSION") == "1":
        subprocess.run("printf tarsel-test | gnome-keyring-daemon --unlock --components=secrets",
                       shell=True, stdout=subprocess.DEVNULL, check=False)
        return
    home = tempfile.mkdtemp(prefix=prefix)
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache",
               XDG_CONFIG_HOME=home + "/config", TARSEL_IN_SESSION="1", NO_AT_BRIDGE="1")
    r = subprocess.run(["dbus-run-session", "--", sys.executable] + sys.argv, env=env)
    shutil.rmtree(home, ignore_errors=True)
    sys.exit(r.returncode)


def stop_keyring():
    """Stops the keyring daemon of this session's home (by its pid)."""
    home = os.environ["HOME"]
    out = subprocess.run(["pgrep", "-x", "gnome-keyring-d"], capture_output=True, text=True).stdout
    for pid in out.split():
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                if f"HOME={home}".encode() in f.read().split(b"\0"):
                    os.kill(int(pid), 15)
        except OSError:
            pass
