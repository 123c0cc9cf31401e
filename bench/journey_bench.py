#!/usr/bin/env python3
"""The whole program against its parts, in one run, in the demo's world:

- the provisioning of 8 simulated TVs through the window (from "Start
  install" until every TV's report reached the server: registration, batch,
  reports) against the same batch through `tarsel-invoke provision_batch`
  on 8 other TVs of the same fleet: what the user interface adds;
- the time from starting the program to its sign-in form, against the time
  to its page being loaded (median of 3 starts);
- the front end's script, style and page files, brotli (quality 11) against
  their raw size.

Prints Markdown table rows "| comparison | ours | baseline | ratio |";
details go to standard error. Asserts nothing about time.

usage: journey_bench.py BUILD_DIR
"""
import json
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(REPO, "tests", "journeys"))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "build"))
os.environ.setdefault("TARSEL_AUTOMATION_PROGRAM", os.path.join(BUILD, "tarsel-installer-automation"))
os.environ.setdefault("TARSEL_JOURNEY_ARTIFACTS", os.path.join(BUILD, "artifacts", "bench"))
import window  # noqa: E402
from wizard_walk import assign_rooms, connect_by_address, download_release, open_wizard  # noqa: E402

TVS = 8
ROOMS = ["101", "102", "103", "104", "105", "106", "201", "202"]


def clean_tv(n):
    return ("clean", "a clean TV", {"model": {"props": {"ro.serialno": f"SVBENCH{n:02d}", "ro.product.model": "Sim_TV_55"}}})


def row(comparison, ours, baseline, ratio):
    print(f"| {comparison} | {ours} | {baseline} | {ratio:.2f} |", flush=True)


def duration(secs):
    return f"{secs * 1000:.0f} ms" if secs < 1 else f"{secs:.2f} s"


def invoke_batch(demo, tvs, apk):
    for tv in tvs:
        demo.adb("connect", tv)
    jobs = [{"serial": tv, "roomId": f"bench-{n}", "roomNumber": ROOMS[n], "apkPath": apk, "activationCode": "K7M2QX",
             "installId": f"bench-install-{n:04d}", "apkVersionCode": 10500} for n, tv in enumerate(tvs)]
    args = json.dumps({"jobs": jobs, "concurrency": 4})
    t0 = time.monotonic()
    r = subprocess.run([os.path.join(BUILD, "tarsel-invoke"), "ensure_adb", "provision_batch", args], env=demo.env,
                       capture_output=True, text=True, timeout=600)
    secs = time.monotonic() - t0
    answer = json.loads(r.stdout.splitlines()[-1][3:])
    assert r.returncode == 0 and all(result["ok"] for result in answer), r.stdout[-2000:]
    return secs


def provisioning(j):
    t, demo = j.t, j.demo
    window_tvs = [demo.tvs[n]["address"] for n in range(TVS)]
    invoke_tvs = [demo.tvs[n]["address"] for n in range(TVS, 2 * TVS)]
    j.sign_in()
    open_wizard(j)
    for tv in window_tvs:
        connect_by_address(j, tv)
    j.click_button(t["common"]["next"])
    download_release(j)
    j.click_button(t["common"]["next"])
    assign_rooms(j, zip(ROOMS, window_tvs))
    j.click_button(t["common"]["next"])
    cache = os.path.join(demo.env["XDG_CACHE_HOME"], "dev.morvane.tarselinstaller", "apk")
    apk = os.path.join(cache, next(name for name in os.listdir(cache) if name.endswith(".apk")))

    invoke_secs = invoke_batch(demo, invoke_tvs, apk)
    j.type_into(t["install"]["concurrency"], "4")
    t0 = time.monotonic()
    j.click_button(t["install"]["start"])
    j.wait(lambda: len(demo.control("GET", "/log?route=report")) >= TVS, "every report", timeout=600)
    window_secs = time.monotonic() - t0
    for tv in window_tvs:
        assert demo.fleet.model(tv)["device_owner"], tv
    print(f"provisioning: window {window_secs:.3f} s, tarsel-invoke {invoke_secs:.3f} s", file=sys.stderr)
    row(f"provisioning {TVS} simulated TVs: window (register, batch, reports) vs tarsel-invoke provision_batch",
        duration(window_secs), duration(invoke_secs), window_secs / invoke_secs)


def start_to_sign_in(j, starts=3):
    form, loaded = [], []
    for _ in range(starts):
        j.close()
        t0 = time.monotonic()
        j.open()  # returns once the page is loaded
        loaded.append(time.monotonic() - t0)
        j.field(j.t["login"]["email"])
        form.append(time.monotonic() - t0)
        print(f"start: page loaded {loaded[-1]:.3f} s, sign-in form {form[-1]:.3f} s", file=sys.stderr)
    ours, base = statistics.median(form), statistics.median(loaded)
    row("start to the sign-in form vs start to the page loaded (WebDriver, median of 3)", duration(ours), duration(base),
        ours / base)


def bundle():
    dist = os.path.join(REPO, "frontend", "dist")
    files = [os.path.join(dist, "index.html")] + [os.path.join(dist, "assets", n) for n in sorted(os.listdir(os.path.join(dist, "assets")))
                                                  if n.endswith((".js", ".css"))]
    script = ("const z=require('zlib'),fs=require('fs');let a=0,b=0;for(const f of process.argv.slice(1)){const d=fs.readFileSync(f);"
              "a+=d.length;b+=z.brotliCompressSync(d,{params:{[z.constants.BROTLI_PARAM_QUALITY]:11}}).length}console.log(a,b)")
    raw, packed = map(int, subprocess.run(["node", "-e", script, *files], capture_output=True, text=True, check=True).stdout.split())
    row("front-end bundle (page, scripts, styles): brotli vs raw", f"{packed / 1024:.1f} KiB", f"{raw / 1024:.1f} KiB", packed / raw)


def main():
    bundle()
    # Signed out for the starts; the provisioning signs in afterwards.
    with window.Journey("bench", tvs=[clean_tv(n) for n in range(2 * TVS)]) as j:
        j.open()
        start_to_sign_in(j)
        provisioning(j)


main()
