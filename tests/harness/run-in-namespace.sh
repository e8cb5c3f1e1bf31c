#!/usr/bin/env bash
# Runs a command inside the test world: this script is started in a fresh network namespace
# (scripts/test.sh does that), makes a mount namespace of its own for the world, and brings up
# loopback, an Xvfb display (or the live one NEXVALE_WORLD_DISPLAY names), a 32-bit Wine prefix
# with a persistent wineserver, the test certificate authority (its root in the prefix's ROOT
# store, its revocation list served under the world's own name ca.nexvale-test.example) and nginx
# on 127.0.0.1:80 and :443, whose site holds the signed stand-in installer.
# Everything is torn down when the command ends.
#
# NEXVALE_WINE_BITS (32 or 64) chooses the prefix: 32-bit with Debian's wine32, or 64-bit with
# wine64 on hosts whose kernel cannot run 32-bit programs.
# NEXVALE_WORLD_READY_FILE, when set, names a file made once the world is set up, just before
# the command starts: a caller tells a world that could not be set up from a failing command.
#
# Exported to the command: DISPLAY, WINEPREFIX, WINEARCH, NEXVALE_WINE (the loader to start
# Windows programs with), NEXVALE_TEST_RUN (the run folder),
# NEXVALE_TEST_WWW (nginx's document root), NEXVALE_TEST_CA (root certificate, PEM),
# NEXVALE_TEST_SELF_SIGNED (the certificate nginx shows on 127.0.0.1:4443, PEM),
# NEXVALE_TEST_FAULT_PORT (the scripted server tests/harness/fault_server.py on 127.0.0.1),
# NEXVALE_TEST_PROXY and NEXVALE_TEST_SIGNIN_PROXY (the open and the sign-in proxy, HOST:PORT),
# NEXVALE_TEST_PROXY_USER (the sign-in proxy's USER:PASSWORD), NEXVALE_TEST_PROXY_LOG and
# NEXVALE_TEST_SIGNIN_PROXY_LOG (their logs, with _WIN forms), NEXVALE_TEST_BEHIND_PROXY (the
# maker site's name that only the proxies reach),
# NEXVALE_TEST_DRIVES (where tests/harness/wine-drive.sh mounts the drives it maps),
# NEXVALE_TEST_MAKER_IDENTITY (the certificate and key nginx shows on 127.0.0.1:443, a copy of
# NEXVALE_TEST_TRUSTED_IDENTITY; a test may replace it by NEXVALE_TEST_UNTRUSTED_IDENTITY, a
# certificate for the same names from an authority no one trusts, and must put it back),
# NEXVALE_TEST_NGINX_PORTS_LOG (nginx's log of the address:port, method, URI, status and body
# bytes sent of each request), NEXVALE_TEST_COLLECTOR_RECORD (the requests the analytics collector stand-in behind
# nginx's https://localhost/mp/ received, one JSON line each), and
# the Windows paths NEXVALE_TEST_WWW_WIN, NEXVALE_TEST_CA_WIN, NEXVALE_TEST_SELF_SIGNED_WIN and
# the _WIN forms of the three identities.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
harness_tool=${NEXVALE_HARNESS_TOOL:?NEXVALE_HARNESS_TOOL must name the built harness_tool.exe}

fail() { echo "test harness: $*" >&2; exit 1; }

[ "$(readlink /proc/self/ns/net)" != "$(readlink /proc/1/ns/net)" ] \
  || fail "not inside a network namespace of its own; start it through scripts/test.sh"
# The world has a mount namespace of its own too, with every mount private to it, so tests can
# mount small and read-only file systems and map them as Wine drives without the host seeing
# them. The wineserver opens files for Wine's programs, so it must run in this namespace.
if [ -z "${NEXVALE_WORLD_OUTER_MOUNTS:-}" ]; then
  NEXVALE_WORLD_OUTER_MOUNTS=$(readlink /proc/self/ns/mnt) exec unshare --mount --propagation private -- bash "$0" "$@"
fi
[ "$(readlink /proc/self/ns/mnt)" != "$NEXVALE_WORLD_OUTER_MOUNTS" ] || fail "the test world shares the host's mounts"
unset NEXVALE_WORLD_OUTER_MOUNTS
ip link set lo up || fail "cannot bring up loopback in the test namespace"
for port in 80 443; do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then fail "port $port is taken in the test namespace"; fi
done

run=$(mktemp -d /tmp/nexvale-test.XXXXXX)
export NEXVALE_TEST_RUN=$run
pids=()
cleanup() {
  set +e
  if [ -n "${WINESERVER:-}" ]; then "$WINESERVER" -k >/dev/null 2>&1; fi
  [ -f "$run/nginx.pid" ] && kill "$(cat "$run/nginx.pid")" 2>/dev/null
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  # Before the run folder goes: rm cannot empty a read-only mount a test left behind.
  umount -R "$run/drives" 2>/dev/null
  [ -n "${NEXVALE_KEEP_RUN:-}" ] || rm -rf "$run"
}
trap cleanup EXIT

# Names of the world's own hosts, for this namespace only: the test authority's revocation list
# (served by nginx below), an address of the same kind where nothing answers, as for a machine
# that cannot reach the revocation server, the maker site as only the proxies reach it, and the
# maker site again at an address of its own that a test may cut off (tests/harness/outage.sh).
cp /etc/hosts "$run/hosts"
printf '127.0.0.1 ca.nexvale-test.example\n127.0.0.3 ca-offline.nexvale-test.example\n127.0.0.4 behind-proxy.nexvale-test.example\n' \
  >> "$run/hosts"
printf '127.0.0.5 outage.nexvale-test.example\n' >> "$run/hosts"
mount --bind "$run/hosts" /etc/hosts || fail "cannot give the test world its host names"

# Drives the tests map (tests/harness/wine-drive.sh) are mounted under this small file system;
# it also proves that mounts can be made here.
mkdir "$run/drives"
mount -t tmpfs -o size=64k,mode=0755 nexvale-drives "$run/drives" || fail "cannot mount file systems in the test world"
export NEXVALE_TEST_DRIVES=$run/drives

# Display: NEXVALE_WORLD_DISPLAY names a live one (the demo on a person's screen), reached
# through its socket file: an abstract socket stays in the host's network namespace. Otherwise
# an Xvfb of the run's own, the first free number from 90 on.
if [ -n "${NEXVALE_WORLD_DISPLAY:-}" ]; then
  [[ $NEXVALE_WORLD_DISPLAY =~ ^:([0-9]+)(\.[0-9]+)?$ ]] || fail "NEXVALE_WORLD_DISPLAY is no local display like :0: '$NEXVALE_WORLD_DISPLAY'"
  [ -S "/tmp/.X11-unix/X${BASH_REMATCH[1]}" ] \
    || fail "display $NEXVALE_WORLD_DISPLAY has no socket file /tmp/.X11-unix/X${BASH_REMATCH[1]} (an abstract socket cannot be reached from the test world's network namespace)"
  export DISPLAY=$NEXVALE_WORLD_DISPLAY
else
  # Worlds that start together may choose the same number; the X server's lock file, made
  # atomically and holding the winner's process id, tells which one has it. The screen is as
  # large as a laptop's that runs at 200 %, where the setup's window is 1300 pixels wide.
  display=89
  owned=
  for _ in $(seq 20); do
    display=$((display + 1))
    while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
    Xvfb ":$display" -screen 0 2560x1600x24 -nolisten tcp >"$run/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do
      kill -0 "$xvfb" 2>/dev/null || break
      if [ -e "/tmp/.X11-unix/X$display" ] && [ "$(tr -d ' \n' <"/tmp/.X$display-lock" 2>/dev/null)" = "$xvfb" ]; then
        owned=yes
        break
      fi
      sleep 0.1
    done
    [ -n "$owned" ] && break
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  done
  [ -n "$owned" ] || fail "Xvfb did not start (see $run/xvfb.log)"
  pids+=("$xvfb")
  export DISPLAY=":$display"
fi

# Wine: one prefix for the run, and a wineserver that stays up between test processes.
case "${NEXVALE_WINE_BITS:?NEXVALE_WINE_BITS must be 32 or 64}" in
  32) export WINEARCH=win32 NEXVALE_WINE=/usr/lib/wine/wine WINESERVER=/usr/lib/wine/wineserver32 ;;
  64) export WINEARCH=win64 NEXVALE_WINE=/usr/lib/wine/wine64 WINESERVER=/usr/lib/wine/wineserver64
      export WINELOADER=/usr/lib/wine/wine64 ;;
  *) fail "NEXVALE_WINE_BITS must be 32 or 64" ;;
esac
export WINEPREFIX=$run/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
"$WINESERVER" -p || fail "cannot start the wineserver"
"$NEXVALE_WINE" wineboot -i >"$run/wineboot.log" 2>&1 || fail "cannot create the Wine prefix (see $run/wineboot.log)"
# No window manager runs on the display: Wine draws the frames and captions itself.
"$NEXVALE_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1 \
  || fail "cannot configure the Wine prefix"
# Faces: the Noto faces of the skins' scripts are linked into the prefix's Fonts folder, as a
# Windows machine has its faces installed; the Windows faces a skin may name stand for them,
# and each links to the others for the scripts it lacks, so CJK text finds its glyphs in fonts
# made with the default character set, as the toolkit makes them. Wine shapes Arabic and Thai
# with the chosen face's own glyphs only (through a link Arabic runs left to right and Thai
# shows boxes), so the prefix's "Noto Sans" carries them itself, as Segoe UI and Tahoma do:
# merge_ui_font.py makes it once into the build cache.
merged_fonts=${NEXVALE_CACHE:-/var/cache/nexvale-build}/fonts/noto-sans-ui-2
/usr/bin/python3 "$here/merge_ui_font.py" "$merged_fonts" \
  || fail "cannot merge the test prefix's UI face (scripts/setup.sh installs python3-fonttools)"
fonts=("$merged_fonts"/NotoSans-{Regular,Bold}.ttf
       /usr/share/fonts/truetype/noto/NotoSans{Arabic,Thai}-{Regular,Bold}.ttf
       /usr/share/fonts/opentype/noto/NotoSansCJK-{Regular,Bold}.ttc)
for font in "${fonts[@]}"; do
  [ -f "$font" ] || fail "the face $font is missing (scripts/setup.sh installs it)"
  ln -sf "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
done
python3 "$here/font_links.py" > "$run/fonts.reg" || fail "cannot write the font settings"
fonts_reg_win=$("$NEXVALE_WINE" winepath -w "$run/fonts.reg" 2>/dev/null)
"$NEXVALE_WINE" regedit /S "$fonts_reg_win" >/dev/null 2>&1 || fail "cannot import the font settings"
# Web addresses the shell opens go to the build's browser stand-in, which records them into the
# file a test names in the registry (and does nothing without one), never to the host's desktop.
browser=$(dirname "$harness_tool")/browser_standin.exe
[ -f "$browser" ] || fail "the browser stand-in $browser is not built"
browser_win=$("$NEXVALE_WINE" winepath -w "$browser" 2>/dev/null)
for scheme in http https; do
  "$NEXVALE_WINE" reg add "HKCR\\$scheme\\shell\\open\\command" /ve /d "\"$browser_win\" \"%1\"" /f >/dev/null 2>&1 \
    || fail "cannot register the browser stand-in"
done

# Test CA, trusted by the prefix as a Windows machine would trust it.
"$here/make-test-ca.sh" "$run/ca"
export NEXVALE_TEST_CA=$run/ca/root.pem NEXVALE_TEST_SELF_SIGNED=$run/ca/self-signed.pem
NEXVALE_TEST_CA_WIN=$("$NEXVALE_WINE" winepath -w "$NEXVALE_TEST_CA" 2>/dev/null)
NEXVALE_TEST_SELF_SIGNED_WIN=$("$NEXVALE_WINE" winepath -w "$NEXVALE_TEST_SELF_SIGNED" 2>/dev/null)
export NEXVALE_TEST_CA_WIN NEXVALE_TEST_SELF_SIGNED_WIN
"$NEXVALE_WINE" "$harness_tool" import-root-cert "$NEXVALE_TEST_CA_WIN" || fail "cannot import the test root into the Wine prefix"
# The desktop's process, opened once for the run: started by a window test instead, it would
# hold that test's output open, and ctest waiting, for many seconds after the test ended.
"$NEXVALE_WINE" "$harness_tool" hold-desktop </dev/null >"$run/desktop.log" 2>&1 &
pids+=($!)

# nginx on loopback.
export NEXVALE_TEST_WWW=$run/www
mkdir -p "$NEXVALE_TEST_WWW" "$run/nginx-tmp"
NEXVALE_TEST_WWW_WIN=$("$NEXVALE_WINE" winepath -w "$NEXVALE_TEST_WWW" 2>/dev/null)
export NEXVALE_TEST_WWW_WIN
echo "nexvale test server" > "$NEXVALE_TEST_WWW/index.html"
# The stand-in installer, signed with the pinned test key, where the local deployment downloads
# it (data-recovery/), and beside it (data-recovery/refused/) the copies the installer check
# refuses.
standin=$(dirname "$harness_tool")/product_setup_standin.exe
[ -f "$standin" ] || fail "the stand-in installer $standin is not built"
command -v osslsigncode >/dev/null || fail "osslsigncode is missing (scripts/setup.sh installs it)"
python3 "$here/sign_installer.py" "$run/ca" "$here/signing/test-signing.key" "$standin" "$NEXVALE_TEST_WWW" \
  || fail "cannot sign the stand-in installer"
export NEXVALE_TEST_NGINX_PORTS_LOG=$run/nginx-ports.log
cp "$run/ca/server-identity.pem" "$run/maker-identity.pem"
export NEXVALE_TEST_MAKER_IDENTITY=$run/maker-identity.pem NEXVALE_TEST_TRUSTED_IDENTITY=$run/ca/server-identity.pem \
  NEXVALE_TEST_UNTRUSTED_IDENTITY=$run/ca/untrusted-identity.pem
for identity in MAKER TRUSTED UNTRUSTED; do
  variable=NEXVALE_TEST_${identity}_IDENTITY
  export "${variable}_WIN=$("$NEXVALE_WINE" winepath -w "${!variable}" 2>/dev/null)"
done
collector_port=8082
export NEXVALE_TEST_FAULT_PORT=8081
sed -e "s|@RUN@|$run|g" -e "s|@WWW@|$NEXVALE_TEST_WWW|g" -e "s|@CA@|$run/ca|g" -e "s|@COLLECTOR_PORT@|$collector_port|g" \
  -e "s|@FAULT_PORT@|$NEXVALE_TEST_FAULT_PORT|g" \
  "$here/nginx.conf.in" > "$run/nginx.conf"
nginx -c "$run/nginx.conf" -p "$run" -e "$run/nginx-error.log" || fail "nginx did not start"
for _ in $(seq 50); do (exec 3<>/dev/tcp/127.0.0.1/443) 2>/dev/null && break; sleep 0.1; done

# The scripted server for responses nginx never sends.
python3 "$here/fault_server.py" 127.0.0.1 "$NEXVALE_TEST_FAULT_PORT" "$NEXVALE_TEST_WWW" >"$run/fault-server.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$NEXVALE_TEST_FAULT_PORT") 2>/dev/null && break; sleep 0.1; done
(exec 3<>"/dev/tcp/127.0.0.1/$NEXVALE_TEST_FAULT_PORT") 2>/dev/null || fail "the fault server did not start (see $run/fault-server.log)"

# The analytics collector stand-in, behind nginx.
export NEXVALE_TEST_COLLECTOR_RECORD=$run/collector-record.jsonl
python3 "$here/analytics_collector.py" 127.0.0.1 "$collector_port" "$NEXVALE_TEST_COLLECTOR_RECORD" \
  >"$run/collector.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$collector_port") 2>/dev/null && break; sleep 0.1; done
(exec 3<>"/dev/tcp/127.0.0.1/$collector_port") 2>/dev/null || fail "the analytics collector did not start (see $run/collector.log)"

# HTTP proxies from Debian's tinyproxy: an open one and one that asks for a Basic sign-in with a
# password made for the run. The maker site's address behind-proxy.nexvale-test.example
# (127.0.0.4) is reachable only through them: a packet filter rule refuses connections to it from
# every user but the proxies'.
command -v tinyproxy >/dev/null || fail "tinyproxy is missing (scripts/setup.sh installs it)"
export NEXVALE_TEST_PROXY=127.0.0.1:3128 NEXVALE_TEST_SIGNIN_PROXY=127.0.0.1:3129
export NEXVALE_TEST_BEHIND_PROXY=behind-proxy.nexvale-test.example
NEXVALE_TEST_PROXY_USER="nexvale-proxy-user:$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
export NEXVALE_TEST_PROXY_USER
# The proxies run as their own user, which must reach their logs.
chmod 711 "$run"
mkdir "$run/proxy" && chown tinyproxy "$run/proxy"
for proxy in open:3128 signin:3129; do
  name=${proxy%%:*} port=${proxy#*:}
  {
    printf 'User tinyproxy\nGroup tinyproxy\nListen 127.0.0.1\nPort %s\nTimeout 600\nMaxClients 256\n' "$port"
    printf 'Allow 127.0.0.1\nConnectPort 443\nDisableViaHeader Yes\nLogLevel Connect\nLogFile "%s"\n' \
      "$run/proxy/$name.log"
    if [ "$name" = signin ]; then printf 'BasicAuth %s %s\n' "${NEXVALE_TEST_PROXY_USER%%:*}" "${NEXVALE_TEST_PROXY_USER#*:}"; fi
  } > "$run/proxy/$name.conf"
  tinyproxy -d -c "$run/proxy/$name.conf" >"$run/proxy/$name.out" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || fail "the $name proxy did not start (see $run/proxy/$name.out)"
done
export NEXVALE_TEST_PROXY_LOG=$run/proxy/open.log NEXVALE_TEST_SIGNIN_PROXY_LOG=$run/proxy/signin.log
for log in PROXY_LOG SIGNIN_PROXY_LOG; do
  variable=NEXVALE_TEST_$log
  export "${variable}_WIN=$("$NEXVALE_WINE" winepath -w "${!variable}" 2>/dev/null)"
done
iptables -A OUTPUT -o lo -d 127.0.0.4 -p tcp -m owner ! --uid-owner tinyproxy -j REJECT --reject-with tcp-reset \
  || fail "cannot keep the site behind the proxies (iptables, which scripts/setup.sh installs)"

if [ -n "${NEXVALE_WORLD_READY_FILE:-}" ]; then touch "$NEXVALE_WORLD_READY_FILE"; fi
"$@"
