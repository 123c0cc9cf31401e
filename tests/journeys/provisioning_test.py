#!/usr/bin/env python3
"""Hotel provisioning in the real window: sign in, choose the property,
connect four simulated TVs by address (one allows debugging only while the
program waits), download and verify the release from the demo server, assign
rooms, install four at once with live progress on every card, turn the TV
with a Google account into a success by "check again" once the account is
gone, queue the property's apps, and export the report CSV twice."""
import copy
import os
import time

import window  # noqa: I001 (sets the path to demo_setup)
import demo_setup
from wizard_walk import assign_rooms, connect_by_address, download_release, open_wizard

# The TV that asks for authorisation waits for the journey's own "accept".
TVS = copy.deepcopy(demo_setup.DEMO_TVS)
for state, _, setup in TVS:
    if state == "authorise":
        setup.pop("accept_after", None)

# Records, per install card, whether a live command was ever shown on it.
WATCH_CARDS = """
window.__liveCards = {};
new MutationObserver(() => {
  for (const card of document.querySelectorAll('li.card[aria-label]'))
    if (card.querySelector('[role=status] code')) window.__liveCards[card.getAttribute('aria-label')] = true;
}).observe(document.body, {subtree: true, childList: true, characterData: true});
"""


def journey():
    with window.Journey("provisioning", tvs=TVS) as j:
        t, demo = j.t, j.demo
        j.open()
        j.sign_in()
        open_wizard(j, shots=True)

        tvs = [demo.tv("clean", 0), demo.tv("account"), demo.tv("authorise"), demo.tv("clean", 1)]
        for address in tvs:
            connect_by_address(j, address, accept=address == demo.tv("authorise"))
        j.screenshot("connect")
        j.click_button(t["common"]["next"])

        download_release(j)
        j.screenshot("release")
        j.click_button(t["common"]["next"])

        assign_rooms(j, zip(["101", "102", "103", "104"], tvs))
        j.screenshot("rooms")
        j.click_button(t["common"]["next"])

        j.type_into(t["install"]["concurrency"], "4")
        j.script(WATCH_CARDS)
        j.click_button(t["install"]["start"])
        j.wait(lambda: not j.has_text(t["install"]["running"]) and len(demo.control("GET", "/log?route=report")) >= 4,
               "the install to finish and its reports", timeout=240)
        live = j.script("return window.__liveCards")
        assert len(live) == 4, f"live progress on {sorted(live)} only"
        fallback = t["accounts"]["fallback"]
        panel = j.find(f"//section[@aria-label={window.xpath_literal(fallback['title'])}]", "the accounts fall-back")
        j.screenshot("install")

        # The account removed on the TV: "check again" sets Device Owner and sends a new report.
        demo.fleet.op(op="set", tv=demo.tv("account"), key="accounts", value=[])
        reports = len(demo.control("GET", "/log?route=report"))
        j.click_button(fallback["retry"], within=f"//section[@aria-label={window.xpath_literal(fallback['title'])}]")
        j.wait_text(fallback["done"], timeout=120)
        j.wait(lambda: len(demo.control("GET", "/log?route=report")) == reports + 1, "the new report")
        owner = demo.fleet.model(demo.tv("account"))["device_owner"]
        assert owner == demo_setup.LAUNCHER_ADMIN, owner
        del panel
        j.screenshot("install-after-check-again")
        # The install step from its top, every TV done: the README's picture.
        j.script("window.scrollTo(0, 0)")
        j.screenshot("install-done")
        j.click_button(t["common"]["next"])

        j.check(t["apps"]["selectAll"])
        j.click_button(t["apps"]["queue"].split("{n}")[0], exact=False)
        j.wait_text(t["apps"]["queued"].split("{n}")[0].strip(), timeout=60)
        queued = demo.control("GET", "/log?route=queueApps")
        assert len(queued) == 1 and len(queued[0]["body"]["device_ids"]) == 4, queued
        j.screenshot("apps")
        j.click_button(t["common"]["next"])

        j.wait_text(t["report"]["room"])
        j.screenshot("report")
        downloads = demo.downloads()
        j.click_button(t["report"]["export"])
        j.wait_text(t["report"]["exported"].split("{path}")[0].strip(), timeout=30)
        files = sorted(os.listdir(downloads))
        assert len(files) == 1, files
        first = open(os.path.join(downloads, files[0]), "rb").read()
        assert first.startswith(b"\xef\xbb\xbf"), first[:16]
        time.sleep(0.2)
        j.click_button(t["report"]["export"])
        j.wait(lambda: len(os.listdir(downloads)) == 2, "a second CSV file", timeout=30)
        assert open(os.path.join(downloads, files[0]), "rb").read() == first, "the second export changed the first file"


window.run(journey)
