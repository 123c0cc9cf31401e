#!/usr/bin/env bash
# Retakes the README's two screenshots: the wizard's install step and the
# device console. The provisioning and console journeys run the program in
# its real window against the demo's world and save their shots in
# build/artifacts/journeys/; this copies the two the README shows into
# docs/images/, shrunk to a small palette PNG without time stamps.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
if [[ -f frontend/package.json ]]; then (cd frontend && npm run build --silent); fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build -j4 tarsel-installer-automation
(cd build && ctest -R '^journeys\.(provisioning|console)$' -j2 --output-on-failure)

shots=build/artifacts/journeys
shrink() {
  convert "$1" -strip +dither -colors 96 -define png:exclude-chunks=date,time,tIME PNG8:"$2"
}
mkdir -p docs/images
shrink "$shots/provisioning-install-done.png" docs/images/wizard-install.png
shrink "$shots/console-tv.png" docs/images/console.png
ls -l docs/images/
