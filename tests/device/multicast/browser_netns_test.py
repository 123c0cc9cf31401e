"""The multicast DNS browser against python3-zeroconf, both inside network
namespaces this test creates (see netns_link.py)."""
import json
import os
import subprocess
import sys
import unittest

from netns_link import PYTHON, NetnsLink, require_root

PROBE = sys.argv.pop(1)
CAST = "_googlecast._tcp.local."
ADB = "_adb-tls-connect._tcp.local."
RESPONDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "scripted_responder.py")


class BrowserAgainstZeroconf(unittest.TestCase):
    def setUp(self):
        self.net = NetnsLink()

    def tearDown(self):
        self.net.close()

    def probe(self, *args):
        r, _ = self.net.run_in_host(PROBE, *args)
        self.assertEqual(r.returncode, 0, r.stderr)
        lines = [json.loads(x) for x in r.stdout.splitlines()]
        self.events = lines[:-1]
        return [x for x in self.events if x["event"] == "resolved"], lines[-1]["interfaces"]

    def test_resolves_services_with_addresses_and_txt(self):
        self.net.announce(CAST, "Living Room", 8009, ["10.77.0.2", "fd00::30"],
                          txt=["md=Chromecast", "fn=Living Room TV", "fn=second", "flag", "empty="])
        self.net.announce(ADB, "adb-SIMTV0001-AbCdEf", 37145, ["10.77.0.2"])
        found, ifs = self.probe("--ms", "2500", CAST, ADB)
        self.assertEqual(ifs, ["10.77.0.1"])  # every multicast interface but loopback
        by_name = {f["name"]: f for f in found}
        cast = by_name["Living Room._googlecast._tcp.local."]
        self.assertEqual(cast["type"], CAST)
        self.assertEqual(cast["port"], 8009)
        self.assertEqual(cast["host"], "Living-Room.local.")
        self.assertEqual(cast["ipv4"], ["10.77.0.2"])
        self.assertEqual(cast["ipv6"], ["fd00::30"])
        self.assertEqual(cast["txt"]["md"], "Chromecast")
        self.assertEqual(cast["txt"]["empty"], "")
        self.assertIn("flag", cast["txt"])
        adb = by_name["adb-SIMTV0001-AbCdEf._adb-tls-connect._tcp.local."]
        self.assertEqual((adb["type"], adb["port"], adb["ipv4"]), (ADB, 37145, ["10.77.0.2"]))

    def test_restricted_to_one_interface_hears_only_that_link(self):
        other = self.net.add_tv("eth1", 78)
        self.net.announce(ADB, "adb-ON-ETH0", 40001, ["10.77.0.2"])
        self.net.announce(ADB, "adb-ON-ETH1", 40002, ["10.78.0.2"], ns=other)
        found, ifs = self.probe("--ms", "2500", "--only", "10.78.0.1", ADB)
        self.assertEqual(ifs, ["10.78.0.1"])
        self.assertEqual({f["name"] for f in found}, {"adb-ON-ETH1._adb-tls-connect._tcp.local."})

    def responder(self, *args):
        p = subprocess.Popen(["ip", "netns", "exec", self.net.tv, PYTHON, RESPONDER, *args],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.net.procs.append(p)
        self.assertEqual(p.stdout.readline().strip(), "ready")
        return p

    def asked(self, p):
        p.terminate()
        return [line.split()[1] for line in p.stderr.read().splitlines() if line.startswith("asked")]

    def test_follow_up_queries_complete_a_service_told_piece_by_piece(self):
        # Every answer is preceded by a malformed packet, which is dropped.
        p = self.responder(ADB, "adb-PIECES-1", "37001", "10.77.0.2")
        found, _ = self.probe("--ms", "3500", ADB)
        self.assertEqual(len(found), 1, found)
        self.assertEqual((found[0]["port"], found[0]["ipv4"], found[0]["host"]), (37001, ["10.77.0.2"], "adb-PIECES-1.local."))
        self.assertEqual(found[0]["txt"], {"md": "SimTV", "flag": None})
        asked = self.asked(p)
        for qtype in ("12", "33", "16", "1"):  # PTR, then SRV and TXT, then A
            self.assertIn(qtype, asked)
        self.assertLess(asked.index("12"), asked.index("33"))
        self.assertLess(asked.index("33"), asked.index("1"))

    def test_withdrawn_service_is_reported_removed(self):
        # The responder answers again at the browser's next query, so the
        # service may come back after it was removed.
        self.responder(ADB, "adb-GONE-1", "37002", "10.77.0.2", "--goodbye")
        self.probe("--ms", "3500", ADB)
        kinds = [(e["event"], e["name"]) for e in self.events]
        name = "adb-GONE-1._adb-tls-connect._tcp.local."
        self.assertIn(("removed", name), kinds)
        self.assertLess(kinds.index(("resolved", name)), kinds.index(("removed", name)))

    def test_nothing_announced_gives_no_service(self):
        found, _ = self.probe("--ms", "1500", ADB)
        self.assertEqual(found, [])


if __name__ == "__main__":
    require_root()
    unittest.main()
