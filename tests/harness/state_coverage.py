#!/usr/bin/env python3
"""Prints how many bytes of its file a download's state file records as saved, read with a
bencode reader of its own rather than the engine's, so a test can hold the engine to what it
kept: "<covered bytes> <file size> <piece size>", or nothing and exit 1 when there is no such
record. Usage: state_coverage.py STATE_FILE"""
import sys


def decode(data, at=0):
    """One bencoded value at `at`: (value, next position)."""
    kind = data[at:at + 1]
    if kind == b"i":
        end = data.index(b"e", at)
        return int(data[at + 1:end]), end + 1
    if kind == b"d":
        at, result = at + 1, {}
        while data[at:at + 1] != b"e":
            key, at = decode(data, at)
            result[key], at = decode(data, at)
        return result, at + 1
    if kind == b"l":
        at, result = at + 1, []
        while data[at:at + 1] != b"e":
            item, at = decode(data, at)
            result.append(item)
        return result, at + 1
    colon = data.index(b":", at)
    length = int(data[at:colon])
    return data[colon + 1:colon + 1 + length], colon + 1 + length


def main():
    try:
        with open(sys.argv[1], "rb") as state_file:
            record, _ = decode(state_file.read())
        size, piece, count = record[b"file_size"], record[b"piece_size"], record[b"piece_num"]
        bits = record[b"bitfield"]
    except (OSError, ValueError, KeyError, IndexError, TypeError):
        return 1
    covered = 0
    for i in range(count):
        if bits[i // 8] & (0x80 >> (i % 8)):
            covered += min(piece, size - i * piece)
    print(covered, size, piece)
    return 0


if __name__ == "__main__":
    sys.exit(main())
