#!/usr/bin/env bash
# make bench: builds the program, the simulator, the fixture writer and the
# in-process benchmark, runs the whole-program rows and the in-process ones
# side by side (the download waits out its protocol for 4 min 41 s;
# the rest fits beside it), and prints the one table, headed by its date and
# commit.
#   run.sh [BUILD_DIR] [--quick]
# --quick (or BENCH_QUICK=1), for development: 100 records downloaded instead
# of 1022, the second live-graph reading as the steady one, one run of each
# scale case instead of the fastest of three.
set -euo pipefail
build=build
quick=()
for arg in "$@"; do
  case "$arg" in
    --quick) quick=(--quick) ;;
    *) build=$arg ;;
  esac
done
[ "${BENCH_QUICK:-0}" = 1 ] && quick=(--quick)
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
cmake --build "$build" -j"${JOBS:-4}" --target vtx vtx-sim vtx_bench vtx_bench_fixtures
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
/usr/bin/python3 bench/whole_program.py "$build" "${quick[@]}" >"$out/rows.jsonl" &
whole=$!
"$build/vtx_bench" --benchmark_format=json --benchmark_out="$out/bench.json" >/dev/null
wait $whole
/usr/bin/python3 bench/table.py "$out/rows.jsonl" "$out/bench.json" "${quick[@]}"
