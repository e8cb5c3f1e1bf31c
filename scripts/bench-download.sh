#!/usr/bin/env bash
# Download benchmark: the setup's download engine (through the fetch tool, 16 connections)
# beside aria2c (16 connections) and curl (1 connection), on one large file served by nginx on
# loopback inside the test world's network namespace, over HTTP and HTTPS, in four cases:
#   link         what the server sends shaped by tc's tbf to a link rate (BENCH_LINK): what a
#                user's line allows, however many connections share it;
#   proxy        the same link, every connection through the test world's open HTTP proxy
#                (HTTPS through its CONNECT tunnel, the server still verified end to end), as
#                on a network that only lets its proxy out;
#   per-request  nginx limits the rate of each request (BENCH_RATE). The engine makes a request
#                per range and nginx grants every new request a burst, so this is not a limit of
#                connections x rate; it shows how tools fare against a server that throttles;
#   unthrottled  as fast as loopback and the CPU allow.
# The fetch tool runs natively (release build, and again with 64 KiB reads instead of the
# product's 2048 bytes, to show what the read size alone costs) and as the Windows build under
# Wine. Over HTTPS the Windows build runs four ways: with the product's OpenSSL (assembly) and
# with the same OpenSSL built without assembly, each with 2048-byte and 64 KiB reads; a small
# cipher benchmark shows what either OpenSSL encrypts per second under Wine. Through the proxy
# only the product's own builds run (native and Windows), beside aria2c and curl.
#
# Prints wall time, throughput, user+system CPU seconds (under Wine with the wineserver's) and
# peak memory per run, then each run's throughput as a share of its case's limit, and the load
# average of the machine before and after (the figures are only as quiet as the machine was).
# Usage: scripts/bench-download.sh    (as root)
#   BENCH_MIB=512 BENCH_LINK=200mbit BENCH_RATE=1m BENCH_CASES="link proxy per-request unthrottled"
#   BENCH_PROTOCOLS="http https" BENCH_TOOLS="engine engine-64k-reads engine-wine engine-wine-64k
#   engine-wine-no-asm engine-wine-64k-no-asm aria2c curl" (the runs to make, and so the builds
#   to make before them; all by default)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != --inside ]; then
  bash scripts/setup.sh --bench
  source scripts/windows-preset.sh
  preset=$windows_preset triple=$([ "$preset" = win32 ] && echo i686 || echo x86_64)-w64-mingw32
  large_reads=-DCMAKE_CXX_FLAGS=-DHTTPDL_READ_SIZE=65536
  # build_fetch DIR CONFIGURE_OPTION...: the fetch tool of one build folder.
  build_fetch() {
    local dir=$1
    shift
    cmake "$@" -B "$dir" >/dev/null
    cmake --build "$dir" --target nexvale_fetch >/dev/null
  }
  # Only what the chosen runs need: each variant is a build of its own, and the OpenSSL without
  # assembly is a whole OpenSSL build the first time.
  wanted() { [ -z "${BENCH_TOOLS:-}" ] || [[ " $BENCH_TOOLS " == *" $1 "* ]]; }
  # The product's Windows tree always: the test world starts from its harness tool.
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target nexvale_fetch harness_tool browser_standin >/dev/null
  if wanted engine; then build_fetch build/bench-native -S . -G Ninja -DCMAKE_BUILD_TYPE=Release; fi
  if wanted engine-64k-reads; then
    build_fetch build/bench-native-64k -S . -G Ninja -DCMAKE_BUILD_TYPE=Release "$large_reads"
  fi
  BENCH_WINE_BUILDS=
  if wanted engine-wine; then BENCH_WINE_BUILDS+=" engine-wine=$PWD/build/$preset"; fi
  if wanted engine-wine-64k; then
    build_fetch "build/bench-$preset-64k" --preset "$preset" "$large_reads"
    BENCH_WINE_BUILDS+=" engine-wine-64k=$PWD/build/bench-$preset-64k"
  fi
  no_asm=
  if wanted engine-wine-no-asm || wanted engine-wine-64k-no-asm; then
    no_asm=$(bash scripts/setup.sh --openssl-variant "$triple" no-asm)
    if wanted engine-wine-no-asm; then
      build_fetch "build/bench-$preset-no-asm" --preset "$preset" "-DNEXVALE_OPENSSL_ROOT=$no_asm"
      BENCH_WINE_BUILDS+=" engine-wine-no-asm=$PWD/build/bench-$preset-no-asm"
    fi
    if wanted engine-wine-64k-no-asm; then
      build_fetch "build/bench-$preset-64k-no-asm" --preset "$preset" "-DNEXVALE_OPENSSL_ROOT=$no_asm" "$large_reads"
      BENCH_WINE_BUILDS+=" engine-wine-64k-no-asm=$PWD/build/bench-$preset-64k-no-asm"
    fi
  fi
  # The cipher figures are of the OpenSSL builds at hand when a Windows build runs; the inside
  # part prints those that are here, so none is left from an earlier selection.
  cipher_variants=
  [ -z "${BENCH_WINE_BUILDS// /}" ] || cipher_variants=asm
  [ -z "$no_asm" ] || cipher_variants+=" no-asm"
  product_openssl=$(cat "/var/cache/nexvale-build/openssl-$triple.current")
  rm -rf build/bench-cipher
  mkdir -p build/bench-cipher
  for variant in $cipher_variants; do
    root=$product_openssl
    [ "$variant" = no-asm ] && root=$no_asm
    "$triple-gcc-posix" -O2 -static -I"$root/include" -o "build/bench-cipher/cipher_speed-$variant.exe" \
      scripts/bench/cipher_speed.c "$root/lib/libcrypto.a" -lws2_32 -lcrypt32 -lbcrypt -lgdi32 -luser32 -ladvapi32
  done
  export NEXVALE_HARNESS_TOOL=$PWD/build/$preset/bin/harness_tool.exe BENCH_WINE_BUILDS
  exec unshare --net -- tests/harness/run-in-namespace.sh bash "$0" --inside
fi

mib=${BENCH_MIB:-512}
link=${BENCH_LINK:-200mbit}
rate=${BENCH_RATE:-1m}
cases=${BENCH_CASES:-link proxy per-request unthrottled}
protocols=${BENCH_PROTOCOLS:-http https}
tools=${BENCH_TOOLS:-}
# A curl limited per request (one connection) would take minutes; it runs for this long and
# its rate is taken from the bytes it received.
curl_throttled_seconds=${BENCH_CURL_SECONDS:-30}

www=$NEXVALE_TEST_WWW
work=$(mktemp -d)
trap 'unshape_link; rm -rf "$work" "$www/bench"' EXIT
mkdir -p "$www/bench"
head -c $((mib * 1024 * 1024)) /dev/urandom > "$www/bench/big.bin"
expected=$(md5sum < "$www/bench/big.bin" | cut -d' ' -f1)
size=$((mib * 1024 * 1024))

# Bytes per second of nginx's rate ("1m") and of tc's link rate ("200mbit", decimal units).
rate_bytes() {
  local r=$1
  case $r in
    *k) echo $(( ${r%k} * 1024 )) ;;
    *m) echo $(( ${r%m} * 1024 * 1024 )) ;;
    *) echo "$r" ;;
  esac
}
link_bytes() {
  local r=$1
  case $r in
    *gbit) echo $(( ${r%gbit} * 1000000000 / 8 )) ;;
    *mbit) echo $(( ${r%mbit} * 1000000 / 8 )) ;;
    *kbit) echo $(( ${r%kbit} * 1000 / 8 )) ;;
    *) echo "bench: BENCH_LINK must be a number followed by kbit, mbit or gbit" >&2; exit 1 ;;
  esac
}
link_rate=$(link_bytes "$link")

# Shapes the namespace's loopback like a user's line: Ethernet-sized packets (loopback's own are
# 64 KiB, so a queue of a few of them drops whole windows of many connections at once, which no
# real line does) and, for what the server sends (from ports 80 and 443), a token bucket at the
# link rate whose burst is 10 ms of the link but at least two packets. Loopback carries both
# directions through one queue, where a line has its own upstream: the requests and the
# acknowledgements (aria2c's 16 connections put three times as many packets on loopback as
# curl's one) pass unshaped, beside the bucket.
loopback_mtu=$(cat /sys/class/net/lo/mtu)
link_mtu=1500
shape_link() {
  local burst=$((link_rate / 100)) port
  [ "$burst" -ge $((2 * (link_mtu + 100))) ] || burst=$((2 * (link_mtu + 100)))
  ip link set dev lo mtu "$link_mtu"
  tc qdisc replace dev lo root handle 1: htb default 2
  tc class add dev lo parent 1: classid 1:1 htb rate 10gbit quantum 60000
  tc class add dev lo parent 1: classid 1:2 htb rate 10gbit quantum 60000
  tc qdisc add dev lo parent 1:1 handle 10: tbf rate "$link" burst "$burst" latency 50ms
  for port in 80 443; do
    tc filter add dev lo parent 1: protocol ip prio 1 u32 match ip sport "$port" 0xffff flowid 1:1
  done
}
unshape_link() {
  tc qdisc del dev lo root 2>/dev/null || true
  ip link set dev lo mtu "$loopback_mtu"
}

# CPU seconds (user + system) this prefix's persistent wineserver has used so far.
wineserver_cpu() {
  local pid
  for pid in $(pgrep -x 'wineserver(64)?' || true); do
    if tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
      awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / hz }' "/proc/$pid/stat"
      return
    fi
  done
  echo 0
}

results=$work/results.txt
: > "$results"

# run LABEL PROTOCOL CASE CONNECTIONS COMMAND...: times one download into $work/out.bin.
run() {
  local label=$1 protocol=$2 case=$3 connections=$4
  shift 4
  [ -z "$tools" ] || [[ " $tools " == *" $label "* ]] || return 0
  rm -f "$work"/out.bin*
  local server_before=0 server_after=0
  [[ $label == *wine* ]] && server_before=$(wineserver_cpu)
  # On the link, a trace of what the link carried shows where the wall time goes. Through the
  # proxy loopback carries each byte twice, to the proxy and from it.
  local tracer='' legs=1
  [ "$case" != proxy ] || legs=2
  if [ "$case" = link ] || [ "$case" = proxy ]; then
    python3 scripts/bench/link_trace.py "$(date +%s.%N)" "$link_rate" "$([[ $label == engine* ]] && echo "$work/out.bin")" \
      "$work/tool.txt" "$legs" > "$work/trace.txt" &
    tracer=$!
  fi
  /usr/bin/time -f '%e %U %S %M' -o "$work/time.txt" "$@" > "$work/tool.txt" 2>&1 || true
  if [ -n "$tracer" ]; then
    kill -TERM "$tracer"
    wait "$tracer" || true
  fi
  [[ $label == *wine* ]] && server_after=$(wineserver_cpu)
  local wall user sys peak got complete
  read -r wall user sys peak < <(tail -1 "$work/time.txt")
  got=$(stat -c %s "$work/out.bin" 2>/dev/null || echo 0)
  complete=partial
  if [ "$got" -eq "$size" ] && [ "$(md5sum < "$work/out.bin" | cut -d' ' -f1)" = "$expected" ]; then
    complete=ok
  fi
  # A run cut short by its time limit counts the bytes it received.
  [ "$complete" = ok ] || got=$(awk '/^received /{print $2}' "$work/tool.txt" | tail -1 || echo "$got")
  local cpu
  cpu=$(awk -v u="$user" -v s="$sys" -v a="$server_before" -v b="$server_after" 'BEGIN{printf "%.2f", u + s + (b - a)}')
  # When the engine's finished file appeared (the trace's figure), before the wrapper's last poll.
  local done_at=-
  [ -z "$tracer" ] || done_at=$(sed -n 's/.*file complete at \([0-9.]*\) s.*/\1/p' "$work/trace.txt")
  echo "$label $protocol $case $connections $wall $cpu $peak ${got:-0} $complete ${done_at:--}" >> "$results"
  printf '  %-24s %-5s %-11s %7ss %8.1f MiB/s cpu %6ss peak %6.1f MiB %s\n' "$label" "$protocol" "$case" "$wall" \
    "$(awk -v b="${got:-0}" -v w="$wall" 'BEGIN{printf "%.1f", (w > 0 ? b / w / 1048576 : 0)}')" "$cpu" \
    "$(awk -v k="$peak" 'BEGIN{printf "%.1f", k / 1024}')" "$complete"
  [ -z "$tracer" ] || sed 's/^/    /' "$work/trace.txt"
}

fetch_native=build/bench-native/bin/nexvale_fetch
fetch_64k=build/bench-native-64k/bin/nexvale_fetch
ca=$NEXVALE_TEST_CA

echo "bench: ${mib} MiB file; link case: loopback shaped to $link; proxy case: the same link through the proxy" \
  "at $NEXVALE_TEST_PROXY; per-request case: nginx at $rate per request (each request, not each connection);" \
  "$(nproc) CPUs"
# Each packet on the shaped link carries its Ethernet, IP and TCP headers (with time stamps).
echo "bench: on the link $link_mtu-byte packets carry at most" \
  "$(awk -v m="$link_mtu" 'BEGIN{printf "%.1f", 100 * (m - 52) / (m + 14)}')% of the link rate as data"
echo "bench: load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for protocol in $protocols; do
  for case in $cases; do
    engine_via=() aria2c_via=() curl_via=()
    case $case in
      link) path=bench/big.bin; shape_link ;;
      # The shaping holds back what leaves ports 80 and 443, which through the proxy is what the
      # server sends the proxy; the proxy's leg to the tool (from its own port) passes beside the
      # bucket like the requests, so the link stays the bottleneck and what the proxy's relaying
      # costs shows as a smaller share of it. Over HTTPS the tools tunnel through the proxy
      # (CONNECT) and still verify the server against the test root themselves.
      proxy)
        path=bench/big.bin
        shape_link
        engine_via=(--proxy "$NEXVALE_TEST_PROXY")
        aria2c_via=(--all-proxy="http://$NEXVALE_TEST_PROXY")
        curl_via=(--proxy "http://$NEXVALE_TEST_PROXY")
        ;;
      per-request) path="throttled/bench/big.bin?rate=$rate" ;;
      unthrottled) path=bench/big.bin ;;
      *) echo "bench: unknown case $case (link, proxy, per-request, unthrottled)" >&2; exit 1 ;;
    esac
    url="$protocol://127.0.0.1/$path"
    run engine "$protocol" "$case" 16 "$fetch_native" --connections 16 --ca-file "$ca" "${engine_via[@]}" "$url" "$work/out.bin"
    # The read size and the OpenSSL builds are the tool's own costs, measured without the proxy:
    # through it only the product's builds run.
    if [ "$case" != proxy ]; then
      run engine-64k-reads "$protocol" "$case" 16 "$fetch_64k" --connections 16 --ca-file "$ca" "$url" "$work/out.bin"
    fi
    # Under Wine the test root is trusted through the prefix's certificate store. Over HTTP the
    # OpenSSL builds make no difference, so only the product's runs (and through the proxy, as
    # above).
    for build in $BENCH_WINE_BUILDS; do
      label=${build%%=*}
      if [ "$label" != engine-wine ] && { [ "$protocol" = http ] || [ "$case" = proxy ]; }; then continue; fi
      run "$label" "$protocol" "$case" 16 "$NEXVALE_WINE" "${build#*=}/bin/nexvale_fetch.exe" --connections 16 \
        "${engine_via[@]}" "$url" "Z:${work//\//\\}\\out.bin"
    done
    run aria2c "$protocol" "$case" 16 aria2c -q -x16 -s16 -k1M --file-allocation=none --allow-overwrite=true \
      --auto-file-renaming=false --ca-certificate="$ca" "${aria2c_via[@]}" -d "$work" -o out.bin "$url"
    if [ "$case" = per-request ]; then
      run curl "$protocol" "$case" 1 bash -c 'curl -s --max-time "$1" --cacert "$2" -o "$3" -w "received %{size_download}\n" "$4"' \
        _ "$curl_throttled_seconds" "$ca" "$work/out.bin" "$url"
    else
      run curl "$protocol" "$case" 1 curl -s --cacert "$ca" "${curl_via[@]}" -o "$work/out.bin" "$url"
    fi
    case $case in link | proxy) unshape_link ;; esac
  done
done
echo "bench: load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

echo
echo "bench: shares (throughput = bytes received / wall time, which includes the process start and,"
echo "       for the fetch tool, the wrapper's 800 ms polls)"
echo "       on the link, with or without the proxy: the share of its rate, and of the data its packets"
echo "       can carry; for the fetch tool also its engine's own transfer, up to the moment the finished"
echo "       file appeared"
awk -v limit="$(rate_bytes "$rate")" -v link="$link_rate" -v mtu="$link_mtu" -v size="$size" '
  BEGIN { capacity = link * (mtu - 52) / (mtu + 14) }
  { key = $2 " " $3; tp[$1, key] = ($5 > 0 ? $8 / $5 : 0); cpu[$1, key] = $6; conns[$1, key] = $4; keys[key] = 1; tools[$1] = 1
    if ($10 ~ /^[0-9.]+$/ && $10 > 0 && $9 == "ok") engine[$1, key] = size / $10 }
  END {
    for (k in keys) {
      split(k, part, " ")
      for (t in tools) {
        if (!((t, k) in tp)) continue
        line = sprintf("  %-24s %-5s %-11s", t, part[1], part[2])
        if (part[2] == "link" || part[2] == "proxy") {
          line = line sprintf(" %5.1f%% of the link (%.1f MiB/s), %5.1f%% of its data capacity", 100 * tp[t, k] / link,
                              link / 1048576, 100 * tp[t, k] / capacity)
          if ((t, k) in engine)
            line = line sprintf("; engine %5.1f%% of the link, %5.1f%% of its data capacity", 100 * engine[t, k] / link,
                                100 * engine[t, k] / capacity)
        }
        else if (part[2] == "per-request") line = line sprintf(" %5.1f%% of %d x the per-request rate", 100 * tp[t, k] / (conns[t, k] * limit), conns[t, k])
        else {
          if (tp["aria2c", k] > 0) line = line sprintf(" throughput %.2f x aria2c, cpu %.2f x aria2c", tp[t, k] / tp["aria2c", k], (cpu["aria2c", k] > 0 ? cpu[t, k] / cpu["aria2c", k] : 0))
          if (t ~ /wine/) line = line sprintf("; keeps up with links up to %.0f Mbit/s", tp[t, k] * 8 / 1000000)
        }
        print line
      }
    }
  }' "$results" | sort

# Only when the Windows builds ran (an inside run may be given the native tools alone).
[ -n "${BENCH_WINE_BUILDS// /}" ] || exit 0
echo
echo "bench: cipher speed of the Windows build's OpenSSL under Wine (MiB/s, 16 KiB records, one thread)"
for variant in asm no-asm; do
  [ -f "build/bench-cipher/cipher_speed-$variant.exe" ] || continue
  "$NEXVALE_WINE" "build/bench-cipher/cipher_speed-$variant.exe" | while read -r cipher speed; do
    printf '  %-8s %-18s %8s MiB/s\n' "$variant" "$cipher" "$speed"
  done
done
