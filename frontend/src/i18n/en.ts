// English texts, shown on request.
import type { TextDictionary } from "./id";

export const en: TextDictionary = {
  "app": "Tarsel Installer",
  "steps": {
    "login": "Sign in",
    "hotel": "Choose hotel",
    "survey": "TV survey",
    "connect": "Connect TVs",
    "release": "Choose app version",
    "rooms": "Choose rooms",
    "install": "Install",
    "apps": "Apps to install",
    "report": "Report"
  },
  "common": {
    "next": "Next",
    "back": "Back",
    "cancel": "Cancel",
    "retry": "Retry",
    "logout": "Sign out",
    "loading": "Loading…",
    "remove": "Remove",
    "close": "Close",
    "language": "Language"
  },
  "login": {
    "failed": "Wrong email or password.",
    "offline": "Cannot reach the server. Check the internet connection, then retry.",
    "unexpected": "The server answered in an unexpected form. Retry in a moment; if it goes on, tell the Tarsel team.",
    "remember": "You stay signed in on this device for 30 days after you last use it.",
    "title": "Technician sign in",
    "email": "Email",
    "password": "Password",
    "server": "Server",
    "submit": "Sign in"
  },
  "session": {
    "restoring": "Restoring your sign-in…",
    "expired": "Your session ended, please sign in again.",
    "readFailed": "The saved sign-in could not be read. Please sign in again.",
    "offlineTitle": "Cannot reach the server",
    "offlineBody": "You are still signed in. Check the internet connection, then retry.",
    "unexpectedTitle": "Unexpected answer from the server",
    "unexpectedBody": "The server answered in an unexpected form. Retry in a moment, or sign out.",
    "clearFailed": "The saved sign-in could not be removed from this computer. Unlock the keyring, then sign in and sign out again.",
    "notPersistent": "Your sign-in cannot be stored securely on this device, so you must sign in every time you open the app. Report the brand and Android version of this device to the Tarsel team.",
    "dismiss": "Got it"
  },
  "scanHelp": {
    "title": "No TV found yet",
    "scannedDevice": "Scanned: {range} from this device ({ip})",
    "scannedRanges": "Scanned: {ranges}",
    "noLan": "This device is not on Wi‑Fi or a LAN, so there was nothing to scan.",
    "sameWifi": "Make sure this device is on the same Wi‑Fi as the TVs.",
    "debugging": "Make sure Developer options and network debugging are on at the TV.",
    "otherRange": "TVs on another network? Type their IP range, or connect by IP."
  },
  "hotel": {
    "hospital": "Hospital",
    "hotel": "Hotel",
    "search": "Search hotel or hospital",
    "empty": "No properties for this account.",
    "locked": "The TVs of this run are registered in this property, so it stays chosen. For another property, choose \"Install more TVs\" on the report."
  },
  "connect": {
    "scanning": "Scanning for TVs (port 5555)…",
    "adbDownloading": "Downloading Android platform-tools from Google…",
    "adbHelp": "Needed once. Downloaded from Google’s official site and verified.",
    "connectFailed": "Could not connect. Make sure network ADB is on. Android TV 11–14: use Pair with code. Android 9/10 has no Wireless debugging: on the phone use Connect over USB.",
    "usb": "TVs over USB",
    "refresh": "Refresh",
    "byIp": "Connect by IP",
    "ip": "TV IP",
    "connect": "Connect",
    "scan": "Scan network for TVs",
    "scanEmpty": "No TVs with open ADB on this network.",
    "pair": "Pair with code",
    "selected": "Selected TVs",
    "none": "No TVs yet.",
    "unauthorized": "Allow debugging on the TV screen",
    "offline": "Offline",
    "runExists": "This run is already installed, so no TV can join it. For more TVs, go on to the report and choose \"Install more TVs\"."
  },
  "release": {
    "loadFailed": "Could not load the app version. Check the internet, then retry.",
    "verified": "APK verified (SHA-256)",
    "mismatch": "APK does not match its checksum. Do not install.",
    "version": "Version",
    "size": "Size",
    "downloading": "Downloading APK…",
    "download": "Download and verify"
  },
  "rooms": {
    "notCovered": "not in contract",
    "hasDevice": "has a TV",
    "choose": "Choose room",
    "tv": "TV"
  },
  "install": {
    "batchFailed": "The install could not run on the TVs ({error}). Every TV is marked as failed and reported so. To install them again, go on to the report and choose \"Install more TVs\": rooms that got a TV in this run are marked \"has a TV\" there.",
    "reportNotSent": "Report not sent to the server.",
    "concurrency": "TVs at once",
    "seconds": "s",
    "timeout": "{step}: the TV did not answer {cmd} within {secs} seconds. Check the TV (screen on, Wi‑Fi), then retry.",
    "start": "Start install",
    "running": "Installing…",
    "pairingCode": "Pairing code"
  },
  "diag": {
    "copy": "Copy diagnostic log",
    "copied": "Diagnostic log copied. Paste it into the chat with the Morvane team.",
    "copyFailed": "Could not copy automatically. Select the text below and copy it.",
    "more": "More"
  },
  "crash": {
    "title": "This view stopped working",
    "body": "Copy the diagnostic log for the Tarsel team, then go back to the devices or sign out."
  },
  "stepNames": {
    "props": "Device info",
    "precheck": "Precheck",
    "install": "Install APK",
    "device_owner": "Device Owner",
    "grant": "Cast name permission",
    "launch": "Launch & set HOME",
    "verify": "Verify",
    "register": "Register with server"
  },
  "report": {
    "exported": "Saved to {path}",
    "exportFailed": "The CSV file could not be saved ({error}). Check the Downloads folder, then retry.",
    "ok": "succeeded",
    "failed": "need action",
    "appsNone": "–",
    "appsFailed": "Queueing failed",
    "export": "Export CSV",
    "again": "Install more TVs",
    "room": "Room",
    "status": "Status",
    "hint": "Hint",
    "apps": "Apps",
    "interrupted": "The last install was interrupted before it finished. TVs that did not finish: {tvs}. The reports of the registered TVs go to the server."
  },
  "apps": {
    "installNowHelp": "Apps install as soon as the TV is online. Otherwise they install in the nightly update window.",
    "queue": "Queue for {n} TVs",
    "queued": "Apps queued for {n} TVs. The install status shows in the CMS (TV detail).",
    "queueFailed": "Queueing the apps failed.",
    "notAvailable": "An app is no longer available for this hotel. Reload the list.",
    "intro": "Choose the apps of this property to queue for the TVs installed successfully.",
    "selectAll": "Select all",
    "targeted": "already released for this hotel",
    "installNow": "Install now (install day)",
    "empty": "No other apps for this property.",
    "noDevices": "No TV was installed successfully in this session, so nothing is queued.",
    "loadFailed": "The app list failed to load. Check the connection and open this step again.",
    "failedHelp": "Press the queue button to retry, or continue; apps can be released from the CMS later."
  },
  "hints": {
    "accounts_present": "The TV has a Google account. Factory reset the TV first, set it up as a basic TV without Google sign-in, then connect and install again.",
    "users_present": "The TV has extra users. Remove them or factory reset, then install again.",
    "other_owner": "Another app is already Device Owner. Factory reset the TV, then install again.",
    "already_provisioned": "The TV was provisioned before. Factory reset if you need Device Owner.",
    "unauthorized": "Allow debugging on the TV screen (tick \"Always allow\"), then retry.",
    "offline": "The TV disconnected. Check the cable or Wi‑Fi and reconnect.",
    "insufficient_storage": "TV storage is full. Remove unused apps, then retry.",
    "version_downgrade": "The TV has a newer version. Uninstall the app on the TV, then install again.",
    "install_failed": "APK install failed. Retry; if it repeats, uninstall the old app on the TV.",
    "grant_failed": "Cast name permission failed. The app still works; the Cast guide shows the current TV name.",
    "launch_failed": "The app could not start. Restart the TV and retry.",
    "home_not_set": "The app is not the home screen yet. Pick Tarsel IPTV as HOME on the TV.",
    "register_failed": "Installed but not registered with the server. Check the internet, then retry.",
    "room_not_contracted": "This room is not covered by the contract. The TV is installed and shows a pairing code.",
    "timeout": "The TV did not answer in time. Check the TV (screen on, Wi‑Fi), then retry.",
    "interrupted": "The install was interrupted before this step finished. Check the TV, then install it again.",
    "unknown": "Step failed. Retry; if it repeats, contact the Morvane team."
  },
  "survey": {
    "exported": "Saved to {path}",
    "exportFailed": "The CSV file could not be saved ({error}). Check the Downloads folder, then retry.",
    "status": {
      "ready": "Ready to install",
      "needs_debug_auth": "Needs debugging approval",
      "needs_pairing_code": "Needs pairing code",
      "dev_mode_off": "Developer mode off",
      "has_google_account": "Google account: factory reset needed",
      "installed": "Tarsel already installed",
      "unsupported": "Not supported"
    },
    "fix": {
      "ready": "Pick it for installation.",
      "needs_debug_auth": "Allow debugging on the TV screen (tick \"Always allow\"), then survey again.",
      "needs_pairing_code": "Open Developer options > Wireless debugging > Pair device with pairing code, then choose Pair with code in the next step.",
      "dev_mode_off": "Enable Developer options (tap Build 7×) and network/USB debugging, then survey again.",
      "has_google_account": "Can be picked. Before Device Owner the TV must be factory reset and set up as a basic TV without Google sign-in. The installer guides you through it.",
      "installed": "No action needed. Reinstall only for a newer version.",
      "unsupported": "Not an Android TV (e.g. Samsung Tizen, LG webOS). Tarsel cannot be installed."
    },
    "noteStatus": {
      "other_device_owner": "Another Device Owner"
    },
    "noteFix": {
      "other_device_owner": "Another app is already Device Owner. Factory reset the TV, then survey again."
    },
    "rangesHelp": "Leave empty to scan this network (/24). Example: 192.168.10.0/24, 10.0.0.10-10.0.0.80",
    "scanning": "Scanning the network (mDNS, SSDP, port 5555)…",
    "saved": "Survey saved to the CMS.",
    "saveFailed": "Could not save the survey. Check the internet, then retry.",
    "scanFailed": "Survey failed. Check the IP ranges, then retry.",
    "refreshing": "Surveying again: the list below is from the last survey until the new one is done.",
    "open": "TV survey",
    "intro": "Scan the hotel network to see which TVs are ready to install and what needs fixing.",
    "ranges": "IP ranges (optional)",
    "scan": "Start survey",
    "emptyTitle": "No TVs found",
    "emptyBody": "Turn the TVs on and make sure they are on the scanned network.",
    "total": "Total",
    "ip": "IP",
    "device": "Device",
    "os": "OS",
    "app": "App",
    "fixCol": "How to fix",
    "pick": "Pick",
    "pickNone": "No TV is ready to install yet.",
    "exportCsv": "Download CSV",
    "saveCms": "Save to CMS",
    "saving": "Saving…",
    "deviceOwner": "Device Owner",
    "selectAll": "Pick all ready TVs"
  },
  "ws": {
    "codes": {
      "not_installed": "Tarsel IPTV is not installed on this TV.",
      "version_downgrade": "The TV refused the downgrade (release builds cannot be downgraded). Remove the app from the TV first, then install again.",
      "insufficient_storage": "TV storage is full. Remove unused apps, then retry.",
      "install_failed": "APK install failed. Retry; if it repeats, remove the old app on the TV.",
      "device_owner_locked": "Tarsel IPTV is a release Device Owner and cannot be released over ADB. Factory reset the TV to remove it.",
      "device_owner_pins_home": "Tarsel IPTV is Device Owner, so HOME is locked. Release Device Owner (Remove from TV) or factory reset to use another launcher.",
      "no_previous_launcher": "There is no other launcher on this TV to restore.",
      "restore_failed": "The old launcher could not be set back. Pick a launcher on the TV manually.",
      "home_not_set": "The app is not the home screen yet. Pick Tarsel IPTV as HOME on the TV.",
      "launch_failed": "The app could not start. Restart the TV and retry.",
      "uninstall_failed": "The app could not be removed. Retry.",
      "invalid_text": "Text may only contain letters, digits and plain punctuation (no quotes), max 200 characters.",
      "unauthorized": "Allow debugging on the TV screen (tick \"Always allow\"), then retry.",
      "offline": "The TV disconnected. Check Wi‑Fi or the cable and reconnect.",
      "timeout": "The TV did not answer in time. Check the TV (screen on, Wi‑Fi), then retry.",
      "unknown": "Command failed. Retry; if it repeats, contact the Morvane team."
    },
    "rel": {
      "tv_newer": "TV is newer",
      "same": "Same version",
      "update_available": "Update available",
      "not_installed": "Not installed"
    },
    "relText": {
      "tv_newer": "Newer than the selected APK.",
      "same": "Same as the selected APK.",
      "update_available": "The selected APK is newer.",
      "not_installed": "Tarsel IPTV is not on this TV yet."
    },
    "help": {
      "tv_newer": "The TV has a newer version — installing will try to downgrade.",
      "same": "Reinstalls the same version; data and pairing are kept.",
      "update_available": "Updates the app; data and pairing are kept.",
      "not_installed": "Fresh install from the verified APK (SHA-256).",
      "noApk": "Choose a property and download the APK first."
    },
    "history": {
      "exported": "Saved to {path}",
      "exportFailed": "The CSV file could not be saved ({error}). Check the Downloads folder, then retry.",
      "actions": {
        "install": "Install",
        "uninstall": "Remove from TV",
        "launcher_on": "Main launcher: Tarsel IPTV",
        "launcher_off": "Old launcher restored",
        "reboot": "Restart",
        "open_app": "Open app",
        "force_stop": "Force stop",
        "clear_cache": "Clear cache"
      },
      "results": {
        "ok": "Done",
        "warn": "Check",
        "failed": "Failed"
      },
      "empty": "No history yet.",
      "export": "Export CSV",
      "clear": "Clear history",
      "clearTitle": "Clear all history on this device?",
      "all": "All TVs",
      "device": "TV"
    },
    "remote": {
      "keys": {
        "up": "Up",
        "down": "Down",
        "left": "Left",
        "right": "Right",
        "ok": "OK",
        "back": "Back",
        "home": "Home",
        "menu": "Menu",
        "volume_up": "Volume up",
        "volume_down": "Volume down",
        "mute": "Mute",
        "power": "Power",
        "channel_up": "Channel up",
        "channel_down": "Channel down"
      },
      "volume": "Volume",
      "channel": "Channel",
      "text": "Type text on the TV",
      "textHelp": "Letters, digits and plain punctuation (no quotes).",
      "send": "Send"
    },
    "nav": {
      "tv": "TV",
      "install": "Install",
      "remote": "Remote",
      "control": "Control",
      "history": "History"
    },
    "launcherRecorded": "Old launcher: {name}",
    "onTv": "On {name}",
    "build": "build {n}",
    "uninstallTitle": "Remove Tarsel IPTV from {name}?",
    "batch": {
      "selected": "{n} TVs selected",
      "installAll": "Install on {n} TVs",
      "uninstallAll": "Remove from {n} TVs",
      "uninstallTitle": "Remove Tarsel IPTV from {n} TVs?",
      "selectAll": "Select all",
      "launcherOn": "Make main launcher",
      "launcherOff": "Restore old launcher",
      "pending": "Waiting…",
      "ok": "Done",
      "failed": "Failed",
      "none": "Select TVs first."
    },
    "control": {
      "rebootTitle": "Restart {name}?",
      "screenshotAlt": "Screenshot of {name}",
      "storageOf": "{free} of {total}",
      "unreadable": "Not readable",
      "device": "Device controls",
      "reboot": "Restart",
      "rebootBody": "ADB disconnects until the TV is back on; reconnect from the TV tab.",
      "openApp": "Open the IPTV app",
      "forceStop": "Force stop",
      "clearCache": "Clear cache",
      "clearCacheHelp": "Removes the app's temporary files; sign-in and pairing are kept.",
      "screenshot": "Screenshot",
      "takeScreenshot": "Take screenshot",
      "info": "Device info",
      "model": "Model",
      "android": "Android",
      "storage": "Free storage",
      "ip": "IP",
      "mac": "MAC"
    },
    "done": {
      "install": "App installed.",
      "uninstall": "App removed from the TV.",
      "launcher_on": "Tarsel IPTV is now the main launcher.",
      "launcher_off": "The old launcher is restored.",
      "control": "Command sent."
    },
    "back": "Devices",
    "single": "One TV",
    "multi": "Several TVs",
    "mode": "Install mode",
    "online": "Online",
    "noDevice": "No TV connected yet.",
    "goTv": "Connect a TV",
    "loadFailed": "Could not read the TV. Check the connection and refresh.",
    "reading": "Reading {name}…",
    "readingHelp": "The buttons wait until this TV has answered.",
    "launcherTitle": "Make it the main launcher",
    "launcherHelp": "Tarsel IPTV opens when HOME is pressed. Turn off to restore the old launcher.",
    "launcherOwner": "Device Owner active: HOME is locked to Tarsel IPTV.",
    "refresh": "Refresh",
    "tvBox": "ON TV",
    "apkBox": "THIS APK",
    "notInstalled": "Not installed",
    "noApk": "Not chosen",
    "uninstall": "Remove from TV",
    "uninstallBody": "The app and its data are removed from this TV. The TV must be paired again after a new install.",
    "uninstallConfirm": "Remove",
    "install": "Install on TV",
    "installing": "Installing…",
    "apk": {
      "property": "Property",
      "pick": "Choose property",
      "download": "Download and verify APK",
      "downloading": "Downloading APK…",
      "verified": "APK verified (SHA-256)",
      "loadFailed": "Could not load the app version. Check the internet, then retry."
    },
    "tv": {
      "provisioning": "Hotel provisioning",
      "provisioningHelp": "Set up room TVs step by step: choose the hotel, connect the TVs, assign rooms, then install.",
      "connected": "Connected TVs",
      "active": "Active",
      "use": "Use",
      "discover": "Find TVs on the network",
      "discovering": "Looking for TVs (mDNS, SSDP, port 5555)…",
      "discoverEmpty": "No TVs found. Make sure the phone is on the same network as the TVs.",
      "manual": "Connect manually",
      "manualHelp": "IP or IP:port, e.g. 192.168.1.7:5555"
    }
  },
  "devmode": {
    "menu": "TV developer mode",
    "open": "See how to turn it on",
    "title": "How to turn on developer mode on the TV",
    "intro": "Do this once on every Android TV or set-top box, with the TV remote. Menu names can differ a little between brands.",
    "back": "Back",
    "stepOf": "Step {n} of {total}",
    "variantsTitle": "Menus on other TVs",
    "afterTitle": "Then",
    "afterBody": "Go back to Tarsel Installer, type the TV IP in the TV tab, and choose Connect. Keep the TV remote at hand: the TV asks to allow debugging.",
    "steps": [
      {
        "title": "Open About",
        "body": "Open Settings → Device Preferences → About."
      },
      {
        "title": "Click Build 7 times",
        "body": "Select Build (build number) and press OK on the remote 7 times until \"You are now a developer\" appears."
      },
      {
        "title": "Open Developer options",
        "body": "Press Back. Device Preferences now has Developer options. Open it."
      },
      {
        "title": "Turn on debugging",
        "body": "Turn on USB debugging. If it is there, also turn on Network debugging / ADB over network: the TV then accepts connections on port 5555. Not there (Android TV 11–14)? Use Wireless debugging below. Android 9/10 has no Wireless debugging: on the phone use Connect over USB."
      },
      {
        "title": "Allow debugging",
        "body": "When a phone or laptop connects for the first time, the TV asks \"Allow USB debugging?\". Tick \"Always allow from this computer\", then choose OK."
      },
      {
        "title": "Find the TV IP",
        "body": "Open Settings → Network & Internet → Wi‑Fi or Ethernet → the connected network → IP address. Type that IP in Tarsel Installer, e.g. 192.168.1.7:5555."
      }
    ],
    "variants": [
      {
        "name": "Google TV",
        "body": "Settings → System → About → click Android TV OS build 7 times. Developer options are then in Settings → System."
      },
      {
        "name": "STB / Android box",
        "body": "Settings → About (or Device info) → click Build number 7 times. Developer options appear in Settings or Settings → System."
      }
    ],
    "wireless": {
      "title": "Android TV 11–14: Wireless debugging",
      "intro": "Many Android TV 11–14 sets have no Network debugging. Use Wireless debugging with a pairing code, straight from the phone (or a Windows laptop). Developer options must be on (steps 1–3). Android 9/10 has no Wireless debugging yet: use Connect over USB from the phone.",
      "stepOf": "Wireless {n} of {total}",
      "note": "Port 5555 closes again when the TV restarts, so finish the install in one go. If the TV restarted: turn Wireless debugging back on if it is off, then choose Pair with code → \"Already paired? Connect without a code\" and type \"IP address & Port\" from the Wireless debugging screen.",
      "steps": [
        {
          "title": "Turn on Wireless debugging",
          "body": "Open Developer options → Wireless debugging and turn it on. If the TV asks, allow debugging on this network. The phone and the TV must be on the same Wi‑Fi."
        },
        {
          "title": "Open \"Pair device with pairing code\"",
          "body": "The Wireless debugging screen also shows \"IP address & Port\": that is the connection port. The installer usually finds it itself; note it just in case."
        },
        {
          "title": "Read the code and the pairing IP & port",
          "body": "The TV shows a 6-digit Wi‑Fi pairing code and the pairing IP & port under it. Code and port change every time this screen opens, so keep it open until pairing is done."
        },
        {
          "title": "Enter them in Tarsel Installer",
          "body": "In the TV tab (or the Connect TVs step) choose Pair with code. Type the pairing IP & port, e.g. 192.168.1.7:37145, and the 6-digit code, then choose Pair."
        },
        {
          "title": "The installer opens port 5555",
          "body": "After pairing the installer looks for the connection port (if not found, type \"IP address & Port\" from the Wireless debugging screen), opens port 5555 on the TV and connects. Continue with Install."
        }
      ]
    },
    "art": {
      "settings": "Settings",
      "devicePrefs": "Device Preferences",
      "about": "About",
      "network": "Network & Internet",
      "build": "Build",
      "model": "Model",
      "version": "Android version",
      "toast": "You are now a developer!",
      "devOptions": "Developer options",
      "usbDebugging": "USB debugging",
      "networkDebugging": "Network debugging",
      "allowTitle": "Allow USB debugging?",
      "alwaysAllow": "Always allow from this computer",
      "ok": "OK",
      "cancel": "Cancel",
      "ipAddress": "IP address",
      "wirelessDebugging": "Wireless debugging",
      "pairWithCode": "Pair device with pairing code",
      "ipPort": "IP address & Port",
      "pairDialogTitle": "Pair with device",
      "pairingCode": "Wi‑Fi pairing code",
      "phoneTitle": "Pair with code",
      "phonePair": "Pair",
      "port5555": "Port 5555 open",
      "connected": "Connected"
    }
  },
  "pairing": {
    "errors": {
      "wrong_code": "Wrong pairing code. On the TV, close and reopen \"Pair device with pairing code\" for a new code, then try again.",
      "pair_refused": "The TV does not answer on this pairing IP & port. Check the numbers. If the code screen on the TV was closed, the code expired: open it again and use the new code and port.",
      "network": "The phone cannot reach the TV. Make sure the phone is on the same Wi‑Fi as the TV (not mobile data or a guest Wi‑Fi that isolates devices) and the IP is right.",
      "tls": "The secure connection to the TV failed. Make sure you typed the IP & port from the pairing code screen (not the Wireless debugging screen), then retry with a new code.",
      "not_paired": "The TV has not accepted this phone yet. Pair it with a pairing code first.",
      "connect_refused": "The TV does not answer on this port. Check \"IP address & Port\" on the Wireless debugging screen and that Wireless debugging is still on.",
      "tcpip_failed": "The TV did not open port 5555. Try Connect again; if it still fails, turn Wireless debugging off and on.",
      "auth_pending": "The TV has not allowed debugging yet. Tick \"Always allow\" on the TV, choose OK, then try again.",
      "unauthorized": "The TV asks to allow debugging. Tick \"Always allow\" on the TV, choose OK, then try again.",
      "protocol": "The TV answered in an unexpected way. Check the IP & port, then try again.",
      "key": "The phone’s security key could not be created or read. Close and reopen Tarsel Installer.",
      "pair_failed": "Pairing failed. Reopen the code screen on the TV and use the new code and port.",
      "invalid_target": "Type the IP and port, e.g. 192.168.1.7:37145.",
      "adb_full": "adb on this computer already holds as many TVs as it can keep (about a thousand). Disconnect the TVs that are done, or restart the adb server between parts of the property, then connect again.",
      "generic": "Could not connect to the TV. Try again."
    },
    "stages": {
      "pairing": "Pairing the phone with the TV…",
      "finding": "Looking for the Wireless debugging port…",
      "opening": "Opening port 5555 on the TV…",
      "connecting": "Connecting to the TV on port 5555…",
      "auth": "Accept debugging on the TV screen: tick \"Always allow\", then OK."
    },
    "authWaiting": "Waiting for the TV, {s} seconds left.",
    "doneTitle": "TV connected ({serial})",
    "retry": "Try again",
    "title": "Pair with code",
    "intro": "On the TV open Developer options → Wireless debugging → Pair device with pairing code, then type the IP & port and the code it shows.",
    "pairTarget": "Pairing IP & port",
    "pairTargetHelp": "Shown under the pairing code on the TV screen.",
    "code": "Pairing code (6 digits)",
    "submit": "Pair",
    "alreadyPaired": "Already paired? Connect without a code",
    "connectTitle": "Connect to the TV",
    "connectIntro": "Type \"IP address & Port\" from the Wireless debugging screen on the TV.",
    "connectIntroPaired": "Paired. The installer could not find the connection port: type \"IP address & Port\" from the Wireless debugging screen.",
    "connectTarget": "IP address & port",
    "connect": "Connect",
    "backToCode": "Pair with a new code",
    "authTitle": "Allow debugging on the TV",
    "authBody": "The TV shows a question to allow debugging. Tick \"Always allow\", then choose OK with the remote.",
    "authHelp": "No question on the TV? Make sure the TV screen is on, then try again.",
    "doneBody": "The TV is ready. Continue to hotel provisioning or close this dialog.",
    "done": "Continue",
    "provision": "Continue to hotel provisioning",
    "guide": "See how: Wireless debugging"
  },
  "accounts": {
    "live": {
      "dumpsys account": "Checking the accounts on the TV",
      "dpm set-device-owner": "Setting Device Owner"
    },
    "fallback": {
      "title": "Factory reset the TV first",
      "openSettings": "Open Settings on the TV",
      "retry": "Check again",
      "retrying": "Checking…",
      "done": "Device Owner set.",
      "stillFailing": "Device Owner cannot be set yet. Factory reset done? Connect the TV again, then install from the start.",
      "intro": "Device Owner can only be set on a TV without a Google account. Do this on the TV:",
      "note": "A factory reset removes all data and accounts on the TV.",
      "opened": "Settings are open on the TV. Pick System (or Device Preferences) › Reset with the remote.",
      "openFailed": "Settings could not be opened from here. Open Settings on the TV with the remote.",
      "steps": [
        "Factory reset the TV (Settings → System → About → Reset).",
        "Set it up as a basic TV without Google sign-in.",
        "Turn Developer options and network or wireless debugging back on.",
        "Connect the TV again, then install from the start or press Check again."
      ]
    }
  }
};
