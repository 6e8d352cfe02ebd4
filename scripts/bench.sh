#!/usr/bin/env bash
# Installs what is missing, builds Release with the benchmarks (and the loopback cloud
# stand-in they talk to) and runs every benchmark, each to its end whatever another
# did. Each prints its figures against its goal; comparisons with another program are
# medians over pairs run in alternating order. The start-up benchmark needs an X
# server: it runs under xvfb-run (a private virtual display). The script fails at the
# end when a benchmark failed, naming it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${BUILD_DIR:-build/release-bench}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTC_BUILD_BENCH=ON -DTC_BUILD_TESTS=ON
cmake --build "$BUILD" -j "$JOBS" --target cloud \
  $(cd bench && for f in *Bench.cpp; do printf 'bench_%s ' "${f%.cpp}"; done)
export QT_QPA_PLATFORM=offscreen
failed=()
for b in "$BUILD"/bench/bench_*; do
  # Only programs: the build keeps folders of its own (bench_*_autogen) beside them.
  [ -f "$b" ] && [ -x "$b" ] || continue
  name=$(basename "$b")
  echo "== $name"
  status=0
  if [ "$name" = bench_StartupBench ]; then
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$b" "$@" || status=$?
  else
    "$b" "$@" || status=$?
  fi
  if [ "$status" -ne 0 ]; then
    echo "$name ended with status $status" >&2
    failed+=("$name")
  fi
done
if [ "${#failed[@]}" -ne 0 ]; then
  echo "Benchmarks that failed: ${failed[*]}" >&2
  exit 1
fi
