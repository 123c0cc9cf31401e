#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12. Idempotent:
# apt runs only when a package is missing; npm ci only when the lock changed.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  # build
  build-essential cmake pkg-config ninja-build clang
  # lint: C++ layout and checks (scripts/lint.sh)
  clang-format clang-tidy
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev libssl-dev libzip-dev libbrotli-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libsecret-1-dev
  # the Debian package: CPack's DEB generator reads the binaries with file
  # and works out their dependencies with dpkg-shlibdeps
  dpkg-dev file
  # tests: simulated TVs, display, keyring, browser, network namespaces
  python3 python3-zeroconf adb iproute2
  xvfb xauth x11-utils dbus-daemon dbus-x11 gnome-keyring libsecret-tools
  webkit2gtk-driver chromium imagemagick curl
  # the installed program's window read through the accessibility bus
  at-spi2-core gir1.2-atspi-2.0 python3-gi
)

missing=()
# Node.js may come from another repository that bundles npm; add Debian's
# packages only when the commands are missing.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [[ -f frontend/package-lock.json ]]; then
  stamp=frontend/node_modules/.tarsel-lock
  if [[ ! -f $stamp ]] || ! cmp -s frontend/package-lock.json "$stamp"; then
    (cd frontend && npm ci --no-audit --no-fund)
    cp frontend/package-lock.json "$stamp"
  fi
fi
