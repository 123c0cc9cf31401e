#!/usr/bin/env python3
"""The simulated TV's shell model: the launcher's commands change the TV as
an Android TV would, and the answers keep the forms the installer reads."""
import os
import sys
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simtv  # noqa: E402

PKG = "dev.morvane.iptv"
LAUNCHER = "dev.morvane.iptv/dev.morvane.iptv.app.MainActivity"
ADMIN = "dev.morvane.iptv/dev.morvane.iptv.app.device.IptvDeviceAdminReceiver"
HOME = "-a android.intent.action.MAIN -c android.intent.category.HOME"
LISTING = "dumpsys package dev.morvane.iptv | grep -E 'Package [[]|versionCode=|versionName=|enabled='"
RESOLVE = "cmd package resolve-activity --brief " + HOME
QUERY = "cmd package query-activities --brief " + HOME
LAUNCH = "am start -W " + HOME + " -n " + LAUNCHER
GRANT = "pm grant dev.morvane.iptv android.permission.WRITE_SECURE_SETTINGS"
CLEAR = ("am broadcast -a dev.morvane.iptv.debug.CLEAR_DEVICE_OWNER -n "
         "dev.morvane.iptv/.app.device.DebugClearDeviceOwnerReceiver")


def tv(**model):
    return simtv.TV({"address": "127.9.9.9:5555", "model": model})


def installed(code=120, **model):
    model["packages"] = {PKG: {"versionCode": code, "versionName": "1.2.0"}}
    return tv(**model)


class Model(unittest.TestCase):
    def tearDown(self):
        for t in getattr(self, "tvs", []):
            self.assertEqual(t.unexpected, [])

    def make(self, t):
        self.tvs = getattr(self, "tvs", []) + [t]
        return t

    def test_package_listing_follows_install_and_uninstall(self):
        t = self.make(tv())
        self.assertEqual(t.answer(LISTING), "")
        t.install(["-r", "-t"], b'{"package": "dev.morvane.iptv", "versionCode": 120, "versionName": "1.2.0"}')
        self.assertEqual(t.answer(LISTING).splitlines(), [
            "  Package [dev.morvane.iptv] (%08x):" % zlib.crc32(PKG.encode()),
            "    versionCode=120 minSdk=21 targetSdk=30",
            "    versionName=1.2.0",
            "    User 0: ceDataInode=40961 installed=true hidden=false suspended=false stopped=false "
            "notLaunched=false enabled=0 instant=false virtual=false",
        ])
        self.assertIn("Package [dev.morvane.iptv]", t.answer("dumpsys package dev.morvane.iptv"))
        self.assertEqual(t.answer("pm uninstall dev.morvane.iptv"), "Success\n")
        self.assertEqual(t.answer(LISTING), "")

    def test_grant_needs_the_package(self):
        t = self.make(tv())
        self.assertIn("Unknown package: dev.morvane.iptv", t.answer(GRANT))
        t = self.make(installed())
        self.assertEqual(t.answer(GRANT), "")
        self.assertEqual(t.model["packages"][PKG]["granted"], ["android.permission.WRITE_SECURE_SETTINGS"])

    def test_resolved_home(self):
        default = "priority=0 preferredOrder=0 match=0x108000 specificIndex=-1 isDefault=true\n%s\n"
        chooser = ("priority=0 preferredOrder=0 match=0x108000 specificIndex=-1 isDefault=false\n"
                   "android/com.android.internal.app.ResolverActivity\n")
        cases = [
            ("the TV's own launcher", tv(), default % "com.google.android.tvlauncher/.MainActivity"),
            ("never chosen, one home", tv(home=None), default % "com.google.android.tvlauncher/.MainActivity"),
            ("never chosen, two homes", installed(home=None), chooser),
            ("the launcher chosen", installed(home=LAUNCHER), default % "dev.morvane.iptv/.app.MainActivity"),
            ("the chosen home uninstalled", tv(home=LAUNCHER), default % "com.google.android.tvlauncher/.MainActivity"),
        ]
        for what, t, want in cases:
            self.assertEqual(self.make(t).answer(RESOLVE), want, what)

    def test_query_lists_installed_homes(self):
        t = self.make(installed())
        lines = [l.strip() for l in t.answer(QUERY).splitlines()]
        self.assertEqual(lines[0], "2 activities found:")
        self.assertEqual([l for l in lines if "/" in l and "=" not in l],
                         ["com.google.android.tvlauncher/.MainActivity", "dev.morvane.iptv/.app.MainActivity"])

    def test_launch_records_extras_and_owner_takes_home(self):
        cases = [
            ("owner", installed(device_owner=ADMIN), LAUNCH + " --es iptv.activation_code K7 --es iptv.install_id i-1",
             {"iptv.activation_code": "K7", "iptv.install_id": "i-1"}, LAUNCHER),
            ("not owner", installed(), LAUNCH, {}, "com.google.android.tvlauncher/.MainActivity"),
        ]
        for what, t, cmd, extras, home in cases:
            out = self.make(t).answer(cmd)
            self.assertIn("Status: ok", out, what)
            self.assertNotIn("Error", out, what)
            self.assertEqual(t.model["launches"][-1]["extras"], extras, what)
            self.assertEqual(t.model["home"], home, what)
        self.assertIn("Error: Activity class {%s} does not exist." % LAUNCHER, self.make(tv()).answer(LAUNCH))

    def test_set_home_and_role(self):
        cases = [
            ("accepted", {}, "Success\n", "", LAUNCHER),
            ("set-home refused, role taken", {"set_home": "refuse"}, "Error: Failed to set default home.\n", "",
             LAUNCHER),
            ("both refused", {"set_home": "refuse", "role_home": "refuse"}, "Error: Failed to set default home.\n",
             "Exception", "com.google.android.tvlauncher/.MainActivity"),
        ]
        for what, model, set_out, role_out, home in cases:
            t = self.make(installed(**model))
            self.assertEqual(t.answer("cmd package set-home-activity " + LAUNCHER), set_out, what)
            out = t.answer("cmd role add-role-holder android.app.role.HOME " + PKG)
            self.assertTrue(out.startswith(role_out), what)
            self.assertEqual(simtv.full_component(t.model["home"]), simtv.full_component(home), what)
        t = self.make(tv())
        self.assertIn("Error", t.answer("cmd package set-home-activity " + LAUNCHER))  # not installed

    def test_giving_up_the_owner(self):
        remove = "dpm remove-active-admin " + ADMIN
        cases = [  # model, owner after the broadcast, after remove-active-admin
            ({}, None, None),
            ({"clear_owner_broadcast": False}, ADMIN, None),
            ({"clear_owner_broadcast": False, "remove_admin": "refuse"}, ADMIN, ADMIN),
        ]
        for model, after_broadcast, after_remove in cases:
            t = self.make(installed(device_owner=ADMIN, **model))
            self.assertTrue(t.answer(CLEAR).startswith("Broadcasting: Intent {"), model)
            self.assertEqual(t.model["device_owner"], after_broadcast, model)
            t.answer(remove)
            self.assertEqual(t.model["device_owner"], after_remove, model)

    def test_other_launcher_commands(self):
        t = self.make(installed())
        self.assertEqual(t.answer("am force-stop " + PKG), "")
        self.assertIn("Activity: com.google.android.tvlauncher/.MainActivity", t.answer("am start -W " + HOME))
        self.assertEqual(t.answer("am start -a android.settings.SETTINGS"),
                         "Starting: Intent { act=android.settings.SETTINGS }\n")
        t = self.make(tv(settings_app=False))
        self.assertIn("unable to resolve", t.answer("am start -a android.settings.SETTINGS"))

    def test_unknown_command_is_recorded(self):
        t = tv()
        self.assertEqual(t.answer("frobnicate --now"), "/system/bin/sh: frobnicate: not found\n")
        self.assertEqual(t.answer(LISTING + " | sort"), "/system/bin/sh: dumpsys: not found\n")
        self.assertEqual(t.answer("frobnicate | grep -E 'x'"), "/system/bin/sh: frobnicate: not found\n")
        self.assertEqual(t.unexpected, ["frobnicate --now", LISTING + " | sort", "frobnicate | grep -E 'x'"])


if __name__ == "__main__":
    unittest.main()
