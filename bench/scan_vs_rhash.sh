#!/usr/bin/env bash
# Times a catalogue scan (ScanPrograms over the whole tree into Programs of a
# copy of the delivered catalogue, via scan_tree) against `rhash --crc32 -r`
# on the same generated collection, with a warm page cache, after checking
# that the scan gives every file the CRC rhash gives it. The goal: the scan
# takes at most half of rhash's time.
#
# Usage: bench/scan_vs_rhash.sh [BUILD_DIR [FILES [RUNS]]]
#   defaults: build/, 6000 files (about 840 MB), best of 3 runs
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
files=${2:-6000}
runs=${3:-3}
goal=0.5

if ! command -v rhash >/dev/null; then
    echo "rhash is missing; installing it with apt-get" >&2
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get install -y rhash >&2 || { $sudo apt-get update >&2 && $sudo apt-get install -y rhash >&2; }
fi

ninja -C "$build" scan_tree orvalle-make-collection >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/bench/orvalle-make-collection" collection "$files"
echo "collection: $(du -sm collection | cut -f1) MB on disk, $(find collection -type f | wc -l) files"

# The first runs warm the cache and give the lists to compare.
rhash --crc32 -r collection | grep -v '^;' | LC_ALL=C sort >rhash.txt
"$build/bench/scan_tree" collection --list 2>/dev/null | LC_ALL=C sort >ours.txt
if ! cmp -s rhash.txt ours.txt; then
    echo "the CRC lists differ:" >&2
    diff rhash.txt ours.txt | head >&2
    exit 1
fi
echo "CRCs agree on $(wc -l <ours.txt) files"

# Best wall-clock time of $runs runs, in milliseconds.
best_ms() {
    local best=0 start elapsed
    for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        elapsed=$((($(date +%s%N) - start) / 1000000))
        if [ "$best" -eq 0 ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
    done
    echo "$best"
}

rhash_ms=$(best_ms rhash --crc32 -r collection)
scan_ms=$(best_ms "$build/bench/scan_tree" collection)
awk -v r="$rhash_ms" -v s="$scan_ms" -v goal="$goal" 'BEGIN {
    printf "rhash --crc32 -r       : %.3f s\n", r / 1000
    printf "scan_tree (ScanPrograms): %.3f s\n", s / 1000
    printf "scan / rhash           : %.2f (goal at most %.2f)\n", s / r, goal
    if (s / r > goal) { print "goal missed"; exit 1 }
    print "goal met"
}'
