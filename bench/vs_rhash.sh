#!/usr/bin/env bash
# Times our tree programs against `rhash --crc32 -r` and against a one-thread
# read of every file (read_tree), all on the same generated
# collection in the same run, after checking that ours give every file the
# CRC rhash gives it. The runs alternate (ours, rhash, read_tree, ours, ...) so
# that a change in the machine's load falls on all of them alike; each figure
# is the median wall-clock time of the whole process.
#
#   crc     crc_tree: cCRC32 over cBinaryFileStream on one thread, as the
#           other maintenance functions read a file
#   scan    scan_tree: ScanPrograms over the tree into a copy of the catalogue
#   rebuild rebuild_tree: the maintenance window offscreen, only 'Everything'
#           ticked, "&Rebuild Selected", the main window refreshed
#   Several can be named at once (scan,crc): they share the collection and
#   the rounds.
#
#   warm    every run finds the files in the page cache
#   cold    drop_cache (POSIX_FADV_DONTNEED on every file) before every run
#   both    warm rounds, then cold rounds (the default)
#
# read_tree is one thread reading; it is no floor for the scan, whose
# workers read on several threads at once and can take less time than it.
# Goals, for scan and rebuild: at most 0.25 of rhash's time warm, at most 1.2
# times read_tree's time cold. The exit status is 1 when one is missed.
#
# Usage: bench/vs_rhash.sh crc|scan|rebuild[,...] [warm|cold|both] [BUILD_DIR [FILES [RUNS]]]
#   defaults: both, build/, 6000 files (about 840 MB), 5 runs
set -euo pipefail

usage="usage: vs_rhash.sh crc|scan|rebuild[,...] [warm|cold|both] [BUILD_DIR [FILES [RUNS]]]"
for arg in "$@"; do
    case "$arg" in
        -h|--help) echo "$usage"; echo; sed -n '2,/^# Usage:/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        -*) echo "unknown option: $arg" >&2; echo "$usage" >&2; exit 2 ;;
    esac
done
if [ $# -lt 1 ] || [ $# -gt 5 ]; then echo "$usage" >&2; exit 2; fi
here=$(cd "$(dirname "$0")" && pwd)
what=$1
temperature=${2:-both}
build=$(cd "${3:-$here/../build}" && pwd)
files=${4:-6000}
runs=${5:-5}

goal_vs_rhash_warm=0.25
goal_vs_floor_cold=1.2

IFS=, read -r -a modes <<<"$what"
tools=()
for mode in "${modes[@]}"; do
    case "$mode" in
        crc) tools+=(crc_tree) ;;
        scan) tools+=(scan_tree) ;;
        rebuild) tools+=(rebuild_tree) ;;
        *) echo "unknown benchmark: $mode" >&2; echo "$usage" >&2; exit 2 ;;
    esac
done
case "$temperature" in
    warm) temperatures=(warm) ;;
    cold) temperatures=(cold) ;;
    both) temperatures=(warm cold) ;;
    *) echo "$usage" >&2; exit 2 ;;
esac
has_goal() { [ "$1" = scan_tree ] || [ "$1" = rebuild_tree ]; }

if ! command -v rhash >/dev/null; then
    echo "rhash is missing; installing it with apt-get" >&2
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get install -y rhash >&2 || { $sudo apt-get update >&2 && $sudo apt-get install -y rhash >&2; }
fi

ninja -C "$build" "${tools[@]}" read_tree drop_cache orvalle-make-collection >/dev/null
bin=$build/bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# About 140 KB a file, and room to spare.
need_kb=$((files * 150 + 100000))
free_kb=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if [ "$free_kb" -lt "$need_kb" ]; then
    echo "$work: $((free_kb / 1024)) MB free, the collection needs about $((need_kb / 1024)) MB" >&2
    exit 1
fi
cd "$work"
"$bin/orvalle-make-collection" collection "$files" >/dev/null
echo "collection: $(find collection -type f | wc -l) files, $(du -sm collection | cut -f1) MB;" \
    "$(nproc) cores; median of $runs alternated runs, whole process, wall clock"

# The first runs give the lists to compare.
rhash --crc32 -r collection | grep -v '^;' | LC_ALL=C sort >rhash.txt
for tool in "${tools[@]}"; do
    list_args=()
    [ "$tool" = crc_tree ] || list_args=(--list)
    "$bin/$tool" collection "${list_args[@]}" 2>/dev/null | LC_ALL=C sort >ours.txt
    if ! cmp -s rhash.txt ours.txt; then
        echo "$tool and rhash give different CRCs:" >&2
        diff rhash.txt ours.txt | head >&2
        exit 1
    fi
    echo "CRCs agree on $(wc -l <ours.txt) files: $tool, rhash --crc32 -r"
done

# Wall-clock milliseconds of one run; cold runs start with the files dropped
# from the page cache.
run_ms() {
    local temperature=$1 start
    shift
    [ "$temperature" = warm ] || "$bin/drop_cache" collection >/dev/null
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    echo $((($(date +%s%N) - start) / 1000000))
}

median() { tr ' ' '\n' | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# ratio A B GOAL: A / B, with the goal beside it when there is one.
report_ratio() {
    awk -v name="$1" -v a="$2" -v b="$3" -v goal="${4:-}" 'BEGIN {
        r = a / b
        if (goal == "") { printf "  %-26s %6.2f\n", name, r; exit 0 }
        verdict = (r <= goal) ? "met" : "MISSED"
        printf "  %-26s %6.2f   goal <= %.2f   %s\n", name, r, goal, verdict
        exit (r <= goal) ? 0 : 1
    }'
}

missed=0
for temperature in "${temperatures[@]}"; do
    declare -A times=()
    names=("${tools[@]}" rhash floor)
    for _ in $(seq "$runs"); do
        for tool in "${tools[@]}"; do
            times[$tool]+=" $(run_ms "$temperature" "$bin/$tool" collection)"
        done
        times[rhash]+=" $(run_ms "$temperature" rhash --crc32 -r collection)"
        times[floor]+=" $(run_ms "$temperature" "$bin/read_tree" collection)"
    done

    declare -A med=()
    if [ "$temperature" = warm ]; then
        echo "warm page cache:"
    else
        echo "cold page cache (drop_cache before every run):"
    fi
    for name in "${names[@]}"; do
        med[$name]=$(echo ${times[$name]} | median)
        label=$name
        [ "$name" = rhash ] && label="rhash --crc32 -r"
        [ "$name" = floor ] && label="read_tree (one thread)"
        awk -v l="$label" -v m="${med[$name]}" -v all="${times[$name]# }" \
            'BEGIN { printf "  %-26s %6.2f s   (runs, ms: %s)\n", l, m / 1000, all }'
    done
    for tool in "${tools[@]}"; do
        rhash_goal="" floor_goal=""
        if has_goal "$tool"; then
            [ "$temperature" = warm ] && rhash_goal=$goal_vs_rhash_warm
            [ "$temperature" = cold ] && floor_goal=$goal_vs_floor_cold
        fi
        report_ratio "$tool / rhash" "${med[$tool]}" "${med[rhash]}" "$rhash_goal" || missed=1
        report_ratio "$tool / read_tree" "${med[$tool]}" "${med[floor]}" "$floor_goal" || missed=1
    done
    unset times med
done
exit "$missed"
