"""LAN peers for the discovery tests, run inside a TV network namespace.

    lan_peers.py [--listen IP]... [--ssdp IP=SERVER|ST|USN]...
                 [--ssdp-busy FIRST-LAST=N]... [--ssdp-flood IP=N]... --group-if IP

--listen:     a TCP listener on IP:5555 that accepts and closes.
--ssdp:       answers every M-SEARCH seen on the group (joined on the interface
              with address --group-if) with one unicast reply sent from IP,
              carrying the given SERVER, ST and USN headers (empty ones left out),
              after a random delay within the request's MX, as devices do.
--ssdp-busy:  every address FIRST..LAST (last octets, on the --group-if /24)
              answers an "ssdp:all" search with N replies in a row (one per
              service it offers) after a random delay within MX, and no other
              search: an ordinary busy LAN.
--ssdp-flood: IP answers each M-SEARCH at once with N replies, each with a USN
              of its own: a peer that floods.
The addresses must already be on the namespace's interface.
Prints "ready" once everything listens; runs until killed."""
import argparse
import heapq
import random
import re
import select
import socket
import struct
import sys
import time


def reply(server, st, usn):
    text = "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\n"
    for name, value in (("SERVER", server), ("ST", st), ("USN", usn)):
        if value:
            text += "%s: %s\r\n" % (name, value)
    return (text + "\r\n").encode()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--listen", action="append", default=[])
    ap.add_argument("--ssdp", action="append", default=[])
    ap.add_argument("--ssdp-busy", action="append", default=[])
    ap.add_argument("--ssdp-flood", action="append", default=[])
    ap.add_argument("--group-if", required=True)
    a = ap.parse_args()

    listeners = []
    for ip in a.listen:
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind((ip, 5555))
        s.listen(16)
        listeners.append(s)

    group = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    group.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    group.bind(("", 1900))
    mreq = struct.pack("4s4s", socket.inet_aton("239.255.255.250"), socket.inet_aton(a.group_if))
    group.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, mreq)

    def sender(ip):
        out = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        out.bind((ip, 0))
        return out

    delayed = []  # (socket, [replies], only for ST) answered within MX
    at_once = []
    for arg in a.ssdp:
        ip, _, headers = arg.partition("=")
        delayed.append((sender(ip), [reply(*(headers.split("|") + ["", "", ""])[:3])], None))
    prefix = a.group_if.rsplit(".", 1)[0] + "."
    for arg in a.ssdp_busy:
        span, _, n = arg.partition("=")
        first, _, last = span.partition("-")
        for octet in range(int(first), int(last) + 1):
            uuid = "uuid:busy-%d" % octet
            replies = [reply("Linux/5.10 UPnP/1.0 Device/%d" % octet,
                             "urn:schemas-upnp-org:service:Service%d:1" % k,
                             uuid + "::urn:schemas-upnp-org:service:Service%d:1" % k) for k in range(int(n))]
            delayed.append((sender(prefix + str(octet)), replies, b"ssdp:all"))
    for arg in a.ssdp_flood:
        ip, _, n = arg.partition("=")
        at_once.append((sender(ip), [reply("Flood/1.0", "ssdp:all", "uuid:flood-%d" % i) for i in range(int(n))]))

    print("ready", flush=True)
    queue = []  # (when, seq, socket, [bytes], destination)
    seq = 0
    while True:
        timeout = max(0.0, queue[0][0] - time.monotonic()) if queue else None
        ready, _, _ = select.select(listeners + [group], [], [], timeout)
        while queue and queue[0][0] <= time.monotonic():
            _, _, out, replies, dest = heapq.heappop(queue)
            for data in replies:
                out.sendto(data, dest)
        for s in ready:
            if s is group:
                data, dest = group.recvfrom(4096)
                if not data.startswith(b"M-SEARCH"):
                    continue
                for out, replies in at_once:
                    for data_out in replies:
                        out.sendto(data_out, dest)
                mx = re.search(rb"\r\nMX:\s*(\d+)", data, re.I)
                st = re.search(rb"\r\nST:\s*(\S+)", data, re.I)
                window = min(int(mx.group(1)), 5) if mx else 1
                now = time.monotonic()
                for out, replies, only in delayed:
                    if only is None or (st and st.group(1) == only):
                        seq += 1
                        heapq.heappush(queue, (now + random.uniform(0, window), seq, out, replies, dest))
            else:
                conn, _ = s.accept()
                conn.close()


if __name__ == "__main__":
    sys.exit(main())
