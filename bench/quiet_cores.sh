#!/bin/sh
# Prints the N least busy cores (default 4) over a two-second sample, as a list for taskset -c:
#   taskset -c "$(bench/quiet_cores.sh 8)" build/bench/...
count=${1:-4}
snapshot() { grep '^cpu[0-9]' /proc/stat; }
before=$(snapshot)
sleep 2
after=$(snapshot)
printf '%s\n%s\n' "$before" "$after" | awk -v count="$count" '
    { busy = $2 + $3 + $4 + $7 + $8 + $9; total = busy + $5 + $6 }
    seen[$1]++ == 0 { b[$1] = busy; t[$1] = total; next }
    { load[$1] = (busy - b[$1]) / (total - t[$1] + 1) }
    END { for (c in load) print load[c], substr(c, 4) }' |
    sort -n | head -n "$count" | awk '{ print $2 }' | sort -n | paste -sd, -
