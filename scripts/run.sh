#!/usr/bin/env bash
# Installs what is missing, builds and starts Tarsel Installer.
#   ./scripts/run.sh          the program
#   ./scripts/run.sh --demo   the demo: simulated TVs, a mock provisioning
#                             server and the demo build of the program
set -euo pipefail
cd "$(dirname "$0")/.."
demo=0
if [[ "${1:-}" == "--demo" ]]; then demo=1; fi
./scripts/setup-deps.sh
# The front end's build output is embedded into the program.
if [[ -f frontend/package.json ]]; then (cd frontend && npm run build --silent); fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [[ $demo == 1 ]]; then
  ninja -C build tarsel-installer-demo
  exec python3 tools/demo/demo.py build/tarsel-installer-demo
fi
ninja -C build
if [[ -x build/tarsel-installer ]]; then
  exec build/tarsel-installer
fi
exec build/tarsel-invoke platform_info
