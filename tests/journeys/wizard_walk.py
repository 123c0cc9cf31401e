"""The wizard's steps as the journeys walk them, up to the install."""
import os

import demo_setup


def open_wizard(j, property_name="Hotel Melati Bandung", shots=False):
    """From the console to the connect step, through the property and the (skipped) survey."""
    t = j.t
    j.click_button(t["ws"]["tv"]["provisioning"])
    j.click_button(property_name, exact=False)
    if shots:
        j.screenshot("property")
    j.click_button(t["common"]["next"])
    j.wait_text(t["steps"]["survey"])
    j.click_button(t["common"]["next"])
    j.wait_text(t["connect"]["byIp"])


def connect_by_address(j, address, accept=False):
    """Connects one TV by its address; with `accept`, the person allows
    debugging on the TV while the program waits for it."""
    t = j.t
    j.type_into(t["connect"]["ip"], address)
    j.click_button(t["connect"]["connect"], within="//form")
    if accept:
        j.wait_text(t["pairing"]["stages"]["auth"], timeout=30)
        j.screenshot("connect-waiting-for-authorisation")
        j.demo.fleet.op(op="accept", tv=address)
    j.wait(lambda: j.find_all(f"//section[@aria-labelledby='connect-selected']//*[contains(text(), '{address}')]"),
           f"{address} among the selected TVs", timeout=90)


def download_release(j):
    """The release step: downloads and verifies the APK; answers the cache folder."""
    t = j.t
    j.click_button(t["release"]["download"])
    j.wait_text(t["release"]["verified"], timeout=60)
    assert j.demo.control("GET", "/log?route=release"), "no release was asked for"
    cached = os.path.join(j.demo.env["XDG_CACHE_HOME"], demo_setup.APP_ID, "apk")
    assert any(name.endswith(".apk") for name in os.listdir(cached)), os.listdir(cached)


def assign_rooms(j, rooms):
    """rooms: [(room number, TV address)]."""
    for number, address in rooms:
        select = j.find(f"//select[contains(@aria-label, '{address}')]")
        option = j.find(f"//select[contains(@aria-label, '{address}')]/option[starts-with(normalize-space(), '{number} ')]")
        j.click(select)
        j.click(option)
