"""End to end through the headless runner: ensure_adb takes the adb found in
the platform-tools folder (here a wrapper around Debian's adb), then
device_connect reaches a simulated TV at 127.0.0.5:5555 and prints its
progress event before its answer.

    invoke_connect_test.py TARSEL_INVOKE
"""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

INVOKE = sys.argv.pop(1)
HERE = os.path.dirname(os.path.abspath(__file__))
SIMTV = os.path.join(HERE, "..", "..", "simtv", "simtv.py")
TV = "127.0.0.5:5555"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class InvokeConnect(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tarsel-invoke-connect-")
        tools = os.path.join(self.dir, "data", "dev.morvane.tarselinstaller", "platform-tools")
        os.makedirs(tools)
        with open(os.path.join(tools, "adb"), "w") as f:
            f.write('#!/bin/sh\nexec /usr/bin/adb "$@"\n')
        os.chmod(os.path.join(tools, "adb"), 0o755)
        self.env = dict(os.environ, HOME=self.dir, XDG_DATA_HOME=os.path.join(self.dir, "data"),
                        XDG_CACHE_HOME=os.path.join(self.dir, "cache"),
                        ANDROID_ADB_SERVER_PORT=str(free_port()))
        ready = os.path.join(self.dir, "ready.json")
        self.tv = subprocess.Popen([sys.executable, SIMTV, "--tv", TV, "--ready-file", ready],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(ready):
                break
            time.sleep(0.05)
        self.assertTrue(os.path.exists(ready), "simulated TV did not start")

    def tearDown(self):
        subprocess.run(["/usr/bin/adb", "kill-server"], env=self.env, capture_output=True)
        self.tv.terminate()
        self.tv.wait(timeout=10)
        shutil.rmtree(self.dir, ignore_errors=True)

    def test_events_print_before_the_answer(self):
        r = subprocess.run([INVOKE, "ensure_adb", "device_connect", json.dumps({"ip": "127.0.0.5", "port": 5555})],
                           env=self.env, capture_output=True, text=True, timeout=90)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        lines = r.stdout.splitlines()
        self.assertEqual(lines[0], "ok null")
        self.assertEqual(lines[1], 'event device://connect-progress '
                         '{"target":"127.0.0.5:5555","stage":"connecting","waitSecs":60}')
        self.assertTrue(lines[2].startswith("ok "), lines)
        self.assertEqual(json.loads(lines[2][3:]), {"serial": TV, "transport": "tcp", "state": "device",
                                                    "model": "Sim TV 55"})
        self.assertEqual(len(lines), 3, lines)


if __name__ == "__main__":
    unittest.main()
