// The picture: one static SVG of the whole path on the contour map, for slides, handouts and
// print. Beside the plane it states the problem, the run's inputs and its result, with axes,
// their ticks and a legend; with one variable the plane becomes the graph of f along x1.
#pragma once

#include <cstdio>
#include <string>

#include "optim/search_events.h"
#include "searchview/block_record.h"
#include "searchview/run_ending.h"

namespace hj {

// The inputs of the run, as the search was given them, and for a run ended by an overflow what
// overflowed.
struct PictureRun {
  int variableCount = 0;  // 0: not known, and then taken from the record's first block
  Point start{};
  Real step;
  std::string explanation;  // UTF-8
};

// Writes the picture of the kept blocks to `out`; false when a write failed.
bool WritePicture(const BlockRecord& record, const RunEnding& ending, const PictureRun& start,
                  std::FILE* out);
// The same, with the inputs taken from the record's first block.
bool WritePicture(const BlockRecord& record, const RunEnding& ending, std::FILE* out);

}  // namespace hj
