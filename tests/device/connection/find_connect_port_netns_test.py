"""device_find_connect_port through the headless runner, inside a network
namespace this test creates, against python3-zeroconf announcing
_adb-tls-connect._tcp.local. in a second namespace.

    find_connect_port_netns_test.py TARSEL_INVOKE [TestCase.test_name]
"""
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "multicast"))
from netns_link import NetnsLink, require_root  # noqa: E402

INVOKE = sys.argv.pop(1)
ADB = "_adb-tls-connect._tcp.local."


class FindConnectPort(unittest.TestCase):
    def setUp(self):
        self.net = NetnsLink()

    def tearDown(self):
        self.net.close()

    def find(self, args):
        r, secs = self.net.run_in_host(INVOKE, "device_find_connect_port", json.dumps(args))
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        lines = r.stdout.splitlines()
        self.assertEqual(len(lines), 1, lines)  # no events, one answer
        self.assertTrue(lines[0].startswith("ok "), lines)
        return json.loads(lines[0][3:]), secs

    def test_found_by_address_during_the_first_pass(self):
        # The TV starts announcing 2 s into the search.
        self.net.announce(ADB, "adb-SIMTV0001-AbCdEf", 37145, ["10.77.0.2"], delay=2)
        port, secs = self.find({"ip": "10.77.0.2"})
        self.assertEqual(port, 37145)
        self.assertLess(secs, 7, "answered by the first pass")

    def test_ipv6_only_found_by_guid_in_another_case(self):
        self.net.announce(ADB, "adb-SIMTV0002-XyZ", 40001, ["fd00::2"])
        self.net.announce(ADB, "adb-OTHER-1", 40009, ["10.77.0.2"])
        port, _ = self.find({"ip": "10.77.0.99", "guid": "adb-simtv0002-xyz"})
        self.assertEqual(port, 40001)

    def test_second_pass_on_the_lan_interface(self):
        # Announced only after the 7-s first pass has ended.
        self.net.announce(ADB, "adb-LATE-1", 41000, ["10.77.0.2"], delay=8)
        port, secs = self.find({"ip": "10.77.0.2", "guid": None})
        self.assertEqual(port, 41000)
        self.assertGreater(secs, 7)

    def test_null_when_nothing_matches_within_both_passes(self):
        # A service at the address but with port 0, and an IPv6-only one
        # whose guid is given with an upper-case "ADB-" (dropped by the rule).
        self.net.announce(ADB, "adb-ZERO-1", 0, ["10.77.0.2"])
        self.net.announce(ADB, "adb-SIMTV0003-Q", 40003, ["fd00::3"])
        port, secs = self.find({"ip": "10.77.0.2", "guid": "ADB-SIMTV0003-Q"})
        self.assertIsNone(port)
        self.assertGreater(secs, 11.5)


if __name__ == "__main__":
    require_root()
    unittest.main()
