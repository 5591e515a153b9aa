// The engine's run built natively, timed as the engine module is timed under node: the best of
// five runs of the search and its record, with or without the whole trace kept as text.
//
//     engine_native LINES KEEP_TRACE
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const char* lines = argv[1];
  const int keepTrace = std::atoi(argv[2]);
  double best = 1e300;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    hj_run(lines, static_cast<int>(std::strlen(lines)), keepTrace);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  std::printf("%.1f\n", best);
}
