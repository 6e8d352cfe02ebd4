#!/usr/bin/env bash
# Installs what is missing, builds Debug with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${BUILD_DIR:-build/debug-asan}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTC_SANITIZE=ON -DTC_BUILD_TESTS=ON
cmake --build "$BUILD" -j "$JOBS"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Fuzzing of the readers of outside data (blackboard data stream, template document):
# a small clang build of only what they need, then 60 seconds each from the committed
# seeds and the template fixtures. Any crash, leak or sanitizer report fails the script.
FUZZ_BUILD=${FUZZ_BUILD_DIR:-build/fuzz}
cmake -S fuzz -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$FUZZ_BUILD" -j "$JOBS"
FUZZ_WORK=$(mktemp -d)
trap 'rm -rf "$FUZZ_WORK"' EXIT
run_fuzzer() {
  local name=$1
  shift
  mkdir -p "$FUZZ_WORK/$name" "$FUZZ_BUILD/artifacts"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    "$FUZZ_BUILD/fuzz_$name" -max_total_time=60 -print_final_stats=1 \
    -artifact_prefix="$FUZZ_BUILD/artifacts/" "$FUZZ_WORK/$name" "$@"
}
run_fuzzer kokuban_stream fuzz/corpus/stream
run_fuzzer kokuban_tmpl fuzz/corpus/tmpl tests/fixtures/blackboard
run_fuzzer dekigata_data fuzz/corpus/dekigata -max_total_time=20
# Settings file, older editions' files, zip extraction: a short run each.
run_fuzzer settings_file fuzz/corpus/settings -max_total_time=${FUZZ_SHORT_SECONDS:-20}
run_fuzzer windows_ini fuzz/corpus/ini -max_total_time=${FUZZ_SHORT_SECONDS:-20}
run_fuzzer old_bookshelf fuzz/corpus/bookshelf -max_total_time=${FUZZ_SHORT_SECONDS:-20}
run_fuzzer pe_version fuzz/corpus/pe -max_total_time=${FUZZ_SHORT_SECONDS:-20}
run_fuzzer zip_extract fuzz/corpus/zip -max_total_time=${FUZZ_SHORT_SECONDS:-20}

# Every test last, so that its summary closes the output.
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 300
