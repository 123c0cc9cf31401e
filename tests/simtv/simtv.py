#!/usr/bin/env python3
"""Simulated Android TVs that speak the device side of the ADB transport.

The real `adb` client and server talk to these TVs over TCP exactly as they
would to a TV on the LAN: CNXN, the AUTH exchange, and OPEN/OKAY/WRTE/CLSE
streams for shell:, exec: (screencap, streamed `cmd package install`),
reboot: and tcpip:. Behind the protocol each TV has a small scriptable model
(properties, packages, device owner, accounts, users, home activity,
storage, screenshot, received keys, launches, home activities) answering
the shell commands the installer sends, and changing as a TV would.

Start a fleet:

    python3 simtv.py --config fleet.json --ready-file /tmp/ready.json
    python3 simtv.py --tv 127.0.0.2:5555 --tv 127.0.0.3:5555:reject

The ready file receives {"control_port": N} once every TV listens. The
control channel (127.0.0.1:N) takes one JSON object per line and answers one
JSON object per line:

    {"op": "ping"}
    {"op": "accept", "tv": "127.0.0.3:5555"}      the person confirms the prompt
    {"op": "set", "tv": T, "key": "accounts", "value": [...]}
    {"op": "get", "tv": T}                          the whole model
    {"op": "log", "tv": T}                          every service string received
    {"op": "unexpected", "tv": T}                   shell commands no rule knew
    {"op": "installs", "tv": T}                     streamed installs: args, size, sha256
    {"op": "clear_log", "tv": T}
    {"op": "stop", "tv": T} / {"op": "start", "tv": T}   listener and links down / up
    {"op": "quit"}

A fleet file: {"tvs": [TV, ...]} where TV is an object with
  "address": "127.0.0.2:5555"  (never 127.0.0.1:5555-5585: adb takes those for emulators)
  "auth": "accept" | "reject" | "none"   reject = unauthorized until accepted
  "accept_after": seconds   (reject mode: accept this long after the key arrives)
  "silent": true            accept TCP, never answer (adb lists it offline)
  "nagle": true             keep Nagle's algorithm on accepted links (by default
                            TCP_NODELAY is set, as adbd does; benchmarks compare both)
  "features": "cmd"         banner features; "" makes adb fall back to sync: push
  "tcpip": {"reply": "...", "listen_port": 5555, "delay": 1.0, "never_listen": false,
            "auth": "reject", "accept_after": 2}   auth on the new port (as a TV that
                            asks again for the classic TCP link), else the TV's own
  "hang": [commands]        shell commands that never answer
  "drop": [commands]        shell commands after which the link drops mid-stream
  "model": {...}            see DEFAULT_MODEL
Unknown shell commands are answered "/system/bin/sh: X: not found" and recorded.
"""
import argparse
import base64
import copy
import hashlib
import json
import os
import re
import resource
import shlex
import socket
import struct
import sys
import threading
import time
import zlib

A_SYNC = 0x434E5953
A_CNXN = 0x4E584E43
A_AUTH = 0x48545541
A_OPEN = 0x4E45504F
A_OKAY = 0x59414B4F
A_CLSE = 0x45534C43
A_WRTE = 0x45545257
AUTH_TOKEN, AUTH_SIGNATURE, AUTH_RSAPUBLICKEY = 1, 2, 3
A_VERSION = 0x01000001
DEVICE_MAXDATA = 256 * 1024

DEFAULT_MODEL = {
    "props": {
        "ro.serialno": "SIMTV0001",
        "ro.product.model": "Sim_TV_55",
        "ro.product.name": "simtv",
        "ro.product.device": "simtv",
        "ro.product.manufacturer": "Simvision",
        "ro.build.version.release": "11",
        "ro.build.version.sdk": "30",
    },
    # name -> {"versionCode": n, "versionName": s, "enabled": 0 (default) | 1 | 2 | 3,
    #          "granted": [permissions]}
    "packages": {"com.android.tv.settings": {"versionCode": 1, "versionName": "1.0"}},
    "device_owner": None,  # "pkg/.Receiver"
    "accounts": [],  # [{"type": "com.google", "name": "a@b"}]
    "users": [{"id": 0, "name": "Owner"}],
    # The home the person chose; None = never chosen (the chooser when
    # several home activities are present, else the only one).
    "home": "com.google.android.tvlauncher/.MainActivity",
    # Home activities of the system image, present whatever is installed.
    "home_activities": ["com.google.android.tvlauncher/.MainActivity"],
    # Home activities that come with a package once it is installed.
    "package_homes": {"dev.morvane.iptv": "dev.morvane.iptv/dev.morvane.iptv.app.MainActivity"},
    "set_home": "accept",  # cmd package set-home-activity: "accept" | "refuse"
    "role_home": "accept",  # cmd role add-role-holder android.app.role.HOME: "accept" | "refuse"
    # The debug build's receiver of dev.morvane.iptv.debug.CLEAR_DEVICE_OWNER gives up the owner.
    "clear_owner_broadcast": True,
    "remove_admin": "allow",  # dpm remove-active-admin on the owner: "allow" | "refuse"
    "launches": [],  # am start: {"component", "action", "category", "extras"}
    "settings_app": True,  # an activity answers android.settings.SETTINGS
    "free_kb": 4000000,
    "settings": {"global": {}, "secure": {}, "system": {}},
    "screenshot_b64": None,  # or "screenshot_file": a path; else a generated PNG of screenshot_size bytes
    "screenshot_size": 4096,
    "keys": [],
    "texts": [],
    # exact command -> output, and prefix -> output; these win over built-ins
    "shell": {},
    "shell_prefix": {},
}


def make_png(size):
    """A valid PNG of about `size` bytes whose data holds NUL, CR LF and every byte value."""
    sig = b"\x89PNG\r\n\x1a\n"

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    ihdr = chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 0, 0, 0, 0))
    idat = chunk(b"IDAT", zlib.compress(b"\x00\x7f"))
    filler_len = max(0, size - len(sig) - len(ihdr) - len(idat) - 12 - 12)
    filler = (bytes(range(256)) + b"\r\n\x00\r\n") * (filler_len // 260 + 1)
    text = chunk(b"tEXt", filler[:filler_len])
    return sig + ihdr + text + idat + chunk(b"IEND", b"")


class Stream:
    def __init__(self, conn, local_id, remote_id, service):
        self.conn, self.local_id, self.remote_id, self.service = conn, local_id, remote_id, service
        self.acked = threading.Event()
        self.acked.set()
        self.inbound = []
        self.cv = threading.Condition()
        self.closed = False

    def write(self, data):
        step = max(1, min(self.conn.maxdata, DEVICE_MAXDATA))
        for i in range(0, len(data), step):
            if not self.acked.wait(30) or self.closed:
                return False
            self.acked.clear()
            self.conn.send(A_WRTE, self.local_id, self.remote_id, data[i:i + step])
        return True

    def read_exact(self, n, timeout=60):
        buf = bytearray()
        deadline = time.monotonic() + timeout
        with self.cv:
            while len(buf) < n:
                while not self.inbound and not self.closed:
                    if not self.cv.wait(max(0.0, deadline - time.monotonic())):
                        return bytes(buf)
                if not self.inbound:
                    return bytes(buf)
                buf += self.inbound.pop(0)
        return bytes(buf)

    def close(self):
        if not self.closed:
            self.closed = True
            self.conn.send(A_CLSE, self.local_id, self.remote_id)
            self.conn.streams.pop(self.local_id, None)


class Connection:
    def __init__(self, tv, sock):
        self.tv, self.sock = tv, sock
        self.port = sock.getsockname()[1]
        self.lock = threading.Lock()
        self.streams = {}
        self.next_id = 1
        self.maxdata = 4096
        self.online = False
        self.pending_key = False
        self.alive = True

    def send(self, cmd, a0, a1, data=b""):
        hdr = struct.pack("<6I", cmd, a0, a1, len(data), sum(data) & 0xFFFFFFFF, cmd ^ 0xFFFFFFFF)
        with self.lock:
            try:
                self.sock.sendall(hdr + data)
            except OSError:
                self.alive = False

    def recv_exact(self, n):
        buf = b""
        while len(buf) < n:
            part = self.sock.recv(n - len(buf))
            if not part:
                raise EOFError
            buf += part
        return buf

    def drop(self):
        self.alive = False
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()

    def go_online(self):
        if self.online or not self.alive:
            return
        self.online = True
        self.send(A_CNXN, A_VERSION, DEVICE_MAXDATA, self.tv.banner())

    def run(self):
        try:
            if self.tv.cfg.get("silent"):
                while self.sock.recv(65536):
                    pass
                return
            while self.alive:
                cmd, a0, a1, length, _crc, _magic = struct.unpack("<6I", self.recv_exact(24))
                data = self.recv_exact(length) if length else b""
                self.handle(cmd, a0, a1, data)
        except (EOFError, OSError):
            pass
        finally:
            self.alive = False
            for s in list(self.streams.values()):
                s.closed = True
                s.acked.set()
                with s.cv:
                    s.cv.notify_all()
            self.tv.forget(self)
            try:
                self.sock.close()
            except OSError:
                pass

    def handle(self, cmd, a0, a1, data):
        tv = self.tv
        if cmd == A_CNXN:
            self.maxdata = a1
            mode = tv.auth_mode(self)
            if mode == "none" or (mode == "reject" and tv.authorized):
                self.go_online()
            else:
                self.send(A_AUTH, AUTH_TOKEN, 0, os.urandom(20))
        elif cmd == A_AUTH:
            if a0 == AUTH_SIGNATURE:
                if tv.auth_mode(self) != "reject" or tv.authorized:
                    self.go_online()
                else:
                    self.send(A_AUTH, AUTH_TOKEN, 0, os.urandom(20))
            elif a0 == AUTH_RSAPUBLICKEY:
                self.pending_key = True
                tv.key_offered(self)
        elif cmd == A_OPEN and self.online:
            service = data.rstrip(b"\x00").decode("utf-8", "replace")
            local = self.next_id
            self.next_id += 1
            s = Stream(self, local, a0, service)
            self.streams[local] = s
            tv.record(service)
            self.send(A_OKAY, local, a0)
            threading.Thread(target=tv.serve, args=(s,), daemon=True).start()
        elif cmd == A_OKAY:
            s = self.streams.get(a1)
            if s:
                s.acked.set()
        elif cmd == A_WRTE:
            s = self.streams.get(a1)
            if s:
                with s.cv:
                    s.inbound.append(data)
                    s.cv.notify_all()
                self.send(A_OKAY, s.local_id, s.remote_id)
        elif cmd == A_CLSE:
            s = self.streams.pop(a1, None)
            if s:
                s.closed = True
                s.acked.set()
                with s.cv:
                    s.cv.notify_all()


class TV:
    def __init__(self, cfg):
        self.cfg = cfg
        host, port = cfg["address"].rsplit(":", 1)
        self.host, self.port = host, int(port)
        if host == "127.0.0.1" and 5555 <= self.port <= 5585:
            raise SystemExit("127.0.0.1:5555-5585 are adb's emulator ports")
        self.model = copy.deepcopy(DEFAULT_MODEL)
        for k, v in cfg.get("model", {}).items():
            if isinstance(v, dict) and isinstance(self.model.get(k), dict) and k != "packages":
                self.model[k].update(v)
            else:
                self.model[k] = v
        self.lock = threading.RLock()
        self.log, self.unexpected, self.installs = [], [], []
        self.conns = set()
        self.listeners = []
        self.pushed = {}  # path -> bytes pushed over sync:
        self.authorized = False

    @property
    def name(self):
        return self.cfg["address"]

    # --- transport ---
    def banner(self):
        p = self.model["props"]
        feats = self.cfg.get("features", "cmd")
        text = "device::ro.product.name=%s;ro.product.model=%s;ro.product.device=%s;" % (
            p.get("ro.product.name", ""), p.get("ro.product.model", ""), p.get("ro.product.device", ""))
        if feats:
            text += "features=" + feats
        return text.encode()  # no trailing NUL: adb would read the last feature as "cmd\0"

    def listen(self, port=None):
        srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        srv.bind((self.host, port or self.port))
        srv.listen(16)
        self.listeners.append(srv)
        threading.Thread(target=self.accept_loop, args=(srv,), daemon=True).start()

    def accept_loop(self, srv):
        while True:
            try:
                sock, _ = srv.accept()
            except OSError:
                return
            # A reply is several small messages (OKAY, WRTE, CLSE) in a row:
            # with Nagle's algorithm on, each after the first waits for the
            # peer's delayed acknowledgement (~40 ms). adbd sets it too.
            if not self.cfg.get("nagle", False):
                sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            c = Connection(self, sock)
            with self.lock:
                self.conns.add(c)
            threading.Thread(target=c.run, daemon=True).start()

    def forget(self, conn):
        with self.lock:
            self.conns.discard(conn)

    def stop(self):
        for srv in self.listeners:
            try:
                srv.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            srv.close()
        self.listeners = []
        for c in list(self.conns):
            c.drop()

    def on_tcpip_port(self, conn):
        t = self.cfg.get("tcpip", {})
        return "auth" in t and conn.port == int(t.get("listen_port", 5555)) and conn.port != self.port

    def auth_mode(self, conn):
        if self.on_tcpip_port(conn):
            return self.cfg["tcpip"]["auth"]
        return self.cfg.get("auth", "accept")

    def key_offered(self, conn):
        delay = self.cfg.get("tcpip", {}).get("accept_after") if self.on_tcpip_port(conn) else self.cfg.get("accept_after")
        if delay is not None:
            threading.Timer(float(delay), self.accept).start()

    def accept(self):
        with self.lock:
            self.authorized = True
            conns = list(self.conns)
        for c in conns:
            if c.pending_key:
                c.go_online()

    def record(self, service):
        with self.lock:
            self.log.append(service)

    # --- services ---
    def serve(self, s):
        svc = s.service
        try:
            if svc.startswith("shell:"):
                self.serve_shell(s, svc[6:])
            elif svc.startswith("exec:"):
                self.serve_exec(s, svc[5:])
            elif svc.startswith("reboot:"):
                s.close()
                time.sleep(0.05)
                s.conn.drop()
            elif svc.startswith("tcpip:"):
                self.serve_tcpip(s, svc[6:])
            elif svc.startswith("sync:"):
                self.serve_sync(s)
            else:
                s.close()
        except Exception as e:  # a broken model must not kill the fleet
            sys.stderr.write("simtv %s: %s: %r\n" % (self.name, svc, e))
            s.close()

    def serve_shell(self, s, command):
        if command in self.cfg.get("hang", []):
            return
        out = self.answer(command).encode("utf-8", "surrogateescape")
        if command in self.cfg.get("drop", []):
            s.write(out[: len(out) // 2])
            s.conn.drop()
            return
        if out:
            s.write(out)
        s.close()

    def serve_exec(self, s, command):
        words = shlex.split(command)
        if words[:1] == ["screencap"]:
            with self.lock:
                b64, path = self.model.get("screenshot_b64"), self.model.get("screenshot_file")
                if path:
                    with open(path, "rb") as f:
                        img = f.read()
                else:
                    img = base64.b64decode(b64) if b64 else make_png(int(self.model.get("screenshot_size", 4096)))
            s.write(img)
        elif words[:3] == ["cmd", "package", "install"]:
            size = int(words[words.index("-S") + 1]) if "-S" in words else 0
            data = s.read_exact(size)
            s.write(self.install(words[3:], data).encode())
        else:
            s.write(self.answer(command).encode())
        s.close()

    def serve_tcpip(self, s, port_text):
        t = self.cfg.get("tcpip", {})
        reply = t.get("reply", "restarting in TCP mode port: %s\n" % port_text)
        s.write(reply.encode())
        s.close()
        time.sleep(0.1)
        for c in list(self.conns):
            c.drop()
        if "restarting in TCP mode" in reply and not t.get("never_listen"):
            port = int(t.get("listen_port", port_text or 5555))

            def later():
                time.sleep(float(t.get("delay", 1.0)))
                if not any(l.getsockname()[1] == port for l in self.listeners):
                    self.listen(port)

            threading.Thread(target=later, daemon=True).start()

    def serve_sync(self, s):
        # Legacy push: SEND path,mode / DATA... / DONE mtime; then the client
        # runs "pm install" on the pushed file through shell:.
        buf = b""
        pushed = bytearray()
        path = ""
        while True:
            while len(buf) < 8:
                part = s.read_exact(1, timeout=30)
                if not part:
                    s.close()
                    return
                buf += part
            ident, n = buf[:4], struct.unpack("<I", buf[4:8])[0]
            buf = buf[8:]
            if ident == b"QUIT":
                s.close()
                return
            if ident == b"DONE":
                with self.lock:
                    self.pushed[path] = bytes(pushed)
                s.write(b"OKAY" + struct.pack("<I", 0))
                pushed = bytearray()
                continue
            need = n
            while len(buf) < need:
                part = s.read_exact(need - len(buf), timeout=30)
                if not part:
                    s.close()
                    return
                buf += part
            payload, buf = buf[:need], buf[need:]
            if ident == b"SEND":
                path = payload.decode().rsplit(",", 1)[0]
            elif ident == b"DATA":
                pushed += payload
            elif ident in (b"STAT", b"LST2", b"STA2"):
                s.write(b"STAT" + struct.pack("<III", 0, 0, 0))

    # --- the TV model ---
    def install(self, args, data):
        m = self.model
        rec = {"args": args, "size": len(data), "sha256": hashlib.sha256(data).hexdigest()}
        with self.lock:
            self.installs.append(rec)
            if len(data) > int(m.get("free_kb", 0)) * 1024:
                return "Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]\n"
            # A test APK may be a JSON object naming the package it installs.
            try:
                meta = json.loads(data.decode())
            except (ValueError, UnicodeDecodeError):
                meta = {}
            pkg = meta.get("package") if isinstance(meta, dict) else None
            if pkg:
                code = int(meta.get("versionCode", 1))
                old = m["packages"].get(pkg)
                if old and int(old.get("versionCode", 0)) > code and "-d" not in args:
                    return "Failure [INSTALL_FAILED_VERSION_DOWNGRADE]\n"
                m["packages"][pkg] = {"versionCode": code, "versionName": str(meta.get("versionName", code))}
        return "Success\n"

    def uninstall(self, pkg):
        m = self.model
        with self.lock:
            owner = m.get("device_owner") or ""
            if owner.split("/")[0] == pkg:
                return "Failure [DELETE_FAILED_DEVICE_POLICY_MANAGER]\n"
            if pkg not in m["packages"]:
                return "Failure [DELETE_FAILED_INTERNAL_ERROR]\n"
            del m["packages"][pkg]
        return "Success\n"

    def home_candidates(self):
        m = self.model
        homes = [full_component(c) for c in m.get("home_activities", [])]
        for pkg, comp in sorted(m.get("package_homes", {}).items()):
            if pkg in m["packages"] and full_component(comp) not in homes:
                homes.append(full_component(comp))
        return homes

    def resolved_home(self):
        homes = self.home_candidates()
        home = self.model.get("home")
        if home and full_component(home) in homes:
            return full_component(home)
        return homes[0] if len(homes) == 1 else CHOOSER

    def dumpsys_package(self, pkg):
        p = self.model["packages"].get(pkg)
        out = ("Activity Resolver Table:\n  Non-Data Actions:\n\nKey Set Manager:\n"
               "  [%s]\n      Signing KeySets: 42\n\nPackages:\n" % pkg) if p else "Dexopt state:\n\n"
        if not p:
            return out
        code, name = p["versionCode"], p["versionName"]
        uid = 10000 + zlib.crc32(pkg.encode()) % 9000
        return out + (
            "  Package [%s] (%08x):\n"
            "    userId=%d\n"
            "    pkg=Package{%07x %s}\n"
            "    codePath=/data/app/%s-1\n"
            "    resourcePath=/data/app/%s-1\n"
            "    versionCode=%s minSdk=21 targetSdk=30\n"
            "    versionName=%s\n"
            "    flags=[ HAS_CODE ALLOW_CLEAR_USER_DATA ALLOW_BACKUP ]\n"
            "    timeStamp=2026-01-05 10:12:44\n"
            "    installPermissionsFixed=true\n"
            "    User 0: ceDataInode=40961 installed=true hidden=false suspended=false stopped=false "
            "notLaunched=false enabled=%d instant=false virtual=false\n"
            "      gids=[3003]\n" % (pkg, zlib.crc32(pkg.encode()), uid, zlib.adler32(pkg.encode()) & 0xFFFFFFF,
                                    pkg, pkg, pkg, code, name, int(p.get("enabled", 0))))

    def am_start(self, args):
        """am start [-W] [-a ACTION] [-c CATEGORY] [-n COMPONENT] [--es KEY VALUE]..."""
        m = self.model
        rec = {"component": None, "action": None, "category": None, "extras": {}}
        i = 0
        while i < len(args):
            a = args[i]
            if a == "-W":
                i += 1
            elif a in ("-a", "-c", "-n") and i + 1 < len(args):
                rec[{"-a": "action", "-c": "category", "-n": "component"}[a]] = args[i + 1]
                i += 2
            elif a == "--es" and i + 2 < len(args):
                rec["extras"][args[i + 1]] = args[i + 2]
                i += 3
            else:
                return "Error: Unknown option: %s\n" % a
        wait = "-W" in args
        m.setdefault("launches", []).append(rec)
        desc = "act=%s" % rec["action"] if rec["action"] else ""
        if rec["category"]:
            desc += " cat=[%s]" % rec["category"]
        comp = rec["component"] and full_component(rec["component"])
        if comp:
            desc += " cmp=%s" % short_component(comp)
        if rec["extras"]:
            desc += " (has extras)"
        out = "Starting: Intent { %s }\n" % desc.strip()
        if comp:
            pkg = comp.split("/")[0]
            homes = self.home_candidates()
            known = pkg in m["packages"] and (rec["category"] != "android.intent.category.HOME" or comp in homes)
            if not known:
                return out + "Error type 3\nError: Activity class {%s} does not exist.\n" % comp
            owner = m.get("device_owner") or ""
            if rec["category"] == "android.intent.category.HOME" and owner.split("/")[0] == pkg:
                m["home"] = comp  # the owner app keeps itself the persistent home
            target = comp
        elif rec["action"] == "android.settings.SETTINGS":
            if not m.get("settings_app", True):
                return out + ("Error: Activity not started, unable to resolve Intent { act=android.settings.SETTINGS "
                              "flg=0x10000000 }\n")
            target = "com.android.tv.settings/.MainSettings"
        elif rec["category"] == "android.intent.category.HOME":
            target = self.resolved_home()
        else:
            return out + "Error: Activity not started, unable to resolve Intent { %s flg=0x10000000 }\n" % desc.strip()
        if not wait:
            return out
        return out + ("Status: ok\nLaunchState: COLD\nActivity: %s\nTotalTime: 812\nWaitTime: 815\nComplete\n"
                      % short_component(target))

    def am_broadcast(self, args):
        m = self.model
        action = args[args.index("-a") + 1] if "-a" in args[:-1] else None
        comp = args[args.index("-n") + 1] if "-n" in args[:-1] else None
        desc = "act=%s flg=0x400000" % action + (" cmp=%s" % short_component(full_component(comp)) if comp else "")
        out = "Broadcasting: Intent { %s }\n" % desc
        pkg = comp.split("/")[0] if comp else None
        if comp and pkg not in m["packages"]:
            return out + "Broadcast completed: result=0\n"
        owner = m.get("device_owner") or ""
        if (action == "dev.morvane.iptv.debug.CLEAR_DEVICE_OWNER" and pkg == "dev.morvane.iptv"
                and owner.split("/")[0] == pkg and m.get("clear_owner_broadcast", True)):
            m["device_owner"] = None
            return out + "Broadcast completed: result=-1\n"
        return out + "Broadcast completed: result=0\n"

    def piped(self, command):
        """`CMD | grep -E 'pattern' [| grep -E ...]`: CMD's output through the filters, as the TV's sh runs it."""
        if " | " not in command:
            return None
        stages = command.split(" | ")
        if any(grep_filter("", stage) is None for stage in stages[1:]):
            return None  # not only grep filters: run nothing here
        out = self.builtin(stages[0])
        for stage in stages[1:]:
            if out is None:
                return None
            out = grep_filter(out, stage)
        return out

    def answer(self, command):
        m = self.model
        with self.lock:
            if command in m.get("shell", {}):
                return m["shell"][command]
            best = None
            for prefix in m.get("shell_prefix", {}):
                if command.startswith(prefix) and (best is None or len(prefix) > len(best)):
                    best = prefix
            if best is not None:
                return m["shell_prefix"][best]
            out = self.piped(command)
            if out is None:
                out = self.builtin(command)
            if out is None:
                self.unexpected.append(command)
                word = command.strip().split()[0] if command.strip() else ""
                return "/system/bin/sh: %s: not found\n" % word
            return out

    def builtin(self, command):
        m = self.model
        try:
            w = shlex.split(command)
        except ValueError:
            return None
        if not w:
            return ""
        if w == ["true"]:
            return ""
        if w[0] == "echo":
            return " ".join(w[1:]) + "\n"
        if w[0] == "getprop":
            if len(w) == 1:
                return "".join("[%s]: [%s]\n" % kv for kv in sorted(m["props"].items()))
            return m["props"].get(w[1], "") + "\n"
        if w[:3] == ["pm", "list", "packages"]:
            flt = [x for x in w[3:] if not x.startswith("-")]
            names = sorted(p for p in m["packages"] if not flt or flt[0] in p)
            if "--show-versioncode" in w:
                return "".join("package:%s versionCode:%s\n" % (p, m["packages"][p]["versionCode"]) for p in names)
            return "".join("package:%s\n" % p for p in names)
        if w[:2] == ["pm", "path"] and len(w) > 2:
            return "package:/data/app/%s/base.apk\n" % w[2] if w[2] in m["packages"] else ""
        if w[:2] == ["dumpsys", "package"] and len(w) == 3 and not w[2].startswith("-"):
            return self.dumpsys_package(w[2])
        if w[:2] == ["dumpsys", "account"]:
            out = "UserInfo{0}:\n  Accounts: %d\n" % len(m["accounts"])
            return out + "".join("    Account {type=%s}\n" % a["type"] for a in m["accounts"])
        if w[:3] == ["pm", "list", "users"]:
            return "Users:\n" + "".join("\tUserInfo{%d:%s:c13} running\n" % (u["id"], u["name"]) for u in m["users"])
        if w[:2] == ["dpm", "list-owners"]:
            if not m.get("device_owner"):
                return "no owners\n"
            return "1 owner:\nUser  0: admin=%s,DeviceOwner\n" % m["device_owner"]
        if w[:2] == ["dpm", "set-device-owner"] and len(w) > 2:
            comp = w[-1]
            if m.get("device_owner"):
                return ("java.lang.IllegalStateException: Trying to set the device owner (%s), but device owner "
                        "(%s) is already set.\n" % (comp, m["device_owner"]))
            if m["accounts"]:
                return ("java.lang.IllegalStateException: Not allowed to set the device owner because there are "
                        "already some accounts on the device.\n")
            if len(m["users"]) > 1:
                return ("java.lang.IllegalStateException: Not allowed to set the device owner because there are "
                        "already several users on the device.\n")
            m["device_owner"] = comp
            return "Success: Device owner set to package %s\nActive admin set to component %s\n" % (
                comp.split("/")[0], comp)
        if w[:2] == ["dpm", "remove-active-admin"] and len(w) == 3:
            owner = m.get("device_owner")
            if owner and full_component(owner) == full_component(w[2]):
                if m.get("remove_admin", "allow") != "allow":
                    return ("Exception occurred while executing 'remove-active-admin':\n"
                            "java.lang.SecurityException: Attempt to remove non-test admin ComponentInfo{%s} 0\n"
                            % full_component(w[2]))
                m["device_owner"] = None
            return "Success: Admin removed ComponentInfo{%s}\n" % full_component(w[2])
        if w[:4] == ["cmd", "package", "resolve-activity", "--brief"] and is_home_intent(w[4:]):
            home = self.resolved_home()
            return "priority=0 preferredOrder=0 match=0x108000 specificIndex=-1 isDefault=%s\n%s\n" % (
                "false" if home == CHOOSER else "true", short_component(home))
        if w[:4] == ["cmd", "package", "query-activities", "--brief"] and is_home_intent(w[4:]):
            homes = self.home_candidates()
            out = "%d activities found:\n" % len(homes)
            for i, comp in enumerate(homes):
                out += ("  Activity #%d:\n    priority=0 preferredOrder=0 match=0x108000 specificIndex=-1 "
                        "isDefault=%s\n    %s\n" % (i, "true" if comp == self.resolved_home() else "false",
                                                    short_component(comp)))
            return out
        if w[:3] == ["cmd", "package", "set-home-activity"] and len(w) == 4:
            comp = full_component(w[3])
            if m.get("set_home", "accept") != "accept" or comp not in self.home_candidates():
                return "Error: Failed to set default home.\n"
            m["home"] = w[3]
            return "Success\n"
        if w[:4] == ["cmd", "role", "add-role-holder", "android.app.role.HOME"] and len(w) == 5:
            comps = [c for c in self.home_candidates() if c.split("/")[0] == w[4]]
            if m.get("role_home", "accept") != "accept" or not comps:
                return ("Exception occurred while executing 'add-role-holder':\n"
                        "java.lang.RuntimeException: Failed to add role holder: %s\n" % w[4])
            m["home"] = comps[0]
            return ""
        if w[:2] == ["pm", "grant"] and len(w) == 4:
            p = m["packages"].get(w[2])
            if p is None:
                return ("Exception occurred while executing 'grant':\n"
                        "java.lang.IllegalArgumentException: Unknown package: %s\n" % w[2])
            p.setdefault("granted", [])
            if w[3] not in p["granted"]:
                p["granted"].append(w[3])
            return ""
        if w[:2] == ["am", "force-stop"] and len(w) == 3:
            return ""
        if w[:2] == ["am", "start"]:
            return self.am_start(w[2:])
        if w[:2] == ["am", "broadcast"]:
            return self.am_broadcast(w[2:])
        if w[:3] == ["cmd", "package", "uninstall"] or w[:2] == ["pm", "uninstall"]:
            pkgs = [x for x in w[2:] if not x.startswith("-") and x != "uninstall"]
            return self.uninstall(pkgs[-1]) if pkgs else "Error: package name not specified\n"
        if w[:2] == ["input", "keyevent"] and len(w) > 2:
            m["keys"].append(w[2])
            return ""
        if w[:2] == ["input", "text"] and len(w) > 2:
            m["texts"].append(" ".join(w[2:]))
            return ""
        if w[:2] == ["settings", "get"] and len(w) == 4:
            v = m["settings"].get(w[2], {}).get(w[3])
            return ("null" if v is None else str(v)) + "\n"
        if w[:2] == ["settings", "put"] and len(w) >= 5:
            m["settings"].setdefault(w[2], {})[w[3]] = " ".join(w[4:])
            return ""
        if w[:2] == ["pm", "install"] and len(w) > 2:  # after a legacy push
            data = self.pushed.get(w[-1])
            if data is None:
                return "Error: Unable to open file: %s\n" % w[-1]
            return self.install(w[2:-1], data)
        if w[0] == "rm":
            for path in w[1:]:
                self.pushed.pop(path, None)
            return ""
        if w[0] == "df":
            free = int(m.get("free_kb", 0))
            return ("Filesystem     1K-blocks    Used Available Use%% Mounted on\n"
                    "/dev/block/dm-5  8000000 %7d %9d  50%% /data\n" % (8000000 - free, free))
        return None


CHOOSER = "android/com.android.internal.app.ResolverActivity"
HOME_INTENT = ["-a", "android.intent.action.MAIN", "-c", "android.intent.category.HOME"]


def full_component(comp):
    """pkg/.Act -> pkg/pkg.Act (ComponentName.unflattenFromString)."""
    pkg, _, cls = comp.partition("/")
    return "%s/%s%s" % (pkg, pkg if cls.startswith(".") else "", cls)


def short_component(comp):
    """pkg/pkg.Act -> pkg/.Act (ComponentName.flattenToShortString)."""
    pkg, _, cls = comp.partition("/")
    return "%s/%s" % (pkg, cls[len(pkg):] if cls.startswith(pkg + ".") else cls)


def is_home_intent(words):
    return words == HOME_INTENT


def ere_to_python(pattern):
    """grep -E bracket forms such as [[] and [{] as Python sees them."""
    return re.sub(r"\[([\[\]{}()])\]", lambda mo: re.escape(mo.group(1)), pattern)


def grep_filter(text, stage):
    """Applies one `grep -E 'pattern'` pipeline stage; None when the stage is anything else."""
    try:
        w = shlex.split(stage)
    except ValueError:
        return None
    if len(w) != 3 or w[:2] != ["grep", "-E"]:
        return None
    rx = re.compile(ere_to_python(w[2]))
    return "".join(line for line in text.splitlines(True) if rx.search(line))


class Fleet:
    def __init__(self, tv_cfgs):
        self.tvs = {}
        for cfg in tv_cfgs:
            tv = TV(cfg)
            self.tvs[tv.name] = tv
        for tv in self.tvs.values():
            tv.listen()
        self.quit = threading.Event()

    def control(self, req):
        op = req.get("op")
        if op == "ping":
            return {"ok": True, "tvs": list(self.tvs)}
        if op == "quit":
            self.quit.set()
            return {"ok": True}
        tv = self.tvs.get(req.get("tv", ""))
        if tv is None:
            return {"ok": False, "error": "no such tv"}
        with tv.lock:
            if op == "accept":
                tv.accept()
            elif op == "set":
                tv.model[req["key"]] = req["value"]
            elif op == "get":
                return {"ok": True, "model": tv.model}
            elif op == "log":
                return {"ok": True, "log": list(tv.log)}
            elif op == "unexpected":
                return {"ok": True, "unexpected": list(tv.unexpected)}
            elif op == "installs":
                return {"ok": True, "installs": list(tv.installs)}
            elif op == "clear_log":
                tv.log.clear()
                tv.unexpected.clear()
                tv.installs.clear()
            elif op == "stop":
                tv.stop()
            elif op == "start":
                if not tv.listeners:
                    tv.listen()
            else:
                return {"ok": False, "error": "unknown op"}
        return {"ok": True}

    def serve_control(self, ready_file):
        srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        srv.bind(("127.0.0.1", 0))
        srv.listen(8)
        port = srv.getsockname()[1]
        if ready_file:
            tmp = ready_file + ".tmp"
            with open(tmp, "w") as f:
                json.dump({"control_port": port, "tvs": list(self.tvs)}, f)
            os.rename(tmp, ready_file)
        else:
            print(json.dumps({"control_port": port}), flush=True)

        def client(sock):
            with sock, sock.makefile("rwb") as f:
                for line in f:
                    try:
                        resp = self.control(json.loads(line))
                    except Exception as e:  # noqa: BLE001 - answered to the test
                        resp = {"ok": False, "error": repr(e)}
                    f.write((json.dumps(resp) + "\n").encode())
                    f.flush()

        def loop():
            while True:
                sock, _ = srv.accept()
                threading.Thread(target=client, args=(sock,), daemon=True).start()

        threading.Thread(target=loop, daemon=True).start()
        self.quit.wait()


def main():
    # A fleet of hundreds of TVs holds two sockets a TV: take the hard limit.
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < hard:
        resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--config", help="fleet file (JSON)")
    ap.add_argument("--tv", action="append", default=[], help="ADDRESS:PORT[:reject|none|silent]")
    ap.add_argument("--ready-file")
    a = ap.parse_args()
    cfgs = []
    if a.config:
        with open(a.config) as f:
            cfgs += json.load(f)["tvs"]
    for tv_arg in a.tv:
        parts = tv_arg.split(":")
        cfg = {"address": parts[0] + ":" + parts[1]}
        if len(parts) > 2:
            if parts[2] == "silent":
                cfg["silent"] = True
            else:
                cfg["auth"] = parts[2]
        cfgs.append(cfg)
    if not cfgs:
        ap.error("no TVs given")
    Fleet(cfgs).serve_control(a.ready_file)


if __name__ == "__main__":
    main()
