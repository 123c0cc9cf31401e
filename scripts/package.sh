#!/usr/bin/env bash
# Installs what is missing, builds the program for release and packs it:
#   build/packages/tarsel-installer_VERSION_ARCH.deb          the package
#   build/packages/tarsel-installer-dbgsym_VERSION_ARCH.ddeb  its debug symbols
# The build is optimised (RelWithDebInfo, the build folder run.sh and test.sh
# use); the packaged binary is stripped, its debug information goes into the
# .ddeb. JOBS limits the build's parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
# The front end's build output is embedded into the program.
(cd frontend && npm run build --silent)
# A development build (inspector, console output) is never packaged.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARSEL_DEV_BUILD=OFF >/dev/null
ninja -C build -j"${JOBS:-$(nproc)}" tarsel-installer
rm -f build/packages/*.deb build/packages/*.ddeb
cpack --config build/CPackConfig.cmake -B build/packages
ls -l build/packages/*.deb build/packages/*.ddeb
