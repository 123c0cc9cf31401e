// The demo's provisioning data: one account, a hotel and a hospital with
// rooms, the launcher release (a small package the simulated TVs install)
// and the property's other apps. Used by the demo and the window journeys.
import { createHash } from "node:crypto";

export const DEMO_ACCOUNT = { email: "demo@tarsel.example", password: "demo-tarsel-2026" };

export const DEMO_APK_PATH = "/files/tarsel-launcher-1.5.0.apk";

/** The release's bytes: the simulated TV reads the package it installs from them. */
export function demoApk() {
  return Buffer.from(JSON.stringify({ package: "dev.morvane.iptv", versionCode: 10500, versionName: "1.5.0" }) + "\n");
}

function rooms(prefix, numbers, type) {
  return numbers.map((number) => ({
    id: `${prefix}-${number}`,
    number: String(number),
    room_type: type,
    installable: true,
    devices: [],
  }));
}

/** Fills a mock server's state with the demo data. */
export function loadDemoData(state) {
  const apk = demoApk();
  state.users = [{ ...DEMO_ACCOUNT }];
  state.properties = [
    { id: "prop-melati", name: "Hotel Melati Bandung", property_type: "hotel" },
    { id: "prop-harapan", name: "RS Harapan Sehat", property_type: "hospital" },
  ];
  state.rooms = {
    "prop-melati": [
      ...rooms("melati", [101, 102, 103, 104, 105, 106], "Deluxe"),
      ...rooms("melati", [201, 202, 203, 204], "Suite"),
      { id: "melati-301", number: "301", room_type: "Suite", installable: false, devices: [] },
    ],
    "prop-harapan": rooms("harapan", ["VIP-1", "VIP-2", "VIP-3", "Kelas-1A", "Kelas-1B"], "Ward"),
  };
  state.release = {
    version_code: 10500,
    version_name: "1.5.0",
    channel: "stable",
    url: DEMO_APK_PATH,
    sha256: createHash("sha256").update(apk).digest("hex"),
    size_bytes: apk.length,
  };
  state.files = { [DEMO_APK_PATH]: { type: "application/vnd.android.package-archive", bytes: apk } };
  state.apps = [
    {
      package: "com.netflix.ninja",
      name: "Netflix",
      version_name: "8.1.0",
      version_code: 81000,
      size_bytes: 31_000_000,
      targeted: true,
    },
    {
      package: "com.google.android.youtube.tv",
      name: "YouTube",
      version_name: "4.2",
      version_code: 42000,
      size_bytes: 22_500_000,
      targeted: false,
    },
  ];
  return state;
}
