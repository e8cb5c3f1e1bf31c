#!/usr/bin/env bash
# The main job, end to end on this machine: builds the setup program and runs its local build
# under Wine, inside the same loopback test world the tests use, against the maker site there
# (nginx with the signed installer, the promotional banners' feed, the analytics collector and
# the browser stand-in). The flow tests' driver clicks through the happy path with real input:
# the first page (held a few seconds), Install, the download with the banners turning, the
# silent installation, the finished page; the product starts and the setup closes. One line per
# step; the pictures, the setup's log, the installer's command line and the collector's records
# are copied to build/demo/. Bounded: after the build it ends within 180 s or fails.
#   NEXVALE_DEMO_PAUSE_MS   how long the first page stays before Install (default 3000)
#   NEXVALE_DEMO_DISPLAY    a live display to show it on (":0"), instead of an Xvfb of its own;
#                           it needs its socket file in /tmp/.X11-unix (the demo runs in a network
#                           namespace of its own, which an abstract socket does not reach)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

source scripts/windows-preset.sh
[ "$windows_preset" = win32 ] ||
  echo "demo: this host cannot execute 32-bit programs; showing the x86_64 build of the same code" >&2
echo "demo: building the $windows_preset preset"
cmake --preset "$windows_preset" >/dev/null
cmake --build --preset "$windows_preset" --target setup_e2e_test harness_tool >/dev/null

rm -rf build/demo
mkdir -p build/demo
export NEXVALE_HARNESS_TOOL=$PWD/build/$windows_preset/bin/harness_tool.exe
export NEXVALE_DEMO_DRIVER=$PWD/build/$windows_preset/bin/setup_e2e_test.exe
export NEXVALE_DEMO_PICTURES=$PWD/build/$windows_preset/flow
export NEXVALE_DEMO_OUT=$PWD/build/demo
export NEXVALE_DEMO_PAUSE_MS=${NEXVALE_DEMO_PAUSE_MS:-3000}
export NEXVALE_WORLD_DISPLAY=${NEXVALE_DEMO_DISPLAY:-}
status=0
unshare --net -- tests/harness/run-in-namespace.sh bash -c '
  set -uo pipefail
  echo "demo: the maker site is up on https://localhost (nginx in a network namespace of its own);"
  echo "demo: VandrelSetup-local.exe under Wine ($WINEARCH prefix, display $DISPLAY)"
  rm -f "$NEXVALE_DEMO_PICTURES"/demo-*.png
  timeout 180 "$NEXVALE_WINE" "$NEXVALE_DEMO_DRIVER" --gtest_filter=HappyPathTour.* 2>&1 \
    | tee "$NEXVALE_DEMO_OUT/driver.log" | grep --line-buffered "^demo:"
  status=${PIPESTATUS[0]}
  if [ "$status" -eq 124 ]; then
    echo "demo: the run overran 180 s; the last screen is in build/demo/overrun.png" >&2
    import -display "$DISPLAY" -window root "$NEXVALE_DEMO_OUT/overrun.png" || true
  elif [ "$status" -ne 0 ]; then
    echo "demo: the run failed (exit $status); see build/demo/driver.log" >&2
  fi
  cp "$NEXVALE_DEMO_PICTURES"/demo-*.png "$NEXVALE_DEMO_OUT/" 2>/dev/null
  work="$WINEPREFIX/drive_c/Program Files/nexvale_down/VandrelSetup-local"
  cp "$work/Log/nexvale_down.log" "$NEXVALE_DEMO_OUT/setup.log" 2>/dev/null
  cp "$WINEPREFIX/drive_c/Program Files/setup_command_line.txt" "$NEXVALE_DEMO_OUT/installer-command-line.txt" 2>/dev/null
  cp "$NEXVALE_TEST_COLLECTOR_RECORD" "$NEXVALE_DEMO_OUT/collector-records.jsonl" 2>/dev/null
  exit "$status"
' || status=$?
echo "demo: in build/demo/: the pictures (demo-*.png), the setup's log (setup.log), the stand-in" \
  "installer's command line (installer-command-line.txt), the collector's records" \
  "(collector-records.jsonl) and the driver's output (driver.log)"
exit $status
