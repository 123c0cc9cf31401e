#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
# The front end's build output is embedded into the program.
if [[ -f frontend/package.json ]]; then (cd frontend && npm run build --silent); fi
JOBS=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build -j"$JOBS"
# The C++ unit tests once more under AddressSanitizer and UBSan.
cmake -S . -B build-asan -G Ninja -DTARSEL_SANITIZE=ON -DTARSEL_WITH_SHELL=OFF -DTARSEL_WITH_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
ninja -C build-asan -j"$JOBS"

# Tests that need a display get a private X server.
if [[ -z "${DISPLAY:-}" ]]; then
  export DISPLAY=:$((90 + RANDOM % 800))
  Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
  sleep 0.5
fi

status=0
# Formatting and lint findings fail the run (clang-tidy reads build/).
LINT_JOBS=$JOBS ./scripts/lint.sh build || status=1
(cd build-asan && ctest -L unit --output-on-failure -j"$JOBS") || status=1
(cd build && ctest --output-on-failure -j"$JOBS") || status=1
exit $status
