#!/usr/bin/env python3
"""Picks one of N shares of a ctest suite, for test worlds that run side by side.

Reads `ctest --show-only=json-v1` on standard input and writes ctest's -I selection of the
tests in share K (1..N): "0,0,0,n,n,...". Every world lists the same suite, so the shares are
disjoint and together the whole suite. Tests are dealt out in turn within kinds of like cost
(those that hold the display's real input, which one world runs one after another; the
end-to-end ones; the rest), so each world gets about as much of each kind.
"""
import json
import sys


def kind(test):
    properties = {p["name"]: p["value"] for p in test.get("properties", [])}
    if "real_input" in properties.get("RESOURCE_LOCK", []):
        return "real_input"
    if "e2e" in properties.get("LABELS", []):
        return "e2e"
    return "other"


def share(tests, k, n):
    dealt = {}
    chosen = []
    for number, test in enumerate(tests, start=1):
        group = kind(test)
        turn = dealt.get(group, 0)
        dealt[group] = turn + 1
        if turn % n == k - 1:
            chosen.append(number)
    return chosen


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: suite_shard.py K N < ctest-json (writes the tests of share K of N as ctest's -I list)")
    k, n = int(sys.argv[1]), int(sys.argv[2])
    if not 1 <= k <= n:
        sys.exit(f"suite_shard.py: share {k} is not one of 1..{n}")
    tests = json.load(sys.stdin)["tests"]
    chosen = share(tests, k, n)
    if not chosen:
        sys.exit(f"suite_shard.py: share {k} of {n} has no test (the suite has {len(tests)})")
    print(",".join(["0", "0", "0"] + [str(number) for number in chosen]))


if __name__ == "__main__":
    main()
