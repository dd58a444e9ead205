#!/bin/sh
# A short, fixed-length run of one fuzz target over its seed corpus, as a
# CTest test: exit 77 (skipped) when the fuzz build is not there (no clang
# with libFuzzer), 0 when no input broke the target. New inputs go to a
# scratch folder, so the seed corpus in the repository stays as it is.
# Usage: short-run.sh <fuzz build folder> <target> <seed corpus> [runs]
build=$1 target=$2 seeds=$3 runs=${4:-20000}
binary=$build/fuzz_$target
if [ ! -x "$binary" ]; then
  echo "no fuzz build at $build (make fuzz-build needs clang++ with libFuzzer): skipped"
  exit 77
fi
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
"$binary" -runs="$runs" -max_len=1024 -seed=1 -timeout=60 -artifact_prefix="$scratch/" "$scratch" "$seeds" 2>"$scratch/log"
status=$?
if [ $status -ne 0 ]; then
  cat "$scratch/log"
  for crash in "$scratch"/crash-* "$scratch"/leak-* "$scratch"/timeout-*; do
    [ -f "$crash" ] && { echo "input that broke it:"; od -c "$crash" | head -20; }
  done
fi
exit $status
