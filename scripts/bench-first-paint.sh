#!/usr/bin/env bash
# First-paint benchmark of the skin toolkit: a 650 x 360 skin like the setup's main window (a
# 650 x 290 picture, a nine-grid frame, about fifteen controls with PNG state pictures, markup,
# a progress bar) opened under Wine in the test world. Prints the median and maximum of 20
# cold runs of the first paint (archive, parsing, decoding, layout and painting, from Create to
# the end of the first paint), of a full repaint, and of decoding the pictures alone, at each
# display scale asked for (the prefix's LogPixels, which a program takes as it starts; the skin
# carries every picture at 1x and 2x, as the product's do).
# Usage: scripts/bench-first-paint.sh [RUNS [DPI...]]   (default 20 runs at 96 and 192 DPI; the
#        32-bit build where Wine can run it)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != --inside ]; then
  source scripts/windows-preset.sh
  build_windows_tools skin_first_paint_bench
  export BENCH_PROGRAM=$PWD/build/$windows_preset/bin/skin_first_paint_bench.exe BENCH_PRESET=$windows_preset
  exec unshare --net -- tests/harness/run-in-namespace.sh bash "$0" --inside "${1:-20}" "${@:2}"
fi

runs=${2:-20}
dpis=("${@:3}")
[ ${#dpis[@]} -gt 0 ] || dpis=(96 192)
echo "Wine $("$NEXVALE_WINE" --version), $BENCH_PRESET build ($NEXVALE_WINE_BITS-bit prefix), $(nproc) cores"
for dpi in "${dpis[@]}"; do
  [[ $dpi =~ ^[0-9]+$ ]] || { echo "bench-first-paint: a DPI is a whole number, not '$dpi'" >&2; exit 2; }
  "$NEXVALE_WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
  echo "== at $dpi DPI"
  "$NEXVALE_WINE" "$BENCH_PROGRAM" "$runs"
done
