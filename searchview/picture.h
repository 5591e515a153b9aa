// The picture: one static SVG of the whole path on the contour map, for slides and print.
#pragma once

#include <cstdio>

#include "searchview/block_record.h"
#include "searchview/run_ending.h"

namespace hj {

// Writes the picture of the kept blocks to `out`; false when a write failed.
bool WritePicture(const BlockRecord& record, const RunEnding& ending, std::FILE* out);

}  // namespace hj
