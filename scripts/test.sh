#!/usr/bin/env bash
# Builds every preset and runs every test: the native build (ASan + UBSan), the download engine
# under ThreadSanitizer, the parsers' fuzz targets and the Windows build under Wine, each test
# world a network namespace of its own with nginx on loopback.
#
# The product is 32-bit and its Windows tests run in a 32-bit Wine prefix. A host whose kernel
# cannot execute 32-bit Linux programs cannot run 32-bit Wine at all; there the same Windows
# code is built for x86_64 (preset win64) and its tests run in a 64-bit prefix, and the run
# says so loudly. The 32-bit product is built either way.
#
# Three lanes run side by side once the Windows build is done: the Windows suite in two test
# worlds (NEXVALE_TEST_WORLDS sets how many), each with its own display, prefix and servers, so
# the tests that hold the display's real input run two at a time; and the portable lane (the
# native and TSan builds and suites, then fuzzing). Each lane's output is kept and printed
# whole when all have ended.
set -euo pipefail
cd "$(dirname "$0")/.."

start=$(date +%s)
suites=build/test-suites
rm -rf "$suites"
mkdir -p "$suites"
# One line per phase: its name, when it began and how long it took (seconds from the start).
phase() {
  local name=$1 began=$2
  printf '%s\t%d\t%d\n' "$name" $((began - start)) $(($(date +%s) - began)) >>"$suites/phases"
}

began=$(date +%s)
bash scripts/setup.sh
phase "set-up" "$began"

source scripts/windows-preset.sh
if [ "$windows_preset" = win64 ]; then
  cat >&2 <<'MSG'
test: NOTE: this host's kernel cannot execute 32-bit programs, so 32-bit Wine cannot run here.
test: NOTE: the Windows tests run from the x86_64 build (preset win64) in a 64-bit Wine prefix.
MSG
fi

build() {
  local began status=0
  began=$(date +%s)
  { cmake --preset "$1" >/dev/null && cmake --build --preset "$1"; } || status=1
  phase "build $1" "$began"
  return $status
}
build "$windows_preset"

export NEXVALE_HARNESS_TOOL=$PWD/build/$windows_preset/bin/harness_tool.exe
if ! unshare --net true 2>/dev/null; then
  echo "test: cannot create a network namespace (unshare --net); the tests need one for ports 80 and 443" >&2
  exit 1
fi

# Runs that Wine itself failed (ended by a signal, or ended before the program printed anything)
# and tests/harness/wine-exec ran again, one line each.
export NEXVALE_RERUN_LOG=$PWD/build/test-reruns.txt
: >"$NEXVALE_RERUN_LOG"

# A lane: its commands' output goes to $suites/NAME.log and its exit status to NAME.status.
lanes=()
lane() {
  local name=$1
  shift
  lanes+=("$name")
  (
    set +e
    "$@" >"$suites/$name.log" 2>&1
    status=$?
    echo $status >"$suites/$name.status"
    echo "test: lane $name ended after $(($(date +%s) - start)) s with status $status"
  ) &
}
# A suite in a test world of its own. A world whose set-up failed (under the load of the other
# lanes Wine now and then fails to start a program, and every set-up step is a program) is set up
# once more, recorded as a re-run; the world says it is ready just before it runs the suite.
in_world() {
  local name=$1 began status attempt ready
  shift
  began=$(date +%s)
  ready=$(mktemp "$PWD/$suites/world-ready.XXXXXX")
  for attempt in 1 2; do
    rm -f "$ready"
    NEXVALE_WORLD_READY_FILE=$ready unshare --net -- tests/harness/run-in-namespace.sh "$@"
    status=$?
    [ "$status" = 0 ] || [ -e "$ready" ] || [ "$attempt" = 2 ] && break
    echo "test: the world for \"$name\" could not be set up (status $status); setting it up once more" >&2
    echo "RERUN world set-up for $name (attempt $attempt)" >>"$NEXVALE_RERUN_LOG"
  done
  rm -f "$ready"
  phase "$name" "$began"
  return $status
}

worlds=${NEXVALE_TEST_WORLDS:-2}
[[ $worlds =~ ^[1-9]$ ]] || { echo "test: NEXVALE_TEST_WORLDS must be 1 to 9, not '$worlds'" >&2; exit 1; }
for k in $(seq "$worlds"); do
  lane "windows-$k" in_world "tests $windows_preset, world $k of $worlds" \
    tests/harness/windows-share.sh "$windows_preset" "$k" "$worlds" "$PWD/$suites/windows-suite.json"
done

portable() {
  local status=0 began
  [ "$windows_preset" = win32 ] || build win32 || status=1
  build native || return 1
  build tsan || return 1
  # tsan: the download engine's tests again under ThreadSanitizer.
  in_world "tests native and tsan" bash -c 'status=0
    ctest --preset native || status=1
    ctest --preset tsan || status=1
    exit $status' || status=1
  # The parsers' fuzz targets, briefly: a regression check, not a search (scripts/fuzz.sh
  # SECONDS runs longer searches).
  began=$(date +%s)
  bash scripts/fuzz.sh 5 || status=1
  phase "fuzzing" "$began"
  return $status
}
lane portable portable
wait

status=0
for log in "${lanes[@]}"; do
  echo "==================== test: lane $log"
  cat "$suites/$log.log"
  [ "$(cat "$suites/$log.status" 2>/dev/null)" = 0 ] || { echo "test: FAILED: lane $log" >&2; status=1; }
done

if [ -s "$NEXVALE_RERUN_LOG" ]; then
  echo "test: runs that Wine itself failed and that were run once more:"
  sed 's/^RERUN /  /' "$NEXVALE_RERUN_LOG"
  if sed -E 's/ (signal [0-9]+|status [0-9]+ before any output)$//' "$NEXVALE_RERUN_LOG" | sort | uniq -d | grep -q .; then
    echo "test: FAILED: a test needed a re-run twice" >&2
    status=1
  fi
else
  echo "test: no test needed a re-run"
fi

echo "test: wall time per phase (seconds; lanes overlap):"
printf '  %-34s %6s %6s\n' phase began took
sort -s -t$'\t' -k2,2n "$suites/phases" | awk -F'\t' '{ printf "  %-34s %6d %6d\n", $1, $2, $3 }'
for log in "${lanes[@]}"; do
  # ctest's own summaries: each label's test time added up (tests run two at a time per world).
  sed -n '/^Label Time Summary:/,/^$/p' "$suites/$log.log" | sed "s/^Label Time Summary:/test: lane $log, time per label:/"
done
echo "test: finished in $(($(date +%s) - start)) s"
# The suites' counts together, from ctest's closing lines ("... N tests failed out of M").
cat "$suites"/*.log | sed -n 's/.* \([0-9]*\) tests\? failed out of \([0-9]*\)$/\1 \2/p' |
  awk '{ failed += $1; total += $2 } END { printf "test: %d passed, %d failed\n", total - failed, failed }'
# Last, where the end of the output shows it: each lane that failed, with its closing lines.
for log in "${lanes[@]}"; do
  lane_status=$(cat "$suites/$log.status" 2>/dev/null || echo "none")
  [ "$lane_status" = 0 ] && continue
  echo "test: FAILED: lane $log ended with status $lane_status; its last lines:"
  grep -v '^ *$' "$suites/$log.log" | tail -n 5 | sed 's/^/  /'
done
exit "$status"
