#!/usr/bin/env bash
# Puts a small file system over a folder of the test world's Wine prefix, for downloads that
# fill the disk. Runs inside the test world (tests/harness/run-in-namespace.sh), whose mount
# namespace, shared with the wineserver that opens every file for Wine's programs, keeps the
# mount from the host:
#   small-folder.sh mount FOLDER KIB   a tmpfs of KIB kibibytes over FOLDER; its "Log" subfolder
#                                      stays the one on the disk below, so a log survives
#   small-folder.sh grow FOLDER KIB    room made: the tmpfs grows to KIB kibibytes
#   small-folder.sh remove FOLDER      the tmpfs gone, the folder as it was before
# Windows test programs cannot wait for a program of the host, so the script ends by writing
# $NEXVALE_TEST_DRIVES/small-folder.done holding "ok" or the reason it failed.
set -uo pipefail

command=${1:-} folder=${2:-} kib=${3:-}
drives=${NEXVALE_TEST_DRIVES:?run inside the test world}
done_file=$drives/small-folder.done
kept_log=$drives/small-folder-log
rm -f "$done_file"
finish() { echo "$1" > "$done_file.part" && mv "$done_file.part" "$done_file"; [ "$1" = ok ]; exit $?; }
fail() { echo "small-folder: $*" >&2; finish "$*"; }

[ -d "$folder" ] || fail "no folder '$folder'"
case $command in
  mount)
    [[ $kib =~ ^[0-9]+$ ]] || fail "no size in KiB: '$kib'"
    ! mountpoint -q "$folder" || fail "$folder is a mount point already"
    mkdir -p "$folder/Log" "$kept_log" || fail "cannot make the log folders"
    mount --bind "$folder/Log" "$kept_log" || fail "cannot keep $folder/Log"
    mount -t tmpfs -o "size=${kib}k,mode=0777" nexvale-small-folder "$folder" || fail "cannot mount a tmpfs of $kib KiB"
    mkdir "$folder/Log" && mount --bind "$kept_log" "$folder/Log" || fail "cannot bind the log folder back"
    umount "$kept_log" || fail "cannot release $kept_log"
    ;;
  grow)
    [[ $kib =~ ^[0-9]+$ ]] || fail "no size in KiB: '$kib'"
    mountpoint -q "$folder" || fail "$folder is no mount point"
    mount -o "remount,size=${kib}k" "$folder" || fail "cannot grow $folder to $kib KiB"
    ;;
  remove)
    # Lazily: the wineserver may still hold a file of it open for a moment after the setup ended.
    if mountpoint -q "$folder/Log"; then umount -l "$folder/Log" || fail "cannot unbind $folder/Log"; fi
    if mountpoint -q "$folder"; then umount -l "$folder" || fail "cannot unmount $folder"; fi
    ;;
  *) fail "usage: small-folder.sh mount FOLDER KIB | grow FOLDER KIB | remove FOLDER" ;;
esac
finish ok
