#!/bin/sh
# Whole-process CPU time (perf stat task-clock, the mean of RUNS runs) of two
# commands beside their floors, as ratios:
#   `stint status` over a QtCore program that does nothing (target: at most 1.5);
#   the five-year task activity report over a C program that opens and reads
#   every file of the same data folder (target: at most 2);
#   the same report over `timew summary` of the same intervals (when timew is
#   installed; bench/timew_data.py writes them as its database).
# usage: bench/whole_process.sh BUILD_DIR DATA_SET
#   DATA_SET: the folder a bench_* run generated under $TMPDIR (stintwise-bench-*,
#   the one of the default shape: five years of day files from 2019-01-01).
set -eu
build=$(cd "$1" && pwd) set=$2 runs=${RUNS:-20}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/share/Orvane Software" "$home/config" "$home/cache"
ln -s "$set/data" "$home/share/Orvane Software/Stintwise"
export HOME="$home" XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
export LOGNAME=bench USER=bench

cpu_ms() { perf stat -x, -r "$runs" -e task-clock "$@" 2>&1 >/dev/null | awk -F, '/task-clock/ {print $1}'; }

ratio() {  # label, then the two CPU times
    awk -v label="$1" -v a="$2" -v b="$3" 'BEGIN { printf "%-40s %8.2f ms / %8.2f ms = %.2fx\n", label, a, b, a / b }'
}

"$build/stint" status >/dev/null 2>&1 || true  # first start's set-up, not timed
ratio "stint status / QtCore idle" "$(cpu_ms "$build/stint" status)" "$(cpu_ms "$build/bench/floor_qtcore_idle")"
ratio "report tasks (5 years) / C reader" \
    "$(cpu_ms "$build/stint" report tasks --from 2019-01-01 --to 2023-12-31)" \
    "$(cpu_ms "$build/bench/floor_read_files" "$set/data")"
if command -v timew >/dev/null; then
    export TIMEWARRIORDB="$home/timew" TZ=UTC
    "$(dirname "$0")/timew_data.py" "$set/data" "$TIMEWARRIORDB"
    ratio "report tasks (5 years) / timew summary" \
        "$(cpu_ms "$build/stint" report tasks --from 2019-01-01 --to 2023-12-31)" \
        "$(cpu_ms timew summary 2019-01-01 - 2024-01-01)"
fi
