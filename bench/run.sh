#!/usr/bin/env bash
# make bench: builds the program, the simulator and the in-process benchmark,
# runs the whole-program rows and the in-process ones side by side (the
# download waits out its protocol for four minutes; the rest fits beside it),
# and prints the one table. BENCH_QUICK=1 downloads 100 records instead.
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
cmake --build "$build" -j"${JOBS:-4}" --target vtx vtx-sim vtx_bench
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
quick=()
[ "${BENCH_QUICK:-0}" = 1 ] && quick=(--quick)
/usr/bin/python3 bench/whole_program.py "$build" "${quick[@]}" >"$out/rows.jsonl" &
whole=$!
"$build/vtx_bench" --benchmark_format=json --benchmark_out="$out/bench.json" >/dev/null
wait $whole
/usr/bin/python3 bench/table.py "$out/rows.jsonl" "$out/bench.json"
