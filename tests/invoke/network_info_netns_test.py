"""network_info against the kernel's real interface list, inside a private
network namespace with virtual links (needs root, as CI has)."""
import json
import subprocess
import sys
import unittest
import uuid

INVOKE = sys.argv.pop(1)


def sh(*args):
    subprocess.run(args, check=True, capture_output=True)


class NetworkInfoInNamespace(unittest.TestCase):
    def setUp(self):
        self.ns = "tarsel-ni-" + uuid.uuid4().hex[:8]
        sh("ip", "netns", "add", self.ns)
        self.peers = []

    def tearDown(self):
        subprocess.run(["ip", "netns", "del", self.ns], capture_output=True)

    def link(self, name, cidr):
        # veth pairs: the kernel here has no dummy links; the peer end has
        # no address, so it is no candidate.
        sh("ip", "-n", self.ns, "link", "add", name, "type", "veth", "peer", "name", "peer" + str(len(self.peers)))
        self.peers.append(name)
        sh("ip", "-n", self.ns, "addr", "add", cidr, "dev", name)
        sh("ip", "-n", self.ns, "link", "set", name, "up")

    def network_info(self):
        out = subprocess.run(["ip", "netns", "exec", self.ns, INVOKE, "network_info"],
                             capture_output=True, text=True, check=True).stdout.strip()
        self.assertTrue(out.startswith("ok "), out)
        return json.loads(out[3:])

    def test_nothing_usable(self):
        sh("ip", "-n", self.ns, "link", "set", "lo", "up")
        self.link("wg0", "10.9.0.2/24")
        self.assertEqual(self.network_info(), {"ip": None, "interface": None, "range": None})

    def test_wired_interface_chosen_over_tunnels_and_bridges(self):
        self.link("utun3", "10.8.0.2/24")
        self.link("docker0", "172.17.0.1/16")
        self.link("br0", "192.168.2.1/24")
        self.link("en0", "192.168.1.20/16")
        info = self.network_info()
        self.assertEqual(list(info), ["ip", "interface", "range"])
        self.assertEqual(info, {"ip": "192.168.1.20", "interface": "en0", "range": "192.168.1.1\u2013254"})


if __name__ == "__main__":
    unittest.main()
