#!/usr/bin/env python3
"""The demo: eight simulated TVs, the mock provisioning server and the
program, in a private session under build/demo/. Prints the demo account;
closing the window (or Ctrl+C) stops everything it started.

usage: demo.py DEMO_PROGRAM [ROOT]
"""
import os
import shutil
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_setup  # noqa: E402


def main():
    program = os.path.abspath(sys.argv[1])
    root = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(demo_setup.REPO, "build", "demo"))
    shutil.rmtree(root, ignore_errors=True)
    demo = demo_setup.Demo(root).start()
    app = None

    def stop(*_):
        if app and app.poll() is None:
            app.terminate()

    signal.signal(signal.SIGINT, stop)
    signal.signal(signal.SIGTERM, stop)
    status = 1
    try:
        print(demo.banner(), flush=True)
        app = subprocess.Popen([program], env=demo.env)
        status = app.wait()
    finally:
        demo.stop()
        print("Demo stopped.", flush=True)
    sys.exit(status)


main()
