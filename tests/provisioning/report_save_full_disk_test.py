"""report_save on a full disk: the Downloads folder is a small tmpfs mounted
in a private mount namespace (needs root, as CI has; without it the test
fails rather than skips). Runs the real program through tarsel-invoke."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

INVOKE = sys.argv.pop(1)
NAME = "tarsel-install-2026-12-21.csv"


def in_private_mounts():
    """Re-runs this script in a mount namespace of its own, so the tmpfs
    mounts below are seen by nobody else and vanish with it."""
    if os.environ.get("TARSEL_PRIVATE_MOUNTS") == "1":
        return
    env = dict(os.environ, TARSEL_PRIVATE_MOUNTS="1")
    cmd = ["unshare", "--mount", "--propagation", "private", sys.executable, __file__, INVOKE, *sys.argv[1:]]
    sys.exit(subprocess.run(cmd, env=env).returncode)


class ReportSaveOnAFullDisk(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="tarsel-report-")
        self.downloads = os.path.join(self.home, "Downloads")
        os.mkdir(self.downloads)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=0755", "tmpfs", self.downloads], check=True)

    def tearDown(self):
        subprocess.run(["umount", self.downloads], check=False)
        subprocess.run(["rm", "-rf", self.home], check=False)

    def save(self, contents):
        env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"))
        args = json.dumps({"fileName": NAME, "contents": contents})
        out = subprocess.run([INVOKE, "report_save", args], env=env, capture_output=True, text=True).stdout
        kind, _, value = out.strip().partition(" ")
        return kind, json.loads(value)

    def listing(self):
        return sorted(os.listdir(self.downloads))

    def read(self, name):
        with open(os.path.join(self.downloads, name), newline="") as f:
            return f.read()

    def test_full_disk_keeps_earlier_reports_and_leaves_no_partial_file(self):
        first = "room,serial\r\n" + "101,A\r\n" * 3000  # 24 KB
        self.assertEqual(self.save(first), ("ok", os.path.join(self.downloads, NAME)))

        # More than is left: the save fails with the system's words, the
        # first report is whole and nothing half-written is there.
        self.assertEqual(self.save("x" * (100 * 1024)), ("err", "No space left on device (os error 28)"))
        self.assertEqual(self.listing(), [NAME])
        self.assertEqual(self.read(NAME), first)

        # The failed attempt took no space with it: a small export still fits,
        # beside the first.
        second = "room,serial\r\n102,B\r\n"
        self.assertEqual(self.save(second), ("ok", os.path.join(self.downloads, "tarsel-install-2026-12-21-2.csv")))
        self.assertEqual(self.listing(), sorted([NAME, "tarsel-install-2026-12-21-2.csv"]))
        self.assertEqual(self.read(NAME), first)
        self.assertEqual(self.read("tarsel-install-2026-12-21-2.csv"), second)


if __name__ == "__main__":
    in_private_mounts()
    unittest.main()
