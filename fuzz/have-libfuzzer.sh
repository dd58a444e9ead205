#!/bin/sh
# Exits 0 when the given clang++ can build a libFuzzer target under the
# address and undefined-behaviour sanitizers, 1 otherwise.
cxx=${1:-clang++}
command -v "$cxx" >/dev/null 2>&1 || exit 1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
printf '#include <cstddef>\n#include <cstdint>\nextern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n' > "$dir/t.cpp"
"$cxx" -fsanitize=fuzzer,address,undefined "$dir/t.cpp" -o "$dir/t" >/dev/null 2>&1
