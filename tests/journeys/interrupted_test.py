#!/usr/bin/env python3
"""A batch cut off in the real window: four simulated TVs registered and
half provisioned (two never answer the permission grant), the program killed
with SIGKILL, and started again. With the sign-in restored, the page sends
the report of every registered TV without a click, the unfinished steps
failed as interrupted, and names the TVs the kill cut off."""
import json
import os
import signal
import time

import window  # noqa: I001 (sets the path to demo_setup)
import demo_setup
from wizard_walk import assign_rooms, connect_by_address, download_release, open_wizard

GRANT = "pm grant dev.morvane.iptv android.permission.WRITE_SECURE_SETTINGS"
JOURNAL = "tarsel.install-journal.v1"


def clean_tv(serial, hang=()):
    setup = {"model": {"props": demo_setup._props(serial, "Sim_TV_55")}}
    if hang:
        setup["hang"] = list(hang)
    return ("clean", "a clean TV", setup)


# Two TVs that finish, two that hang at the grant: the batch never answers.
TVS = [clean_tv("SV55K0001"), clean_tv("SV55K0002", [GRANT]), clean_tv("SV55K0003"), clean_tv("SV55K0004", [GRANT])]


def journal(j):
    text = j.script("return localStorage.getItem(arguments[0])", JOURNAL)
    return json.loads(text) if text else []


def step_ids(run, address):
    tv = next(t for t in run["tvs"] if t["serial"] == address)
    return {s["id"] for s in tv["steps"]}


def kill_program(j):
    """SIGKILL to the program: no unload, no clean-up of any kind."""
    pids = j._programs()
    assert pids, "no program process found"
    for pid in pids:
        os.kill(pid, signal.SIGKILL)
    end = time.time() + 20
    while any(window._alive(pid) for pid in pids) and time.time() < end:
        time.sleep(0.1)
    try:
        j.request("DELETE", "")
    except Exception:
        pass
    j.session = None


def journey():
    with window.Journey("interrupted", tvs=TVS) as j:
        t, demo = j.t, j.demo
        j.open()
        j.sign_in()
        open_wizard(j)
        tvs = [tv["address"] for tv in demo.tvs]
        for address in tvs:
            connect_by_address(j, address)
        j.click_button(t["common"]["next"])
        download_release(j)
        j.click_button(t["common"]["next"])
        assign_rooms(j, zip(["101", "102", "103", "104"], tvs))
        j.click_button(t["common"]["next"])
        j.type_into(t["install"]["concurrency"], "4")
        j.click_button(t["install"]["start"])

        # Mid-batch: two TVs through every step, two waiting at the grant.
        done, hanging = [tvs[0], tvs[2]], [tvs[1], tvs[3]]
        def midway():
            runs = journal(j)
            return runs and all("verify" in step_ids(runs[0], a) for a in done) and \
                all("device_owner" in step_ids(runs[0], a) for a in hanging)
        j.wait(midway, "two TVs done and two at the grant", timeout=120)
        registered = demo.control("GET", "/log?route=provision")
        assert len(registered) == 4, registered
        assert demo.control("GET", "/log?route=report") == [], "a report went out before the batch ended"
        j.screenshot("before-the-kill")
        kill_program(j)
        for address in hanging:
            assert demo.fleet.model(address)["device_owner"], f"{address} is not device owner"

        j.open()
        j.wait_text(t["report"]["interrupted"].split("{tvs}")[0].strip(), timeout=60)
        j.wait(lambda: len(demo.control("GET", "/log?route=report")) >= 4, "four reports", timeout=60)
        time.sleep(1)
        reports = demo.control("GET", "/log?route=report")
        paths = [r["path"] for r in reports]
        assert len(reports) == 4 and len(set(paths)) == 4, paths
        for report in reports:
            groups = {g["step"]: g for g in report["body"]["steps"]}
            assert groups["pair"]["result"] == "ok", groups
        interrupted = [r for r in reports if any(g.get("detail") == "interrupted" for g in r["body"]["steps"])]
        assert len(interrupted) == 2, [r["body"] for r in reports]
        for report in interrupted:
            groups = {g["step"]: g for g in report["body"]["steps"]}
            assert groups["device_owner"]["result"] == "ok", groups
            assert groups["permissions"]["result"] == "failed", groups
        text = j.page_text()
        for number in ("102", "104"):
            assert f"{number} (Sim_TV_55)" in text, text
        j.screenshot("after-the-restart")
        j.wait(lambda: journal(j) == [], "the journal emptied once every report was taken", timeout=30)


window.run(journey)
