#!/usr/bin/env bash
# vemo-cli plan against plant files that no plant has, and against 50 MB of valid rows: the time
# and peak memory of each run, its exit status and the size of what it said on standard error.
# The goal: every file ends within 64 MiB plus 4 bytes per byte of file, the valid rows within
# 5 s, and a refused file with exit 2 and a short message. In a network namespace of its own
# (no interface, so plan stops after reading the file with exit 4).
# As root: bench/plant/hostile_files.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-3}
cli="$PWD/build/tools/cli/vemo-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
header='interface,mac,name,ip,mask,gateway,ipMode'
mb=$((1 << 20))

repeat() {  # TEXT BYTES: TEXT repeated to BYTES
    perl -e 'print substr($ARGV[0] x ($ARGV[1] / length($ARGV[0]) + 1), 0, $ARGV[1])' "$1" "$2"
}
rows() {  # COUNT [NOTE]: valid rows, each with a note cell when NOTE is given
    awk -v count="$1" -v note="${2:-}" 'BEGIN {
        for (i = 0; i < count; ++i) {
            printf "lan%d,02:00:%02X:%02X:%02X:%02X,Press_%d,10.%d.%d.%d,255.0.0.0,10.0.0.1,static%s\r\n",
                i % 2 + 1, int(i / 16777216) % 256, int(i / 65536) % 256, int(i / 256) % 256, i % 256,
                i, int(i / 65536) % 256, int(i / 256) % 256, i % 250 + 1, note == "" ? "" : "," note
        }
    }'
}

{ echo "$header"; repeat , $((50 * mb)); } >"$work/commas-50MB.csv"
{ echo "$header"; repeat '1,' $((10 * mb)); echo; } >"$work/line-10MB.csv"
{ echo "$header"; echo -n '02:00:00:00:00:01,'; repeat a $((10 * mb)); echo; } >"$work/cell-10MB.csv"
{ echo "$header"; rows 200000; } >"$work/rows-200k.csv"
note=$(repeat n 450)
{ echo "$header,note"; rows 100000 "$note"; } >"$work/valid-50MB.csv"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-16s %10s %9s %9s %11s %5s %10s\n' file size "time s" "peak MiB" "bound MiB" exit "stderr B"
for file in commas-50MB line-10MB cell-10MB rows-200k valid-50MB never-ending; do
    path="$work/$file.csv"
    size=$(stat -c %s "$path" 2>/dev/null || true)
    if [ "$file" = never-ending ]; then
        path=/dev/zero
        size=$((64 * mb + 1))  # what plan reads of it before it refuses
    fi
    : >"$work/times"
    : >"$work/peaks"
    for _ in $(seq "$runs"); do
        status=0
        /usr/bin/time -f '%e %M' -o "$work/time" \
            unshare --net "$cli" plan "$path" --seconds 1 >/dev/null 2>"$work/err" || status=$?
        # the last line: /usr/bin/time puts a line of its own before it when the status is not 0
        read -r seconds kib < <(tail -n 1 "$work/time")
        echo "$seconds" >>"$work/times"
        echo "$kib" >>"$work/peaks"
    done
    peak=$(median <"$work/peaks" | awk '{ printf "%.1f", $1 / 1024 }')
    bound=$(awk -v s="$size" 'BEGIN { printf "%.1f", 64 + 4 * s / 1048576 }')
    printf '%-16s %10s %9s %9s %11s %5s %10s\n' "$file" "$size" "$(median <"$work/times")" \
        "$peak" "$bound" "$status" "$(stat -c %s "$work/err")"
    echo "    $(head -c 200 "$work/err" | head -n 1)"
done
