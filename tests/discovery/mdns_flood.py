"""A hostile multicast DNS peer for the discovery tests, run inside a TV
network namespace: it answers every one-shot query that asks for TYPE with
PTR records of COUNT forged instances per sender address, by unicast from
port 5353 of each address, and answers nothing else (so every forged
instance stays waiting for its SRV record).

    mdns_flood.py TYPE COUNT IP [IP...]

The addresses must already be on the namespace's interface. Prints "ready"
once it listens; runs until killed."""
import socket
import struct
import sys


def enc_name(name):
    out = b""
    for label in name.rstrip(".").split("."):
        b = label.encode()
        out += bytes([len(b)]) + b
    return out + b"\0"


def asks_for(packet, stype):
    """True when the query's first question names stype (no compression in
    the browser's first question)."""
    return len(packet) > 12 and packet[12:12 + len(enc_name(stype))].lower() == enc_name(stype).lower()


def answers(stype, count, tag):
    """Datagrams of at most about 1,400 bytes holding COUNT PTR records."""
    packets, records = [], []
    owner = enc_name(stype)
    for i in range(count):
        label = ("forged-%s-%05d-abcdefghij" % (tag, i)).encode()
        target = bytes([len(label)]) + label + b"\xc0\x0c"  # instance label + pointer to the type at offset 12
        records.append(b"\xc0\x0c" + struct.pack(">HHIH", 12, 1, 4500, len(target)) + target)
    while records:
        chunk, size = [], 12 + len(owner) + 4
        while records and size + len(records[0]) <= 1400:
            size += len(records[0])
            chunk.append(records.pop(0))
        # The type as the echoed question at offset 12, so the pointers land on it.
        header = struct.pack(">6H", 0, 0x8400, 1, len(chunk), 0, 0)
        packets.append(header + owner + struct.pack(">HH", 12, 1) + b"".join(chunk))
    return packets


def main():
    stype, count, ips = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    listen = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    listen.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listen.bind(("0.0.0.0", 5353))
    listen.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                      socket.inet_aton("224.0.0.251") + socket.inet_aton("0.0.0.0"))
    senders = []
    for ip in ips:
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind((ip, 5353))
        senders.append((s, answers(stype, count, ip.rsplit(".", 1)[1])))
    print("ready", flush=True)
    while True:
        data, src = listen.recvfrom(9000)
        if src[1] == 5353 or not asks_for(data, stype):
            continue
        for s, packets in senders:
            for p in packets:
                s.sendto(p, src)


if __name__ == "__main__":
    main()
