#!/usr/bin/env bash
# Times the rebuild of the 'Everything' category (rebuild_tree: the
# maintenance window offscreen, only "Rebuild "Everything" Category" ticked,
# a click on "&Rebuild Selected", main window refreshed) against
# `rhash --crc32 -r` on the same generated collection in the same run, with a
# warm page cache, after checking that the rebuild gives every file the CRC
# rhash gives it.
#
# Usage: bench/rebuild_vs_rhash.sh [BUILD_DIR [FILES [RUNS]]]
#   defaults: build/, 6000 files (about 840 MB), best of 3 runs
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
files=${2:-6000}
runs=${3:-3}

if ! command -v rhash >/dev/null; then
    echo "rhash is missing (apt-get install rhash)" >&2
    exit 1
fi

ninja -C "$build" rebuild_tree orvalle-make-collection >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/bench/orvalle-make-collection" collection "$files"
echo "collection: $(du -sm collection | cut -f1) MB on disk, $(find collection -type f | wc -l) files"

# The first runs warm the cache and give the lists to compare.
rhash --crc32 -r collection | grep -v '^;' | LC_ALL=C sort >rhash.txt
"$build/bench/rebuild_tree" collection --list 2>/dev/null | LC_ALL=C sort >ours.txt
if ! cmp -s rhash.txt ours.txt; then
    echo "the CRC lists differ:" >&2
    diff rhash.txt ours.txt | head >&2
    exit 1
fi
echo "CRCs agree on $(wc -l <ours.txt) files"

# Best wall-clock time of $runs runs, in milliseconds; the whole process in
# both cases (start-up, catalogue copy and window included for the rebuild).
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
rebuild_ms=$(best_ms "$build/bench/rebuild_tree" collection)
awk -v r="$rhash_ms" -v o="$rebuild_ms" 'BEGIN {
    printf "rhash --crc32 -r          : %.3f s\n", r / 1000
    printf "rebuild_tree (Everything) : %.3f s\n", o / 1000
    printf "rebuild / rhash           : %.2f\n", o / r
}'
