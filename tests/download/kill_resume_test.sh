#!/bin/bash
# Kills the fetch tool with SIGKILL at random moments inside the transfer, several times in a
# row on one file, then lets it finish: every start after the first must fetch no more than what
# the state file left to fetch plus one connection's worth (nginx's count of the bytes it sent
# for the file), and the resumed download must be byte-identical to the served file.
# With --through-proxy every start goes through the world's open proxy to the site's address
# that only the proxies reach.
# Usage: kill_resume_test.sh FETCH_TOOL [--through-proxy]   (inside the test world: nginx with
# its /slow/ location)
set -euo pipefail
fetch=${1:?usage: kill_resume_test.sh FETCH_TOOL [--through-proxy]}
through_proxy=${2:-}
www=${NEXVALE_TEST_WWW:?NEXVALE_TEST_WWW is not set: run this inside the test world}
ca=${NEXVALE_TEST_CA:?NEXVALE_TEST_CA is not set}
ports_log=${NEXVALE_TEST_NGINX_PORTS_LOG:?NEXVALE_TEST_NGINX_PORTS_LOG is not set}
coverage=$(dirname "$0")/../harness/state_coverage.py

seed=${KILL_RESUME_SEED:-$$}
RANDOM=$seed
echo "seed $seed (set KILL_RESUME_SEED to repeat a run)"

# 96 MiB over 8 connections at nginx's 512 KiB/s each: 24 s of transfer. The kills come 1.5 to
# 2.5 s after each start, so all of them together take at most 15 s of it and none can meet a
# finished download; a piece is saved to the state file every second.
readonly size=$((96 * 1024 * 1024)) connections=8 rate=$((512 * 1024)) kills=6
readonly pieces_per_request=8
(( kills * 2500 < size / (connections * rate) * 1000 )) || { echo "FAIL: the kills would outlast the transfer" >&2; exit 1; }

work=$(mktemp -d)
name=kill-resume-$seed-$$.bin
served=$www/slow/$name
trap 'rm -rf "$work" "$served"' EXIT
mkdir -p "$www/slow"
head -c "$size" /dev/urandom > "$served.part"
mv "$served.part" "$served"
target=$work/nexvale-download.exe
fetch_arguments=(--connections "$connections" --timeout 5 --ca-file "$ca" "https://127.0.0.1/slow/$name" "$target")
if [ "$through_proxy" = --through-proxy ]; then
  fetch_arguments=(--connections "$connections" --timeout 5 --ca-file "$ca"
    --proxy "${NEXVALE_TEST_PROXY:?NEXVALE_TEST_PROXY is not set}"
    "https://${NEXVALE_TEST_BEHIND_PROXY:?NEXVALE_TEST_BEHIND_PROXY is not set}/slow/$name" "$target")
fi

# Bytes nginx sent for the file after line $1 of its log.
sent_since() {
  tail -n "+$(($1 + 1))" "$ports_log" | awk -v uri="/slow/$name" '$2 == "GET" && $3 == uri { sum += $5 } END { print sum + 0 }'
}
log_lines() { wc -l < "$ports_log"; }
# What the state file leaves to fetch (the whole file before the first start), and the piece size.
left=$size piece=0
read_state() {
  local covered file_size
  if read -r covered file_size piece < <(python3 "$coverage" "$target.cfg"); then
    left=$((file_size - covered))
  else
    left=$size
  fi
}
# The start that fetched $1 bytes began with $left to fetch.
check_fetched() {
  local fetched=$1 what=$2 allowance=$((pieces_per_request * piece))
  echo "$what: $fetched bytes fetched, $left were left to fetch (allowance $allowance)"
  if (( fetched > left + allowance )); then
    echo "FAIL: $what fetched $fetched bytes, more than the $left the state file left plus one connection's $allowance" >&2
    exit 1
  fi
}

for kill in $(seq 1 "$kills"); do
  before=$(log_lines)
  # Started directly (not in a subshell), so the SIGKILL reaches the tool itself.
  "$fetch" "${fetch_arguments[@]}" >> "$work/out.txt" 2>&1 &
  pid=$!
  ms=$((1500 + RANDOM % 1001))
  sleep "$((ms / 1000)).$(printf %03d $((ms % 1000)))"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: the download ended by itself before kill $kill, inside the transfer time" >&2
    exit 1
  fi
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  sleep 1  # nginx logs the broken-off answers
  (( kill == 1 )) || check_fetched "$(sent_since "$before")" "start $kill"
  read_state
  echo "kill $kill: state file $( [ -f "$target.cfg" ] && echo present || echo absent), $left bytes left to fetch"
done

before=$(log_lines)
if ! timeout 300 "$fetch" "${fetch_arguments[@]}" > "$work/final.txt" 2>&1; then
  echo "FAIL: the resumed download did not complete:" >&2
  tail -5 "$work/final.txt" >&2
  exit 1
fi
sleep 1
(( left < size )) || { echo "FAIL: the state file kept nothing over $kills kills" >&2; exit 1; }
check_fetched "$(sent_since "$before")" "the last start"
if ! cmp "$served" "$target"; then
  echo "FAIL: the resumed download differs from the served file" >&2
  exit 1
fi
for leftover in "$target.tmp" "$target.cfg"; do
  if [ -e "$leftover" ]; then
    echo "FAIL: $leftover is left behind" >&2
    exit 1
  fi
done
echo "PASS: $kills kills inside the transfer, each start fetched what was left, resumed download byte-identical ($(stat -c %s "$target") bytes)"
