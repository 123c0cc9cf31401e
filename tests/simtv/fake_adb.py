#!/usr/bin/env python3
"""A stand-in `adb` for what no simulated TV can show.

Copy this file into a folder as `adb` (mode 0755) and put `scenario.json`
beside it. Every call appends {"argv": [...], "stdin": "...", "pid": N,
"t": seconds} to `calls.jsonl` in that folder; "t" is CLOCK_MONOTONIC (a
C++ steady_clock reading) when the call was logged, so a test can time
what follows the fake's own start-up. The scenario:

    {"default": STEP,
     "by_args": {"devices -l": STEP, ...},   argv after the program, joined by " "
     "sequence": [STEP, ...]}                 per call, in turn (counter file); the last repeats

A STEP: "stdout"/"stderr" (text), "stdout_b64"/"stderr_b64" (raw bytes),
"exit" (code), "sleep" (seconds before exiting), "exec_sleep" (seconds:
become a sleeping process, for deadline kills), "hold_pipe" (seconds: leave
a background child holding stdout and stderr open), "read_stdin" (read
stdin to EOF and log it), "flood" ("stdout" or "stderr": print to that
stream without end), "device_list" / "device_list_file" (the list adb's
server sends for `devices [-l]`, as text or a file: printed the way adb's
client reads it through the server's framing: as_adb_client_prints).
"""
import base64
import fcntl
import json
import os
import subprocess
import sys
import time


def as_adb_client_prints(device_list):
    """`adb devices [-l]` as adb 29's client prints the server's list.

    The server writes the list's length as "%04x": from 65,536 bytes on that
    is five digits, of which the client reads four as the length; it then
    prints the fifth digit and that many bytes minus one, and drops the rest.
    """
    framed = b"%04x" % len(device_list) + device_list
    length = int(framed[:4], 16)
    return b"List of devices attached\n" + framed[4:4 + length] + b"\n"


here = os.path.dirname(os.path.abspath(sys.argv[0]))
args = sys.argv[1:]
with open(os.path.join(here, "scenario.json")) as f:
    scenario = json.load(f)

step = None
if "sequence" in scenario:
    with open(os.path.join(here, "counter"), "a+") as c:
        fcntl.flock(c, fcntl.LOCK_EX)
        c.seek(0)
        n = int(c.read() or 0)
        c.seek(0)
        c.truncate()
        c.write(str(n + 1))
    seq = scenario["sequence"]
    step = seq[min(n, len(seq) - 1)]
step = step or scenario.get("by_args", {}).get(" ".join(args)) or scenario.get("default", {})

stdin = sys.stdin.buffer.read().decode("utf-8", "replace") if step.get("read_stdin") else None
with open(os.path.join(here, "calls.jsonl"), "a") as log:
    log.write(json.dumps({"argv": args, "stdin": stdin, "pid": os.getpid(), "t": time.monotonic()}) + "\n")

if "flood" in step:
    stream = sys.stdout if step["flood"] == "stdout" else sys.stderr
    chunk = b"x" * 65536
    while True:
        stream.buffer.write(chunk)

if "exec_sleep" in step:
    os.execvp("sleep", ["sleep", str(step["exec_sleep"])])
if "device_list_file" in step:
    with open(step["device_list_file"], "rb") as f:
        out = as_adb_client_prints(f.read())
elif "device_list" in step:
    out = as_adb_client_prints(step["device_list"].encode())
else:
    out = base64.b64decode(step["stdout_b64"]) if "stdout_b64" in step else step.get("stdout", "").encode()
err = base64.b64decode(step["stderr_b64"]) if "stderr_b64" in step else step.get("stderr", "").encode()
sys.stdout.buffer.write(out)
sys.stdout.flush()
sys.stderr.buffer.write(err)
sys.stderr.flush()
if "hold_pipe" in step:
    subprocess.Popen(["sleep", str(step["hold_pipe"])], stdin=subprocess.DEVNULL)
if "sleep" in step:
    time.sleep(float(step["sleep"]))
sys.exit(int(step.get("exit", 0)))
