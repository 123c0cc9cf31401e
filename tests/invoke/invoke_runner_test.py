"""tarsel-invoke's output format, exit statuses and refusals."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

INVOKE = sys.argv.pop(1)


def run(*args, env=None):
    p = subprocess.run([INVOKE, *args], capture_output=True, text=True, timeout=60, env=env)
    return p.returncode, p.stdout.splitlines()


class InvokeRunner(unittest.TestCase):
    def test_information_commands(self):
        rc, out = run("platform_info", "app_version")
        self.assertEqual(rc, 0)
        self.assertEqual(out, ['ok {"platform":"linux","usb":true,"phoneUsb":false,"adbReady":false}',
                               'ok {"versionName":"0.1.8","versionCode":1008}'])

    def test_refusals_and_exit_status(self):
        for name in ["device_lis", "Device_list", "x" * 25, "abcdefg"]:
            rc, out = run(name)
            self.assertEqual(rc, 1)
            self.assertEqual(out, ["err " + json.dumps(f"Command {name} not allowed by ACL")])
        rc, out = run("--window", "other", "platform_info")
        self.assertEqual((rc, out), (1, ['err "Command platform_info not allowed by ACL"']))

    def test_invalid_args_text_and_mixed_status(self):
        rc, out = run("app_version", "secure_set", "{}")
        self.assertEqual(rc, 1)
        self.assertEqual(out[1], 'err "invalid args `value` for command `secure_set`: '
                                 'command secure_set missing required key value"')

    def test_usage_errors(self):
        for args in [[], ["--bogus", "platform_info"], ["{}"], ["platform_info", "{not json"]]:
            rc, _ = run(*args)
            self.assertEqual(rc, 2, args)

    def test_self_update_cleanup_in_the_cache_folder(self):
        with tempfile.TemporaryDirectory() as home:
            env = dict(os.environ, HOME=home, XDG_CACHE_HOME=os.path.join(home, "cache"))
            target = os.path.join(home, "cache", "dev.morvane.tarselinstaller", "self-update", "x")
            os.makedirs(target)
            rc, out = run("self_update_cleanup", env=env)
            self.assertEqual((rc, out), (0, ["ok null"]))
            self.assertFalse(os.path.exists(os.path.dirname(target)))


if __name__ == "__main__":
    unittest.main()
