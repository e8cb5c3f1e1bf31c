#!/bin/bash
# The fetch tool names why a download failed: the self-signed port of the test world, a port
# nobody listens on and a server that takes connections and never answers must each end with
# exit code 4 and the cause in words.
# Usage: fetch_causes_test.sh FETCH_TOOL   (inside the test world)
set -euo pipefail
fetch=${1:?usage: fetch_causes_test.sh FETCH_TOOL}
ca=${NEXVALE_TEST_CA:?NEXVALE_TEST_CA is not set: run this inside the test world}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
check() {
  local url=$1 cause=$2 code=0
  shift 2
  "$fetch" --ca-file "$ca" "$@" "$url" "$work/target-$RANDOM.exe" > "$work/out.txt" 2>&1 || code=$?
  if [ "$code" -ne 4 ] || ! grep -qxF "cause: $cause" "$work/out.txt"; then
    echo "FAIL: $url: exit code $code, wanted 4 and \"cause: $cause\"; the tool printed:" >&2
    cat "$work/out.txt" >&2
    status=1
  else
    echo "ok: $url: cause: $cause"
  fi
}
check "https://127.0.0.1:4443/index.html" "certificate refused: self-signed certificate (127.0.0.1:4443)"
check "http://127.0.0.1:9/setup.exe" "connection refused: 127.0.0.1:9"
# Listens and never accepts: the system completes each connection, nothing answers on it.
python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(8)
print(s.getsockname()[1], flush=True); time.sleep(120)' > "$work/port" &
silent=$!
trap 'kill $silent 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")
check "http://127.0.0.1:$port/f.bin" \
  "no data from the server: 127.0.0.1:$port (waiting for the answer took longer than 3 s)" --timeout 3
check "https://127.0.0.1:$port/f.bin" \
  "no data from the server: 127.0.0.1:$port (the secure handshake took longer than 3 s)" --timeout 3
exit "$status"
