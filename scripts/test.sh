#!/usr/bin/env bash
# Builds every preset and runs every test: the native build (ASan + UBSan) and the Windows
# build under Wine, inside a network namespace of the run's own with nginx on loopback.
#
# The product is 32-bit and its Windows tests run in a 32-bit Wine prefix. A host whose kernel
# cannot execute 32-bit Linux programs cannot run 32-bit Wine at all; there the same Windows
# code is built for x86_64 (preset win64) and its tests run in a 64-bit prefix, and the run
# says so loudly. The 32-bit product is built either way.
set -euo pipefail
cd "$(dirname "$0")/.."

start=$(date +%s)
# Wall time per phase, printed as a table at the end.
phases=()
phase_started=$start
phase_done() {
  local now
  now=$(date +%s)
  phases+=("$(printf '%-28s %5d s' "$1" $((now - phase_started)))")
  phase_started=$now
}

bash scripts/setup.sh
phase_done "set-up"

source scripts/windows-preset.sh
if [ "$windows_preset" = win64 ]; then
  cat >&2 <<'MSG'
test: NOTE: this host's kernel cannot execute 32-bit programs, so 32-bit Wine cannot run here.
test: NOTE: the Windows tests run from the x86_64 build (preset win64) in a 64-bit Wine prefix.
MSG
fi

# tsan: the download engine's tests again under ThreadSanitizer.
presets=(native tsan win32)
[ "$windows_preset" = win32 ] || presets+=("$windows_preset")
for preset in "${presets[@]}"; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  phase_done "build $preset"
done

export NEXVALE_HARNESS_TOOL=$PWD/build/$windows_preset/bin/harness_tool.exe
if ! unshare --net true 2>/dev/null; then
  echo "test: cannot create a network namespace (unshare --net); the tests need one for ports 80 and 443" >&2
  exit 1
fi

# Runs that Wine itself ended by a signal and tests/harness/wine-exec ran again, one line each.
export NEXVALE_RERUN_LOG=$PWD/build/test-reruns.txt
: > "$NEXVALE_RERUN_LOG"

# Each suite's output is kept for its wall time and ctest's time per label.
suites=build/test-suites
rm -rf "$suites"
mkdir -p "$suites"
status=0
NEXVALE_WINDOWS_PRESET=$windows_preset NEXVALE_SUITES=$suites unshare --net -- tests/harness/run-in-namespace.sh bash -c '
  status=0
  for preset in native tsan "$NEXVALE_WINDOWS_PRESET"; do
    started=$(date +%s)
    ctest --preset "$preset" 2>&1 | tee "$NEXVALE_SUITES/$preset.log"
    [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
    echo $(( $(date +%s) - started )) > "$NEXVALE_SUITES/$preset.seconds"
  done
  exit $status' || status=$?
for preset in native tsan "$windows_preset"; do
  phases+=("$(printf '%-28s %5d s' "tests $preset" "$(cat "$suites/$preset.seconds" 2>/dev/null || echo 0)")")
done
phase_started=$(date +%s)

# The parsers' fuzz targets, briefly: a regression check, not a search (scripts/fuzz.sh SECONDS
# runs longer searches).
bash scripts/fuzz.sh 5 || status=1
phase_done "fuzzing"

if [ -s "$NEXVALE_RERUN_LOG" ]; then
  echo "test: runs that Wine ended by a signal and that were run once more:"
  sed 's/^RERUN /  /' "$NEXVALE_RERUN_LOG"
  if sed "s/ signal [0-9]*$//" "$NEXVALE_RERUN_LOG" | sort | uniq -d | grep -q .; then
    echo "test: FAILED: a test needed a re-run twice" >&2
    status=1
  fi
else
  echo "test: no test needed a re-run"
fi

echo "test: wall time per phase:"
printf '  %s\n' "${phases[@]}"
for preset in native tsan "$windows_preset"; do
  # ctest's own summary: each label's test time added up (tests run two at a time).
  sed -n '/^Label Time Summary:/,/^$/p' "$suites/$preset.log" 2>/dev/null | sed "1s/.*/test: $preset, time per label:/"
done
echo "test: finished in $(( $(date +%s) - start )) s"
# The suites' counts together, from ctest's closing lines ("... N tests failed out of M").
cat "$suites"/*.log 2>/dev/null | sed -n 's/.* \([0-9]*\) tests\? failed out of \([0-9]*\)$/\1 \2/p' |
  awk '{ failed += $1; total += $2 } END { printf "test: %d passed, %d failed\n", total - failed, failed }'
exit "$status"
