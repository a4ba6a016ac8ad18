#!/usr/bin/env bash
# Runs one command beside a background load: one spinning process per processor this shell
# may use, each at the lowest priority, as a build running beside us would be. What a user
# of a busy machine waits for is what this measures; quote the load average it prints.
#   bench/under_load.sh build/bench/xlsx/xlsx_bench --benchmark_filter=BM_Open
#   bench/under_load.sh ../shared/tools/peer_time.py csv book.xlsx
#   SPINNERS=4 bench/under_load.sh CMD...     (another count of spinners)
set -euo pipefail
[[ $# -gt 0 ]] || { echo "usage: bench/under_load.sh COMMAND [ARGS...]" >&2; exit 2; }
count=${SPINNERS:-$(nproc)}
pids=()
stop() { ((${#pids[@]})) && kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null || true; }
trap stop EXIT INT TERM
for ((i = 0; i < count; i++)); do
  nice -n 19 sh -c 'while :; do :; done' &
  pids+=($!)
done
sleep 2  # lets the load average start to show the spinners
echo "under_load: $count spinners at nice 19, load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
status=0
"$@" || status=$?
echo "under_load: done, load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
exit $status
