"""lan_scan and survey_scan through the headless runner, inside network
namespaces this test creates: the searching side runs in the "host"
namespace, TCP listeners, SSDP responders and python3-zeroconf run in the TV
namespace, so no traffic leaves them.

    discovery_netns_test.py TARSEL_INVOKE [TestCase.test_name]
"""
import collections
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "device", "multicast"))
from netns_link import NetnsLink, require_root  # noqa: E402

INVOKE = sys.argv.pop(1)
PEERS = os.path.join(HERE, "lan_peers.py")
FLOOD = os.path.join(HERE, "mdns_flood.py")
RESPONDER = os.path.join(HERE, "..", "device", "multicast", "scripted_responder.py")
CAST = "_googlecast._tcp.local."
SIMTV = os.path.join(HERE, "..", "simtv", "simtv.py")
NET = "10.77.0."


def drain(stream):
    try:
        collections.deque(stream, 0)
    except (OSError, ValueError):  # closed at tear-down
        pass


class DiscoveryNetns(unittest.TestCase):
    def setUp(self):
        require_root()
        self.net = NetnsLink()
        # Extra TV addresses on the same link: .7 and .40 listen on 5555,
        # .9 refuses, .30/.31 announce over mDNS, .50 answers SSDP.
        for last in (7, 9, 30, 31, 40, 50):
            subprocess.run(["ip", "-n", self.net.tv, "addr", "add", NET + "%d/24" % last, "dev", "tv0"],
                           check=True, capture_output=True)

    def tearDown(self):
        if getattr(self, "env", None):
            self.in_host("/usr/bin/adb", "kill-server", env=self.env)
        self.net.close()
        if getattr(self, "dir", None):
            shutil.rmtree(self.dir, ignore_errors=True)

    def in_host(self, *cmd, env=None):
        return subprocess.run(["ip", "netns", "exec", self.net.host, *cmd], capture_output=True, text=True,
                              timeout=90, env=env)

    def adb_home(self):
        """Folders whose platform tools are Debian's adb, so ensure_adb needs no download."""
        self.dir = tempfile.mkdtemp(prefix="tarsel-survey-")
        tools = os.path.join(self.dir, "data", "dev.morvane.tarselinstaller", "platform-tools")
        os.makedirs(tools)
        with open(os.path.join(tools, "adb"), "w") as f:
            f.write('#!/bin/sh\nexec /usr/bin/adb "$@"\n')
        os.chmod(os.path.join(tools, "adb"), 0o755)
        self.env = dict(os.environ, HOME=self.dir, XDG_DATA_HOME=os.path.join(self.dir, "data"),
                        XDG_CACHE_HOME=os.path.join(self.dir, "cache"), ANDROID_ADB_SERVER_PORT="5037")

    def simulated_tvs(self, tvs):
        cfg = os.path.join(self.dir, "fleet.json")
        with open(cfg, "w") as f:
            json.dump({"tvs": tvs}, f)
        ready = os.path.join(self.dir, "ready.json")
        p = subprocess.Popen(["ip", "netns", "exec", self.net.tv, sys.executable, SIMTV, "--config", cfg,
                              "--ready-file", ready], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.net.procs.append(p)
        for _ in range(200):
            if os.path.exists(ready) or p.poll() is not None:
                break
            time.sleep(0.05)
        self.assertTrue(os.path.exists(ready), "simulated TVs did not start")

    def start_in_tv(self, script, *args):
        """Runs a peer script in the TV namespace; returns once it is ready."""
        p = subprocess.Popen(["ip", "netns", "exec", self.net.tv, sys.executable, script, *args],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.net.procs.append(p)
        line = p.stdout.readline()
        if line.strip() != "ready":
            raise RuntimeError(os.path.basename(script) + " did not start: " + line + p.stderr.read())
        # Peers may log a line per question: keep reading, so a full pipe never stalls them.
        threading.Thread(target=drain, args=(p.stderr,), daemon=True).start()

    def peers(self, *args):
        self.start_in_tv(PEERS, "--group-if", NET + "2", *args)

    def invoke(self, *cmd, env=None):
        r = self.in_host(INVOKE, *cmd, env=env)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        lines = r.stdout.splitlines()
        self.assertTrue(lines and all(line.startswith("ok ") for line in lines), lines)
        return json.loads(lines[-1][3:])

    def test_lan_scan_lists_listeners_in_address_order(self):
        self.peers("--listen", NET + "40", "--listen", NET + "2", "--listen", NET + "7")
        self.assertEqual(self.invoke("lan_scan"), [NET + "2", NET + "7", NET + "40"])

    def test_survey_merges_every_source(self):
        self.peers("--listen", NET + "2", "--listen", NET + "7",
                   "--ssdp", NET + "50=Tizen/4.0 UPnP/1.0 Samsung SmartTV|urn:samsung.com:device:RemoteControlReceiver:1|uuid:s1",
                   "--ssdp", NET + "7=Linux/4.9 UPnP/1.0|urn:dial-multiscreen-org:service:dial:1|")
        self.net.announce("_googlecast._tcp.local.", "Chromecast-abc", 8009, [NET + "30", "fd00::30"],
                          txt=["md=Chromecast", "fn=Lobby TV"])
        self.net.announce("_adb-tls-pairing._tcp.local.", "adb-XYZ-1", 37001, [NET + "31"])
        rows = self.invoke("survey_scan", json.dumps({"ranges": None}))
        by_ip = {r["ip"]: r for r in rows}
        self.assertEqual([r["ip"] for r in rows], [NET + "2", NET + "7", NET + "30", NET + "31", NET + "50"])

        # No backend: what answered on 5555 could not be asked through adb.
        tv2 = by_ip[NET + "2"]
        self.assertEqual((tv2["os"], tv2["status"], tv2["notes"]), ("android", "needs_debug_auth", "adb_offline"))
        mac = subprocess.run(["ip", "-n", self.net.tv, "-j", "link", "show", "tv0"], check=True,
                             capture_output=True, text=True).stdout
        self.assertEqual(tv2.get("mac"), json.loads(mac)[0]["address"], "MAC from the ARP table")
        self.assertEqual(by_ip[NET + "7"]["status"], "needs_debug_auth")

        cast = by_ip[NET + "30"]
        self.assertEqual((cast["name"], cast["model"], cast["os"], cast["status"]),
                         ("Lobby TV", "Chromecast", "android", "dev_mode_off"))
        self.assertNotIn("brand", cast)
        self.assertEqual(by_ip[NET + "31"]["status"], "needs_pairing_code")

        samsung = by_ip[NET + "50"]
        self.assertEqual((samsung["brand"], samsung["os"], samsung["status"], samsung["notes"]),
                         ("Samsung", "tizen", "unsupported", "samsung_tizen"))
        for row in rows:
            self.assertNotIn("device_owner", row)
            self.assertNotIn(None, row.values())

    def add_addresses(self, lasts):
        batch = "".join("addr add %s%d/24 dev tv0\n" % (NET, last) for last in lasts)
        subprocess.run(["ip", "-n", self.net.tv, "-batch", "-"], input=batch, text=True, check=True,
                       capture_output=True)

    def survey_without_port_scan(self):
        # The one host scanned is the searching side itself: nothing listens.
        return self.invoke("survey_scan", json.dumps({"ranges": [NET + "1"]}))

    def test_survey_hears_every_device_of_a_busy_lan(self):
        # 194 devices answering "ssdp:all" with six replies each (1,164 in
        # all, spread over MX as devices do), and one TV among them.
        self.add_addresses(range(60, 254))
        self.peers("--ssdp-busy", "60-253=6",
                   "--ssdp", NET + "50=Tizen/4.0 UPnP/1.0 Samsung SmartTV|urn:samsung.com:device:RemoteControlReceiver:1|uuid:s1")
        rows = self.survey_without_port_scan()
        ips = {r["ip"] for r in rows}
        self.assertEqual(ips, {NET + str(last) for last in [50] + list(range(60, 254))})
        tv = next(r for r in rows if r["ip"] == NET + "50")
        self.assertEqual((tv["brand"], tv["os"]), ("Samsung", "tizen"))

    def test_ssdp_flood_from_one_peer_hides_no_tv(self):
        self.add_addresses([51, 66])
        self.peers("--ssdp-flood", NET + "66=1030",
                   "--ssdp", NET + "50=Tizen/4.0 UPnP/1.0 Samsung SmartTV|urn:samsung.com:device:RemoteControlReceiver:1|uuid:s1",
                   "--ssdp", NET + "51=WebOS/4.1.0 UPnP/1.0|urn:lge-com:service:webos-second-screen:1|uuid:lg1")
        rows = {r["ip"]: r for r in self.survey_without_port_scan()}
        self.assertEqual(sorted(rows), [NET + "50", NET + "51", NET + "66"])
        self.assertEqual(rows[NET + "50"]["os"], "tizen")
        self.assertEqual(rows[NET + "51"]["os"], "webos")

    def test_mdns_flood_from_one_peer_hides_no_tv(self):
        # 3,000 forged instances from one address, none of which ever resolves.
        self.add_addresses([66])
        self.start_in_tv(FLOOD, CAST, "3000", NET + "66")
        self.net.announce(CAST, "Lobby-TV", 8009, [NET + "30"], txt=["md=Chromecast", "fn=Lobby TV"])
        rows = self.survey_without_port_scan()
        self.assertEqual([(r["ip"], r.get("name")) for r in rows], [(NET + "30", "Lobby TV")])

    def test_many_pending_names_still_resolve_a_tv(self):
        # Sixteen peers announce 200 instances each that never resolve, so
        # the browser asks after about a thousand names at once; the TV is
        # told piece by piece and needs those follow-up questions too.
        flooders = list(range(100, 116))
        self.add_addresses(flooders)
        self.start_in_tv(FLOOD, CAST, "200", *[NET + str(last) for last in flooders])
        self.start_in_tv(RESPONDER, CAST, "Kamar-12", "8009", NET + "2")
        rows = self.survey_without_port_scan()
        self.assertEqual([(r["ip"], r.get("name"), r.get("model")) for r in rows], [(NET + "2", "Kamar-12", "SimTV")])

    def test_survey_prechecks_tvs_through_adb(self):
        self.adb_home()
        self.simulated_tvs([
            {"address": NET + "2:5555", "model": {"accounts": [{"type": "com.google", "name": "a@b"}]}},
            {"address": NET + "7:5555", "auth": "reject"},
            {"address": NET + "40:5555", "model": {"packages": {
                "dev.morvane.iptv": {"versionCode": 230, "versionName": "2.3.0"}}}},
            {"address": NET + "9:5555", "model": {"props": {"ro.product.manufacturer": "",
                                                            "ro.product.model": "Kamar TV"}}},
        ])
        rows = self.invoke("ensure_adb", "survey_scan", json.dumps({"ranges": [NET + "1-" + NET + "50"]}),
                           env=self.env)
        by_ip = {r["ip"]: r for r in rows}
        self.assertEqual(sorted(by_ip), sorted([NET + "2", NET + "7", NET + "9", NET + "40"]))
        google = by_ip[NET + "2"]
        self.assertEqual((google["brand"], google["model"], google["android_version"], google["status"],
                          google["notes"], google["device_owner"]),
                         ("Simvision", "Sim_TV_55", "11", "has_google_account", "google_account", False))
        # Listed as offline until the handshake ends, then as unauthorized.
        self.assertEqual((by_ip[NET + "7"]["status"], by_ip[NET + "7"].get("notes")), ("needs_debug_auth", None))
        installed = by_ip[NET + "40"]
        self.assertEqual((installed["status"], installed["our_app_version"]), ("installed", "2.3.0"))
        plain = by_ip[NET + "9"]
        self.assertEqual((plain["status"], plain["model"], plain.get("notes")), ("ready", "Kamar TV", None))
        self.assertNotIn("brand", plain)

        # The probe leaves every TV it reached connected.
        r = self.in_host("/usr/bin/adb", "devices", env=self.env)
        for last in (2, 9, 40):
            self.assertIn(NET + "%d:5555\tdevice" % last, r.stdout)


if __name__ == "__main__":
    unittest.main()
