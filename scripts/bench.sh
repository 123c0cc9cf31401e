#!/usr/bin/env bash
# Builds what the benchmarks need, runs every benchmark once and prints ONE
# Markdown table of ratios (ours / baseline), each measured in this run with
# ours and its baseline interleaved. Benchmarks print figures only: nothing
# here fails on a number, and the test command does not run them.
#
#   ./scripts/bench.sh            (as root: the scan benchmark makes network namespaces)
#
# Each benchmark prints rows "| comparison | ours | baseline | ratio |"; its
# other output goes to build/bench/bench.log.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh

# The benchmarks' own tools, not dependencies of the program: nmap (the
# scan's baseline) and nftables (hosts that drop silently).
missing=()
for p in nmap nftables; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
    --no-install-recommends "${missing[@]}" >/dev/null
fi

if [[ -f frontend/package.json ]]; then (cd frontend && npm run build --silent >/dev/null); fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build -j"${BENCH_JOBS:-6}" >/dev/null

log=build/bench/bench.log
: >"$log"
failed=()
# Runs one benchmark; its table rows go to standard output, the rest to the log.
bench() {
  local name=$1
  shift
  echo "== $name: $*" >>"$log"
  local out
  if ! out=$("$@" 2>>"$log"); then failed+=("$name"); fi
  printf '%s\n' "$out" | grep '^| ' || true
  printf '%s\n' "$out" | grep -v '^| ' >>"$log" || true
}

echo "| comparison | ours | baseline | ratio |"
echo "|---|---|---|---|"
bench multicast build/bench/multicast_bench
bench dispatch build/bench/dispatch_bench
bench adb build/bench/adb_bench
bench provision build/bench/provision_bench
bench download build/bench/download_bench
bench lan_scan python3 bench/lan_scan_bench.py build/tarsel-invoke
bench journeys python3 bench/journey_bench.py build
if [[ -f bench/window/window_bench.py ]]; then
  bench window python3 bench/window/window_bench.py build
fi

echo
echo "Ratios are ours / baseline, each pair measured in this run, interleaved; $(nproc) cores;" \
  "$(date -u '+%Y-%m-%d %H:%M UTC')."
if ((${#failed[@]})); then
  echo "Some runs did not complete (${failed[*]}): see $log." >&2
  exit 1
fi
