#!/bin/sh
# What `stint start` and `stint stop` cost in writes of the per-user settings
# file: its replacements (renames onto it), the fsync/fdatasync calls of the
# whole process (every file: the stop's day file too) and the CPU time (perf
# stat task-clock, the mean of RUNS start/stop pairs). Given a second stint
# (an older build), both are measured in the same run.
# usage: bench/settings_writes.sh BUILD_DIR [OTHER_STINT]
set -eu
build=$(cd "$1" && pwd) runs=${RUNS:-20}

measure() {  # label, stint
    label=$1 stint=$2
    home=$(mktemp -d)
    export HOME="$home" XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
    export LOGNAME=bench USER=bench
    "$stint" account add Bench >/dev/null
    task=$("$stint" task add Work --account Bench)
    "$stint" start "$task" >/dev/null && "$stint" stop >/dev/null  # first start's set-up, not counted

    # A period of a second or more, so that the stop records an entry.
    strace -f -o "$home/start.trace" -e trace=fsync,fdatasync,rename,renameat,renameat2 "$stint" start >/dev/null
    sleep 1.1
    strace -f -o "$home/stop.trace" -e trace=fsync,fdatasync,rename,renameat,renameat2 "$stint" stop >/dev/null
    for command in start stop; do
        trace="$home/$command.trace"
        replacements=$(grep -c 'rename.*/preferences")' "$trace" || true)
        syncs=$(grep -c -E 'f(data)?sync\(' "$trace" || true)
        printf '%-8s stint %-5s settings file written %d times, %2d fsync/fdatasync calls\n' \
            "$label" "$command" "$replacements" "$syncs"
    done

    # CPU time: pairs of a start and a stop less than a second apart (nothing recorded).
    start_ms=0 stop_ms=0
    i=0
    while [ "$i" -lt "$runs" ]; do
        start_ms=$(cpu_ms "$stint" start "$start_ms")
        stop_ms=$(cpu_ms "$stint" stop "$stop_ms")
        i=$((i + 1))
    done
    awk -v label="$label" -v a="$start_ms" -v b="$stop_ms" -v n="$runs" \
        'BEGIN { printf "%-8s CPU time: stint start %.2f ms, stint stop %.2f ms (mean of %d)\n", label, a / n, b / n, n }'
    rm -rf "$home"
}

cpu_ms() {  # stint, command, the sum so far: prints the new sum
    ms=$(perf stat -x, -e task-clock "$1" "$2" 2>&1 >/dev/null | awk -F, '/task-clock/ {print $1}')
    awk -v a="$3" -v b="$ms" 'BEGIN { print a + b }'
}

measure this "$build/stint"
if [ $# -ge 2 ]; then measure other "$2"; fi
