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

# Fuzzing of the readers of outside data: a small clang build of only what they need,
# then every target in turn from its committed seeds, sharing one time budget of
# FUZZ_SECONDS (about four minutes; set it higher for a longer run). Any crash, leak,
# sanitizer report or failed property check fails the script.
FUZZ_BUILD=${FUZZ_BUILD_DIR:-build/fuzz}
FUZZ_SECONDS=${FUZZ_SECONDS:-240}
cmake -S fuzz -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build "$FUZZ_BUILD" -j "$JOBS"
FUZZ_WORK=$(mktemp -d)
trap 'rm -rf "$FUZZ_WORK"' EXIT
# One target a line: its name, then its seed folders.
FUZZ_TARGETS=(
  "kokuban_stream fuzz/corpus/stream"
  "kokuban_tmpl fuzz/corpus/tmpl tests/fixtures/blackboard"
  "json fuzz/corpus/json"
  "url_decode fuzz/corpus/url_decode"
  "settings_cipher fuzz/corpus/settings_cipher"
  "tsv_rows fuzz/corpus/tsv_rows"
  "master_replies fuzz/corpus/master_replies"
  "bookrack fuzz/corpus/bookrack"
  "cloud_replies fuzz/corpus/cloud_replies"
  "installations fuzz/corpus/installations"
  "dekigata_data fuzz/corpus/dekigata"
  "settings_file fuzz/corpus/settings"
  "windows_ini fuzz/corpus/ini"
  "old_bookshelf fuzz/corpus/bookshelf"
  "pe_version fuzz/corpus/pe"
  "zip_extract fuzz/corpus/zip"
  "app_info fuzz/corpus/app_info"
  "kouji_cache fuzz/corpus/kouji_cache"
  "cloud_kouji_list fuzz/corpus/cloud_kouji_list"
  "dekigata_merge fuzz/corpus/dekigata_merge"
  "kokuban_paste fuzz/corpus/kokuban_paste"
  "exif_reader fuzz/corpus/exif"
  "gps_repair fuzz/corpus/exif"
  "dekigata_archives fuzz/corpus/dekigata_archives"
  "merge_rewrite fuzz/corpus/merge_rewrite"
  "ipad_cache tests/fixtures/photo"
  "photo_info fuzz/corpus/photo_info"
)
FUZZ_EACH=$((FUZZ_SECONDS / ${#FUZZ_TARGETS[@]}))
if ((FUZZ_EACH < 5)); then
  FUZZ_EACH=5
fi
run_fuzzer() {
  local name=$1
  shift
  mkdir -p "$FUZZ_WORK/$name" "$FUZZ_BUILD/artifacts"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    "$FUZZ_BUILD/fuzz_$name" -max_total_time="$FUZZ_EACH" -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$FUZZ_BUILD/artifacts/" "$FUZZ_WORK/$name" "$@"
}
for target in "${FUZZ_TARGETS[@]}"; do
  # shellcheck disable=SC2086  # the line is split into the name and its folders
  run_fuzzer $target
done

# Every test last, so that its summary closes the output.
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 300
