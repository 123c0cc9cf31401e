#!/usr/bin/env python3
"""lan_scan of a /24 next to nmap, inside network namespaces this benchmark
creates (tests/device/multicast/netns_link.py): the scanning side is the "host"
namespace (eth0, 10.79.0.1/24); every other address of the /24 lives in the
TV namespace, where eight TVs listen on port 5555, the other hosts refuse,
and 0 %, 50 % or 100 % of those other hosts silently drop port 5555
(nftables). Ours is `tarsel-invoke lan_scan`, the baseline
`nmap -n -Pn -p5555 -T4 --min-parallelism 64` of the /24, each a whole
process, alternating in rounds; medians. Prints table rows
`| comparison | ours | baseline | ratio |`. Needs root, nmap and nft.

    lan_scan_bench.py TARSEL_INVOKE [--rounds N]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "device", "multicast"))
from netns_link import NetnsLink, require_root  # noqa: E402

NET = "10.79.0."
TVS = [10, 33, 64, 97, 128, 161, 200, 240]
PEERS = os.path.join(HERE, "..", "tests", "discovery", "lan_peers.py")


def timed(cmd):
    t0 = time.monotonic()
    r = subprocess.run(cmd, capture_output=True, text=True, timeout=300)
    return time.monotonic() - t0, r


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("invoke")
    ap.add_argument("--rounds", type=int, default=3)
    a = ap.parse_args()
    require_root()
    net = NetnsLink(subnet=79)
    try:
        others = [last for last in range(2, 255) if last not in TVS]
        batch = "".join("addr add %s%d/24 dev tv0\n" % (NET, last) for last in range(3, 255))
        subprocess.run(["ip", "-n", net.tv, "-batch", "-"], input=batch, text=True, check=True, capture_output=True)
        args = []
        for last in TVS:
            args += ["--listen", NET + str(last)]
        p = subprocess.Popen(["ip", "netns", "exec", net.tv, sys.executable, PEERS, "--group-if", NET + "2", *args],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        net.procs.append(p)
        if p.stdout.readline().strip() != "ready":
            sys.exit("lan_peers did not start: " + p.stderr.read())
        subprocess.run(["ip", "netns", "exec", net.tv, "nft", "-f", "-"], check=True, text=True, input="""
table inet bench {
  set silent { type ipv4_addr; }
  chain input { type filter hook input priority 0; ip daddr @silent tcp dport 5555 drop; }
}
""")
        want = [NET + str(last) for last in TVS]
        host = ["ip", "netns", "exec", net.host]
        for share in (0, 50, 100):
            subprocess.run(["ip", "netns", "exec", net.tv, "nft", "flush", "set", "inet", "bench", "silent"],
                           check=True)
            silent = others[:len(others) * share // 100]
            if silent:
                elements = ", ".join(NET + str(last) for last in silent)
                subprocess.run(["ip", "netns", "exec", net.tv, "nft", "add", "element", "inet", "bench", "silent",
                                "{ %s }" % elements], check=True)
            ours, theirs = [], []
            for _ in range(a.rounds):
                t, r = timed(host + [a.invoke, "lan_scan"])
                found = json.loads(r.stdout.splitlines()[-1][3:]) if r.returncode == 0 else None
                if found != want:
                    print("lan_scan_bench: lan_scan answered %r" % (r.stdout + r.stderr), file=sys.stderr)
                ours.append(t)
                t, r = timed(host + ["nmap", "-n", "-Pn", "-p5555", "-T4", "--min-parallelism", "64", NET + "0/24"])
                if r.returncode != 0 or r.stdout.count("5555/tcp open") != len(TVS):
                    print("lan_scan_bench: nmap answered %r" % (r.stdout + r.stderr), file=sys.stderr)
                theirs.append(t)
            a_s, b_s = statistics.median(ours), statistics.median(theirs)
            print("| lan_scan of a /24, %d %% of hosts silently dropping: tarsel-invoke lan_scan vs nmap -n -Pn "
                  "-p5555 -T4 --min-parallelism 64 | %.2f s | %.2f s | %.2f |" % (share, a_s, b_s, a_s / b_s),
                  flush=True)
    finally:
        net.close()


if __name__ == "__main__":
    main()
