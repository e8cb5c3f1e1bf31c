#!/usr/bin/env bash
# Runs share K of N of the Windows suite inside this test world (run-in-namespace.sh starts it):
#   windows-share.sh PRESET K N LIST
# Several worlds run their shares side by side, each with its own display, prefix and servers.
# The first lists the suite into LIST (ctest finds the tests by running each program under Wine
# and keeps what it found in the build folder, so only one world may do that); the others wait
# for the list, and every world picks its share of the same list (suite_shard.py).
set -euo pipefail

[ $# -eq 4 ] || { echo "usage: windows-share.sh PRESET K N LIST" >&2; exit 2; }
preset=$1 k=$2 n=$3 list=$4
here=$(cd "$(dirname "$0")" && pwd)

if [ "$k" -eq 1 ]; then
  if ctest --preset "$preset" --show-only=json-v1 >"$list.part" 2>"$list.err"; then
    mv "$list.part" "$list"
  else
    touch "$list.failed"
    echo "windows-share: cannot list the $preset suite:" >&2
    cat "$list.err" >&2
    exit 1
  fi
else
  for _ in $(seq 1800); do
    [ -f "$list" ] || [ -f "$list.failed" ] && break
    sleep 0.5
  done
  [ -f "$list" ] || { echo "windows-share: world 1 gave no list of the $preset suite" >&2; exit 1; }
fi

selection=$(mktemp)
trap 'rm -f "$selection"' EXIT
python3 "$here/suite_shard.py" "$k" "$n" <"$list" >"$selection"
echo "windows-share: world $k of $n runs $(tr ',' '\n' <"$selection" | tail -n +4 | wc -l) of the $preset tests"
ctest --preset "$preset" -I "$selection"
