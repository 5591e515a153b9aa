// The page: one self-contained HTML file that shows a run step by step. It carries the run, not
// its blocks: the typed texts, their stored values and how the run ended; the engine in the page
// runs the same search again when it opens.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "searchview/run_ending.h"

namespace hj {

struct PageRun {
  std::string version;             // of the program that wrote the page
  std::vector<std::string> typed;  // the texts the inputs were read from, in order
  int variableCount = 0;
  std::vector<double> start;  // the start's coordinates as stored, exactly
  double step = 0;            // the step as stored, exactly
};

// Writes the page of the run to `out`; `blocks` is the number of blocks the search made before
// it ended. False when a write failed.
bool WritePage(const PageRun& run, const RunEnding& ending, int64_t blocks, std::FILE* out);

}  // namespace hj
