"""LAN peers for the discovery tests, run inside a TV network namespace.

    lan_peers.py [--listen IP]... [--ssdp IP=SERVER|ST|USN]... --group-if IP

--listen: a TCP listener on IP:5555 that accepts and closes.
--ssdp:   answers every M-SEARCH seen on the group (joined on the interface
          with address --group-if) with one unicast reply sent from IP,
          carrying the given SERVER, ST and USN headers (empty ones left out).
Prints "ready" once everything listens; runs until killed."""
import argparse
import select
import socket
import struct
import sys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--listen", action="append", default=[])
    ap.add_argument("--ssdp", action="append", default=[])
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

    responders = []
    for responder_arg in a.ssdp:
        ip, _, headers = responder_arg.partition("=")
        server, st, usn = (headers.split("|") + ["", "", ""])[:3]
        reply = "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\n"
        for name, value in (("SERVER", server), ("ST", st), ("USN", usn)):
            if value:
                reply += "%s: %s\r\n" % (name, value)
        reply += "\r\n"
        out = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        out.bind((ip, 0))
        responders.append((out, reply.encode()))

    print("ready", flush=True)
    while True:
        ready, _, _ = select.select(listeners + [group], [], [])
        for s in ready:
            if s is group:
                data, sender = group.recvfrom(4096)
                if data.startswith(b"M-SEARCH"):
                    for out, reply in responders:
                        out.sendto(reply, sender)
            else:
                conn, _ = s.accept()
                conn.close()


if __name__ == "__main__":
    sys.exit(main())
