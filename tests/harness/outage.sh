#!/usr/bin/env bash
# A network outage of the test world's maker site: every packet to or from ports 80 and 443 on
# loopback is dropped for SECONDS, then let through again, by a rule in the world's own network
# namespace (tests/harness/run-in-namespace.sh), which the host never sees. The rule goes by
# itself when the time is up, even if the test that asked for it has ended.
#   outage.sh SECONDS
# Windows test programs cannot wait for a program of the host, so the script writes
# $NEXVALE_TEST_DRIVES/outage.done holding "ok" once packets are dropped, or the reason it failed.
set -uo pipefail

seconds=${1:-}
drives=${NEXVALE_TEST_DRIVES:?run inside the test world}
done_file=$drives/outage.done
rm -f "$done_file"
finish() { echo "$1" > "$done_file.part" && mv "$done_file.part" "$done_file"; [ "$1" = ok ]; exit $?; }
fail() { echo "outage: $*" >&2; finish "$*"; }

[[ $seconds =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || fail "no duration in seconds: '$seconds'"
[ "$(readlink /proc/self/ns/net)" != "$(readlink /proc/1/ns/net)" ] || fail "not inside the test world's namespace"
rule=(OUTPUT -o lo -p tcp -m multiport --ports 80,443 -j DROP)
iptables -I "${rule[@]}" || fail "cannot add the packet filter rule"
# Detached from the caller, so the outage ends on time whatever becomes of it.
setsid bash -c 'sleep "$1"; shift; iptables -D "$@"' outage "$seconds" "${rule[@]}" </dev/null >/dev/null 2>&1 &
finish ok
