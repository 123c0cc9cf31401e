#!/usr/bin/env bash
# Installs what is missing, builds and starts Tarsel Installer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
# The front end's build output is embedded into the program.
if [[ -f frontend/package.json ]]; then (cd frontend && npm run build --silent); fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build
if [[ -x build/tarsel-installer ]]; then
  exec build/tarsel-installer
fi
exec build/tarsel-invoke platform_info
