"""The demo's world, shared by `scripts/run.sh --demo` and the window journeys:
a private desktop session (home and XDG folders, session bus, unlocked
gnome-keyring), a private adb server with Debian's adb in the platform-tools
folder, eight simulated TVs on loopback in the states a hotel has, and the
mock provisioning server over HTTPS with the demo account, two properties
and a release. Everything started here is stopped by `stop()`, by pid, and
by a watchdog when the process that started it ends any other way (SIGKILL
included): each process of the demo carries TARSEL_DEMO_ROOT in its
environment, daemons that left their parent (the keyring, adb's server)
too, and the watchdog ends every such process once its pipe from the
starting process closes."""
import json
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import time

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SIMTV = os.path.join(REPO, "tests", "simtv", "simtv.py")
MOCK = os.path.join(REPO, "frontend", "test", "fakes", "serve-mock.mjs")
ADB = "/usr/bin/adb"
APP_ID = "dev.morvane.tarselinstaller"
LAUNCHER = "dev.morvane.iptv"
LAUNCHER_HOME = "dev.morvane.iptv/dev.morvane.iptv.app.MainActivity"
LAUNCHER_ADMIN = "dev.morvane.iptv/dev.morvane.iptv.app.device.IptvDeviceAdminReceiver"


def _props(serial, model, maker="Simvision", release="11", sdk="30"):
    return {"ro.serialno": serial, "ro.product.model": model, "ro.product.name": "simtv",
            "ro.product.device": "simtv", "ro.product.manufacturer": maker,
            "ro.build.version.release": release, "ro.build.version.sdk": sdk}


# The eight TVs: (state, what the technician sees, fleet entry without address).
DEMO_TVS = [
    ("clean", "a clean TV", {"model": {"props": _props("SV55A0001", "Sim_TV_55")}}),
    ("account", "a Google account signed in",
     {"model": {"props": _props("SV55A0002", "Sim_TV_55"),
                "accounts": [{"type": "com.google", "name": "tamu.kamar@gmail.com"}]}}),
    ("provisioned", "already provisioned",
     {"model": {"props": _props("SV43B0003", "Sim_TV_43"),
                "packages": {LAUNCHER: {"versionCode": 10500, "versionName": "1.5.0"}},
                "device_owner": LAUNCHER_ADMIN, "home": LAUNCHER_HOME}}),
    ("authorise", "asks to allow USB debugging (allowed 8 s after the request)",
     {"auth": "reject", "accept_after": 8, "model": {"props": _props("SV55A0004", "Sim_TV_55")}}),
    ("storage", "out of storage",
     {"model": {"props": _props("SV32C0005", "Sim_TV_32"), "free_kb": 0}}),
    ("old_android", "an older Android (7.1)",
     {"model": {"props": _props("MX24K0006", "Mitra_24", "Mitravision", "7.1.1", "25")}}),
    ("clean", "a clean TV", {"model": {"props": _props("SV55A0007", "Sim_TV_55")}}),
    ("clean", "a clean TV", {"model": {"props": _props("SV65D0008", "Sim_TV_65")}}),
]


def _port_free(host, port):
    with socket.socket() as s:
        try:
            s.bind((host, port))
            return True
        except OSError:
            return False


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def loopback_block(count):
    """127.A.B.2 .. 127.A.B.(count+1), all with port 5555 free (others run the
    same tests on this machine; adb takes 127.0.0.1:5555-5585 for emulators)."""
    rng = random.SystemRandom()
    while True:
        a, b = rng.randint(1, 254), rng.randint(1, 254)
        hosts = [f"127.{a}.{b}.{i}" for i in range(2, count + 2)]
        if all(_port_free(h, 5555) for h in hosts):
            return hosts


def _wait_file(path, proc, what, timeout=30):
    end = time.time() + timeout
    while time.time() < end:
        if os.path.exists(path):
            with open(path) as f:
                return json.load(f)
        if proc.poll() is not None:
            raise RuntimeError(f"{what} ended before it was ready (status {proc.returncode})")
        time.sleep(0.05)
    raise RuntimeError(f"{what} not ready after {timeout} s")


MARK = "TARSEL_DEMO_ROOT"


def marked_processes(root):
    """The pids whose environment holds the demo's mark for root."""
    mark = f"{MARK}={root}".encode()
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        if int(pid) == os.getpid():
            continue
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                if mark in f.read().split(b"\0"):
                    found.append(int(pid))
        except OSError:
            pass
    return found


def end_marked(root, grace=5.0):
    """SIGTERM to every process of the demo at root, SIGKILL to what is left
    after the grace time."""
    for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, 5.0)):
        pids = marked_processes(root)
        for pid in pids:
            try:
                os.kill(pid, sig)
            except OSError:
                pass
        end = time.time() + wait
        while pids and time.time() < end:
            time.sleep(0.05)
            pids = marked_processes(root)
        if not pids:
            return


def watchdog(root):
    """Waits for the end of the pipe on standard input (the starting process
    holds its only write end), then ends the demo's processes."""
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    signal.signal(signal.SIGHUP, signal.SIG_IGN)
    while sys.stdin.buffer.read(4096):
        pass
    end_marked(root)


class Fleet:
    """The simulated TVs' control channel."""

    def __init__(self, port):
        self.port = port

    def op(self, **request):
        with socket.create_connection(("127.0.0.1", self.port), timeout=30) as s:
            s.sendall((json.dumps(request) + "\n").encode())
            data = b""
            while not data.endswith(b"\n"):
                part = s.recv(65536)
                if not part:
                    break
                data += part
        return json.loads(data)

    def model(self, tv):
        return self.op(op="get", tv=tv)["model"]


class Demo:
    def __init__(self, root, tvs=DEMO_TVS):
        self.root = os.path.abspath(root)
        self.home = os.path.join(self.root, "home")
        self.tv_setups = tvs
        self.tvs = []  # [{"address", "state", "about"}]
        self.procs = []
        self.env = {}
        self.server = None  # the mock's ready record: url, control, account, tlsDir
        self.fleet = None
        self.watchdog = None

    # --- start ---
    def start(self):
        try:
            self._watch()
            self._session()
            self._adb()
            self._fleet()
            self._mock()
        except BaseException:
            self.stop()
            raise
        return self

    def _spawn(self, args, **kw):
        p = subprocess.Popen(args, env=kw.pop("env", self.env), start_new_session=True, **kw)
        self.procs.append(p)
        return p

    def _watch(self):
        # Its own session: a signal to the starter's group or terminal leaves
        # it running; the pipe is never inherited by anything else.
        self.watchdog = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--watchdog", self.root],
                                         stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL, start_new_session=True)

    def _session(self):
        run = os.path.join(self.root, "run")
        for d in (self.home, run):
            os.makedirs(d, exist_ok=True)
        os.chmod(run, 0o700)
        env = dict(os.environ)
        for key in ("DBUS_SESSION_BUS_ADDRESS", "GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK", "TARSEL_DEMO_TLS"):
            env.pop(key, None)
        env.update(HOME=self.home, XDG_DATA_HOME=self.home + "/.local/share", XDG_CACHE_HOME=self.home + "/.cache",
                   XDG_CONFIG_HOME=self.home + "/.config", XDG_RUNTIME_DIR=run, NO_AT_BRIDGE="1",
                   **{MARK: self.root})
        for key in ("XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"):
            os.makedirs(env[key], exist_ok=True)
        os.makedirs(self.downloads(), exist_ok=True)
        bus = os.path.join(run, "bus")
        self.env = env
        self._spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address=unix:path={bus}"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.time() + 10
        while not os.path.exists(bus):
            if time.time() > end:
                raise RuntimeError("the session bus did not start")
            time.sleep(0.02)
        env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={bus}"
        subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets"], input=b"tarsel-demo",
                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False, timeout=30)

    def _adb(self):
        self.env["ANDROID_ADB_SERVER_PORT"] = str(free_port())
        tools = os.path.join(self.env["XDG_DATA_HOME"], APP_ID, "platform-tools")
        os.makedirs(tools, exist_ok=True)
        if not os.path.lexists(os.path.join(tools, "adb")):
            os.symlink(ADB, os.path.join(tools, "adb"))

    def _fleet(self):
        if not self.tv_setups:
            return
        hosts = loopback_block(len(self.tv_setups))
        entries = []
        for host, (state, about, setup) in zip(hosts, self.tv_setups):
            entry = json.loads(json.dumps(setup))
            entry["address"] = host + ":5555"
            entries.append(entry)
            self.tvs.append({"address": entry["address"], "state": state, "about": about})
        config = os.path.join(self.root, "fleet.json")
        with open(config, "w") as f:
            json.dump({"tvs": entries}, f)
        ready = os.path.join(self.root, "fleet-ready.json")
        p = self._spawn([os.environ.get("PYTHON", "python3"), SIMTV, "--config", config, "--ready-file", ready],
                        stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.root, "simtv.log"), "w"))
        self.fleet = Fleet(_wait_file(ready, p, "the simulated TVs")["control_port"])

    def _mock(self):
        ready = os.path.join(self.root, "server.json")
        p = self._spawn(["node", MOCK, "--tls-dir", os.path.join(self.root, "tls"), "--ready-file", ready],
                        stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.root, "server.log"), "w"))
        self.server = _wait_file(ready, p, "the mock provisioning server")
        self.env["TARSEL_DEMO_TLS"] = self.server["tlsDir"]

    # --- use ---
    def downloads(self):
        return os.path.join(self.home, "Downloads")

    def tv(self, state, nth=0):
        return [t["address"] for t in self.tvs if t["state"] == state][nth]

    def adb(self, *args):
        return subprocess.run([ADB, *args], env=self.env, capture_output=True, text=True, timeout=60)

    def control(self, method, path, body=None):
        import urllib.request
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.server["control"] + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(req, timeout=30) as r:
            return json.loads(r.read() or b"null")

    def secret(self, account="session"):
        r = subprocess.run(["secret-tool", "lookup", "service", APP_ID, "account", account], env=self.env,
                           capture_output=True, text=True, timeout=30)
        return r.stdout if r.returncode == 0 else None

    def banner(self):
        lines = ["", "Tarsel Installer demo", "",
                 f"  Server:    {self.server['url']}   (type it under \"Server\" on the sign-in form)",
                 f"  E-mail:    {self.server['account']['email']}",
                 f"  Password:  {self.server['account']['password']}", "",
                 "  Simulated TVs (connect them by address):"]
        lines += [f"    {t['address']:<22} {t['about']}" for t in self.tvs]
        lines += ["", f"  CSV exports land in {self.downloads()}",
                  "  Closing the window stops the demo.", ""]
        return "\n".join(lines)

    # --- stop ---
    def stop(self):
        if "ANDROID_ADB_SERVER_PORT" in self.env:
            try:
                self.adb("kill-server")
            except Exception:
                pass
        for p in reversed(self.procs):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except OSError:
                    pass
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    os.killpg(p.pid, signal.SIGKILL)
                    p.wait()
        self.procs = []
        end_marked(self.root)  # the keyring and whatever else left its parent
        if self.watchdog:
            self.watchdog.stdin.close()
            self.watchdog.wait()
            self.watchdog = None

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


if __name__ == "__main__" and sys.argv[1:2] == ["--watchdog"]:
    watchdog(sys.argv[2])
