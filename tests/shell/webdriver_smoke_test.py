#!/usr/bin/env python3
"""Drives the real application window through WebKitWebDriver: clicks an
input of the page, types into it and reads the text back.

usage: webdriver_smoke_test.py AUTOMATION_BINARY
"""
import json
import socket
import subprocess
import sys
import time
import urllib.error
import urllib.request

import private_session

BINARY = sys.argv[1]
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Driver:
    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}"

    def request(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=60) as r:
                return json.loads(r.read() or b"{}").get("value")
        except urllib.error.HTTPError as e:
            raise RuntimeError(f"{method} {path}: {e.code} {e.read().decode(errors='replace')}")


def main():
    private_session.enter("tarsel-wd-")

    port = free_port()
    driver = subprocess.Popen(["WebKitWebDriver", f"--port={port}", "--host=127.0.0.1"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    status = 1
    try:
        d = Driver(port)
        for _ in range(100):
            try:
                d.request("GET", "/status")
                break
            except Exception:
                time.sleep(0.1)
        caps = {"capabilities": {"alwaysMatch": {
            "browserName": "tarsel-installer",
            "webkitgtk:browserOptions": {"binary": BINARY, "args": []}}}}
        session = d.request("POST", "/session", caps)["sessionId"]
        s = f"/session/{session}"
        url = d.request("GET", s + "/url")
        print("page:", url)
        assert url.startswith("tarsel://localhost/"), url
        # The page renders its view; wait for a text input.
        field = None
        for _ in range(100):
            try:
                field = d.request("POST", s + "/element", {"using": "css selector", "value": "input"})[ELEMENT]
                break
            except RuntimeError:
                time.sleep(0.1)
        assert field, "no input on the page"
        d.request("POST", f"{s}/element/{field}/click", {})
        typed = "teknisi@hotel.example"
        d.request("POST", f"{s}/element/{field}/value", {"text": typed})
        value = d.request("GET", f"{s}/element/{field}/property/value")
        print("typed:", value)
        assert value == typed, value
        active = d.request("GET", s + "/element/active")[ELEMENT]
        assert active == field, "the clicked input does not have the focus"
        d.request("DELETE", s)
        status = 0
    finally:
        driver.terminate()
        try:
            driver.wait(timeout=10)
        except subprocess.TimeoutExpired:
            driver.kill()
        private_session.stop_keyring()
    print("ok" if status == 0 else "FAIL")
    sys.exit(status)


main()
