#!/usr/bin/env python3
"""Sign-in in the real window against the demo server over HTTPS, and the
sign-in restored after a restart of the program from the Secret Service."""
import json

import window


def journey():
    with window.Journey("signin") as j:
        j.open()
        j.field(j.t["login"]["email"])
        j.screenshot("sign-in")
        j.sign_in()
        j.screenshot("console")
        # The session lives in the private keyring, with the demo server's address.
        record = json.loads(j.demo.secret("session"))
        assert record["server"] == j.demo.server["url"], record
        logins = j.demo.control("GET", "/log?route=login")
        assert len(logins) == 1, logins

        j.restart()
        j.wait_signed_in()
        assert not j.find_all(j.field_xpath(j.t["login"]["password"])), "the sign-in form is shown after the restart"
        j.screenshot("restored")
        assert len(j.demo.control("GET", "/log?route=login")) == 1, "the restart signed in again"
        assert j.demo.control("GET", "/log?route=me"), "the restored sign-in did not reach the server"


window.run(journey)
