#!/usr/bin/env bash
# Times one of our tree programs against `rhash --crc32 -r` on the same
# generated collection in the same run, with a warm page cache, after checking
# that ours gives every file the CRC rhash gives it.
#
#   crc     crc_tree: cCRC32 over cBinaryFileStream, one thread, as a scan reads
#   scan    scan_tree: ScanPrograms over the tree into a copy of the catalogue
#           (goal: at most half of rhash's time)
#   rebuild rebuild_tree: the maintenance window offscreen, only 'Everything'
#           ticked, "&Rebuild Selected", the main window refreshed (whole process)
#
# Usage: bench/vs_rhash.sh crc|scan|rebuild [BUILD_DIR [FILES [RUNS]]]
#   defaults: build/, 6000 files (about 840 MB), best of 3 runs
set -euo pipefail

usage() {
    cat <<'EOF'
usage: vs_rhash.sh crc|scan|rebuild [BUILD_DIR [FILES [RUNS]]]

Times crc_tree, scan_tree or rebuild_tree against rhash --crc32 -r on a
generated collection (FILES files, 6000 unless given; about 140 KB each)
after checking that both give every file the same CRC; best of RUNS runs
(3 unless given). BUILD_DIR is build/ of the checkout unless given.
EOF
}
for arg in "$@"; do
    case "$arg" in
        -h|--help) usage; exit 0 ;;
        -*) echo "unknown option: $arg" >&2; usage >&2; exit 2 ;;
    esac
done
if [ $# -lt 1 ] || [ $# -gt 4 ]; then usage >&2; exit 2; fi

here=$(cd "$(dirname "$0")" && pwd)
what=$1
build=$(cd "${2:-$here/../build}" && pwd)
files=${3:-6000}
runs=${4:-3}
goal=""
case "$what" in
    crc) tool=crc_tree; list_args=() ;;
    scan) tool=scan_tree; list_args=(--list); goal=0.5 ;;
    rebuild) tool=rebuild_tree; list_args=(--list) ;;
    *) echo "unknown benchmark: $what" >&2; usage >&2; exit 2 ;;
esac

if ! command -v rhash >/dev/null; then
    echo "rhash is missing; installing it with apt-get" >&2
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get install -y rhash >&2 || { $sudo apt-get update >&2 && $sudo apt-get install -y rhash >&2; }
fi

ninja -C "$build" "$tool" orvalle-make-collection >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/bench/orvalle-make-collection" collection "$files"
echo "collection: $(du -sm collection | cut -f1) MB on disk, $(find collection -type f | wc -l) files"

# The first runs warm the cache and give the lists to compare.
rhash --crc32 -r collection | grep -v '^;' | LC_ALL=C sort >rhash.txt
"$build/bench/$tool" collection "${list_args[@]}" 2>/dev/null | LC_ALL=C sort >ours.txt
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
ours_ms=$(best_ms "$build/bench/$tool" collection)
awk -v r="$rhash_ms" -v o="$ours_ms" -v tool="$tool" -v goal="$goal" 'BEGIN {
    printf "rhash --crc32 -r : %.3f s\n", r / 1000
    printf "%-16s : %.3f s\n", tool, o / 1000
    printf "%s / rhash : %.2f\n", tool, o / r
    if (goal != "") {
        printf "goal: at most %.2f\n", goal
        if (o / r > goal) { print "goal missed"; exit 1 }
        print "goal met"
    }
}'
