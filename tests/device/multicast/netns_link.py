"""Two network namespaces joined by a veth pair, for multicast DNS tests.

The "host" side is named eth0 with a 10.x address, so the product's LAN
interface choice picks it; both sides route 224.0.0.0/4 over the link, so
no multicast leaves the namespaces. Needs root (CI runs as root): a test
that cannot build its namespaces fails instead of skipping."""
import os
import subprocess
import sys
import time
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
ANNOUNCE = os.path.join(HERE, "zeroconf_announce.py")
PYTHON = "/usr/bin/python3"  # Debian's python3, where python3-zeroconf lives


def sh(*args):
    subprocess.run(args, check=True, capture_output=True)


class NetnsLink:
    """Namespaces `host` and `tv`; more TV links can be added with add_tv()."""

    def __init__(self, subnet=77):
        tag = uuid.uuid4().hex[:6]
        self.host = "tarsel-h-" + tag
        self.tvs = []
        self.procs = []
        sh("ip", "netns", "add", self.host)
        sh("ip", "-n", self.host, "link", "set", "lo", "up")
        self.tv = self.add_tv("eth0", subnet)

    def add_tv(self, host_if, subnet):
        """A TV namespace linked to the host by host_if (10.SUBNET.0.1 on the
        host, 10.SUBNET.0.2 in the TV); returns the TV namespace's name."""
        ns = "tarsel-t%d-%s" % (len(self.tvs), self.host[-6:])
        sh("ip", "netns", "add", ns)
        self.tvs.append(ns)
        sh("ip", "-n", ns, "link", "add", "tv0", "type", "veth", "peer", "name", host_if, "netns", self.host)
        sh("ip", "-n", ns, "addr", "add", "10.%d.0.2/24" % subnet, "dev", "tv0")
        sh("ip", "-n", self.host, "addr", "add", "10.%d.0.1/24" % subnet, "dev", host_if)
        for n, dev in ((ns, "tv0"), (self.host, host_if)):
            sh("ip", "-n", n, "link", "set", "lo", "up")
            sh("ip", "-n", n, "link", "set", dev, "up")
        sh("ip", "-n", ns, "route", "add", "224.0.0.0/4", "dev", "tv0")
        if host_if == "eth0":
            sh("ip", "-n", self.host, "route", "add", "224.0.0.0/4", "dev", host_if)
        return ns

    def announce(self, service_type, instance, port, addrs, txt=(), delay=0.0, ns=None):
        """Starts python3-zeroconf announcing one service in a TV namespace.
        Without a delay, returns once the service is registered."""
        cmd = ["ip", "netns", "exec", ns or self.tv, PYTHON, ANNOUNCE, service_type, instance, str(port)]
        for a in addrs:
            cmd += ["--addr", a]
        for t in txt:
            cmd += ["--txt", t]
        if delay:
            cmd += ["--delay", str(delay)]
        p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.procs.append(p)
        if not delay:
            line = p.stdout.readline()
            if line.strip() != "announced":
                raise RuntimeError("zeroconf did not start: " + line + p.stderr.read())
        return p

    def run_in_host(self, *cmd, timeout=60):
        t0 = time.monotonic()
        r = subprocess.run(["ip", "netns", "exec", self.host, *cmd], capture_output=True, text=True,
                           timeout=timeout)
        return r, time.monotonic() - t0

    def close(self):
        for p in self.procs:
            p.terminate()
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
            p.stdout.close()
            p.stderr.close()
        for ns in self.tvs + [self.host]:
            subprocess.run(["ip", "netns", "del", ns], capture_output=True)


def require_root():
    if os.geteuid() != 0:
        sys.exit("needs root to create network namespaces (CI runs as root)")
