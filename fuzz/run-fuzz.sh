#!/bin/sh
# Builds the number reader fuzzer with the fuzz preset (clang) and runs it for a bounded time.
#   FUZZ_BUILD_DIR  the build directory (default: the preset's, build/fuzz)
#   FUZZ_TIME       seconds to run (default: 30)
# New inputs are collected in a scratch corpus; the seeds in fuzz/corpus are only read.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
build_dir=${FUZZ_BUILD_DIR:-"$source_dir/build/fuzz"}
seconds=${FUZZ_TIME:-30}
CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL

(cd "$source_dir" && cmake --preset fuzz -B "$build_dir" >/dev/null)
cmake --build "$build_dir" --target fuzz_readers

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$build_dir/fuzz/fuzz_readers" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -print_final_stats=1 -dict="$here/readers.dict" -artifact_prefix="$build_dir/" "$scratch" "$here/corpus"
