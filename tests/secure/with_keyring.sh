#!/bin/sh
# Runs a command inside a private session bus with an unlocked gnome-keyring
# on a private home folder, so no real item is ever touched.
#   with_keyring.sh COMMAND...      the Secret Service is there
#   with_keyring.sh --no-bus CMD... no session bus at all
#   with_keyring.sh --no-service CMD... a session bus on which nothing
#                                       provides the service or can start it
# DISPLAY is unset, so gnome-keyring's password prompter cannot show itself:
# a prompt to unlock a locked keyring ends as dismissed.
set -eu
root=$(mktemp -d /tmp/tarsel-keyring-XXXXXX)
# Stops the keyring daemons of this private home only (a replaced daemon
# outlives its session bus), then removes the folder.
cleanup() {
  for pid in $(pgrep -x gnome-keyring-d 2>/dev/null); do
    if { tr "\\0" "\\n" <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "HOME=$root/home"; then kill "$pid" 2>/dev/null || true; fi
  done
  rm -rf "$root"
}
trap cleanup EXIT INT TERM
export HOME="$root/home" XDG_DATA_HOME="$root/home/.local/share" XDG_CONFIG_HOME="$root/home/.config"
export XDG_CACHE_HOME="$root/home/.cache" XDG_RUNTIME_DIR="$root/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY
export TARSEL_KEYRING_PASSWORD=tarsel-test
if [ "${1:-}" = "--no-bus" ]; then
  shift
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$root/no-such-bus"
  status=0
  "$@" || status=$?
  exit $status
fi
if [ "${1:-}" = "--no-service" ]; then
  shift
  # The session bus's configuration without any service folder: no name is
  # started on demand.
  cat >"$root/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$root</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
  status=0
  dbus-run-session --config-file="$root/bus.conf" -- "$@" || status=$?
  exit $status
fi
status=0
dbus-run-session -- sh -c '
  printf %s "$TARSEL_KEYRING_PASSWORD" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' sh "$@" || status=$?
exit $status
