"""A deliberately awkward multicast DNS responder for one service, for the
browser's follow-up logic. It answers one-shot queries (source port not
5353) by unicast, one record type at a time: a PTR query gets the PTR alone,
an SRV/TXT query gets those alone, an A query gets the address. Before every
good answer it sends a malformed packet, which the browser must drop. With
--goodbye it withdraws the service (PTR with TTL 0) once the address has been
asked for.

    scripted_responder.py TYPE INSTANCE PORT IPV4 [--goodbye]

Prints "ready" once it listens; logs each question type asked on stderr."""
import socket
import struct
import sys
import time


def enc_name(name):
    out = b""
    for label in name.rstrip(".").split("."):
        b = label.encode()
        out += bytes([len(b)]) + b
    return out + b"\0"


def dec_name(p, i):
    """The name at i (following compression pointers) and the offset after it."""
    labels, end = [], None
    while p[i]:
        n = p[i]
        if n & 0xC0 == 0xC0:
            if end is None:
                end = i + 2
            i = ((n & 0x3F) << 8) | p[i + 1]
            continue
        labels.append(p[i + 1:i + 1 + n].decode())
        i += 1 + n
    return ".".join(labels) + ".", end if end is not None else i + 1


def record(name, rtype, ttl, rdata):
    return enc_name(name) + struct.pack(">HHIH", rtype, 1, ttl, len(rdata)) + rdata


def main():
    stype, instance, port, ipv4 = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    goodbye = "--goodbye" in sys.argv
    full = instance + "." + stype
    host = instance + ".local."
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("0.0.0.0", 5353))
    s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, socket.inet_aton("224.0.0.251") + socket.inet_aton("0.0.0.0"))
    print("ready", flush=True)
    while True:
        data, src = s.recvfrom(9000)
        if src[1] == 5353 or len(data) < 12:
            continue
        qd = struct.unpack(">H", data[4:6])[0]
        i = 12
        answers = []
        for _ in range(qd):
            qname, i = dec_name(data, i)
            qtype = struct.unpack(">H", data[i:i + 2])[0]
            i += 4
            print("asked %d %s" % (qtype, qname), file=sys.stderr, flush=True)
            if qtype == 12 and qname.lower() == stype.lower():
                answers.append(record(stype, 12, 4500, enc_name(full)))
            elif qtype == 33 and qname.lower() == full.lower():
                answers.append(record(full, 33, 120, struct.pack(">HHH", 0, 0, port) + enc_name(host)))
            elif qtype == 16 and qname.lower() == full.lower():
                answers.append(record(full, 16, 4500, b"\x08md=SimTV\x04flag"))
            elif qtype == 1 and qname.lower() == host.lower():
                answers.append(record(host, 1, 120, socket.inet_aton(ipv4)))
        if not answers:
            continue
        # A reply whose count promises more than it holds, then the real one.
        s.sendto(struct.pack(">6H", 0, 0x8400, 0, 5, 0, 0) + answers[0], src)
        s.sendto(struct.pack(">6H", 0, 0x8400, 0, len(answers), 0, 0) + b"".join(answers), src)
        if goodbye and any(a.startswith(enc_name(host)) for a in answers):
            time.sleep(0.5)
            s.sendto(struct.pack(">6H", 0, 0x8400, 0, 1, 0, 0) + record(stype, 12, 0, enc_name(full)), src)


if __name__ == "__main__":
    main()
