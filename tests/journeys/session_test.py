#!/usr/bin/env python3
"""The sign-in in the real window: against the demo server over HTTPS, kept
in the Secret Service and restored after a restart of the program; and a
session that ends while a batch runs takes effect only once the batch and
its reports are done."""
import json

import window
from wizard_walk import assign_rooms, connect_by_address, download_release, open_wizard

# When every install card has its result, and when the sign-in form came back.
WATCH_LOGOUT = """
window.__watch = {allDone: null, signIn: null};
const cards = arguments[0], password = arguments[1];
new MutationObserver(() => {
  const w = window.__watch, now = performance.now();
  const done = [...document.querySelectorAll('li.card[aria-label]')]
    .filter((card) => card.querySelector('[role=alert]')).length;
  if (w.allDone === null && done === cards) w.allDone = now;
  if (w.signIn === null && document.querySelector('input[type=password]')) w.signIn = now;
}).observe(document.body, {subtree: true, childList: true, characterData: true});
"""


def journey():
    with window.Journey("signin") as j:
        t, demo = j.t, j.demo
        j.open()
        j.field(t["login"]["email"])
        j.screenshot("sign-in")
        j.sign_in()
        j.screenshot("console")
        # The session lives in the private keyring, with the demo server's address.
        record = json.loads(demo.secret("session"))
        assert record["server"] == demo.server["url"], record
        assert len(demo.control("GET", "/log?route=login")) == 1

        j.restart()
        j.wait_signed_in()
        assert not j.find_all(j.field_xpath(t["login"]["password"])), "the sign-in form is shown after the restart"
        j.screenshot("restored")
        assert len(demo.control("GET", "/log?route=login")) == 1, "the restart signed in again"
        assert demo.control("GET", "/log?route=me"), "the restored sign-in did not reach the server"

        # The session ends on the server while the install runs: the first
        # report is held until then, and every later call is refused.
        open_wizard(j)
        tvs = [demo.tv("clean", 0), demo.tv("clean", 1)]
        for address in tvs:
            connect_by_address(j, address)
        j.click_button(t["common"]["next"])
        download_release(j)
        j.click_button(t["common"]["next"])
        assign_rooms(j, zip(["101", "102"], tvs))
        j.click_button(t["common"]["next"])
        demo.control("POST", "/fail", {"route": "report", "fault": {"hold": True}})
        j.script(WATCH_LOGOUT, len(tvs), t["login"]["password"])
        j.click_button(t["install"]["start"])
        j.wait(lambda: demo.control("GET", "/held") == ["report"], "the first report at the server", timeout=120)
        demo.control("POST", "/end-sessions")
        demo.control("POST", "/release-held", {"route": "report"})

        j.wait_text(t["session"]["expired"], timeout=60)
        j.field(t["login"]["password"])
        j.screenshot("expired")
        watch = j.script("return window.__watch")
        assert watch["allDone"] is not None and watch["signIn"] is not None, watch
        assert watch["allDone"] <= watch["signIn"], f"signed out before the install ended: {watch}"
        # Both TVs were provisioned all the same.
        for address in tvs:
            assert demo.fleet.model(address)["device_owner"], address


window.run(journey)
