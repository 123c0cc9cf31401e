"""lan_scan and survey_scan through the headless runner, inside network
namespaces this test creates: the searching side runs in the "host"
namespace, TCP listeners, SSDP responders and python3-zeroconf run in the TV
namespace, so no traffic leaves them.

    discovery_netns_test.py TARSEL_INVOKE [TestCase.test_name]
"""
import json
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "multicast"))
from netns_link import NetnsLink, require_root  # noqa: E402

INVOKE = sys.argv.pop(1)
PEERS = os.path.join(HERE, "lan_peers.py")
NET = "10.77.0."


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
        self.net.close()

    def peers(self, *args):
        p = subprocess.Popen(["ip", "netns", "exec", self.net.tv, sys.executable, PEERS,
                              "--group-if", NET + "2", *args],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.net.procs.append(p)
        line = p.stdout.readline()
        if line.strip() != "ready":
            raise RuntimeError("peers did not start: " + line + p.stderr.read())

    def invoke(self, *cmd):
        r, _ = self.net.run_in_host(INVOKE, *cmd, timeout=60)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        lines = r.stdout.splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].startswith("ok "), lines)
        return json.loads(lines[0][3:])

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


if __name__ == "__main__":
    unittest.main()
