#!/bin/sh
# Builds hjsearch with profile-guided optimisation (GCC) in one build folder:
#
#     cmake/pgo_build.sh BUILD_DIR [cmake configure arguments...]
#
# It configures BUILD_DIR with HJ_PGO=GENERATE and the arguments given, builds the program, runs
# it over the long searches that the benchmarks time (their transcripts are thrown away), then
# configures the same folder with HJ_PGO=USE and builds everything again from the profile. Both
# builds must be of the same folder: the profile is found by the objects' paths. The builds use
# CMAKE_BUILD_PARALLEL_LEVEL jobs, as many as there are cores for this process unless it is set.
set -eu
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [cmake arguments...]" >&2; exit 2; }
build=$1
shift
source=$(cd "$(dirname "$0")/.." && pwd)
CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL

cmake -S "$source" -B "$build" "$@" -DHJ_PGO=GENERATE >/dev/null
profile=$(sed -n 's/^HJ_PGO_DIR:PATH=//p' "$build/CMakeCache.txt")
rm -rf "$profile"
cmake --build "$build" --target hjsearch

# The training: the three long searches of bench/run_bench.py.
for input in '2\n53\n83\n13.1899\n' '2\n100000\n100000\n0.00001\n' \
  '10\n20000\n20000\n1\n1\n1\n1\n1\n1\n1\n1\n0.001\n'; do
  printf "$input" | "$build/app/hjsearch" >/dev/null
done
[ -n "$(find "$profile" -name '*.gcda' 2>/dev/null | head -n 1)" ] ||
  { echo "$0: the training wrote no profile into $profile" >&2; exit 1; }

cmake -S "$source" -B "$build" "$@" -DHJ_PGO=USE >/dev/null
cmake --build "$build"
