#!/usr/bin/env python3
"""The wizard's survey in the real window, inside network namespaces this
test creates (never the real LAN): the whole program runs in the "host"
namespace, whose eth0 (10.77.0.1/24) links to a TV namespace holding two
simulated TVs; survey_scan finds them, the technician picks both, and the
connect step lists them. The X server stays in the root namespace (one
started inside would take over the socket file of a display in use outside).
Needs root."""
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "device", "multicast"))
NET = "10.77.0."
TVS = [NET + "2", NET + "7"]


def outside():
    """Builds the namespaces and the TVs, then runs the journey in the host namespace."""
    from netns_link import NetnsLink, require_root
    require_root()
    net = NetnsLink()
    folder = tempfile.mkdtemp(prefix="tarsel-survey-journey-")
    try:
        subprocess.run(["ip", "-n", net.tv, "addr", "add", TVS[1] + "/24", "dev", "tv0"], check=True, capture_output=True)
        fleet = {"tvs": [{"address": ip + ":5555", "model": {"props": {"ro.serialno": f"SVNS{n}", "ro.product.model": "Sim_TV_55"}}}
                         for n, ip in enumerate(TVS)]}
        config, ready = os.path.join(folder, "fleet.json"), os.path.join(folder, "ready.json")
        with open(config, "w") as f:
            json.dump(fleet, f)
        simtv = os.path.join(HERE, "..", "simtv", "simtv.py")
        p = subprocess.Popen(["ip", "netns", "exec", net.tv, sys.executable, simtv, "--config", config, "--ready-file", ready],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        net.procs.append(p)
        end = time.time() + 20
        while not os.path.exists(ready) and p.poll() is None and time.time() < end:
            time.sleep(0.05)
        if not os.path.exists(ready):
            sys.exit("the simulated TVs did not start")
        import window
        xvfb, number = window.start_xvfb()
        try:
            r = subprocess.run(["ip", "netns", "exec", net.host, sys.executable, os.path.abspath(__file__), "--inside"],
                               env=dict(os.environ, TARSEL_JOURNEY_DISPLAY=f":{number}"))
        finally:
            xvfb.terminate()
            xvfb.wait()
        return r.returncode
    finally:
        net.close()
        subprocess.run(["rm", "-rf", folder])


def inside():
    import window
    with window.Journey("survey", tvs=[]) as j:
        t = j.t
        j.open()
        j.sign_in()
        j.click_button(t["ws"]["tv"]["provisioning"])
        j.click_button("Hotel Melati Bandung", exact=False)
        j.click_button(t["common"]["next"])
        j.click_button(t["survey"]["scan"])
        for ip in TVS:
            box = j.find(f"//input[@aria-label={window.xpath_literal(t['survey']['pick'] + ' ' + ip)}]", f"the row of {ip}", timeout=120)
            j.tick(box, ip)
        j.screenshot("survey")
        j.click_button(f"{t['survey']['pick']} (2)")
        if not j.has_text(t["connect"]["byIp"]):
            j.click_button(t["common"]["next"])
        for ip in TVS:
            j.wait(lambda: j.find_all(f"//section[@aria-labelledby='connect-selected']//*[contains(text(), '{ip}:5555')]"),
                   f"{ip} among the selected TVs", timeout=60)
        j.screenshot("connect-from-survey")


if __name__ == "__main__":
    if "--inside" in sys.argv:
        import window
        window.run(inside)
    sys.exit(outside())
