#!/usr/bin/env bash
# Installs what is missing, builds Release with the benchmarks (and the loopback cloud
# stand-in they talk to) and runs every benchmark. Each prints its figures against its
# goal; the figures are medians over pairs run in alternating order.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${BUILD_DIR:-build/release-bench}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTC_BUILD_BENCH=ON -DTC_BUILD_TESTS=ON
cmake --build "$BUILD" -j "$JOBS" --target cloud \
  $(cd bench && for f in *Bench.cpp; do printf 'bench_%s ' "${f%.cpp}"; done)
export QT_QPA_PLATFORM=offscreen
for b in "$BUILD"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
