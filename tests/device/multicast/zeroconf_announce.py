"""Announces one multicast DNS service with python3-zeroconf until killed.

    zeroconf_announce.py TYPE INSTANCE PORT [--addr IP]... [--txt K=V]... [--delay S]

Prints "announced" on its own line once the service is registered."""
import argparse
import signal
import sys
import time

from zeroconf import IPVersion, ServiceInfo, Zeroconf


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("type")
    ap.add_argument("instance")
    ap.add_argument("port", type=int)
    ap.add_argument("--addr", action="append", default=[])
    ap.add_argument("--txt", action="append", default=[])
    ap.add_argument("--delay", type=float, default=0.0)
    a = ap.parse_args()

    props = {}
    for kv in a.txt:
        k, _, v = kv.partition("=")
        props[k] = v


    info = ServiceInfo(
        a.type,
        a.instance + "." + a.type,
        port=a.port,
        properties=props,
        server=a.instance.replace(" ", "-") + ".local.",
        parsed_addresses=a.addr,
    )
    if a.delay:
        time.sleep(a.delay)
    # Answers go over IPv4 whatever the addresses announced.
    zc = Zeroconf(ip_version=IPVersion.V4Only)
    zc.register_service(info)
    print("announced", flush=True)
    signal.signal(signal.SIGTERM, lambda *_: (zc.unregister_all_services(), zc.close(), sys.exit(0)))
    while True:
        time.sleep(1)


if __name__ == "__main__":
    main()
