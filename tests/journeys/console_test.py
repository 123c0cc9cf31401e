#!/usr/bin/env python3
"""The device console in the real window: connect three simulated TVs,
install the verified release on one, switch the launcher on and off on the
three at once, send remote keys and text that arrive on the TV, take a
screenshot that renders, read the device details; the history survives a
restart of the program."""
import copy

import window
import demo_setup

# Two of the clean TVs already carry the launcher (not as device owner), so
# the switch has something to turn on on all three.
TVS = copy.deepcopy(demo_setup.DEMO_TVS)
clean = [setup for state, _, setup in TVS if state == "clean"]
for setup in clean[1:]:
    setup["model"]["packages"] = {demo_setup.LAUNCHER: {"versionCode": 10500, "versionName": "1.5.0"}}

TV_HOME = "com.google.android.tvlauncher/.MainActivity"


def tab(j, name):
    j.click_button(name, within=f"//nav[@aria-label={window.xpath_literal(j.t['ws']['back'])}]")
    j.wait(lambda: j.find_all(f"//h1[normalize-space()={window.xpath_literal(name)}]"), f"the {name} tab")


def journey():
    with window.Journey("console", tvs=TVS) as j:
        t, demo, ws = j.t, j.demo, j.t["ws"]
        j.open()
        j.sign_in()
        tvs = [demo.tv("clean", 0), demo.tv("clean", 1), demo.tv("clean", 2)]
        for n, address in enumerate(tvs, 1):
            j.type_into(t["connect"]["ip"], address)
            j.click_button(t["connect"]["connect"], within="//form")
            j.wait_text(f"{ws['tv']['connected']} ({n})", timeout=90)
        # The first TV is the active one.
        row = f"//li[.//*[normalize-space()='{tvs[0]}']]"
        if j.find_all(j.button_xpath(ws["tv"]["use"], within=row)):
            j.click_button(ws["tv"]["use"], within=row)
        j.screenshot("tv")

        # Install on the active TV from the verified release.
        tab(j, ws["nav"]["install"])
        prop = j.field(ws["apk"]["property"])
        j.click(prop)
        j.click(j.find(f"//option[normalize-space()='Hotel Melati Bandung']"))
        j.click_button(ws["apk"]["download"])
        j.wait_text(ws["apk"]["verified"], timeout=60)
        j.click_button(ws["install"])
        j.wait_text(ws["done"]["install"], timeout=120)
        installed = demo.fleet.model(tvs[0])["packages"].get(demo_setup.LAUNCHER)
        assert installed and installed["versionCode"] == 10500, installed
        j.screenshot("install")

        # The launcher on, then off, on the three at once.
        j.click_button(ws["multi"], within=f"//*[@role='group']")
        j.check(ws["batch"]["selectAll"])
        j.wait_text(ws["batch"]["selected"].replace("{n}", "3"))
        j.click_button(ws["batch"]["launcherOn"])
        j.wait(lambda: all(demo.fleet.model(tv)["home"] == demo_setup.LAUNCHER_HOME for tv in tvs), "the launcher on three TVs")
        results = j.text_xpath(ws["batch"]["ok"], within=f"//ul[@aria-label={window.xpath_literal(ws['multi'])}]")
        j.wait(lambda: len(j.find_all(results)) == 3, "three results")
        j.screenshot("multi-launcher-on")
        j.click_button(ws["batch"]["launcherOff"])
        j.wait(lambda: all(demo.fleet.model(tv)["home"] == TV_HOME for tv in tvs), "the old launcher back on three TVs")
        # The TVs change before the page hears of it: its buttons come back when the batch has ended there.
        off = j.button_xpath(ws["batch"]["launcherOff"])
        j.wait(lambda: any(j.request("GET", f"/element/{e}/enabled") for e in j.find_all(off)), "the batch to end in the page")
        j.click_button(ws["single"], within=f"//*[@role='group']")

        # Remote keys and text arrive on the TV.
        tab(j, ws["nav"]["remote"])
        j.click_button(ws["remote"]["keys"]["up"])
        j.click_button(ws["remote"]["keys"]["ok"])
        j.type_into(ws["remote"]["text"], "Kamar 101")
        j.click_button(ws["remote"]["send"])
        j.wait(lambda: demo.fleet.model(tvs[0])["texts"], "the text on the TV", timeout=30)
        model = demo.fleet.model(tvs[0])
        assert model["keys"][:2] == ["KEYCODE_DPAD_UP", "KEYCODE_DPAD_CENTER"], model["keys"]
        assert model["texts"] == ["Kamar%s101"], model["texts"]
        j.screenshot("remote")

        # A screenshot that renders, and the device details.
        tab(j, ws["nav"]["control"])
        c = ws["control"]
        j.click_button(c.get("takeScreenshot", c["screenshot"]))
        img = j.find("//img[starts-with(@src, 'data:image/png;base64,')]", "the screenshot")
        j.wait(lambda: j.script("return arguments[0].complete && arguments[0].naturalWidth > 0", j.el(img)), "the screenshot to render")
        j.wait_text("Simvision Sim_TV_55", timeout=30)
        j.wait_text("11 (SDK 30)")
        j.screenshot("control")

        # The history, kept across a restart.
        tab(j, ws["nav"]["history"])
        history = f"//ul[@aria-label={window.xpath_literal(ws['nav']['history'])}]/li"
        entries = len(j.wait(lambda: j.find_all(history), "history entries"))
        assert entries >= 3, entries  # the install and the two switches at least
        j.screenshot("history")
        j.restart()
        j.wait_signed_in()
        tab(j, ws["nav"]["history"])
        j.wait(lambda: len(j.find_all(history)) == entries, "the same history after the restart")


window.run(journey)
