#!/usr/bin/env bash
# Installs what is missing, builds Release with the stand-ins and starts the program
# against them under a fresh data root: the cloud stand-in on a free loopback port
# (program information with one notice and no update, template catalogues of both
# tablet apps, signed upload URLs, storage of uploads), the album product stand-in with
# a CALS and a general construction and its as-built client with both constructions'
# file books, the as-built tablet's constructions in the cloud (one of them named as an album
# construction with a file book of the same name), an older edition with two bookshelves,
# two blackboard and two as-built tablets in Installations.json,
# and an iPad on "USB" (the folder tablet) with the photos of two constructions.
# When the program ends, the stand-ins stop and the
# script prints what the cloud received (blackboard packages and as-built data, each
# with its tablet), what the album creation imported and registered, and where the data
# root is kept.
# With --autoplay as the first argument the program starts as the desktop's AutoPlay
# starts it for the connected iPad (the device named on its command line).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${BUILD_DIR:-build/demo}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTC_BUILD_TESTS=ON >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target TovelinConnect2020 cloud albumproduct pellarocli demosetup foldertablet
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found. Start the demo under a virtual display:" >&2
  echo "  xvfb-run -a bash scripts/demo.sh $*" >&2
  exit 1
fi

ROOT=$(mktemp -d -t tovelinconnect-demo.XXXXXX)
export TOVELINCONNECT2020_ROOT=$ROOT
"$BUILD/tests/fakes/cloud/cloud" >"$ROOT/cloud.out" 2>"$ROOT/cloud.log" &
CLOUD_PID=$!
trap 'kill "$CLOUD_PID" 2>/dev/null || true' EXIT
PORT=
for _ in $(seq 100); do
  PORT=$(sed -n 's/^PORT \([0-9]*\)$/\1/p' "$ROOT/cloud.out")
  [ -n "$PORT" ] && break
  sleep 0.1
done
if [ -z "$PORT" ]; then
  echo "The cloud stand-in did not start (see $ROOT/cloud.log)." >&2
  exit 1
fi
BASE="http://127.0.0.1:$PORT"
control() { curl --noproxy '*' -sSf "$@" >/dev/null; }

FILES="$ROOT/cloud-files"
"$BUILD/tests/fakes/demo/demosetup" "$BASE" "$BUILD/tests/fakes/albumproduct/PELLARO.exe" "$FILES"
"$BUILD/tests/fakes/demo/demosetup" --asbuilt-client "$BUILD/tests/fakes/albumproduct/PELLARO.exe"
# The tablet on USB: the folder tablet with the demo's photos.
export TC_PORTABLE_DEVICE_MODULE="$BUILD/tests/fakes/foldertablet/libfoldertablet.so"
export TC_FOLDER_TABLET_ROOT="$ROOT/tablets"
"$BUILD/tests/fakes/demo/demosetup" --tablet "$TC_FOLDER_TABLET_ROOT"
while IFS= read -r -d '' file; do
  control -X PUT --data-binary "@$file" "$BASE/_control/file?name=${file#"$FILES"/}"
done < <(find "$FILES" -type f ! -name getinfo.json -print0)
control -X POST --data-binary "@$FILES/getinfo.json" "$BASE/_control/reply?path=/connect/koujikokuban/getinfo"
# The as-built constructions the cloud holds for the as-built tablet.
while IFS=$'\t' read -r serial name inserted expires zipfile; do
  control -X POST --data-binary "@$ROOT/cloud-dekigata/$zipfile" \
    "$BASE/_control/dekigata?serial=$serial&construction_name=$name&insert_at=$inserted&expired_at=$expires"
done <"$ROOT/cloud-dekigata/list.tsv"

echo "Data root of this demo: $ROOT"
echo "Cloud stand-in: $BASE"
STATUS=0
if [ "${1:-}" = "--autoplay" ]; then
  shift
  set -- "/StiDevice:folder#ipad" "/StiEvent:x-content/image-dcf" "$@"
fi
"$BUILD/src/app/TovelinConnect2020" "$@" || STATUS=$?

curl --noproxy '*' -sSf "$BASE/_control/requests" >"$ROOT/cloud-requests.json" || true
curl --noproxy '*' -sSf "$BASE/_control/uploads" >"$ROOT/cloud-uploads.json" || true
kill "$CLOUD_PID" 2>/dev/null || true
wait "$CLOUD_PID" 2>/dev/null || true
echo
echo "What the cloud stand-in received (all requests: $ROOT/cloud-requests.json):"
"$BUILD/tests/fakes/demo/demosetup" --report "$ROOT/cloud-uploads.json" || true
echo
echo "What the album creation did:"
"$BUILD/tests/fakes/demo/demosetup" --album-report || true
echo
echo "What the album product's as-built client was given (出来形帳票):"
"$BUILD/tests/fakes/demo/demosetup" --asbuilt-report || true
echo "The demo's data root is kept: $ROOT"
exit "$STATUS"
