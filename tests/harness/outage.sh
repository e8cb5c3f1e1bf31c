#!/usr/bin/env bash
# A network outage of the test world's maker site at outage.nexvale-test.example (127.0.0.5, its
# address for this alone, so that other tests of the world keep theirs): every packet to or from
# it is dropped for SECONDS, then let through again, by rules in the world's own network
# namespace (tests/harness/run-in-namespace.sh), which the host never sees. The rules go by
# themselves when the time is up, even if the test that asked for them has ended.
#   outage.sh SECONDS
# Windows test programs cannot wait for a program of the host, so the script writes
# $NEXVALE_TEST_DRIVES/outage.done holding "ok" once packets are dropped, or the reason it failed,
# and $NEXVALE_TEST_DRIVES/outage.began the moment they began to be (milliseconds since 1970, UTC).
set -uo pipefail

seconds=${1:-}
drives=${NEXVALE_TEST_DRIVES:?run inside the test world}
done_file=$drives/outage.done
rm -f "$done_file"
finish() { echo "$1" > "$done_file.part" && mv "$done_file.part" "$done_file"; [ "$1" = ok ]; exit $?; }
fail() { echo "outage: $*" >&2; finish "$*"; }

[[ $seconds =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || fail "no duration in seconds: '$seconds'"
[ "$(readlink /proc/self/ns/net)" != "$(readlink /proc/1/ns/net)" ] || fail "not inside the test world's namespace"
iptables -I OUTPUT -o lo -d 127.0.0.5 -j DROP && iptables -I OUTPUT -o lo -s 127.0.0.5 -j DROP \
  || fail "cannot add the packet filter rules"
date +%s%3N > "$drives/outage.began"
# Detached from the caller, so the outage ends on time whatever becomes of it.
setsid bash -c 'sleep "$1"; iptables -D OUTPUT -o lo -d 127.0.0.5 -j DROP; iptables -D OUTPUT -o lo -s 127.0.0.5 -j DROP' \
  outage "$seconds" </dev/null >/dev/null 2>&1 &
finish ok
